// The conversion rules: the lines of a DiChat history become the lines of a QIP history.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textio/line_list.h"

namespace ravelin {

inline constexpr std::string_view kDiChatRightMarker = "--->>>---";
inline constexpr std::string_view kDiChatLeftMarker = "---<<<---";
inline constexpr std::string_view kQipRightMarker = "-------------------------------------->-";
inline constexpr std::string_view kQipLeftMarker = "--------------------------------------<-";

// The parts of the header line being rewritten, as views into the line.
struct R {
  std::string_view time;
  std::string_view year;
  std::string_view month;
  std::string_view day;
};

// The last n characters of `text`, or the whole text when it is shorter.
std::string_view LastChars(std::string_view text, std::uint16_t n);

// Removes min(c, L - p + 1) characters at position p (from 1); nothing when the text is empty,
// p is below 1 or past the end, or c is not positive. Positions are 64-bit since lines are
// never cut and may be longer than 32 bits can count.
void DeleteChars(std::string& text, std::int64_t p, std::int64_t c);
// The same on a view, which can lose characters only at its ends: the header rewrite deletes
// nothing else, and any other deletion raises std::logic_error.
void DeleteChars(std::string_view& text, std::int64_t p, std::int64_t c);

// The QIP form of a header line: "<name> (<time> <day>/<month>/<year>)", the parts cut by
// fixed widths from the end. Short lines are rewritten all the same, by the clamping above.
// `out` is overwritten; reusing it spares an allocation per header.
void RewriteHeaderLine(std::string_view line, std::string& out);
std::string RewriteHeaderLine(std::string_view line);

// The converted form of `line`, given the unconverted line before it (none for the first).
// The result views `line`, a marker constant or `scratch`.
std::string_view ConvertLine(std::string_view line, std::optional<std::string_view> previous,
                             std::string& scratch);

// Drops the five leading lines of `source`, then converts every remaining line in order: each
// result is appended to `converted` and written through `writer` before the next line is
// converted. A failing write ends the conversion at once.
void ConvertLines(LineList& source, ConvertedLineList& converted, LineWriter& writer);

}  // namespace ravelin
