#include "convert/message_stream.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "convert/qip_messages.h"

namespace ravelin {
namespace {

// The last bytes of a header line kept while it streams: its time and a CR LF.
constexpr std::size_t kHeaderTailKept = kHeaderTimeSize + 2;

std::size_t LineEndWithin(std::string_view bytes, std::size_t limit) {
  const void* lf = std::memchr(bytes.data(), '\n', std::min(bytes.size(), limit));
  return lf == nullptr ? std::string_view::npos
                       : static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
}

// Whether the line that begins at `line` is a marker line, as far as the bytes up to `end`
// show; nothing when they show too little of it (its kind shows with the next block).
std::optional<bool> MarkerAt(const char* line, const char* end) {
  if (line == end) {
    return std::nullopt;
  }
  if (*line != '-') {
    return false;  // every marker line begins with a dash
  }
  const std::string_view start(line, static_cast<std::size_t>(end - line));
  if (start.size() >= kMarkerLineProbe) {
    return MarkerLineSize(start) != 0;
  }
  const std::size_t lf = LineEndWithin(start, kMarkerLineProbe);
  if (lf != std::string_view::npos) {
    return IsQipMarkerLine(start.substr(0, lf + 1));
  }
  return std::nullopt;
}

// The time of a header line, its LF left out.
std::optional<std::uint64_t> TimeOfHeader(std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return HeaderTime(line);
}

// In text lines from `from` to `end`, where the byte before `from` is in the block and `from`
// is no line start whose kind is unknown: the first line start that is a marker line
// (`marker`), or else the first whose kind the bytes up to `end` do not show, or else `end`.
struct TextScan {
  const char* stop;
  bool marker;
};

TextScan ScanText(const char* from, const char* end) {
  while (from < end) {
    // Only where a line begins with a dash can it be a marker line: the lines between are
    // passed over whole, not one by one.
    const auto* dash =
        static_cast<const char*>(std::memchr(from, '-', static_cast<std::size_t>(end - from)));
    if (dash == nullptr) {
      break;
    }
    if (dash[-1] != '\n') {
      from = dash + 1;  // within a line
      continue;
    }
    const std::optional<bool> marker = MarkerAt(dash, end);
    if (!marker || *marker) {
      return {dash, marker.value_or(false)};
    }
    from = dash + 1;
  }
  return {end, false};
}

}  // namespace

platform::Failure ChangedWhileReadFailure() {
  platform::Failure failure = platform::ShrunkFailure();
  failure.reason = platform::kChangedWhileReadReason;
  return failure;
}

SplitMessages::SplitMessages(ByteBlocks& blocks, MessageSource& source, std::size_t hold_limit)
    : blocks_(blocks), source_(source), hold_limit_(hold_limit) {}

bool SplitMessages::Fetch() {
  std::string_view block;
  while (!blocks_over_) {
    if (!blocks_.Next(block)) {
      blocks_over_ = true;
    } else if (!block.empty()) {
      rest_ = block;
      return true;
    }
  }
  return false;
}

std::optional<bool> SplitMessages::MarkerAhead() {
  for (;;) {
    if (head_.empty()) {
      if (rest_.empty() && !Fetch()) {
        return std::nullopt;
      }
      const char* const end = rest_.data() + rest_.size();
      if (const std::optional<bool> marker = MarkerAt(rest_.data(), end)) {
        return marker;
      }
      head_.assign(rest_);  // a line's start at a block's end: its kind shows with the next
      rest_ = {};
      continue;
    }
    if (head_.back() == '\n' || head_.size() >= kMarkerLineProbe) {
      return head_.back() == '\n' && IsQipMarkerLine(head_);
    }
    if (rest_.empty() && !Fetch()) {
      return IsQipMarkerLine(head_);  // the last line, without a line end
    }
    const std::size_t room = kMarkerLineProbe - head_.size();
    const std::size_t lf = LineEndWithin(rest_, room);
    const std::size_t take = lf != std::string_view::npos ? lf + 1 : std::min(rest_.size(), room);
    head_.append(rest_.substr(0, take));
    rest_.remove_prefix(take);
  }
}

bool SplitMessages::TakeInBlock() {
  const char* const begin = rest_.data();
  const char* const end = begin + rest_.size();
  const char* at = begin;  // always at a line start here, whose kind is known
  bool marker_next = false;
  // Whether the line at `at` ends the message: a marker line, or one whose kind shows only with
  // the next block (which MarkerAhead then looks at).
  auto stops_at = [&](const char* line) {
    if (line == end) {
      return true;
    }
    if (*line != '-') {
      return false;  // every marker line begins with a dash
    }
    const std::optional<bool> marker = MarkerAt(line, end);
    marker_next = marker.value_or(false);
    return !marker || *marker;
  };
  switch (line_) {
    case Line::kMarker: {
      // A whole marker line's size shows in its first bytes.
      const std::size_t size = end - at >= std::ptrdiff_t{kMarkerLineProbe}
                                   ? MarkerLineSize(std::string_view(at, kMarkerLineProbe))
                                   : 0;
      const auto* lf =
          size != 0
              ? at + size - 1
              : static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (lf == nullptr) {
        at = end;
        at_line_start_ = false;  // the line goes on in the next block
        break;
      }
      at = lf + 1;
      line_ = Line::kHeader;
      header_tail_.clear();
      if (stops_at(at)) {
        break;  // the next message begins, even where this one's header would stand
      }
      [[fallthrough]];
    }
    case Line::kHeader: {
      const auto* lf =
          static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
      if (lf == nullptr) {
        KeepHeaderTail(std::string_view(at, static_cast<std::size_t>(end - at)));
        at = end;
        at_line_start_ = false;
        break;
      }
      const std::string_view header(at, static_cast<std::size_t>(lf - at));
      if (holding_ && message_->held.size() + rest_.size() <= hold_limit_) {
        // Held whole whatever of the block is taken: its time is read when asked for.
        header_at_ = message_->place.size + static_cast<std::size_t>(at - begin);
        header_size_ = header.size();
      } else {
        header_time_ = TimeOfHeader(header);
      }
      at = lf + 1;
      line_ = Line::kText;
      if (stops_at(at)) {
        break;
      }
      [[fallthrough]];
    }
    case Line::kText: {
      // The line at `at` is no marker line: the next that is, or whose kind does not show.
      const TextScan scan = ScanText(at + 1, end);
      at = scan.stop;
      marker_next = scan.marker;
      at_line_start_ = at != end || end[-1] == '\n';
      break;
    }
  }
  Take(std::string_view(begin, static_cast<std::size_t>(at - begin)));
  rest_.remove_prefix(static_cast<std::size_t>(at - begin));
  return marker_next;
}

bool SplitMessages::TakeLine() {
  if (!head_.empty()) {
    const bool ended = head_.back() == '\n';
    if (line_ == Line::kHeader) {
      KeepHeaderTail(head_);
    }
    Take(head_);
    head_.clear();
    at_line_start_ = false;
    if (ended) {
      EndLine();
      return true;
    }
  }
  for (;;) {
    if (rest_.empty() && !Fetch()) {
      if (!at_line_start_) {
        EndLine();  // the last line, ended by the end of the stream
      }
      return false;
    }
    const std::size_t lf = LineEndWithin(rest_, rest_.size());
    const std::size_t size = lf == std::string_view::npos ? rest_.size() : lf + 1;
    if (line_ == Line::kHeader) {
      KeepHeaderTail(rest_.substr(0, size));
    }
    Take(rest_.substr(0, size));
    rest_.remove_prefix(size);
    at_line_start_ = false;
    if (lf != std::string_view::npos) {
      EndLine();
      return true;
    }
  }
}

void SplitMessages::KeepHeaderTail(std::string_view bytes) {
  if (bytes.size() >= kHeaderTailKept) {
    header_tail_.assign(bytes.substr(bytes.size() - kHeaderTailKept));
    return;
  }
  header_tail_.append(bytes);
  if (header_tail_.size() > kHeaderTailKept) {
    header_tail_.erase(0, header_tail_.size() - kHeaderTailKept);
  }
}

void SplitMessages::Take(std::string_view bytes) {
  HistoryMessage& message = *message_;
  message.place.size += bytes.size();
  offset_ += bytes.size();
  if (!holding_) {
    hash_.Add(bytes);
  } else if (message.held.size() + bytes.size() <= hold_limit_) {
    message.held.append(bytes);
  } else {
    holding_ = false;  // too large: hashed instead, and read again when needed
    if (header_size_ != std::string::npos) {
      // The header, held so far, is read before its bytes go.
      header_time_ = TimeOfHeader(std::string_view(message.held).substr(header_at_, header_size_));
      header_size_ = std::string::npos;
    }
    hash_.Reset();
    hash_.Add(message.held);
    hash_.Add(bytes);
    message.held.clear();
  }
}

void SplitMessages::EndLine() {
  at_line_start_ = true;
  if (line_ == Line::kMarker) {
    line_ = Line::kHeader;
    header_tail_.clear();
    return;
  }
  if (line_ == Line::kHeader) {
    std::string_view tail = header_tail_;
    if (!tail.empty() && tail.back() == '\n') {
      tail.remove_suffix(1);
    }
    header_time_ = TimeOfHeader(tail);
  }
  line_ = Line::kText;
}

bool SplitMessages::Next(HistoryMessage& message) {
  if (over_) {
    return false;
  }
  message_ = &message;
  message.place = {offset_, 0, 0, 0, false};
  message.held.clear();
  message.source = &source_;
  message.preamble = !begun_;
  holding_ = true;
  header_time_.reset();
  header_size_ = std::string::npos;
  line_ = begun_ ? Line::kMarker : Line::kText;  // a message begins with the marker line found
  begun_ = true;
  for (;;) {
    if (at_line_start_ && line_ != Line::kMarker) {
      const std::optional<bool> marker = MarkerAhead();
      if (!marker) {
        over_ = true;
        break;
      }
      if (*marker) {
        break;  // the next message begins, even where this one's header would stand
      }
    }
    if (!head_.empty() || rest_.empty()) {
      if (!TakeLine()) {
        over_ = true;
        break;
      }
      continue;
    }
    if (TakeInBlock()) {
      break;
    }
  }
  if (!holding_) {
    message.place.hash = hash_.Value();
    message.place.lone_line_feeds = hash_.LoneLineFeeds();
    message.place.hashed = true;
  }
  if (header_size_ != std::string::npos) {
    message.SetHeader(header_at_, header_size_);
  } else {
    message.SetTime(message.preamble ? 0 : header_time_.value_or(0));
  }
  return true;
}

std::uint64_t HistoryMessage::Time() const {
  if (header_size_ > 0) {
    time_ = TimeOfHeader(std::string_view(held).substr(header_at_, header_size_)).value_or(0);
    header_size_ = 0;
  }
  return time_;
}

}  // namespace ravelin
