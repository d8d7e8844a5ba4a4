/*
 * Checks how messages are worded in English and Russian: the lookup of a text by its English form,
 * the choice of a plural form, the filling in of arguments and the words for failure reasons.
 * Choosing and filling are separate steps, so TrPlural returns a text that still holds "%1", which
 * Fill then replaces.
 */
#include "common/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace ravelin {
namespace {

// Form 0 goes with a last digit of 1, form 1 with 2 to 4 and form 2 with the rest, except that 11
// to 14 take form 2: 21 gives 0, but 111 gives 2.
TEST(Texts, RussianFormsFollowTheLastTwoDigits) {
  // 18446744073709551615 ends in 15.
  const std::pair<std::uint64_t, std::size_t> cases[] = {
      {0, 2},   {1, 0},   {2, 1},   {4, 1},    {5, 2},       {10, 2},         {11, 2},
      {12, 2},  {14, 2},  {19, 2},  {21, 0},   {22, 1},      {25, 2},         {101, 0},
      {111, 2}, {112, 2}, {122, 1}, {1004, 1}, {1000021, 0}, {UINT64_MAX, 2},
  };
  for (const auto& [n, form] : cases) {
    EXPECT_EQ(RussianPluralForm(n), form) << n;
  }
}

TEST(Texts, ComeInTheLanguageAskedFor) {
  EXPECT_EQ(Tr(Language::kEnglish, "no such folder"), "no such folder");
  EXPECT_EQ(Tr(Language::kRussian, "no such folder"), "нет такой папки");
  // A text the catalogue lacks stays as it is: the original's failure texts are such.
  EXPECT_EQ(Tr(Language::kRussian, "File access denied"), "File access denied");
  const std::pair<std::uint64_t, const char*> files[] = {
      {1, "%1 файл"}, {2, "%1 файла"}, {5, "%1 файлов"}, {21, "%1 файл"}, {11, "%1 файлов"}};
  for (const auto& [n, text] : files) {
    EXPECT_EQ(TrPlural(Language::kRussian, "%1 file", "%1 files", n), text) << n;
  }
  EXPECT_EQ(TrPlural(Language::kEnglish, "%1 file", "%1 files", 1), "%1 file");
  EXPECT_EQ(TrPlural(Language::kEnglish, "%1 file", "%1 files", 0), "%1 files");
  // English goes by the number itself, not its last digit: 21 is plural here, while Russian uses
  // the form for one.
  EXPECT_EQ(TrPlural(Language::kEnglish, "%1 file", "%1 files", 21), "%1 files");
}

TEST(Texts, AreFilledInAnyOrder) {
  EXPECT_EQ(Fill("%1 of %2", {"3", "7"}), "3 of 7");
  EXPECT_EQ(Fill("%2, then %1", {"a", "b"}), "b, then a");
  EXPECT_EQ(Fill("100%% of %1", {"them"}), "100% of them");
  // What no argument fills stays, so that a mistake shows rather than vanishes.
  EXPECT_EQ(Fill("%1 and %3", {"x"}), "x and %3");
  EXPECT_EQ(Fill("%1", {"%2"}), "%2");  // an argument is not filled in again
  // A "%" with nothing after it is kept, and the end of the text must not be read past.
  EXPECT_EQ(Fill("ends with %", {}), "ends with %");
}

TEST(Texts, WordEveryReasonInBothLanguages) {
  EXPECT_EQ(ReasonWords(Language::kEnglish, platform::kNoReason), "");
  EXPECT_EQ(ReasonWords(Language::kEnglish, platform::kReadOnlyReason), "read-only file");
  EXPECT_EQ(ReasonWords(Language::kRussian, platform::kReadOnlyReason), "файл только для чтения");
  // The loop relies on the reasons being numbered without gaps between these two. A reason added
  // after the last one is checked only if the bound moves with it.
  for (int r = platform::kReadOnlyReason; r <= platform::kMayNotChangeReason; ++r) {
    const auto reason = static_cast<platform::Reason>(r);
    const std::string_view english = ReasonWords(Language::kEnglish, reason);
    EXPECT_FALSE(english.empty()) << r;
    EXPECT_NE(ReasonWords(Language::kRussian, reason), english) << r << ": untranslated";
  }
}

}  // namespace
}  // namespace ravelin
