// Whether two parts of QIP histories hold the same message, line ends aside: a line that ends
// with LF alone is the same line as one that ends with CR LF. Size and hash sort out most that
// are not; the rest are compared byte for byte, read again where they are not held, since a
// message taken for one it merely resembles would be lost.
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
  // Every LF of it has a CR before it, as in a conversion, which need not be looked for.
  bool only_cr_lf = false;
  bool Whole() const { return held.size() == place.size; }
};

class PartComparison {
 public:
  bool Same(const PartBytes& a, const PartBytes& b);
  // The LineEndHash of a part's bytes: as found when it was split, or from them; and, into
  // `lone_line_feeds` when given, how many of its LFs have no CR before them.
  std::uint64_t Hash(const PartBytes& part, std::uint64_t* lone_line_feeds = nullptr);
  // How many of the part's LFs have no CR before them.
  std::uint64_t LoneLineFeeds(const PartBytes& part);
  // Whether `lines` stands whole in `text` from a line's start: as the same bytes, or, when
  // `lines` is held, anywhere in it (a preamble that an earlier merge appended to another).
  bool Holds(const PartBytes& text, const PartBytes& lines);

 private:
  // Byte for byte, each LF alone read as CR LF.
  bool SameWithCrLf(const PartBytes& a, const PartBytes& b);
  void MakeBuffers();

  std::unique_ptr<char[]> first_;
  std::unique_ptr<char[]> second_;
};

}  // namespace ravelin
