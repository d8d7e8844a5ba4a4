// A QIP history as a merge reads it: a stream of messages, each known by its place in the bytes
// it came from, where it is read again when it is too large to hold. A history's stream gives
// its preamble (the lines before its first marker line) first, then one message after another,
// each a marker line, the header line after it and the lines up to the next marker line or the
// end. A marker line always begins a message, also right after another (which then has no
// header), so that messages put one after another split into the same messages again. Both
// sides of a merge are split alike: the existing file's bytes and the converted history's; and
// a merge is itself a stream of the messages it gives out (history_merge.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "convert/merge_line_ends.h"
#include "platform/failure.h"

namespace ravelin {

// A stream of bytes, a block at a time.
class ByteBlocks {
 public:
  virtual ~ByteBlocks() = default;
  // The next bytes, valid until the next call; false at the end of the stream.
  virtual bool Next(std::string_view& bytes) = 0;
};

// Where the bytes of a stream are read again, for messages too large to be held.
class MessageSource {
 public:
  virtual ~MessageSource() = default;
  // Exactly `size` bytes of the stream from `offset` into `buffer`; raises EInOutError naming
  // Path() when they cannot be read.
  virtual void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) = 0;
  virtual const std::string& Path() const = 0;
  // Every LF of the stream has a CR before it, as in a conversion: LFs alone need not be
  // looked for.
  virtual bool OnlyCrLf() const { return false; }
};

// A message's bytes read again differ from what they were when first read: something changed
// the file meanwhile, and nothing built from both readings may be written.
platform::Failure ChangedWhileReadFailure();

// Where a message lies in its stream, and what tells it from others without its bytes.
struct MessagePlace {
  std::uint64_t offset = 0;
  std::uint64_t size = 0;
  // The LineEndHash of all its bytes, and how many of its LFs have no CR before them, where
  // they were needed: for a message too large to hold, which is compared with others by hash
  // before it is read again.
  std::uint64_t hash = 0;
  std::uint64_t lone_line_feeds = 0;
  bool hashed = false;
};

struct HistoryMessage {
  MessagePlace place;
  // All its bytes while there are few enough to hold; none otherwise.
  std::string held;
  // Where its bytes are read again: the stream it was split from.
  MessageSource* source = nullptr;
  // A preamble's lines (or a piece of them: a merge's preamble is those of both sides), not a
  // message.
  bool preamble = false;
  bool Whole() const { return held.size() == place.size; }

  // Its time (HeaderTime); 0, before every time, when its header shows none, so that a merge
  // gives it out at once after the message before it in its stream. A time is read from the
  // message's own bytes only: a message has the same time in every file that holds it. 0 for a
  // preamble. Read from the bytes held when first asked for: a merge of equal messages needs
  // none.
  std::uint64_t Time() const;
  void SetTime(std::uint64_t time) {
    time_ = time;
    header_size_ = 0;
  }
  // The time is that of the header line at `at` in `held`, `size` bytes without its LF.
  void SetHeader(std::size_t at, std::size_t size) {
    time_ = 0;
    header_at_ = static_cast<std::uint32_t>(at);
    header_size_ = static_cast<std::uint32_t>(size);
  }

  // All of `from` into this message, whose room for bytes `from` gets in turn: for the next
  // message its stream puts there.
  void TakeFrom(HistoryMessage& from) {
    place = from.place;
    held.swap(from.held);
    source = from.source;
    preamble = from.preamble;
    time_ = from.time_;
    header_at_ = from.header_at_;
    header_size_ = from.header_size_;
  }

 private:
  mutable std::uint64_t time_ = 0;
  mutable std::uint32_t header_at_ = 0;
  mutable std::uint32_t header_size_ = 0;  // of a header not read yet
};

// Messages one after another.
class MessageStream {
 public:
  virtual ~MessageStream() = default;
  // The next message: the preamble's pieces first (a history's stream has one, perhaps empty),
  // then each message; false after the last.
  virtual bool Next(HistoryMessage& message) = 0;
};

// The messages of the bytes of `blocks`, which `source` reads again.
class SplitMessages final : public MessageStream {
 public:
  // Messages of up to `hold_limit` bytes are held whole.
  SplitMessages(ByteBlocks& blocks, MessageSource& source, std::size_t hold_limit);
  SplitMessages(const SplitMessages&) = delete;
  SplitMessages& operator=(const SplitMessages&) = delete;

  // A message ends where the next marker line begins, so the stream is read a line ahead of it.
  bool Next(HistoryMessage& message) override;

 private:
  enum class Line { kMarker, kHeader, kText };  // what the line at hand is in its message

  bool Fetch();  // the next block into rest_; false at the end of the stream
  // At a line's start: whether it is a marker line; nothing at the end of the stream. A line
  // start cut by a block's end is joined in head_.
  std::optional<bool> MarkerAhead();
  // Goes through the block at hand as far as it shows where lines begin and what they are,
  // taking every byte passed in one piece; true when a marker line begins where it stopped.
  // Called at a line start whose kind is known, with head_ empty: a line cut by the block's end
  // is finished by TakeLine.
  bool TakeInBlock();
  // The rest of the line at hand, head_ first, across blocks; false when the stream ended
  // before its end.
  bool TakeLine();
  void Take(std::string_view bytes);
  void KeepHeaderTail(std::string_view bytes);
  // At a line's end: the next line's kind, and a header's time from its tail.
  void EndLine();

  ByteBlocks& blocks_;
  MessageSource& source_;
  std::size_t hold_limit_;
  bool blocks_over_ = false;
  std::string_view rest_;     // bytes of the block at hand not yet taken
  std::string head_;          // the start of the line at hand, looked at and not yet taken
  std::uint64_t offset_ = 0;  // where the next byte taken stands in the stream
  bool at_line_start_ = true;
  Line line_ = Line::kText;
  std::string header_tail_;  // the last bytes of the header line at hand
  std::optional<std::uint64_t> header_time_;
  // Where the message's header line stands in its bytes held, when its time is read only when
  // asked for (npos: it is not).
  std::size_t header_at_ = 0;
  std::size_t header_size_ = std::string::npos;
  bool begun_ = false;  // the preamble has been given
  bool over_ = false;   // every message has been given
  HistoryMessage* message_ = nullptr;
  LineEndHash hash_;
  bool holding_ = true;
};

}  // namespace ravelin
