#include "convert/part_comparison.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "convert/merge_line_ends.h"

namespace ravelin {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// `size` bytes of the part from `at`: held, or read again into `buffer`.
std::string_view Chunk(const PartBytes& part, std::uint64_t at, std::size_t size, char* buffer) {
  if (part.Whole()) {
    return part.held.substr(static_cast<std::size_t>(at), size);
  }
  part.source.ReadAt(part.place.offset + at, buffer, size);
  return std::string_view(buffer, size);
}

// A part's bytes a piece at a time, read again a chunk at a time where not held, each LF alone
// given with a CR before it.
class WithCrLfReader {
 public:
  WithCrLfReader(const PartBytes& part, char* buffer) : part_(part), buffer_(buffer) {}

  // The next bytes, valid until the next call; empty at the end.
  std::string_view Next() {
    if (raw_.empty()) {
      if (at_ >= part_.place.size) {
        return {};
      }
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, part_.place.size - at_));
      raw_ = Chunk(part_, at_, size, buffer_);
      at_ += size;
    }
    const std::size_t lone = FindLoneLineFeed(raw_, 0, last_);
    if (lone == 0) {
      last_ = '\r';
      return "\r";
    }
    const std::string_view piece = raw_.substr(0, lone);
    raw_.remove_prefix(piece.size());
    last_ = piece.back();
    return piece;
  }

 private:
  const PartBytes& part_;
  char* buffer_;
  std::uint64_t at_ = 0;
  std::string_view raw_;
  char last_ = 0;
};

}  // namespace

void PartComparison::MakeBuffers() {
  if (!first_) {
    first_ = std::make_unique_for_overwrite<char[]>(kChunk);
    second_ = std::make_unique_for_overwrite<char[]>(kChunk);
  }
}

std::uint64_t PartComparison::Hash(const PartBytes& part, std::uint64_t* lone_line_feeds) {
  if (part.place.hashed) {
    if (lone_line_feeds != nullptr) {
      *lone_line_feeds = part.place.lone_line_feeds;
    }
    return part.place.hash;
  }
  if (part.only_cr_lf && part.Whole()) {
    if (lone_line_feeds != nullptr) {
      *lone_line_feeds = 0;
    }
    StreamHash hash;  // as LineEndHash gives it for bytes without an LF alone
    hash.Add(part.held);
    return hash.Value();
  }
  LineEndHash hash;
  if (part.Whole()) {
    hash.Add(part.held);
  } else {
    MakeBuffers();
    for (std::uint64_t at = 0; at < part.place.size; at += kChunk) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, part.place.size - at));
      hash.Add(Chunk(part, at, size, first_.get()));
    }
  }
  if (lone_line_feeds != nullptr) {
    *lone_line_feeds = hash.LoneLineFeeds();
  }
  return hash.Value();
}

std::uint64_t PartComparison::LoneLineFeeds(const PartBytes& part) {
  if (part.only_cr_lf) {
    return 0;
  }
  if (part.place.hashed) {
    return part.place.lone_line_feeds;
  }
  if (part.Whole()) {
    return ravelin::LoneLineFeeds(part.held);
  }
  MakeBuffers();
  std::uint64_t count = 0;
  char before = 0;
  for (std::uint64_t at = 0; at < part.place.size; at += kChunk) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, part.place.size - at));
    const std::string_view bytes = Chunk(part, at, size, first_.get());
    count += ravelin::LoneLineFeeds(bytes, before);
    before = bytes.back();
  }
  return count;
}

bool PartComparison::Same(const PartBytes& a, const PartBytes& b) {
  const bool hashes_differ = a.place.hashed && b.place.hashed && a.place.hash != b.place.hash;
  if (a.place.size == b.place.size && !hashes_differ) {
    if (a.Whole() && b.Whole()) {
      if (a.held == b.held) {
        return true;
      }
    } else {
      MakeBuffers();
      bool same = true;
      for (std::uint64_t at = 0; same && at < a.place.size; at += kChunk) {
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, a.place.size - at));
        same = Chunk(a, at, size, first_.get()) == Chunk(b, at, size, second_.get());
      }
      if (same) {
        return true;
      }
    }
  }
  // Bytes that differ hold the same lines only where LFs alone stand for CR LFs: as many more
  // in one as it is shorter, or, in parts of one size, in both.
  if (a.place.size == b.place.size ? a.only_cr_lf || b.only_cr_lf
                                   : (a.place.size < b.place.size ? a : b).only_cr_lf) {
    return false;
  }
  const std::uint64_t lone_a = LoneLineFeeds(a);
  const std::uint64_t lone_b = LoneLineFeeds(b);
  if ((lone_a == 0 && lone_b == 0) || hashes_differ ||
      a.place.size + lone_a != b.place.size + lone_b) {
    return false;
  }
  return SameWithCrLf(a, b);
}

bool PartComparison::SameWithCrLf(const PartBytes& a, const PartBytes& b) {
  MakeBuffers();
  WithCrLfReader first(a, first_.get());
  WithCrLfReader second(b, second_.get());
  std::string_view from_first;
  std::string_view from_second;
  for (;;) {
    if (from_first.empty()) {
      from_first = first.Next();
    }
    if (from_second.empty()) {
      from_second = second.Next();
    }
    if (from_first.empty() || from_second.empty()) {
      return from_first.empty() && from_second.empty();
    }
    const std::size_t size = std::min(from_first.size(), from_second.size());
    if (from_first.substr(0, size) != from_second.substr(0, size)) {
      return false;
    }
    from_first.remove_prefix(size);
    from_second.remove_prefix(size);
  }
}

bool PartComparison::Holds(const PartBytes& text, const PartBytes& lines) {
  if (lines.place.size == 0 || Same(text, lines)) {
    return true;
  }
  if (!lines.Whole()) {
    return false;
  }
  // Looked for after a line end, each LF alone read as CR LF; the text's start counts as one.
  std::string sought = "\n";
  if (LoneLineFeeds(lines) > 0) {
    sought += WithCrLf(lines.held);
  } else {
    sought += lines.held;
  }
  if (sought.back() != '\n' || sought.size() > text.place.size + LoneLineFeeds(text) + 1) {
    return false;
  }
  if (text.Whole()) {
    std::string within = "\n";
    if (LoneLineFeeds(text) > 0) {
      within += WithCrLf(text.held);
    } else {
      within += text.held;
    }
    return within.find(sought) != std::string::npos;
  }
  // Too large to hold: read again a piece at a time, with what a match may begin with kept.
  MakeBuffers();
  WithCrLfReader reader(text, first_.get());
  std::string window = "\n";
  for (std::string_view piece = reader.Next(); !piece.empty(); piece = reader.Next()) {
    window.append(piece);
    if (window.size() >= sought.size() + kChunk) {
      if (window.find(sought) != std::string::npos) {
        return true;
      }
      window.erase(0, window.size() - (sought.size() - 1));
    }
  }
  return window.find(sought) != std::string::npos;
}

}  // namespace ravelin
