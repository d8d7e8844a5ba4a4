#include "convert/preamble.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "convert/merge_line_ends.h"

namespace ravelin {
namespace {

// Whether the pieces of `text` in a row are the same lines as `lines`, read again a chunk at a
// time where they are not held.
bool SameInPieces(MessageComparison& compare, const PreamblePieces& text,
                  const HistoryMessage& lines) {
  const MessageBytes sought = MessageBytes::Of(lines);
  WithCrLfReader other(sought, compare.Second());
  std::string_view from_other;
  char before = 0;
  for (const HistoryMessage& piece : text) {
    const MessageBytes bytes = MessageBytes::Of(piece);
    WithCrLfReader reader(bytes, compare.First(), before);
    for (std::string_view from_text = reader.Next(); !from_text.empty();) {
      if (from_other.empty() && (from_other = other.Next()).empty()) {
        return false;
      }
      const std::size_t size = std::min(from_text.size(), from_other.size());
      if (from_text.substr(0, size) != from_other.substr(0, size)) {
        return false;
      }
      from_text.remove_prefix(size);
      from_other.remove_prefix(size);
      if (from_text.empty()) {
        from_text = reader.Next();
      }
    }
    before = reader.Last();
  }
  return from_other.empty() && other.Next().empty();
}

}  // namespace

bool PreambleHolds(MessageComparison& compare, const PreamblePieces& text,
                   const HistoryMessage& lines) {
  if (lines.place.size == 0) {
    return true;
  }
  if (text.size() == 1 && compare.Same(MessageBytes::Of(text[0]), MessageBytes::Of(lines))) {
    return true;
  }
  if (!lines.Whole()) {
    return text.size() > 1 && SameInPieces(compare, text, lines);
  }
  // Looked for after a line end, each LF alone read as CR LF; the text's start counts as one.
  std::string sought = "\n";
  sought += LoneLineFeeds(lines.held) > 0 ? WithCrLf(lines.held) : lines.held;
  std::uint64_t text_size = 0;
  for (const HistoryMessage& piece : text) {
    text_size += piece.place.size + compare.LoneLineFeeds(MessageBytes::Of(piece));
  }
  if (sought.back() != '\n' || sought.size() > text_size + 1) {
    return false;
  }
  // Read a piece at a time, with what a match may begin with kept.
  std::string window = "\n";
  char before = 0;
  for (const HistoryMessage& piece : text) {
    const MessageBytes bytes = MessageBytes::Of(piece);
    WithCrLfReader reader(bytes, compare.First(), before);
    for (std::string_view read = reader.Next(); !read.empty(); read = reader.Next()) {
      window.append(read);
      if (window.size() >= sought.size() + WithCrLfReader::kChunk) {
        if (window.find(sought) != std::string::npos) {
          return true;
        }
        window.erase(0, window.size() - (sought.size() - 1));
      }
    }
    before = reader.Last();
  }
  return window.find(sought) != std::string::npos;
}

}  // namespace ravelin
