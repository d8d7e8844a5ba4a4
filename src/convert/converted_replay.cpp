/*
 * Hands out converted history bytes in two ways: in order, block by block, and by offset. For
 * reads by offset a separate conversion runs forward, and blocks before the offset are converted
 * and dropped. position_ and block_ move together, so they describe one stretch of the converted
 * stream.
 */
#include "convert/converted_replay.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "textio/buffers.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

bool ConvertedBlocks::Next(std::string_view& bytes) {
  if (!converted_.Next(bytes)) {
    return false;
  }
  context_.BetweenBlocks();
  return true;
}

// The order of the members matters: converted is built from the other two and must be destroyed
// before them.
struct ConvertedReplay::Conversion {
  explicit Conversion(const std::string& path) { reader.Open(path); }
  LogReader reader;
  LineBlock block{TextBuffers::kBlockSize};
  ConvertedHistory converted{reader, block};
};

ConvertedReplay::ConvertedReplay(std::string history_path, RunContext& context)
    : path_(std::move(history_path)), context_(context) {}

ConvertedReplay::~ConvertedReplay() = default;

void ConvertedReplay::Begin() {
  conversion_.reset();
  conversion_ = std::make_unique<Conversion>(path_);
  block_ = {};
  position_ = 0;
}

bool ConvertedReplay::Fetch() {
  position_ += block_.size();
  block_ = {};
  if (!conversion_->converted.Next(block_)) {
    return false;
  }
  context_.BetweenBlocks();
  return true;
}

void ConvertedReplay::ReadAt(std::uint64_t offset, char* buffer, std::size_t size) {
  if (!conversion_ || offset < position_) {
    Begin();
  }
  while (size > 0) {
    // With position_ 100 and 50 bytes in block_, offset 149 copies one byte; offset 150 fetches
    // the next block first.
    if (offset >= position_ + block_.size()) {
      if (!Fetch()) {
        // The history converts into fewer bytes than the first time: it was changed.
        throw EInOutError(ChangedWhileReadFailure(), path_);
      }
      continue;
    }
    const auto at = static_cast<std::size_t>(offset - position_);
    const std::size_t take = std::min(size, block_.size() - at);
    std::memcpy(buffer, block_.data() + at, take);
    buffer += take;
    size -= take;
    offset += take;
  }
}

}  // namespace ravelin
