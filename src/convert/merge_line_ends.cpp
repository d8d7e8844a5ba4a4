/*
 * Finds each LF that has no CR before it, and counts, rewrites or hashes the bytes as if the CR
 * were there. One search serves all three: a caller resumes it just past the LF last found. Only
 * the hash keeps anything between calls, the last byte given, so that a CR LF cut between two
 * pieces is not taken for an LF alone.
 */
#include "convert/merge_line_ends.h"

#include <cstring>

namespace ravelin {

std::size_t FindLoneLineFeed(std::string_view bytes, std::size_t from, char before) {
  while (from < bytes.size()) {
    const void* lf = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
    if (lf == nullptr) {
      return std::string_view::npos;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data());
    if ((at > 0 ? bytes[at - 1] : before) != '\r') {
      return at;
    }
    from = at + 1;
  }
  return std::string_view::npos;
}

std::uint64_t LoneLineFeeds(std::string_view bytes, char before) {
  std::uint64_t count = 0;
  for (std::size_t at = FindLoneLineFeed(bytes, 0, before); at != std::string_view::npos;
       at = FindLoneLineFeed(bytes, at + 1, before)) {
    ++count;
  }
  return count;
}

std::string WithCrLf(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() + LoneLineFeeds(bytes));
  std::size_t from = 0;
  for (std::size_t at = FindLoneLineFeed(bytes, 0, 0); at != std::string_view::npos;
       at = FindLoneLineFeed(bytes, at + 1, 0)) {
    // `from` stays on the LF, which goes out with the next append: "a\nb" gives "a", the CR, then
    // "\nb".
    text.append(bytes.substr(from, at - from)).append("\r");
    from = at;
  }
  text.append(bytes.substr(from));
  return text;
}

void LineEndHash::Reset() {
  hash_.Reset();
  last_ = 0;
  lone_ = 0;
}

void LineEndHash::Add(std::string_view bytes) {
  // An empty piece has no last byte to keep, and last_ must go on standing for the piece before
  // it.
  if (bytes.empty()) {
    return;
  }
  std::size_t from = 0;
  for (std::size_t at = FindLoneLineFeed(bytes, 0, last_); at != std::string_view::npos;
       at = FindLoneLineFeed(bytes, at + 1, last_)) {
    hash_.Add(bytes.substr(from, at - from));
    hash_.Add("\r");
    ++lone_;
    from = at;
  }
  hash_.Add(bytes.substr(from));
  last_ = bytes.back();
}

}  // namespace ravelin
