// One character of UTF-8 read or written: the encoding of text shown to a person and, with the
// surrogates UTF-8 leaves out, of the names the program carries on Windows (WTF-8,
// text_encoding.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ravelin::platform::utf8 {

inline bool IsSurrogate(char32_t c) {
  return c >= 0xD800 && c <= 0xDFFF;
}

// A character and the bytes it takes.
struct Decoded {
  char32_t c;
  std::size_t length;
};

// The character at `at` of `text`; nothing when the bytes there begin none (a stray byte, a cut
// or overlong sequence, past U+10FFFF), or begin a surrogate and `surrogates` (WTF-8) is false.
inline std::optional<Decoded> Decode(std::string_view text, std::size_t at,
                                     bool surrogates = false) {
  const auto lead = static_cast<unsigned char>(text[at]);
  if (lead < 0x80) {
    return Decoded{lead, 1};
  }
  std::size_t length;
  char32_t c;
  char32_t minimum;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() - at < length) {
    return std::nullopt;
  }
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      return std::nullopt;
    }
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (IsSurrogate(c) && !surrogates)) {
    return std::nullopt;
  }
  return Decoded{c, length};
}

// Appends `c` (a surrogate too, as WTF-8 holds one) in one to four bytes.
inline void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace ravelin::platform::utf8
