#include "convert/parted_conversion.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "convert/line_converter.h"
#include "convert/rules.h"
#include "textio/buffers.h"

namespace ravelin {
namespace {

// Whether the line that ends just before `end` of `bytes`, and starts at or after `start` (a
// line start), is a DiChat marker line ended by CR LF.
bool EndsWithMarkerLine(std::string_view bytes, std::size_t start, std::size_t end) {
  const std::size_t size = kDiChatRightMarkerLine.size();
  if (end < start + size) {
    return false;
  }
  const std::size_t line = end - size;
  if (line != start && bytes[line - 1] != '\n') {
    return false;
  }
  const std::string_view last = bytes.substr(line, size);
  return last == kDiChatRightMarkerLine || last == kDiChatLeftMarkerLine;
}

}  // namespace

std::size_t PartedConversion::PartsForThisMachine() {
  const std::size_t cores = std::thread::hardware_concurrency();
  return std::clamp<std::size_t>(cores > 0 ? cores - 1 : 1, 1, kMaxParts);
}

PartedConversion::PartedConversion(std::size_t parts, std::size_t minimum_part)
    : parts_(std::clamp<std::size_t>(parts, 1, kMaxParts)),
      minimum_part_(std::max<std::size_t>(minimum_part, 1)) {}

void PartedConversion::RunParts(std::size_t parts, const std::function<void(std::size_t)>& part) {
  while (helpers_.size() + 1 < parts) {
    helpers_.emplace_back();
  }
  for (std::size_t i = 1; i < parts; ++i) {
    helpers_[i - 1].Start([&part, i] { part(i); });
  }
  std::exception_ptr failure;
  try {
    part(0);
  } catch (...) {
    failure = std::current_exception();
  }
  // Every helper is waited for, whatever failed: they work on what the caller holds.
  for (std::size_t i = 1; i < parts; ++i) {
    try {
      helpers_[i - 1].Wait();
    } catch (...) {
      if (!failure) {
        failure = std::current_exception();
      }
    }
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
}

PartedConversion::Blocks::Blocks(std::size_t parts) {
  // Room for four times a part's bytes of the usual size (a DiChat marker line grows from 11
  // bytes to 42): a part that fills its block is taken as far as it went.
  blocks_.reserve(2 * parts);
  for (std::size_t i = 0; i < 2 * parts; ++i) {
    blocks_.emplace_back(4 * TextBuffers::kBlockSize / parts);
    sets_[i % 2].push_back(&blocks_.back().block);
  }
}

std::span<LineBlock* const> PartedConversion::Blocks::NextSet() {
  const std::span<LineBlock* const> set = sets_[next_];
  next_ = 1 - next_;
  return set;
}

std::size_t PartedConversion::Convert(std::string_view bytes, bool& after_marker,
                                      std::span<LineBlock* const> blocks, std::size_t& filled) {
  filled = 0;
  const std::size_t whole = bytes.rfind('\n') + 1;  // 0 without a line end
  const std::size_t count = std::min({parts_, blocks.size(), whole / minimum_part_});
  if (count < 2) {
    return 0;
  }
  // Each part ends at the first line end after its even share.
  std::array<std::size_t, kMaxParts + 1> cut{};
  std::size_t parts = 0;
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t lf = bytes.find('\n', std::max(i * whole / count, cut[parts]));
    if (lf == std::string_view::npos || lf + 1 >= whole) {
      break;
    }
    cut[++parts] = lf + 1;
  }
  cut[++parts] = whole;
  if (parts < 2) {
    return 0;
  }

  std::array<std::size_t, kMaxParts> taken{};
  std::array<bool, kMaxParts> ends_after_marker{};
  auto convert = [&](std::size_t i) {
    const bool starts_after_marker =
        i == 0 ? after_marker : EndsWithMarkerLine(bytes, cut[i - 1], cut[i]);
    LineConverter converter = LineConverter::AtLineStart(starts_after_marker);
    blocks[i]->Clear();
    taken[i] = converter.TakePlainLines(bytes.substr(cut[i], cut[i + 1] - cut[i]), *blocks[i]);
    ends_after_marker[i] = converter.AfterMarker();
  };
  RunParts(parts, convert);

  std::size_t total = 0;
  for (std::size_t i = 0; i < parts; ++i) {
    total = cut[i] + taken[i];
    filled = i + 1;
    after_marker = ends_after_marker[i];
    if (total < cut[i + 1]) {
      break;  // a line the bulk does not take: the parts after it began in a state not known
    }
  }
  return total;
}

}  // namespace ravelin
