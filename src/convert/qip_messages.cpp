#include "convert/qip_messages.h"

#include <bit>
#include <cstring>

#include "convert/rules.h"

namespace ravelin {

bool IsQipMarkerLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') {
    line.remove_suffix(1);
  }
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  return line == kQipRightMarker || line == kQipLeftMarker;
}

std::size_t MarkerLineSize(std::string_view start) {
  if (start.size() < kMarkerLineProbe) {
    return 0;
  }
  const std::string_view marker = start.substr(0, kQipRightMarker.size());
  if (marker != kQipRightMarker && marker != kQipLeftMarker) {
    return 0;
  }
  const std::size_t end = kQipRightMarker.size();
  if (start[end] == '\n') {
    return end + 1;
  }
  return start[end] == '\r' && start[end + 1] == '\n' ? end + 2 : 0;
}

namespace {

// The time's numbers as one: year, month, day, hours, minutes, seconds, and 1 so that it is never
// 0.
std::uint64_t TimeNumber(std::uint64_t year, std::uint64_t month, std::uint64_t day,
                         std::uint64_t hours, std::uint64_t minutes, std::uint64_t seconds) {
  return ((((year * 100 + month) * 100 + day) * 100 + hours) * 100 + minutes) * 100 + seconds + 1;
}

// Byte by byte, where bytes are not stored from the low end of a word.
std::optional<std::uint64_t> TimeByteByByte(const char* t) {
  if (t[0] != '(' || t[3] != ':' || t[6] != ':' || t[9] != ' ' || t[12] != '/' || t[15] != '/' ||
      t[20] != ')') {
    return std::nullopt;
  }
  bool digits = true;
  auto number = [t, &digits](std::size_t at, std::size_t count) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const auto digit = static_cast<unsigned char>(t[at + i] - '0');
      digits &= digit <= 9;
      value = value * 10 + digit;
    }
    return value;
  };
  const std::uint64_t year = number(16, 4);
  const std::uint64_t month = number(13, 2);
  const std::uint64_t day = number(10, 2);
  const std::uint64_t hours = number(1, 2);
  const std::uint64_t minutes = number(4, 2);
  const std::uint64_t seconds = number(7, 2);
  if (!digits) {
    return std::nullopt;
  }
  return TimeNumber(year, month, day, hours, minutes, seconds);
}

// One word of the time's bytes, `size` of them from `at`, the first in the low byte; `digits`
// marks where the digits stand in it and `separators` what the other bytes must be.
struct TimeWord {
  std::uint64_t value;
  bool Valid(std::uint64_t digits, std::uint64_t separator_mask, std::uint64_t separators) const {
    constexpr std::uint64_t kHigh = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t kLow = 0x0F0F0F0F0F0F0F0F;
    // A digit is 0x30 to 0x39: 3 in its high half, and a low half that stays below 16 with 6
    // added (no byte carries into the next).
    return (value & separator_mask) == separators &&
           (value & digits & kHigh) == (0x3030303030303030 & digits) &&
           (((value & digits & kLow) + (0x0606060606060606 & digits)) & digits & kHigh) == 0;
  }
};

std::uint64_t Load(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The byte `i` of a word.
unsigned ByteOf(std::uint64_t word, unsigned i) {
  return static_cast<unsigned>(word >> (8 * i)) & 0xFF;
}

// Eight bytes at a time: many headers go through a merge.
std::optional<std::uint64_t> TimeByWords(const char* t) {
  // "(HH:MM:S", "S DD/MM/", and "MM/YYYY)", which ends with the time: whole words, read at once.
  const TimeWord first{Load(t)};
  const TimeWord second{Load(t + 8)};
  const TimeWord third{Load(t + 13)};
  if (!first.Valid(0xFF00FFFF00FFFF00, 0x00FF0000FF0000FF, 0x003A00003A000028) ||
      !second.Valid(0x00FFFF00FFFF00FF, 0xFF0000FF0000FF00, 0x2F00002F00002000) ||
      !third.Valid(0x00FFFFFFFF00FFFF, 0xFF00000000FF0000, 0x29000000002F0000)) {
    return std::nullopt;
  }
  // Each digit's value in its byte; then, in every byte, ten times it and the next byte's: the
  // two-digit numbers. No byte reaches 256 (a separator's low half is at most 15), so none
  // carries into the next.
  constexpr std::uint64_t kLow = 0x0F0F0F0F0F0F0F0F;
  auto pairs = [](std::uint64_t digits) { return digits * 10 + (digits >> 8); };
  const std::uint64_t a = pairs(first.value & kLow);
  const std::uint64_t b = pairs(second.value & kLow);
  const std::uint64_t c = pairs(third.value & kLow);
  const std::uint64_t seconds = 10 * ByteOf(first.value & kLow, 7) + ByteOf(second.value & kLow, 0);
  return TimeNumber(100 * ByteOf(c, 3) + ByteOf(c, 5), ByteOf(b, 5), ByteOf(b, 2), ByteOf(a, 1),
                    ByteOf(a, 4), seconds);
}

}  // namespace

std::optional<std::uint64_t> HeaderTimeByteByByte(const char* t) {
  return TimeByteByByte(t);
}

std::optional<std::uint64_t> HeaderTimeByWords(const char* t) {
  return TimeByWords(t);
}

std::optional<std::uint64_t> HeaderTime(std::string_view tail) {
  if (tail.size() < kHeaderTimeSize) {
    return std::nullopt;
  }
  const char* t = tail.data() + tail.size() - kHeaderTimeSize;  // "(HH:MM:SS DD/MM/YYYY)"
  if constexpr (std::endian::native == std::endian::little) {
    return TimeByWords(t);
  } else {
    return TimeByteByByte(t);
  }
}

}  // namespace ravelin
