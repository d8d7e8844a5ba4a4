// Line ends as a merge compares and writes them: a line that ends with LF alone is the same line
// as one that ends with CR LF, so that a QIP history whose lines end with LF holds the same
// messages as the conversion it was made from. Compared, each LF alone stands for CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "convert/stream_hash.h"

namespace ravelin {

// Where the first LF of `bytes` from `from` on stands that has no CR before it (npos for none);
// `before` is the byte before `bytes` (or 0).
std::size_t FindLoneLineFeed(std::string_view bytes, std::size_t from, char before);

// How many LFs of `bytes` have no CR before them.
std::uint64_t LoneLineFeeds(std::string_view bytes, char before = 0);

// `bytes` with a CR before each LF that has none.
std::string WithCrLf(std::string_view bytes);

// The StreamHash of bytes that come in pieces, each LF alone taken as CR LF, and how many such
// LFs there were: bytes with CR LF line ends hash as StreamHash hashes them.
class LineEndHash {
 public:
  void Reset();
  void Add(std::string_view bytes);
  std::uint64_t Value() const { return hash_.Value(); }
  std::uint64_t LoneLineFeeds() const { return lone_; }

 private:
  StreamHash hash_;
  char last_ = 0;
  std::uint64_t lone_ = 0;
};

// Bytes that come in pieces, with each CR LF written as LF alone: what is added to a QIP history
// whose lines end with LF. A CR at a piece's end waits for the next piece.
class LfWriter {
 public:
  // Calls `write` with the bytes to write, in order, perhaps several times.
  template <typename Write>
  void Take(std::string_view bytes, Write&& write) {
    if (cr_waits_) {
      cr_waits_ = false;
      if (bytes.empty() || bytes.front() != '\n') {
        write(std::string_view("\r"));
      }
    }
    for (std::size_t cr = bytes.find('\r'); cr != std::string_view::npos; cr = bytes.find('\r')) {
      if (cr + 1 == bytes.size()) {
        write(bytes.substr(0, cr));
        cr_waits_ = true;
        return;
      }
      const bool line_end = bytes[cr + 1] == '\n';
      write(bytes.substr(0, line_end ? cr : cr + 1));
      bytes.remove_prefix(cr + 1);
    }
    write(bytes);
  }
  // After the last piece: a CR that waited, with nothing after it.
  template <typename Write>
  void Finish(Write&& write) {
    if (cr_waits_) {
      cr_waits_ = false;
      write(std::string_view("\r"));
    }
  }

 private:
  bool cr_waits_ = false;
};

}  // namespace ravelin
