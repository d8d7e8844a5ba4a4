#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <string>
#include <vector>

#include "common/errors.h"
#include "support/log_file.h"
#include "support/temp_dir.h"
#include "textio/log_reader.h"

namespace ravelin {
namespace {

using Lines = std::vector<std::string>;

// Reads a file the way the conversion does: AtEnd before each ReadNextLine.
Lines ReadAll(const std::string& path) {
  TLogFile file(path);
  file.OpenToRead();
  Lines lines;
  while (!file.AtEnd()) {
    lines.push_back(file.ReadNextLine());
  }
  file.CloseLog();
  return lines;
}

// Reads `first` lines with AtEnd and ReadNextLine, then the rest as views, as the run does.
Lines ReadAsViews(const std::string& path, std::size_t first) {
  TLogFile file(path);
  file.OpenToRead();
  Lines lines;
  while (lines.size() < first && !file.AtEnd()) {
    lines.push_back(file.ReadNextLine());
  }
  std::string_view line;
  while (file.NextLine(line)) {
    lines.emplace_back(line);
  }
  EXPECT_TRUE(file.AtEnd());
  EXPECT_FALSE(file.NextLine(line));
  file.CloseLog();
  return lines;
}

// The lines of `bytes`, read one by one; reading them as views, from any line on, must give
// the same.
Lines ReadBytesAsLines(const std::string& bytes) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.txt", bytes);
  Lines lines = ReadAll(dir / "in.txt");
  for (std::size_t first = 0; first <= std::min<std::size_t>(lines.size(), 3); ++first) {
    EXPECT_EQ(ReadAsViews(dir / "in.txt", first), lines) << "views after " << first;
  }
  return lines;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadingLines : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadingLines, SplitsAsTheTextRulesSay) {
  EXPECT_EQ(ReadBytesAsLines(GetParam().bytes), GetParam().lines);
}

const std::string kZ(1, '\x1a');
const std::string kNul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Rules, ReadingLines,
    testing::Values(
        ReadCase{"crlf_lines", "AB\r\nCD\r\n", {"AB", "CD"}},
        ReadCase{"last_line_without_end", "AB\r\nCD", {"AB", "CD"}}, ReadCase{"empty_file", "", {}},
        ReadCase{"one_crlf", "\r\n", {""}}, ReadCase{"two_crlf", "\r\n\r\n", {"", ""}},
        ReadCase{"lf_alone_ends_a_line", "A\nB", {"A", "B"}},
        ReadCase{"lone_cr_dropped", "A\rB\r\n", {"AB"}}, ReadCase{"cr_at_the_end", "AB\r", {"AB"}},
        ReadCase{"one_cr_alone", "\r", {""}}, ReadCase{"only_lone_crs", "A\rB\rC\r", {"ABC"}},
        ReadCase{"cr_cr_lf", "A\r\r\nB", {"A", "B"}}, ReadCase{"lf_cr", "A\n\rB", {"A", "B"}},
        ReadCase{"ctrl_z_after_a_line", "A\r\n" + kZ + "B\r\n", {"A"}},
        ReadCase{"ctrl_z_inside_a_line", "A" + kZ + "B\r\nC\r\n", {"A"}},
        ReadCase{"ctrl_z_first", kZ + "A\r\n", {}},
        ReadCase{"ctrl_z_after_lone_cr", "A\r" + kZ + "B", {"A"}},
        ReadCase{"nul_and_high_bytes_pass",
                 "\xEF\xBB\xBF" + kNul + "x\x80\xFF\r\n",
                 {"\xEF\xBB\xBF" + kNul + "x\x80\xFF"}},
        ReadCase{"empty_lines_between", "A\n\nB\n", {"A", "", "B"}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// The reader fetches the file in blocks; a line end or mark split across two blocks must read
// the same as one inside a block. Every offset of the special bytes is tried around the end of
// the first block, and around the end of a later one, where a line's start has moved to the
// front of the block, and where a line longer than the block made it grow.
TEST(ReadingLines, IsTheSameAcrossBlockBoundaries) {
  const std::size_t block = TextBuffers::kBlockSize;
  const std::string lines_before = "one\r\ntwo\r\n";
  for (std::size_t end : {block, 2 * block, 2 * block + lines_before.size()}) {
    const std::string lead = end == block ? "" : lines_before;
    for (std::size_t pad = end - 3; pad <= end + 2; ++pad) {
      SCOPED_TRACE(pad);
      const std::string first(pad - lead.size(), 'a');
      const Lines before = lead.empty() ? Lines{} : Lines{"one", "two"};
      auto with = [&before](Lines after) {
        Lines all = before;
        all.insert(all.end(), after.begin(), after.end());
        return all;
      };
      EXPECT_EQ(ReadBytesAsLines(lead + first + "\r\nB"), with({first, "B"}));
      EXPECT_EQ(ReadBytesAsLines(lead + first + "\rB\r\n"), with({first + "B"}));
      EXPECT_EQ(ReadBytesAsLines(lead + first + "\r"), with({first}));
      EXPECT_EQ(ReadBytesAsLines(lead + first + kZ + "B"), with({first}));
      EXPECT_EQ(ReadBytesAsLines(lead + first + "\n" + kZ), with({first}));
      EXPECT_EQ(ReadBytesAsLines(lead + first + "\n\n"), with({first, ""}));
    }
  }
}

#ifndef _WIN32  // on Windows no other program may write a file while it is read
// A file that another program keeps appending to is read up to the size it had when opened.
TEST(ReadingLines, StopsAtTheSizeTheFileHadWhenOpened) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.txt", "A\r\nB");
  TLogFile file(dir / "in.txt");
  file.OpenToRead();
  test::WriteBytes(dir / "in.txt", "A\r\nBCDEF\r\nG\r\n");  // the same file, grown
  Lines lines;
  while (!file.AtEnd()) {
    lines.push_back(file.ReadNextLine());
  }
  EXPECT_EQ(lines, (Lines{"A", "B"}));
}
#endif

TEST(ReadingLines, KeepsAVeryLongLineWhole) {
  std::string line;
  for (int i = 0; i < 300000; ++i) {
    line.push_back(
        static_cast<char>(i % 251 == 10 || i % 251 == 13 || i % 251 == 26 ? 'x' : i % 251));
  }
  EXPECT_EQ(ReadBytesAsLines("h\r\n" + line + "\r\nt"), (Lines{"h", line, "t"}));
  // Longer than several blocks, with lone CRs all along: still one line, linear to read.
  std::string with_crs;
  for (int i = 0; i < 400000; ++i) {
    with_crs += "ab\r";
  }
  std::string expected;
  for (int i = 0; i < 400000; ++i) {
    expected += "ab";
  }
  EXPECT_EQ(ReadBytesAsLines(with_crs + "\nt"), (Lines{expected, "t"}));
}

// A line longer than the block comes in pieces no longer than the block, whatever its special
// bytes at the pieces' edges: memory does not grow with a line's length.
TEST(ReadingPieces, ALineLongerThanTheBlockComesInPieces) {
  const std::size_t block = TextBuffers::kBlockSize;
  const std::string a(block - 1, 'a');
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const Case cases[] = {
      {"plain", a + "bb" + a + a + "\r\nt", {a + "bb" + a + a, "t"}},
      {"cr lf across the edge", a + "\r\n" + a, {a, a}},
      {"lone cr at the edge", a + "\rx" + a + "\n", {a + "x" + a}},
      {"cr ending the first block", a + "b\rc" + a, {a + "bc" + a}},
      {"end mark in a long line", a + "bb" + std::string(1, '\x1a') + "hidden", {a + "bb"}},
      {"lone crs only", std::string(3 * block, '\r') + "x\r\ny", {"x", "y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteBytes(dir / "in.txt", c.bytes);
    LogReader reader;
    reader.Open(dir / "in.txt");
    Lines lines(1);
    std::string_view piece;
    bool ends_line = false;
    while (reader.NextPiece(piece, ends_line)) {
      EXPECT_LE(piece.size(), block);
      lines.back().append(piece);
      if (ends_line) {
        lines.emplace_back();
      }
    }
    EXPECT_TRUE(lines.back().empty());  // the last piece ended its line
    lines.pop_back();
    EXPECT_EQ(lines, c.lines);
  }
}

#ifndef _WIN32  // on Windows no other program may write a file while it is read
// A file cut by another program while it is read ends before the size it had when opened: what
// was read is not the whole of it, which is a failure, not a shorter history.
TEST(ReadingLines, AFileCutWhileItIsReadFails) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.txt", std::string(3 * TextBuffers::kBlockSize, 'x') + "\r\n");
  LogReader reader;
  reader.Open(dir / "in.txt");
  std::string_view piece;
  bool ends_line = false;
  ASSERT_TRUE(reader.NextPiece(piece, ends_line));
  ASSERT_EQ(truncate((dir / "in.txt").c_str(), 1000), 0);
  try {
    while (reader.NextPiece(piece, ends_line)) {
    }
    ADD_FAILURE() << "read to the end";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "I/O error 5");
    EXPECT_EQ(e.Path(), dir / "in.txt");
    EXPECT_EQ(e.Failure().reason, platform::kShrunkReason);
  }
}
#endif

TEST(ReadingLines, ReadNextLineAtTheEndGivesAnEmptyLine) {
  test::TempDir dir;
  test::WriteBytes(dir / "in.txt", "A");
  TLogFile file(dir / "in.txt");
  file.OpenToRead();
  EXPECT_EQ(file.ReadNextLine(), "A");
  EXPECT_TRUE(file.AtEnd());
  EXPECT_EQ(file.ReadNextLine(), "");
  EXPECT_TRUE(file.AtEnd());
}

TEST(OpeningToRead, FailsWithTheTextOfWhatIsWrong) {
  test::TempDir dir;
  test::WriteBytes(dir / "file.txt", "x");
  test::MakeFolder(dir / "folder.txt");
  struct Case {
    std::string path;
    const char* text;
  };
  const Case cases[] = {
      {dir / "missing.txt", "File not found"},
      {dir / "missing/file.txt", "Invalid filename"},
      {dir / "file.txt/below.txt", "Invalid filename"},
      {dir / "folder.txt", "File access denied"},
      {dir.Path() + "/" + std::string(300, 'n') + ".txt", test::kNameTooLongText},
  };
  for (const Case& c : cases) {
    TLogFile file(c.path);
    try {
      file.OpenToRead();
      ADD_FAILURE() << c.path << " opened";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), c.text) << c.path;
    }
  }
}

TEST(OpeningToRead, TakesBackslashesAsSeparators) {
  test::TempDir dir;
  test::MakeFolder(dir / "sub");
  test::WriteBytes(dir / "sub/in.txt", "line");
  std::string windows_style = dir.Path() + "\\sub\\in.txt";
  EXPECT_EQ(ReadAll(windows_style), (Lines{"line"}));
}

}  // namespace
}  // namespace ravelin
