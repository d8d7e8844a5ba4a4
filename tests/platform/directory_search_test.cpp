/*
 * Holds name patterns, the listing order and whole folder searches to expected results. The first
 * two tests compare plain strings; the others search real temporary folders, with the pattern
 * joined to the folder's path and bare names coming back.
 */
#include "platform/directory_search.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

TEST(WildcardMatch, TakesOnlyStarAndQuestionMarkAsWildcards) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  };
  // In a.txt.txt the star has to take a.txt so that the pattern's .txt falls on the end of the
  // name. The pattern must cover the whole name, so the trailing d fails a*b*c.
  const Case cases[] = {
      {"D[i]Chat_hist_*.txt", "D[i]Chat_hist_fox.txt", true},
      {"D[i]Chat_hist_*.txt", "d[I]CHAT_HIST_fox.TXT", true},
      {"D[i]Chat_hist_*.txt", "D[i]Chat_hist_.txt", true},
      {"D[i]Chat_hist_*.txt", "Dichat_hist_fox.txt", false},
      {"D[i]Chat_hist_*.txt", "D_i_Chat_hist_fox.txt", false},
      {"D[i]Chat_hist_*.txt", "D[i]Chat_hist_fox.txt.bak", false},
      {"D[i]Chat_hist_*.txt", "D[i]Chat_hist_a.txt.txt", true},
      {"D[i]Chat_hist_*.txt", "xD[i]Chat_hist_fox.txt", false},
      {"D[i]Chat_hist_*.txt", "D[i]Chat_hist_\xC8\xE2\xE0\xED.txt", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"*", "", true},
      {"", "", true},
      {"", "a", false},
      {"a*b*c", "aXXbYYbc", true},
      {"a*b*c", "aXXbYYbcd", false},
      {"\xE0*", "\xC0x", false},  // only ASCII letters fold
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WildcardMatch(c.pattern, c.name), c.match) << c.pattern << " ~ " << c.name;
  }
}

// Names equal once upper-cased fall back to raw bytes: A (0x41) before a (0x61). \xE0 comes last
// only if bytes compare as unsigned; as a signed char it would be negative and come first.
TEST(ListingOrderLess, SortsByUpperCasedBytesThenRawBytes) {
  std::vector<std::string> names = {"b", "B", "a_", "A", "\xE0", "a", "Z", "[", "ab"};
  std::sort(names.begin(), names.end(), ListingOrderLess);
  // Upper-cased, 'b' sorts before '_' (0x5F) although its raw byte (0x62) is above it.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "ab", "a_", "B", "b", "Z", "[", "\xE0"}));
}

TEST(FindMatching, ListsEveryKindOfMatchingEntryInListingOrder) {
  test::TempDir dir;
  // These seven names all end in .txt, in either case; with the read-only file and the folder made
  // below, *.txt finds nine.
  for (const char* name :
       {"D[i]Chat_hist_b.txt", "d[I]CHAT_hist_A.TXT", "D[i]Chat_hist_.txt", "Dichat_hist_x.txt",
        "D_i_Chat_hist_x.txt", "other.txt", ".hidden.txt"}) {
    test::WriteBytes(dir / name, "");
  }
  test::WriteBytes(dir / "D[i]Chat_hist_ro.txt", "");
  test::MakeReadOnly(dir / "D[i]Chat_hist_ro.txt");
  test::MakeFolder(dir / "D[i]Chat_hist_dir.txt");
  std::vector<std::string> found = FindMatching(dir.Path() + "/D[i]Chat_hist_*.txt");
#ifdef _WIN32  // the file system's order, NTFS's being the listing order
  std::sort(found.begin(), found.end(), ListingOrderLess);
#endif
  // The upper-cased prefixes are equal, so the next byte decides: '.' (0x2E), then A, B, D, R.
  EXPECT_EQ(found, (std::vector<std::string>{"D[i]Chat_hist_.txt", "d[I]CHAT_hist_A.TXT",
                                             "D[i]Chat_hist_b.txt", "D[i]Chat_hist_dir.txt",
                                             "D[i]Chat_hist_ro.txt"}));
  // A backslash separates the folder too; hidden entries are listed like any other.
  EXPECT_EQ(FindMatching(dir.Path() + "\\*.txt").size(), 9u);
  EXPECT_EQ(FindMatching(dir.Path() + "\\.h*"), (std::vector<std::string>{".hidden.txt"}));
}

TEST(FindMatching, GivesNothingForAFolderThatCannotBeSearched) {
  test::TempDir dir;
  test::WriteBytes(dir / "file", "");
  EXPECT_TRUE(FindMatching(dir / "missing/*").empty());
  // A plain file in the folder's place gives an empty list, as a missing folder does.
  EXPECT_TRUE(FindMatching(dir / "file/*").empty());
}

}  // namespace
}  // namespace ravelin::platform
