// Whether two messages of QIP histories are the same, line ends aside: a line that ends
// with LF alone is the same line as one that ends with CR LF. Size and hash sort out most that
// are not; the rest are compared byte for byte, read again where they are not held, since a
// message taken for one it merely resembles would be lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "convert/message_stream.h"

namespace ravelin {

// A message's bytes: those held, and where the rest are read again.
struct MessageBytes {
  const MessagePlace& place;
  std::string_view held;
  MessageSource& source;
  static MessageBytes Of(const HistoryMessage& message) {
    return {message.place, message.held, *message.source};
  }
  bool Whole() const { return held.size() == place.size; }
  // Every LF of it has a CR before it, as in a conversion, which need not be looked for.
  bool OnlyCrLf() const { return source.OnlyCrLf(); }
};

// A message's bytes a piece at a time, read again a chunk at a time where not held, each LF
// alone given with a CR before it. `before` is the byte before the message, where one is known.
class WithCrLfReader {
 public:
  static constexpr std::size_t kChunk = 64 * 1024;
  // `buffer` holds kChunk bytes.
  WithCrLfReader(const MessageBytes& message, char* buffer, char before = 0)
      : message_(message), buffer_(buffer), last_(before) {}

  // The next bytes, valid until the next call; empty at the end.
  std::string_view Next();
  char Last() const { return last_; }  // the last byte given

 private:
  const MessageBytes& message_;
  char* buffer_;
  std::uint64_t at_ = 0;
  std::string_view raw_;
  char last_ = 0;
};

class MessageComparison {
 public:
  bool Same(const MessageBytes& a, const MessageBytes& b);
  // The LineEndHash of a message's bytes: as found when it was split, or from them; and, into
  // `lone_line_feeds` when given, how many of its LFs have no CR before them.
  std::uint64_t Hash(const MessageBytes& message, std::uint64_t* lone_line_feeds = nullptr);
  // How many of the message's LFs have no CR before them.
  std::uint64_t LoneLineFeeds(const MessageBytes& message);

  // Two buffers of WithCrLfReader::kChunk bytes, for reading messages again.
  char* First();
  char* Second();

 private:
  // Byte for byte, each LF alone read as CR LF.
  bool SameWithCrLf(const MessageBytes& a, const MessageBytes& b);

  std::unique_ptr<char[]> first_;
  std::unique_ptr<char[]> second_;
};

}  // namespace ravelin
