// The run's own files: names that meet regardless of case, as a folder that ignores case
// compares them.
#include "convert/own_files.h"

#include <gtest/gtest.h>

#include <string>

namespace ravelin {
namespace {

TEST(FoldedCase, LettersOfEveryCaseMeet) {
  struct Case {
    std::string a;
    std::string b;
    bool meet;
  };
  const Case cases[] = {
      {"Bob.txt", "bob.txt", true},
      {"Иван.txt", "иван.txt", true},  // Cyrillic
      {"ЁЖИК", "ёжик", true},          // Ё lies apart from the other capitals
      {"ΣΟΦΙΑ", "σοφια", true},        // Greek
      {"Ärger", "ärger", true},        // Latin-1
      {"a×b", "a×b", true},            // × is no letter: no small form to find
      {"Bob.txt", "Bob.txt ", false},
      {"\xC8\xE2\xE0\xED", "\xE8\xE2\xE0\xED", false},  // CP1251 bytes are no UTF-8: kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldedCase(c.a) == FoldedCase(c.b), c.meet) << c.a << " " << c.b;
  }
  EXPECT_EQ(FoldedCase("D[I]Chat_HIST_Иван.TXT"), "d[i]chat_hist_иван.txt");
}

TEST(OwnFiles, OutputsInFoldersThatIgnoreCaseMeetUnderAnySpelling) {
  OwnFiles own;
  own.AddWritten("out\\Иван.txt", std::nullopt, true);
  own.AddWritten("out\\Bob.txt", std::nullopt, false);  // a folder that tells case apart
  EXPECT_TRUE(own.IsWrittenUnderAnySpelling("out\\иван.txt"));
  EXPECT_FALSE(own.IsWrittenUnderAnySpelling("out\\bob.txt"));
  EXPECT_FALSE(own.IsWrittenUnderAnySpelling("out\\Иванов.txt"));
}

}  // namespace
}  // namespace ravelin
