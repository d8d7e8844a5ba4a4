// The parts of a QIP history as a merge reads them: marker lines, which begin messages, and the
// time in the header line after each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ravelin {

// A marker line is at most this long with its line end (40 bytes and CR LF): the first bytes of
// a line, up to its LF, tell whether it is one.
inline constexpr std::size_t kMarkerLineProbe = 42;

// Whether `line` (a line's first bytes up to and including its LF, or all of a last line
// without one) is a QIP marker line of either direction. The line end is LF or CR LF; any other
// byte, such as a space after the marker, makes it text.
bool IsQipMarkerLine(std::string_view line);

// For bytes at a line's start of at least kMarkerLineProbe bytes: the size of the marker line
// they begin with, its line end included; 0 when the line is no marker line. As
// IsQipMarkerLine, without looking for the line end first.
std::size_t MarkerLineSize(std::string_view start);

// The bytes at the end of a header line that hold its time, "(HH:MM:SS DD/MM/YYYY)".
inline constexpr std::size_t kHeaderTimeSize = 21;

// The time of a header line ending with `tail` (its last bytes, the line end left out) as one
// number that orders by year, month, day, hour, minute and second; nothing when the tail is not
// "(HH:MM:SS DD/MM/YYYY)" with digits where the numbers go. The number is never 0, which stands
// for "before every time".
std::optional<std::uint64_t> HeaderTime(std::string_view tail);

// The two readings HeaderTime chooses between by the byte order of the machine, each of the
// kHeaderTimeSize bytes at `t`. Declared for the test that holds them equal: the byte-by-byte
// one is otherwise used only where words store their first byte high.
std::optional<std::uint64_t> HeaderTimeByteByByte(const char* t);
std::optional<std::uint64_t> HeaderTimeByWords(const char* t);  // where words store it low

}  // namespace ravelin
