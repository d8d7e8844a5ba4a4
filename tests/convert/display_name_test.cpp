#include "convert/display_name.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
#endif

namespace ravelin {
namespace {

constexpr ShownEncoding kUtf8 = ShownEncoding::kUtf8;
constexpr ShownEncoding kBytes = ShownEncoding::kBytes;
constexpr ShownEncoding kWtf8 = ShownEncoding::kWtf8;

TEST(DisplayName, ShowsNamesReadablyWithControlsEscaped) {
  struct Case {
    std::string bytes;
    ShownEncoding encoding;
    std::string shown;
  };
  const Case cases[] = {
      {"D[i]Chat_hist_bob.txt", kUtf8, "D[i]Chat_hist_bob.txt"},
      {"", kUtf8, ""},
      {"D[i]Chat_hist_Иван.txt", kUtf8, "D[i]Chat_hist_Иван.txt"},              // valid UTF-8 stays
      {"D[i]Chat_hist_\xC8\xE2\xE0\xED.txt", kUtf8, "D[i]Chat_hist_Иван.txt"},  // CP1251
      {"\xA8\xB8\xB9 \x85\x96\xAB\xBB", kUtf8, "Ёё№ …–«»"},
      // One stray byte makes the whole name CP1251, including bytes that were UTF-8 before it.
      {"\xD0\x98\xC8", kUtf8, "Р\\x98И"},
      {"\xC0\xAF", kUtf8, "АЇ"},                        // an overlong "/" is no UTF-8
      {"\xED\xA0\x80", kUtf8, "н\xC2\xA0Ђ"},            // nor a surrogate
      {"\xF4\x90\x80\x80", kUtf8, "фђЂЂ"},              // nor anything past U+10FFFF
      {"\xF0\x9F\x98\x80", kUtf8, "\xF0\x9F\x98\x80"},  // four bytes, valid
      {"\x98", kUtf8, "\\x98"},                         // undefined in CP1251
      {"a\nb\tc\rd", kUtf8, "a\\nb\\tc\\rd"},
      {"\x1b]0;title\x07\x7f", kUtf8, "\\x1b]0;title\\x07\\x7f"},
      {std::string("a\0b", 3), kUtf8, "a\\x00b"},
      {"\xC2\x85\xC2\x9B", kUtf8, "\\u0085\\u009b"},                  // C1 controls in UTF-8 text
      {"\xC8\x1b\n", kUtf8, "И\\x1b\\n"},                             // and in CP1251 text
      {"a\\x1b", kUtf8, "a\\x1b"},                                    // a backslash is no escape
      {"\xC8\xE2\xE0\xED\n\x85", kBytes, "\xC8\xE2\xE0\xED\\n\x85"},  // the code page's own bytes
      {"\x1b[31m", kBytes, "\\x1b[31m"},
      // Windows' names as WTF-8: UTF-8 as it is, an unpaired surrogate escaped, anything else
      // CP1251 as in UTF-8 text.
      {"D[i]Chat_hist_Вика 日本 \xF0\x9F\x98\x80.txt", kWtf8,
       "D[i]Chat_hist_Вика 日本 \xF0\x9F\x98\x80.txt"},
      {"a\xED\xA0\x80z\xED\xBF\xBF", kWtf8, "a\\ud800z\\udfff"},
      {"\xC8\xE2\xE0\xED\xED\xA0\x80", kWtf8, "Иванн\xC2\xA0Ђ"},
      {"\t\xC2\x85", kWtf8, "\\t\\u0085"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayName(c.bytes, c.encoding), c.shown) << c.bytes;
  }
}

#ifndef _WIN32
// Every byte of CP1251 decodes as the C library's converter decodes it.
TEST(DisplayName, DecodesEveryCp1251ByteAsIconvDoes) {
  iconv_t converter = iconv_open("UTF-8", "CP1251");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
  for (int byte = 0x20; byte <= 0xFF; ++byte) {
    if (byte == 0x7F || byte == 0x98) {
      continue;  // shown escaped
    }
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* in_at = in;
    char* out_at = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    ASSERT_NE(iconv(converter, &in_at, &in_left, &out_at, &out_left), static_cast<std::size_t>(-1))
        << byte;
    // A lone byte of 0x80 and above is never UTF-8, so it is always taken as CP1251.
    EXPECT_EQ(DisplayName(std::string(1, in[0]), kUtf8), std::string(out, out_at)) << byte;
  }
  iconv_close(converter);
}
#endif

TEST(CutToWidth, CountsColumnsNotBytes) {
  struct Case {
    std::string shown;
    ShownEncoding encoding;
    std::size_t columns;
    std::string cut;
    std::size_t width;  // of the whole text
  };
  const Case cases[] = {
      {"abcdef", kUtf8, 4, "abcd", 6},
      {"abc", kUtf8, 10, "abc", 3},
      {"Иван", kUtf8, 3, "Ива", 4},
      {"日本語", kUtf8, 5, "日本", 6},  // two columns each, never half of one
      {"a日", kUtf8, 2, "a", 3},
      {"\xC8\xE2\xE0\xED", kBytes, 3, "\xC8\xE2\xE0", 4},
      {"abc", kUtf8, 0, "", 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CutToWidth(c.shown, c.columns, c.encoding), c.cut) << c.shown;
    EXPECT_EQ(ShownWidth(c.shown, c.encoding), c.width) << c.shown;
  }
}

}  // namespace
}  // namespace ravelin
