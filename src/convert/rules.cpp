#include "convert/rules.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace ravelin {
std::string_view LastChars(std::string_view text, std::uint16_t n) {
  auto length = static_cast<std::int64_t>(text.size());
  std::int64_t start = std::max<std::int64_t>(length - n + 1, 1);
  std::int64_t count = std::min<std::int64_t>(n, length - start + 1);
  return text.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count));
}

namespace {

struct Span {
  std::size_t start;  // from 0
  std::size_t count;
};

// What DeleteChars removes from a text of `size` characters, if anything.
std::optional<Span> DeletedSpan(std::size_t size, std::int64_t p, std::int64_t c) {
  auto length = static_cast<std::int64_t>(size);
  if (length == 0 || p < 1 || p > length || c <= 0) {
    return std::nullopt;
  }
  return Span{static_cast<std::size_t>(p - 1),
              static_cast<std::size_t>(std::min(c, length - p + 1))};
}

}  // namespace

void DeleteChars(std::string& text, std::int64_t p, std::int64_t c) {
  if (auto span = DeletedSpan(text.size(), p, c)) {
    text.erase(span->start, span->count);
  }
}

void DeleteChars(std::string_view& text, std::int64_t p, std::int64_t c) {
  if (auto span = DeletedSpan(text.size(), p, c)) {
    if (span->start + span->count == text.size()) {
      text.remove_suffix(span->count);
    } else if (span->start == 0) {
      text.remove_prefix(span->count);
    } else {
      throw std::logic_error("DeleteChars: a view loses characters only at its ends");
    }
  }
}

void AppendRewrittenTail(std::string_view tail, std::string& out) {
  auto part = [tail](HeaderTailPart p) { return tail.substr(p.at, p.size); };
  out.append(" (").append(part(kTailTime)).append(" ").append(part(kTailDay)).append("/");
  out.append(part(kTailMonth)).append("/").append(part(kTailYear)).append(")");
}

void RewriteHeaderLine(std::string_view line, std::string& out) {
  const std::size_t n = line.size();
  if (n > kHeaderTail) {
    // Long enough that every step below finds all it drops: the parts stand at fixed places
    // in the tail, and what is left between the first byte and the tail is the name.
    out.assign(line.substr(1, n - kHeaderTail - 1));
    AppendRewrittenTail(line.substr(n - kHeaderTail), out);
    return;
  }
  // Every step works on a view of the line: the parts are cut off its ends, nothing is copied
  // until the result is put together.
  std::string_view t = line;
  auto length = [&t] { return static_cast<std::int64_t>(t.size()); };
  R r;
  DeleteChars(t, 1, 1);
  DeleteChars(t, length() - 1, 2);
  r.time = LastChars(t, 8);
  DeleteChars(t, length() - 8, 9);
  r.year = LastChars(t, 4);
  DeleteChars(t, length() - 4, 5);
  r.month = LastChars(t, 2);
  DeleteChars(t, length() - 2, 3);
  r.day = LastChars(t, 2);
  DeleteChars(t, length() - 3, 4);
  out.assign(t).append(" (").append(r.time).append(" ").append(r.day).append("/");
  out.append(r.month).append("/").append(r.year).append(")");
}

std::string RewriteHeaderLine(std::string_view line) {
  std::string out;
  RewriteHeaderLine(line, out);
  return out;
}

namespace {

// Printable ASCII that is neither a letter nor a digit: space and punctuation.
bool IsSeparator(char c) {
  auto byte = static_cast<unsigned char>(c);
  bool letter_or_digit =
      (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
  return byte >= 0x20 && byte < 0x7f && !letter_or_digit;
}

}  // namespace

bool IsWellFormedHeader(std::string_view line) {
  // The end of the line as RewriteHeaderLine reads it: 's' a separator, 'd' a digit, ':' itself.
  constexpr std::string_view kShape = "ssdd.dd.dddd dd:dd:ddss";
  constexpr std::size_t kMinimum = kShape.size() + 1;  // the leading "#", dropped
  if (line.size() < kMinimum) {
    return false;
  }
  // The first character is dropped: DiChat's "#", or a letter of the name lost.
  if (!IsSeparator(line.front())) {
    return false;
  }
  std::string_view end = line.substr(line.size() - kShape.size());
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const char c = end[i];
    switch (kShape[i]) {
      case 'd':
        if (c < '0' || c > '9') {
          return false;
        }
        break;
      case ':':
        if (c != ':') {
          return false;
        }
        break;
      default:  // a dot, the space or 's': any separator
        if (!IsSeparator(c)) {
          return false;
        }
    }
  }
  return true;
}

std::string_view ConvertLine(std::string_view line, bool after_marker, std::string& scratch) {
  if (after_marker) {
    RewriteHeaderLine(line, scratch);
    return scratch;
  }
  if (line == kDiChatRightMarker) {
    return kQipRightMarker;
  }
  if (line == kDiChatLeftMarker) {
    return kQipLeftMarker;
  }
  return line;
}

}  // namespace ravelin
