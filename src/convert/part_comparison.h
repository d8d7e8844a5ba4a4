// Whether two parts of QIP histories hold the same bytes. Size and hash sort out most that do
// not; the rest are compared byte for byte, read again where they are not held, since a message
// taken for one it merely resembles would be lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/history_parts.h"

namespace ravelin {

// A part, and where its bytes are read again when `held` does not hold all of them.
struct PartBytes {
  const PartPlace& place;
  std::string_view held;
  PartSource& source;
  bool Whole() const { return held.size() == place.size; }
};

class PartComparison {
 public:
  bool Same(const PartBytes& a, const PartBytes& b);
  // The StreamHash of a part's bytes: as found when it was split, or from them.
  std::uint64_t Hash(const PartBytes& part);
  // Whether `lines` stands whole in `text` from a line's start: as the same bytes, or, when
  // both are held, anywhere in it (a preamble that an earlier merge appended to another).
  bool Holds(const PartBytes& text, const PartBytes& lines);

 private:
  std::string_view Chunk(const PartBytes& part, std::uint64_t at, std::size_t size, char* buffer);
  void MakeBuffers();

  std::unique_ptr<char[]> first_;
  std::unique_ptr<char[]> second_;
};

}  // namespace ravelin
