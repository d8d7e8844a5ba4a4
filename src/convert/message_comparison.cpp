/*
 * Tells whether two messages hold the same lines, going from cheap tests to dear ones. Same looks
 * at sizes and known hashes, then at the bytes as they are, then at the counts of LFs alone, and
 * only then runs both messages through WithCrLfReader. Bytes that are not held are read in chunks
 * into two buffers, made at first use and kept for later calls. Hash and LoneLineFeeds read
 * through the first of them, so a view into it does not outlast a call of either.
 */
#include "convert/message_comparison.h"

#include <algorithm>
#include <cstring>

#include "convert/merge_line_ends.h"

namespace ravelin {
namespace {

constexpr std::size_t kChunk = WithCrLfReader::kChunk;

// `size` bytes of the message from `at`: held, or read again into `buffer`.
std::string_view Chunk(const MessageBytes& message, std::uint64_t at, std::size_t size,
                       char* buffer) {
  if (message.Whole()) {
    return message.held.substr(static_cast<std::size_t>(at), size);
  }
  message.source.ReadAt(message.place.offset + at, buffer, size);
  return std::string_view(buffer, size);
}

}  // namespace

// Gives raw_ out in pieces cut before each LF alone, with the CR as a piece of its own: "a\nb"
// comes as "a", "\r", "\nb". Setting last_ to CR is what lets the LF, still first in raw_, pass at
// the next call instead of getting another CR. As last_ also outlives a chunk, a CR LF cut at a
// chunk's end is not given a second CR.
std::string_view WithCrLfReader::Next() {
  if (raw_.empty()) {
    if (at_ >= message_.place.size) {
      return {};
    }
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, message_.place.size - at_));
    raw_ = Chunk(message_, at_, size, buffer_);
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

char* MessageComparison::First() {
  if (!first_) {
    first_ = std::make_unique_for_overwrite<char[]>(kChunk);
  }
  return first_.get();
}

char* MessageComparison::Second() {
  if (!second_) {
    second_ = std::make_unique_for_overwrite<char[]>(kChunk);
  }
  return second_.get();
}

std::uint64_t MessageComparison::Hash(const MessageBytes& message, std::uint64_t* lone_line_feeds) {
  if (message.place.hashed) {
    if (lone_line_feeds != nullptr) {
      *lone_line_feeds = message.place.lone_line_feeds;
    }
    return message.place.hash;
  }
  if (message.OnlyCrLf() && message.Whole()) {
    if (lone_line_feeds != nullptr) {
      *lone_line_feeds = 0;
    }
    StreamHash hash;  // as LineEndHash gives it for bytes without an LF alone
    hash.Add(message.held);
    return hash.Value();
  }
  LineEndHash hash;
  if (message.Whole()) {
    hash.Add(message.held);
  } else {
    for (std::uint64_t at = 0; at < message.place.size; at += kChunk) {
      const auto size =
          static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, message.place.size - at));
      hash.Add(Chunk(message, at, size, First()));
    }
  }
  if (lone_line_feeds != nullptr) {
    *lone_line_feeds = hash.LoneLineFeeds();
  }
  return hash.Value();
}

std::uint64_t MessageComparison::LoneLineFeeds(const MessageBytes& message) {
  if (message.OnlyCrLf()) {
    return 0;
  }
  if (message.place.hashed) {
    return message.place.lone_line_feeds;
  }
  if (message.Whole()) {
    return ravelin::LoneLineFeeds(message.held);
  }
  std::uint64_t count = 0;
  // Carried from chunk to chunk, so that an LF first in one is not counted when its CR ended the
  // one before. At the message's start it is 0, so an LF there counts as alone.
  char before = 0;
  for (std::uint64_t at = 0; at < message.place.size; at += kChunk) {
    const auto size =
        static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, message.place.size - at));
    const std::string_view bytes = Chunk(message, at, size, First());
    count += ravelin::LoneLineFeeds(bytes, before);
    before = bytes.back();
  }
  return count;
}

bool MessageComparison::Same(const MessageBytes& a, const MessageBytes& b) {
  // The hashes take an LF alone as CR LF, so two that differ rule out the same lines however they
  // end. Equal ones prove nothing here: the bytes are still compared.
  const bool hashes_differ = a.place.hashed && b.place.hashed && a.place.hash != b.place.hash;
  if (a.place.size == b.place.size && !hashes_differ) {
    if (a.Whole() && b.Whole()) {
      if (a.held == b.held) {
        return true;
      }
    } else {
      bool same = true;
      for (std::uint64_t at = 0; same && at < a.place.size; at += kChunk) {
        const auto size =
            static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, a.place.size - at));
        // Both views are in use at once, so each message needs a buffer of its own.
        same = Chunk(a, at, size, First()) == Chunk(b, at, size, Second());
      }
      if (same) {
        return true;
      }
    }
  }
  // Bytes that differ hold the same lines only where LFs alone stand for CR LFs: as many more
  // in one as it is shorter, or, in messages of one size, in both.
  if (a.place.size == b.place.size ? a.OnlyCrLf() || b.OnlyCrLf()
                                   : (a.place.size < b.place.size ? a : b).OnlyCrLf()) {
    return false;
  }
  const std::uint64_t lone_a = LoneLineFeeds(a);
  const std::uint64_t lone_b = LoneLineFeeds(b);
  // Size plus count is a message's size with every LF alone made CR LF. 100 bytes with 3 such LFs
  // can match 103 with none, but not 102. Where neither has any, there is nothing to rewrite, and
  // the bytes are already known to differ.
  if ((lone_a == 0 && lone_b == 0) || hashes_differ ||
      a.place.size + lone_a != b.place.size + lone_b) {
    return false;
  }
  return SameWithCrLf(a, b);
}

bool MessageComparison::SameWithCrLf(const MessageBytes& a, const MessageBytes& b) {
  WithCrLfReader first(a, First());
  WithCrLfReader second(b, Second());
  std::string_view from_first;
  std::string_view from_second;
  for (;;) {
    if (from_first.empty()) {
      from_first = first.Next();
    }
    if (from_second.empty()) {
      from_second = second.Next();
    }
    // A piece still empty after its refill means that message is at its end; they are the same
    // only when both end together.
    if (from_first.empty() || from_second.empty()) {
      return from_first.empty() && from_second.empty();
    }
    // The two readers cut their pieces at different places, so only the length both have is
    // compared, and what is left of the longer waits for the other's next piece.
    const std::size_t size = std::min(from_first.size(), from_second.size());
    if (from_first.substr(0, size) != from_second.substr(0, size)) {
      return false;
    }
    from_first.remove_prefix(size);
    from_second.remove_prefix(size);
  }
}

}  // namespace ravelin
