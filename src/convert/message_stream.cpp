#include "convert/message_stream.h"

#include <algorithm>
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

// Where the first marker line that begins in [from, end) at a line start begins, where every
// byte before `from` that starts a line follows an LF; nullptr when none does, or when the last
// line start's kind shows only with bytes after `end`.
const char* MarkerLineStart(const char* from, const char* end) {
  while (from < end) {
    const auto* dash =
        static_cast<const char*>(std::memchr(from, '-', static_cast<std::size_t>(end - from)));
    if (dash == nullptr) {
      return nullptr;
    }
    if (dash[-1] != '\n') {
      from = dash + 1;  // within a line
      continue;
    }
    const std::string_view start(dash, static_cast<std::size_t>(end - dash));
    if (start.size() >= kMarkerLineProbe) {
      if (MarkerLineSize(start) != 0) {
        return dash;
      }
      from = dash + 1;
      continue;
    }
    // The block's last bytes: a line too short to be sure of unless it ends here.
    const std::size_t lf = LineEndWithin(start, start.size());
    if (lf == std::string_view::npos) {
      return nullptr;  // undecided
    }
    if (IsQipMarkerLine(start.substr(0, lf + 1))) {
      return dash;
    }
    from = dash + lf + 1;
  }
  return nullptr;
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
      const std::size_t lf = LineEndWithin(rest_, kMarkerLineProbe);
      if (lf != std::string_view::npos) {
        return IsQipMarkerLine(rest_.substr(0, lf + 1));
      }
      if (rest_.size() >= kMarkerLineProbe) {
        return false;  // longer than any marker line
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

void SplitMessages::TakeUpTo(const char* end) {
  const auto size = static_cast<std::size_t>(end - rest_.data());
  Take(rest_.substr(0, size));
  rest_.remove_prefix(size);
}

bool SplitMessages::TakeTextLines() {
  const char* const begin = rest_.data();
  const char* const end = begin + rest_.size();
  for (const char* from = begin;;) {
    const void* found = std::memchr(from, '-', static_cast<std::size_t>(end - from));
    if (found == nullptr) {
      break;
    }
    const char* line = static_cast<const char*>(found);
    if (line == begin || line[-1] != '\n') {
      from = line + 1;  // within a line, or the first line, whose kind is known
      continue;
    }
    const std::string_view start(line, static_cast<std::size_t>(end - line));
    const std::size_t lf = LineEndWithin(start, kMarkerLineProbe);
    const bool undecided = lf == std::string_view::npos && start.size() < kMarkerLineProbe;
    if (undecided || (lf != std::string_view::npos && IsQipMarkerLine(start.substr(0, lf + 1)))) {
      TakeUpTo(line);  // its kind shows with the next block when undecided
      at_line_start_ = true;
      return !undecided;
    }
    from = line + (lf != std::string_view::npos ? lf + 1 : kMarkerLineProbe);
  }
  // No marker line begins in the block, unless in its last bytes: a line start followed only by
  // dashes, whose kind shows with the next block.
  const std::size_t last_lf = rest_.rfind('\n');
  if (last_lf != std::string_view::npos) {
    const char* line = rest_.data() + last_lf + 1;
    if (std::all_of(line, end, [](char c) { return c == '-'; })) {
      TakeUpTo(line);
      at_line_start_ = true;
      return false;
    }
  }
  TakeUpTo(end);
  at_line_start_ = false;  // the line goes on in the next block
  return false;
}

bool SplitMessages::TakeWholeMessage() {
  const char* const begin = rest_.data();
  const char* const end = begin + rest_.size();
  // The marker line is known to be one; only its line end is to be found.
  std::size_t marker_size = MarkerLineSize(rest_);
  if (marker_size == 0) {
    const std::size_t lf = LineEndWithin(rest_, kMarkerLineProbe);
    if (lf == std::string_view::npos) {
      return false;
    }
    marker_size = lf + 1;
  }
  const char* const header = begin + marker_size;
  const auto* header_lf =
      static_cast<const char*>(std::memchr(header, '\n', static_cast<std::size_t>(end - header)));
  if (header_lf == nullptr) {
    return false;
  }
  std::string_view header_line(header, static_cast<std::size_t>(header_lf - header));
  const char* message_end = nullptr;
  std::optional<std::uint64_t> time;
  if (*header == '-' && header_line.size() < kMarkerLineProbe &&
      IsQipMarkerLine(std::string_view(header, header_line.size() + 1))) {
    message_end = header;  // a marker line alone: the next message begins at once
  } else {
    message_end = MarkerLineStart(header_lf + 1, end);
    if (message_end == nullptr) {
      return false;
    }
    if (!header_line.empty() && header_line.back() == '\r') {
      header_line.remove_suffix(1);
    }
    time = HeaderTime(header_line);
  }
  line_ = Line::kText;  // the header is taken with the rest, not looked at as it streams
  TakeUpTo(message_end);
  header_time_ = time;
  at_line_start_ = true;
  return true;
}

bool SplitMessages::TakeLine() {
  bool took = false;
  if (!head_.empty()) {
    const bool ended = head_.back() == '\n';
    Take(head_);
    head_.clear();
    took = true;
    if (ended) {
      EndLine();
      return true;
    }
  }
  for (;;) {
    if (rest_.empty() && !Fetch()) {
      if (took) {
        EndLine();  // the last line, ended by the end of the stream
      }
      return took;
    }
    const std::size_t lf = LineEndWithin(rest_, rest_.size());
    const std::size_t size = lf == std::string_view::npos ? rest_.size() : lf + 1;
    Take(rest_.substr(0, size));
    rest_.remove_prefix(size);
    took = true;
    if (lf != std::string_view::npos) {
      EndLine();
      return true;
    }
    at_line_start_ = false;
  }
}

void SplitMessages::Take(std::string_view bytes) {
  HistoryMessage& part = *part_;
  part.place.size += bytes.size();
  offset_ += bytes.size();
  if (line_ == Line::kHeader) {
    if (bytes.size() >= kHeaderTailKept) {
      header_tail_.assign(bytes.substr(bytes.size() - kHeaderTailKept));
    } else {
      header_tail_.append(bytes);
      if (header_tail_.size() > kHeaderTailKept) {
        header_tail_.erase(0, header_tail_.size() - kHeaderTailKept);
      }
    }
  }
  if (!holding_) {
    hash_.Add(bytes);
  } else if (part.held.size() + bytes.size() <= hold_limit_) {
    part.held.append(bytes);
  } else {
    holding_ = false;  // too large: hashed instead, and read again when needed
    hash_.Reset();
    hash_.Add(part.held);
    hash_.Add(bytes);
    part.held.clear();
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
    for (char end : {'\n', '\r'}) {
      if (!tail.empty() && tail.back() == end) {
        tail.remove_suffix(1);
      }
    }
    header_time_ = HeaderTime(tail);
  }
  line_ = Line::kText;
}

bool SplitMessages::Next(HistoryMessage& part) {
  if (over_) {
    return false;
  }
  part_ = &part;
  part.place = {offset_, 0, 0, 0, false};
  part.held.clear();
  part.time = 0;
  part.source = &source_;
  part.preamble = !begun_;
  holding_ = true;
  header_time_.reset();
  const bool message = begun_;
  begun_ = true;
  line_ = message ? Line::kMarker : Line::kText;  // a message begins with the marker line found
  // Nearly every message lies in one block: it is taken whole, its bytes looked at once.
  const bool taken_whole = message && head_.empty() && TakeWholeMessage();
  for (; !taken_whole;) {
    if (at_line_start_ && line_ != Line::kMarker) {
      const std::optional<bool> marker = MarkerAhead();
      if (!marker) {
        over_ = true;
        break;
      }
      if (*marker) {
        break;  // the next message begins, even where this one's header would stand
      }
      if (line_ == Line::kText && head_.empty()) {
        if (TakeTextLines()) {
          break;
        }
        continue;  // the block is used up, or a line goes on, or its start waits for the next
      }
    }
    if (!TakeLine()) {
      over_ = true;
      break;
    }
  }
  if (!holding_) {
    part.place.hash = hash_.Value();
    part.place.lone_line_feeds = hash_.LoneLineFeeds();
    part.place.hashed = true;
  }
  if (message) {
    part.time = header_time_.value_or(0);
  }
  return true;
}

}  // namespace ravelin
