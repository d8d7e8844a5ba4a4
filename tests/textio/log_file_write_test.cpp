/*
 * Checks how TLogFile turns lines into a file on disk, using real files in temporary folders. The
 * order of calls is OpenToWrite, WriteNextLine for the lines, then CloseLog, which puts the output
 * under its final name. Content checks mostly go through one helper that runs this whole cycle,
 * while checks of early, missing or refused steps drive TLogFile directly. Failures arrive as
 * EInOutError, and folder listings afterwards show whether stray files were left.
 */
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>

#include "common/errors.h"
#include "support/log_file.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using test::Exists;
using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// Reads the file back only after CloseLog, because before that the name still shows the old file
// or none. Calling it again with the same folder replaces out.txt.
std::string Written(const TempDir& dir, std::initializer_list<std::string> lines) {
  TLogFile file(dir / "out.txt");
  file.OpenToWrite();
  for (const std::string& line : lines) {
    file.WriteNextLine(line);
  }
  file.CloseLog();
  return ReadBytes(dir / "out.txt");
}

TEST(WritingLines, EndsEveryLineWithCrLfAndAddsNothingElse) {
  TempDir dir;
  // The empty second line still gets its own ending: x, CR, LF, CR, LF make five bytes.
  EXPECT_EQ(Written(dir, {"x", ""}), "x\r\n\r\n");
  EXPECT_EQ(Written(dir, {}), "");
  // The length is given because the fourth byte is a NUL, at which the constructor without a
  // length would stop after three bytes.
  const std::string raw("\xEF\xBB\xBF\0\x80\xFF\x1a", 7);
  EXPECT_EQ(Written(dir, {raw}), raw + "\r\n");
}

TEST(WritingLines, WritesLinesLongerThanTheBufferWhole) {
  TempDir dir;
  // The 204800-byte line comes after a short one and before another, so lost, repeated or
  // reordered pieces on either side of it would show.
  std::string big(200 * 1024, 'b');
  std::string small(1000, 's');
  EXPECT_EQ(Written(dir, {small, big, small}), small + "\r\n" + big + "\r\n" + small + "\r\n");
}

// Until CloseLog the output exists only under a temporary name: the old file is intact and
// nothing of the new one is visible.
TEST(WritingLines, ShowsTheNewFileOnlyOnceClosed) {
  TempDir dir;
  WriteBytes(dir / "out.txt", "old");
  TLogFile file(dir / "out.txt");
  file.OpenToWrite();
  file.WriteNextLine(std::string(100000, 'n'));
  EXPECT_EQ(ReadBytes(dir / "out.txt"), "old");
  file.CloseLog();
  EXPECT_EQ(ReadBytes(dir / "out.txt").size(), 100002u);
}

TEST(WritingLines, AnUnfinishedFileLeavesNothingBehind) {
  TempDir dir;
  WriteBytes(dir / "kept.txt", "old");
  {
    // Both files live in an inner scope so that their destructors run before the folder is listed.
    // The listing would also show a leftover temporary file.
    TLogFile replacing(dir / "kept.txt");
    replacing.OpenToWrite();
    replacing.WriteNextLine(std::string(100000, 'n'));
    TLogFile fresh(dir / "fresh.txt");
    fresh.OpenToWrite();
    fresh.WriteNextLine("never closed");
  }
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"kept.txt"}));
  EXPECT_EQ(ReadBytes(dir / "kept.txt"), "old");
}

TEST(OpeningToWrite, RefusesWithTheTextOfWhatIsWrongAndTouchesNothing) {
  TempDir dir;
  test::MakeFolder(dir / "folder.txt");
  WriteBytes(dir / "readonly.txt", "keep me");
  test::MakeReadOnly(dir / "readonly.txt");  // refused even when the tests run as root
  WriteBytes(dir / "plain", "x");
  struct Case {
    std::string path;
    const char* text;
  };
  // A missing or non-folder parent gives one text, a target that can't be replaced another. The
  // 300-character name exceeds the 255 that common file systems allow, and 5000 also exceeds
  // Linux's 4096-byte path limit.
  const Case cases[] = {
      {dir / "missing/out.txt", "Invalid filename"},
      {dir / "plain/out.txt", "Invalid filename"},
      {dir / "folder.txt", "File access denied"},
      {dir.Path() + "/", "File access denied"},
      {dir / "readonly.txt", "File access denied"},
      {dir.Path() + "/" + std::string(300, 'n') + ".txt", test::kNameTooLongText},
      {dir.Path() + "/" + std::string(5000, 'n'), test::kNameTooLongText},
  };
  for (const Case& c : cases) {
    TLogFile file(c.path);
    try {
      file.OpenToWrite();
      ADD_FAILURE() << c.path << " opened";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), c.text) << c.path.substr(0, 200);
    }
  }
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"folder.txt", "plain", "readonly.txt"}));
  EXPECT_EQ(ReadBytes(dir / "readonly.txt"), "keep me");
  EXPECT_TRUE(NamesIn(dir / "folder.txt").empty());
}

// Writing to a file that is not open for writing fails in the platform's own numbering.
TEST(WritingLines, ToAFileNotOpenForWritingFails) {
  TempDir dir;
  TLogFile file(dir / "out.txt");
  // The first round writes to an object never opened, the second to one opened and closed again.
  // Opening after the caught failure also shows that the object stays usable.
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      file.WriteNextLine(std::string(TextBuffers::kBlockSize, 'x'));
      ADD_FAILURE() << "written";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.Message(), test::kNotOpenText);
      EXPECT_EQ(e.Path(), dir / "out.txt");
    }
    file.OpenToWrite();
    file.CloseLog();  // closed again, and the file is there
  }
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
}

// On POSIX a backslash is an ordinary name character, so without the conversion the output would
// land beside the temporary folder under one long name.
TEST(OpeningToWrite, TakesBackslashesAsSeparators) {
  TempDir dir;
  test::MakeFolder(dir / "sub");
  TLogFile file(dir.Path() + "\\sub\\out.txt");
  file.OpenToWrite();
  file.WriteNextLine("x");
  file.CloseLog();
  EXPECT_EQ(ReadBytes(dir / "sub/out.txt"), "x\r\n");
}

#ifndef _WIN32  // permission bits and symbolic links are POSIX matters
TEST(WritingLines, ReplacesAnExistingFileAndKeepsItsPermissions) {
  TempDir dir;
  WriteBytes(dir / "out.txt", std::string(10000, 'o'));
  chmod((dir / "out.txt").c_str(), 06640);  // set-user-ID and set-group-ID are not carried over
  EXPECT_EQ(Written(dir, {"abc"}), "abc\r\n");
  struct stat st {};
  ASSERT_EQ(stat((dir / "out.txt").c_str(), &st), 0);
  // The mask 07777 keeps the set-ID bits in the comparison; with 0777 a file left at 06640 would
  // pass as well.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
}

TEST(OpeningToWrite, ReplacesALinkItselfAndWritesNothingWhereItPoints) {
  TempDir dir;
  TempDir elsewhere;
  WriteBytes(elsewhere / "target.txt", "outside");
  ASSERT_EQ(symlink((elsewhere / "target.txt").c_str(), (dir / "out.txt").c_str()), 0);
  // Reading out.txt would give the new text even if it had been written through the link, so the
  // check of the target is the one that decides.
  EXPECT_EQ(Written(dir, {"new"}), "new\r\n");
  EXPECT_EQ(ReadBytes(elsewhere / "target.txt"), "outside");
}
#endif

}  // namespace
}  // namespace ravelin
