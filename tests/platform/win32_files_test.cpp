// What only Windows has: its failure codes, share modes and file attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/failure.h"
#include "support/temp_dir.h"
#include "textio/errors.h"
#include "textio/log_file.h"

namespace ravelin {
namespace {

std::string FailureOf(void (*operation)(TLogFile&), const std::string& path) {
  TLogFile file(path);
  try {
    operation(file);
    return "";
  } catch (const EInOutError& e) {
    return e.Message();
  }
}
void Read(TLogFile& file) {
  file.OpenToRead();
}
void Write(TLogFile& file) {
  file.OpenToWrite();
}

TEST(FailureFromCode, GivesTheTextsOfTheWindowsCodes) {
  struct Case {
    unsigned long code;
    const char* text;
  };
  const Case cases[] = {{2, "File not found"},      {3, "Invalid filename"},
                        {4, "Too many open files"}, {5, "File access denied"},
                        {32, "I/O error 32"},       {112, "I/O error 112"},
                        {123, "I/O error 123"}};
  for (const Case& c : cases) {
    EXPECT_EQ(InOutErrorText(platform::FailureFromCode(c.code)), c.text) << c.code;
  }
}

// A file another program holds open for writing may be neither read nor replaced here.
TEST(ShareModes, AFileOpenForWritingElsewhereIsASharingViolation) {
  test::TempDir dir;
  const std::string path = dir / "held.txt";
  test::WriteBytes(path, "x");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FailureOf(Read, path), "I/O error 32");
  EXPECT_EQ(FailureOf(Write, path), "I/O error 32");
  CloseHandle(held);
  EXPECT_EQ(test::ReadBytes(path), "x");
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"held.txt"}));
}

TEST(OpeningToWrite, RefusesHiddenAndSystemFiles) {
  test::TempDir dir;
  for (DWORD attribute : {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_SYSTEM}) {
    const std::string path = dir / "kept.txt";
    test::WriteBytes(path, "kept");
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), attribute));
    EXPECT_EQ(FailureOf(Write, path), "File access denied") << attribute;
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(test::ReadBytes(path), "kept");
  }
}

TEST(Paths, TakeBothSeparatorsAndRefuseWhatWindowsCannot) {
  test::TempDir dir;
  test::MakeFolder(dir / "sub");
  test::WriteBytes(dir / "sub/in.txt", "a\r\n");
  TLogFile file(dir.Path() + "\\sub\\in.txt");
  file.OpenToRead();
  EXPECT_EQ(file.ReadNextLine(), "a");
  file.CloseLog();
  EXPECT_EQ(FailureOf(Read, dir.Path() + "\\" + std::string(300, 'n')), "I/O error 206");
  EXPECT_EQ(FailureOf(Read, dir.Path() + "\\sub\\in?.txt"), "I/O error 123");
}

}  // namespace
}  // namespace ravelin
