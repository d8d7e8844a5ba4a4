// The conversion of one history as its lines are read: the five leading lines dropped, every
// later line converted and handed on before the next one is taken.
#pragma once

#include <cstring>
#include <string>
#include <string_view>

#include "convert/plain_lines.h"
#include "convert/rules.h"

namespace ravelin {

// The writer is any object with WriteNextLine(std::string_view), and for lines that come in
// pieces WritePart(std::string_view) and EndLine(), each raising when a write fails: the
// conversion then ends there.
class LineConverter {
 public:
  // A whole line.
  template <class Writer>
  void Take(std::string_view line, Writer& writer) {
    if (leading_ > 0) {
      --leading_;  // dropped; the line after the last of them has no line before it
      return;
    }
    ConvertWhole(line, after_marker_, writer);
  }

  // A piece of a line too long to be read whole; `ends_line` tells whether it is the last
  // piece. Only the first bytes of a line are held until it is known to be longer than a
  // marker (or, after a marker, than a short header); then it streams, a header holding back
  // its tail, so that a line of any length takes a few bytes of memory.
  template <class Writer>
  void TakePiece(std::string_view piece, bool ends_line, Writer& writer) {
    if (state_ == State::kLineStart) {
      if (ends_line) {
        Take(piece, writer);
        return;
      }
      if (leading_ > 0) {
        state_ = State::kDropped;
      } else {
        state_ = after_marker_ ? State::kHeaderHead : State::kTextHead;
        after_marker_ = false;  // a line longer than a marker is no marker
        head_.clear();
      }
    }
    switch (state_) {
      case State::kDropped:
        break;
      case State::kTextHead:
      case State::kHeaderHead:
        if (head_.size() + piece.size() <= HeadLimit()) {
          head_.append(piece);
          if (ends_line) {  // short after all: a whole line, converted as one
            const bool header = state_ == State::kHeaderHead;
            state_ = State::kLineStart;
            ConvertWhole(head_, header, writer);
          }
          return;
        }
        StartStreaming(writer);
        [[fallthrough]];
      case State::kText:
      case State::kHeader:
        Stream(piece, writer);
        break;
      case State::kLineStart:
        break;
    }
    if (ends_line) {
      EndStreamedLine(writer);
    }
  }

  // Whether TakePlainLines may be given lines now: at a line's start, the leading lines done.
  bool TakesPlainLines() const { return state_ == State::kLineStart && leading_ == 0; }

  // A converter at a line's start after the leading lines, for lines further on in a history:
  // all a line's conversion depends on there is whether the line before it is a DiChat marker
  // line, `after_marker`.
  static LineConverter AtLineStart(bool after_marker) {
    LineConverter converter;
    converter.leading_ = 0;
    converter.after_marker_ = after_marker;
    return converter;
  }
  // Whether the line last taken is a DiChat marker line: while TakesPlainLines, what the next
  // line's conversion depends on.
  bool AfterMarker() const { return after_marker_; }

  // Converts the whole lines at the start of `bytes` (their bytes as they stand in the file)
  // in bulk, as far as they need no more than their markers and headers changed: lines that
  // end with CR LF and hold no other CR, no LF alone and no end-of-file mark. Text lines go out
  // in one piece each run. Returns the bytes taken, always whole lines: it stops before the
  // first line the line-by-line rules must take, before a line that does not end in `bytes`,
  // and once the writer is full. The writer has Full() besides the calls of Take and TakePiece.
  template <class Writer>
  std::size_t TakePlainLines(std::string_view bytes, Writer& writer) {
    const char* const data = bytes.data();
    const std::size_t size = bytes.size();
    std::size_t taken = 0;  // whole lines handed on
    std::size_t from = 0;   // where to look further
    while (TakesPlainLines() && !writer.Full()) {
      if (after_marker_) {
        const std::size_t end = PlainLineEnd(data, taken, size);
        if (end == 0) {
          break;
        }
        const std::string_view header(data + taken, end - taken - 2);
        WriteHeader(header, writer);
        after_marker_ = IsDiChatMarker(header);
        taken = from = end;
        continue;
      }
      const LineEvent event = NextLineEvent(bytes, from);
      if (event.kind == LineEvent::kDash) {
        const std::size_t at = event.at;
        if (at + kMarkerLine > size) {  // its end is not here yet
          writer.WritePart(std::string_view(data + taken, at - taken));
          taken = at;
          break;
        }
        const std::string_view* qip = QipMarkerLineOf(data + at);
        if (qip == nullptr) {
          from = at + 1;  // a text line that begins with "-"
          continue;
        }
        writer.WritePart(std::string_view(data + taken, at - taken));
        writer.WritePart(*qip);
        after_marker_ = true;
        taken = from = at + kMarkerLine;
        continue;
      }
      // The plain lines end before the line of the odd byte, or with the last whole line.
      const std::size_t end = event.kind == LineEvent::kNone ? size : event.at;
      const std::size_t last_lf = end > taken
                                      ? std::string_view(data + taken, end - taken).rfind('\n')
                                      : std::string_view::npos;
      if (last_lf != std::string_view::npos) {
        const std::size_t next = taken + last_lf + 1;
        writer.WritePart(std::string_view(data + taken, next - taken));
        taken = next;
      }
      break;
    }
    return taken;
  }

