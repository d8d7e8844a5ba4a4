#include "convert/part_comparison.h"

#include <algorithm>
#include <cstring>

#include "convert/stream_hash.h"

namespace ravelin {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

std::string_view PartComparison::Chunk(const PartBytes& part, std::uint64_t at, std::size_t size,
                                       char* buffer) {
  if (part.Whole()) {
    return part.held.substr(static_cast<std::size_t>(at), size);
  }
  part.source.ReadAt(part.place.offset + at, buffer, size);
  return std::string_view(buffer, size);
}

void PartComparison::MakeBuffers() {
  if (!first_) {
    first_ = std::make_unique_for_overwrite<char[]>(kChunk);
    second_ = std::make_unique_for_overwrite<char[]>(kChunk);
  }
}

std::uint64_t PartComparison::Hash(const PartBytes& part) {
  if (part.place.hashed) {
    return part.place.hash;
  }
  StreamHash hash;
  if (part.Whole()) {
    hash.Add(part.held);
    return hash.Value();
  }
  MakeBuffers();
  for (std::uint64_t at = 0; at < part.place.size; at += kChunk) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, part.place.size - at));
    hash.Add(Chunk(part, at, size, first_.get()));
  }
  return hash.Value();
}

bool PartComparison::Same(const PartBytes& a, const PartBytes& b) {
  if (a.place.size != b.place.size ||
      (a.place.hashed && b.place.hashed && a.place.hash != b.place.hash)) {
    return false;
  }
  if (a.Whole() && b.Whole()) {
    return a.held == b.held;
  }
  MakeBuffers();
  for (std::uint64_t at = 0; at < a.place.size; at += kChunk) {
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, a.place.size - at));
    if (Chunk(a, at, size, first_.get()) != Chunk(b, at, size, second_.get())) {
      return false;
    }
  }
  return true;
}

bool PartComparison::Holds(const PartBytes& text, const PartBytes& lines) {
  if (lines.place.size == 0 || Same(text, lines)) {
    return true;
  }
  if (!text.Whole() || !lines.Whole() || lines.held.back() != '\n') {
    return false;
  }
  for (std::size_t at = text.held.find(lines.held); at != std::string_view::npos;
       at = text.held.find(lines.held, at + 1)) {
    if (at == 0 || text.held[at - 1] == '\n') {
      return true;
    }
  }
  return false;
}

}  // namespace ravelin
