// Names on Windows: carried as WTF-8 between the program and the system's UTF-16, listed in
// NTFS's order, and read and written whatever the ANSI code page holds of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/directory_search.h"
#include "platform/text_encoding.h"
#include "platform/win32/listing_order.h"
#include "support/log_file.h"
#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

// Names in scripts that no single-byte code page holds all of.
const std::vector<std::string> kNames = {
    "Вика",                 // Cyrillic: CP1251 only
    "Ελένη",                // Greek: CP1253 only
    "日本語",               // CJK: no single-byte code page
    "\xF0\x9F\x98\x80 ok",  // U+1F600, beyond 16 bits: a surrogate pair
    "Zoë and Å",            // Latin-1, not in CP1251
};

TEST(Wtf8Text, CarriesEveryUtf16TextThereAndBack) {
  struct Case {
    std::wstring wide;
    std::string wtf8;
  };
  const Case cases[] = {
      {L"", ""},
      {L"D[i]Chat_hist_a.txt", "D[i]Chat_hist_a.txt"},
      {L"\x0412\x0438\x043A\x0430", "Вика"},
      {L"\x0395\x03BB", "Ελ"},
      {L"\x65E5\x672C", "日本"},
      {L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},  // a pair is one character
      {L"\xFFFD\xFFFF", "\xEF\xBF\xBD\xEF\xBF\xBF"},
      {std::wstring(L"a\0b", 3), std::string("a\0b", 3)},
      // Unpaired surrogates, which NTFS allows in a name: three bytes each, never lost.
      {L"a\xD800z", "a\xED\xA0\x80z"},
      {L"\xDC00", "\xED\xB0\x80"},
      {L"\xDE00\xD83D", "\xED\xB8\x80\xED\xA0\xBD"},  // trail before lead: no pair
      {L"x\xDBFF", "x\xED\xAF\xBF"},                  // a lead at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wtf8Text(c.wide), c.wtf8) << c.wtf8;
    EXPECT_EQ(WideText(c.wtf8), c.wide) << c.wtf8;
  }
}

TEST(WideText, TakesBytesThatBeginNoCharacterAsReplacementCharacters) {
  struct Case {
    std::string bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"\xC8\xE2", L"\xFFFD\xFFFD"},                      // CP1251 bytes are no UTF-8
      {"a\xE2\x82", L"a\xFFFD\xFFFD"},                    // cut short
      {"\xC0\xAF", L"\xFFFD\xFFFD"},                      // overlong
      {"\xF4\x90\x80\x80", L"\xFFFD\xFFFD\xFFFD\xFFFD"},  // past U+10FFFF
      // A folder ending in a lead surrogate and a name beginning with a trail one meet as the
      // system would join their UTF-16.
      {"\xED\xA0\xBD\xED\xB8\x80", L"\xD83D\xDE00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideText(c.bytes), c.wide) << c.bytes;
  }
}

// NTFS upper-cases every letter with the system's table, not ASCII letters alone, and compares
// 16-bit units: a character beyond 16 bits sorts below U+E000 to U+FFFF.
TEST(NtfsOrderLess, ComparesUpperCasedUtf16Units) {
  std::vector<std::wstring> names = {
      L"\x042F",        // Я
      L"\x0430",        // а, upper-cased А, below Я although its unit is above
      L"\x00D8",        // Ø
      L"\x00E4",        // ä, upper-cased Ä, below Ø although its unit is above
      L"\xFF21",        // fullwidth A
      L"\xD83D\xDE00",  // U+1F600
      L"b",
      L"B",
      L"a_",
      L"ab",
  };
  std::sort(names.begin(), names.end(), NtfsOrderLess);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"ab", L"a_", L"B", L"b", L"\x00E4", L"\x00D8",
                                              L"\x0430", L"\x042F", L"\xD83D\xDE00", L"\xFF21"}));
}

TEST(FindMatching, ListsNamesOfAnyScriptAsWtf8InNtfsOrder) {
  test::TempDir dir;
  for (const std::string& name : kNames) {
    test::WriteBytes(dir / ("D[i]Chat_hist_" + name + ".txt"), name);
  }
  // "ё" upper-cases to "Ё" (U+0401), which sorts before "В" (U+0412), though its own unit
  // (U+0451) and its UTF-8 are above.
  test::WriteBytes(dir / "D[i]Chat_hist_ёлка.txt", "");
  EXPECT_EQ(FindMatching(dir.Path() + "\\D[i]Chat_hist_*.txt"),
            (std::vector<std::string>{"D[i]Chat_hist_Zoë and Å.txt", "D[i]Chat_hist_Ελένη.txt",
                                      "D[i]Chat_hist_ёлка.txt", "D[i]Chat_hist_Вика.txt",
                                      "D[i]Chat_hist_日本語.txt",
                                      "D[i]Chat_hist_\xF0\x9F\x98\x80 ok.txt"}));
}

// Files of any name are read and written; before, a name outside the ANSI code page came as
// "????" and failed with "I/O error 123".
TEST(TLogFile, ReadsAndWritesNamesOfAnyScript) {
  test::TempDir dir;
  const std::string folder = dir / "Папка Ελ 日本";
  test::MakeFolder(folder);
  for (const std::string& name : kNames) {
    const std::string path = folder + "\\" + name + ".txt";
    TLogFile out(path);
    out.OpenToWrite();
    out.WriteNextLine(name);
    out.CloseLog();
    EXPECT_EQ(test::ReadBytes(path), name + "\r\n") << name;
    TLogFile in(path);
    in.OpenToRead();
    EXPECT_EQ(in.ReadNextLine(), name) << name;
    in.CloseLog();
  }
  EXPECT_EQ(test::NamesIn(folder).size(), kNames.size());
}

}  // namespace
}  // namespace ravelin::platform