 private:
  // A whole line, after the leading ones; `header` tells whether a marker line came before it.
  template <class Writer>
  void ConvertWhole(std::string_view line, bool header, Writer& writer) {
    std::string_view result = ConvertLine(line, header, scratch_);
    after_marker_ = IsDiChatMarker(line);
    writer.WriteNextLine(result);
  }

  enum class State { kLineStart, kDropped, kTextHead, kHeaderHead, kText, kHeader };

  // A marker line with its CR LF.
  static constexpr std::size_t kMarkerLine = kDiChatRightMarkerLine.size();

  // The QIP marker line, CR LF and all, of the DiChat marker line (with its CR LF) at `line`;
  // null when no marker line stands there.
  static const std::string_view* QipMarkerLineOf(const char* line) {
    if (std::memcmp(line, kDiChatRightMarkerLine.data(), kMarkerLine) == 0) {
      return &kQipRightMarkerLine;
    }
    return std::memcmp(line, kDiChatLeftMarkerLine.data(), kMarkerLine) == 0 ? &kQipLeftMarkerLine
                                                                             : nullptr;
  }

  // The end (just past the LF) of the plain line at `start` of `data`: ended by CR LF, no
  // other CR, no end-of-file mark; 0 when it is no such line or does not end before `size`.
  static std::size_t PlainLineEnd(const char* data, std::size_t start, std::size_t size) {
    const std::size_t i = FirstLineByte(data, start, size);
    return i + 1 < size && data[i] == '\r' && data[i + 1] == '\n' ? i + 2 : 0;
  }

  // A line held whole: a marker is 9 bytes, and a header longer than its tail has its parts at
  // fixed places.
  std::size_t HeadLimit() const {
    return state_ == State::kHeaderHead ? kHeaderTail + 1 : kDiChatRightMarker.size();
  }

  // A header line in its QIP form with its line end: the name straight from the line, the
  // tail put together apart.
  template <class Writer>
  void WriteHeader(std::string_view header, Writer& writer) {
    if (header.size() <= kHeaderTail) {
      writer.WriteNextLine(ConvertLine(header, true, scratch_));
      return;
    }
    writer.WritePart(header.substr(1, header.size() - kHeaderTail - 1));
    PutRewrittenTail(header.data() + header.size() - kHeaderTail, writer.Extend(kRewrittenTail));
  }

  template <class Writer>
  void StartStreaming(Writer& writer) {
    if (state_ == State::kTextHead) {
      state_ = State::kText;
      writer.WritePart(head_);
    } else {
      state_ = State::kHeader;
      tail_.clear();
      FeedHeader(std::string_view(head_).substr(head_.empty() ? 0 : 1), writer);
      dropped_first_ = !head_.empty();
    }
  }

  template <class Writer>
  void Stream(std::string_view piece, Writer& writer) {
    if (state_ == State::kText) {
      writer.WritePart(piece);
      return;
    }
    if (!dropped_first_ && !piece.empty()) {
      piece.remove_prefix(1);  // the first byte of a header line is dropped
      dropped_first_ = true;
    }
    FeedHeader(piece, writer);
  }

  // The name goes out as it comes; the last bytes, which may be the tail, are held back.
  template <class Writer>
  void FeedHeader(std::string_view bytes, Writer& writer) {
    if (bytes.size() >= kHeaderTail) {
      writer.WritePart(tail_);
      writer.WritePart(bytes.substr(0, bytes.size() - kHeaderTail));
      tail_.assign(bytes.substr(bytes.size() - kHeaderTail));
      return;
    }
    tail_.append(bytes);
    if (tail_.size() > kHeaderTail) {
      writer.WritePart(std::string_view(tail_).substr(0, tail_.size() - kHeaderTail));
      tail_.erase(0, tail_.size() - kHeaderTail);
    }
  }

  template <class Writer>
  void EndStreamedLine(Writer& writer) {
    if (state_ == State::kHeader) {
      scratch_.clear();
      AppendRewrittenTail(tail_, scratch_);
      writer.WritePart(scratch_);
    }
    if (state_ != State::kDropped) {
      writer.EndLine();
    } else {
      --leading_;
    }
    state_ = State::kLineStart;
  }

  int leading_ = kLeadingLines;
  bool after_marker_ = false;
  State state_ = State::kLineStart;
  std::string head_;  // the first bytes of a line that comes in pieces
  std::string tail_;  // the last bytes of a streamed header seen so far
  bool dropped_first_ = false;
  std::string scratch_;  // the rewritten header line, reused
};

// Every line of `source` (a range of texts) through one LineConverter into `writer`.
template <class Lines, class Writer>
void ConvertLines(const Lines& source, Writer& writer) {
  LineConverter converter;
  for (const auto& line : source) {
    converter.Take(line, writer);
  }
}

}  // namespace ravelin
