// The conversion rules: the lines of a DiChat history become the lines of a QIP history.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin {

// The marker lines with their CR LF, as the bulk conversion reads and writes them whole, and
// the markers themselves.
inline constexpr std::string_view kDiChatRightMarkerLine = "--->>>---\r\n";
inline constexpr std::string_view kDiChatLeftMarkerLine = "---<<<---\r\n";
inline constexpr std::string_view kQipRightMarkerLine =
    "-------------------------------------->-\r\n";
inline constexpr std::string_view kQipLeftMarkerLine =
    "--------------------------------------<-\r\n";
inline constexpr std::string_view kDiChatRightMarker = kDiChatRightMarkerLine.substr(0, 9);
inline constexpr std::string_view kDiChatLeftMarker = kDiChatLeftMarkerLine.substr(0, 9);
inline constexpr std::string_view kQipRightMarker = kQipRightMarkerLine.substr(0, 40);
inline constexpr std::string_view kQipLeftMarker = kQipLeftMarkerLine.substr(0, 40);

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

// Whether a header line is in the shape RewriteHeaderLine expects, so that every part lands
// where it belongs: at least 24 characters, the first (dropped; DiChat writes "#") and each
// "%", dot and the space of the last 23, "%%dd.mm.yyyy hh:mm:ss%%", any printable ASCII
// character other than a letter or digit (DiChat writes "%%" or spaces at both ends), digits
// for the letters and colons in the time. Any other line is rewritten all the same, but its
// parts come out mangled.
bool IsWellFormedHeader(std::string_view line);

inline bool IsDiChatMarker(std::string_view line) {
  return line == kDiChatRightMarker || line == kDiChatLeftMarker;
}

// The converted form of `line`; `after_marker` tells whether the unconverted line before it was
// a DiChat marker line (never so for the first line converted). The result views `line`, a
// marker constant or `scratch`.
std::string_view ConvertLine(std::string_view line, bool after_marker, std::string& scratch);

// The lines at the start of a history that the conversion drops.
inline constexpr int kLeadingLines = 5;

// The end of a header line that RewriteHeaderLine reads its parts from when the line is long
// enough (at least 24 bytes): the last 23 bytes, "%%dd.mm.yyyy hh:mm:ss%%" in DiChat's layout,
// and where each part stands in them.
inline constexpr std::size_t kHeaderTail = 23;
struct HeaderTailPart {
  std::size_t at;
  std::size_t size;
};
inline constexpr HeaderTailPart kTailDay{2, 2}, kTailMonth{5, 2}, kTailYear{8, 4}, kTailTime{13, 8};

// The QIP end of a header line from its DiChat tail: " (<time> <day>/<month>/<year>)".
void AppendRewrittenTail(std::string_view tail, std::string& out);

// The same with the line end after it, 24 bytes, put at `out` from the 23 bytes at `tail`: in
// three words where the processor stores words little end first, for the conversion's inner
// loop, which writes one for every message.
inline constexpr std::size_t kRewrittenTail = 24;
inline void PutRewrittenTail(const char* tail, char* out) {
  if constexpr (std::endian::native == std::endian::little) {
    auto load = [](const char* at, auto word) {
      std::memcpy(&word, at, sizeof word);
      return static_cast<std::uint64_t>(word);
    };
    const std::uint64_t time = load(tail + kTailTime.at, std::uint64_t{});
    const std::uint64_t day = load(tail + kTailDay.at, std::uint16_t{});
    const std::uint64_t month = load(tail + kTailMonth.at, std::uint16_t{});
    const std::uint64_t year = load(tail + kTailYear.at, std::uint32_t{});
    // " (" and time, then the rest of the time, " ", day, "/" and month, then "/", year and
    // ")" with the line end: eight bytes a word, the first byte lowest.
    const std::uint64_t words[3] = {0x2820u | (time << 16),
                                    (time >> 48) | (std::uint64_t{' '} << 16) | (day << 24) |
                                        (std::uint64_t{'/'} << 40) | (month << 48),
                                    std::uint64_t{'/'} | (year << 8) | (std::uint64_t{')'} << 40) |
                                        (std::uint64_t{'\r'} << 48) | (std::uint64_t{'\n'} << 56)};
    std::memcpy(out, words, sizeof words);
  } else {
    std::string text;
    AppendRewrittenTail(std::string_view(tail, kHeaderTail), text);
    text.append("\r\n");
    std::memcpy(out, text.data(), text.size());
  }
}

}  // namespace ravelin
