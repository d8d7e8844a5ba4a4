/*
 * Turns raw bytes into text fit for a terminal, then measures and cuts that text by columns.
 * DisplayName picks one reading for the whole input: bytes kept as they are, UTF-8 if all of it
 * decodes, otherwise CP1251. Each reading escapes controls through AppendEscapedControl.
 * ShownWidth and CutToWidth work on the result, not on the raw bytes, and have to be given the
 * same encoding.
 */
#include "convert/display_name.h"

#include <cstdint>

#include "platform/text_encoding.h"
#include "platform/utf8.h"

namespace ravelin {
namespace {

// CP1251's bytes 0x80 to 0xBF as Unicode; 0 for 0x98, which it leaves undefined. 0xC0 to 0xFF
// are А to я, U+0410 to U+044F, in order.
constexpr char16_t kCp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 0x88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 0x98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // 0xA0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // 0xA8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // 0xB8
};

// Returns 0 both for byte 0 and for the undefined 0x98, so the caller has to look at the byte to
// tell them apart. Byte 0xE0 gives 0x0410 + 0x20, which is U+0430.
char32_t Cp1251ToUnicode(unsigned char byte) {
  if (byte < 0x80) {
    return byte;
  }
  if (byte >= 0xC0) {
    return 0x0410 + (byte - 0xC0);
  }
  return kCp1251High[byte - 0x80];
}

using platform::utf8::Decode;

// Whether `text` is UTF-8 through and through; with `surrogates`, WTF-8.
bool IsValidUtf8(std::string_view text, bool surrogates) {
  for (std::size_t at = 0; at < text.size();) {
    auto decoded = Decode(text, at, surrogates);
    if (!decoded) {
      return false;
    }
    at += decoded->length;
  }
  return true;
}

// The highest digit comes first: with two digits the shifts are 4 and 0, so 0x1B is written as 1b.
// Bits above the asked digits are lost.
void AppendHex(std::string& out, const char* prefix, unsigned value, int digits) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out.append(prefix);
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    out.push_back(kDigits[(value >> shift) & 0xF]);
  }
}

// Appends a C0 control character or DEL escaped; false for any other character.
bool AppendEscapedControl(std::string& out, char32_t c) {
  switch (c) {
    case '\t':
      out.append("\\t");
      return true;
    case '\n':
      out.append("\\n");
      return true;
    case '\r':
      out.append("\\r");
      return true;
    default:
      if (c < 0x20 || c == 0x7F) {
        AppendHex(out, "\\x", static_cast<unsigned>(c), 2);
        return true;
      }
      return false;
  }
}

void AppendShownUnicode(std::string& out, char32_t c) {
  if (AppendEscapedControl(out, c)) {
    return;
  }
  // C1 controls are escaped here and not in AppendEscapedControl, because that one also sees the
  // raw bytes of 8-bit text, where 0x80 to 0x9F can be letters.
  if ((c >= 0x80 && c <= 0x9F) || platform::utf8::IsSurrogate(c)) {
    AppendHex(out, "\\u", static_cast<unsigned>(c), 4);
  } else {
    platform::utf8::Append(out, c);
  }
}

// East Asian wide and fullwidth characters, which a terminal gives two columns.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) ||
         (c >= 0x1F900 && c <= 0x1F9FF) || (c >= 0x20000 && c <= 0x3FFFD);
}

}  // namespace

ShownEncoding SystemShownEncoding() {
  if (!platform::SystemTextIsUtf8()) {
    return ShownEncoding::kBytes;
  }
#ifdef _WIN32
  return ShownEncoding::kWtf8;  // as the platform layer carries Windows' names
#else
  return ShownEncoding::kUtf8;
#endif
}

std::string DisplayName(std::string_view bytes, ShownEncoding encoding) {
  std::string out;
  out.reserve(bytes.size());
  if (encoding == ShownEncoding::kBytes) {
    for (char byte : bytes) {
      if (!AppendEscapedControl(out, static_cast<unsigned char>(byte))) {
        out.push_back(byte);
      }
    }
  } else if (const bool surrogates = encoding == ShownEncoding::kWtf8;
             IsValidUtf8(bytes, surrogates)) {
    for (std::size_t at = 0; at < bytes.size();) {
      // The result is used without a check because IsValidUtf8 has just walked the same bytes with
      // the same surrogates flag.
      const auto decoded = *Decode(bytes, at, surrogates);
      AppendShownUnicode(out, decoded.c);
      at += decoded.length;
    }
  } else {
    for (char byte : bytes) {
      const auto b = static_cast<unsigned char>(byte);
      // A real zero byte passes on b == 0 and comes out as \x00; 0x98 also maps to 0 but falls to
      // the branch below.
      if (char32_t c = Cp1251ToUnicode(b); c != 0 || b == 0) {
        AppendShownUnicode(out, c);
      } else {
        AppendHex(out, "\\x", b, 2);
      }
    }
  }
  return out;
}

std::size_t ShownWidth(std::string_view shown, ShownEncoding encoding) {
  if (encoding == ShownEncoding::kBytes) {
    return shown.size();
  }
  std::size_t columns = 0;
  for (std::size_t at = 0; at < shown.size();) {
    auto decoded = Decode(shown, at);
    columns += decoded && IsWide(decoded->c) ? 2 : 1;
    // A byte that does not decode takes one column and one step, so the loop reaches the end on
    // malformed text too.
    at += decoded ? decoded->length : 1;
  }
  return columns;
}

std::string_view CutToWidth(std::string_view shown, std::size_t columns, ShownEncoding encoding) {
  if (encoding == ShownEncoding::kBytes) {
    return shown.substr(0, columns);
  }
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < shown.size()) {
    auto decoded = Decode(shown, at);
    const std::size_t width = decoded && IsWide(decoded->c) ? 2 : 1;
    // A wide character that only half fits is left out: with 3 columns and two wide characters,
    // the second would bring used to 4, so the cut comes after the first and 1 column stays free.
    if (used + width > columns) {
      break;
    }
    used += width;
    at += decoded ? decoded->length : 1;
  }
  return shown.substr(0, at);
}

}  // namespace ravelin
