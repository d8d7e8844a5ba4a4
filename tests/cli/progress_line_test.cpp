#include "cli/progress_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cli/fake_terminal.h"

namespace ravelin::cli {
namespace {

constexpr ShownEncoding kUtf8 = ShownEncoding::kUtf8;

TEST(Percent, CountsWholePercentAndReachesAHundredOnlyAtTheEnd) {
  struct Case {
    std::uint64_t done;
    std::uint64_t total;
    std::optional<int> percent;
  };
  const Case cases[] = {
      {0, 200, 0},
      {74, 200, 37},
      {199, 200, 99},  // not yet done: never shown as 100
      {1999999, 2000000, 99},
      {200, 200, 100},
      {300, 200, 100},  // a file that grew while it was read
      {0, 0, std::nullopt},
      {5, 0, std::nullopt},
      {UINT64_MAX / 2, UINT64_MAX, 50},  // no overflow
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Percent(c.done, c.total), c.percent) << c.done << "/" << c.total;
  }
}

TEST(ProgressText, FitsTheColumnsKeepingCountsAndPercent) {
  struct Case {
    int number;
    int count;
    std::string name;
    std::optional<int> percent;
    std::size_t columns;
    ShownEncoding encoding;
    std::string text;
  };
  const Case cases[] = {
      {1, 3, "D[i]Chat_hist_a.txt", std::nullopt, 79, kUtf8, "1 of 3: D[i]Chat_hist_a.txt"},
      {2, 3, "D[i]Chat_hist_a.txt", 37, 79, kUtf8, "2 of 3: D[i]Chat_hist_a.txt 37%"},
      // Exactly as wide as the columns, and one column narrower.
      {2, 3, "D[i]Chat_hist_a.txt", 37, 31, kUtf8, "2 of 3: D[i]Chat_hist_a.txt 37%"},
      {2, 3, "D[i]Chat_hist_a.txt", 37, 30, kUtf8, "2 of 3: D[i]Chat_hist_a.tx 37%"},
      // Cyrillic takes a column per letter, not per byte.
      {1, 1, "D[i]Chat_hist_Иван.txt", 5, 26, kUtf8, "1 of 1: D[i]Chat_hist_И 5%"},
      {1, 1, "Иван", std::nullopt, 10, kUtf8, "1 of 1: Ив"},
      {1, 1, "\xC8\xE2\xE0\xED", std::nullopt, 10, ShownEncoding::kBytes, "1 of 1: \xC8\xE2"},
      // No room for the name: the line is cut as a whole.
      {1200, 2000, "D[i]Chat_hist_a.txt", 99, 12, kUtf8, "1200 of 2000"},
      {1, 3, "a", std::nullopt, 0, kUtf8, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressText(c.number, c.count, c.name, c.percent, c.columns, c.encoding), c.text)
        << c.name << " in " << c.columns;
  }
}

TEST(ProgressLine, StaysClearOfTheLastColumn) {
  test::FakeTerminal terminal(80, true);
  EXPECT_EQ(ProgressLine(terminal, kUtf8).Columns(), 79u);
  terminal.width = 1;
  EXPECT_EQ(ProgressLine(terminal, kUtf8).Columns(), 1u);
}

TEST(ProgressLine, RedrawsWithEscapesOrWithSpaces) {
  struct Case {
    bool escapes;
    std::string written;
  };
  const Case cases[] = {
      {true, "\rИван 12%\033[K\rab\033[K\r\033[K"},
      // Without escapes: a shorter text is padded to the length of the one it replaces, and
      // the line is cleared with spaces.
      {false, "\rИван 12%\rab" + std::string(6, ' ') + "\r  \r"},
  };
  for (const Case& c : cases) {
    test::FakeTerminal terminal(80, c.escapes);
    ProgressLine line(terminal, kUtf8);
    line.Clear();  // nothing shown yet: nothing to clear
    line.Show("Иван 12%");
    line.Show("ab");
    line.Show("ab");  // unchanged: not drawn again
    line.Clear();
    line.Clear();
    EXPECT_EQ(terminal.written, c.written) << c.escapes;
  }
}

}  // namespace
}  // namespace ravelin::cli
