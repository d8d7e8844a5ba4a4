// What only Windows has: its failure codes, share modes and file attributes.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/failure.h"
#include "platform/text_encoding.h"
#include "support/log_file.h"
#include "support/temp_dir.h"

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
// The reason the program knows of the failure, kNoReason for none or no failure.
platform::Reason ReasonOf(void (*operation)(TLogFile&), const std::string& path) {
  TLogFile file(path);
  try {
    operation(file);
  } catch (const EInOutError& e) {
    return e.Failure().reason;
  }
  return platform::kNoReason;
}
void Read(TLogFile& file) {
  file.OpenToRead();
}
void Write(TLogFile& file) {
  file.OpenToWrite();
}

// Writes `text` as the one line of `path`; the failure text, or "" when it took its name.
std::string WriteLine(const std::string& path, const std::string& text) {
  TLogFile file(path);
  try {
    file.OpenToWrite();
    file.WriteNextLine(text);
    file.CloseLog();
    return "";
  } catch (const EInOutError& e) {
    return e.Message();
  }
}

// Makes the folders below `base` for a folder path of exactly `length` UTF-16 units, its names
// made of `filler`, one character of 16 bits.
std::string MakeFolderOfLength(const std::string& base, std::size_t length,
                               const std::string& filler = "f") {
  std::string folder = base;
  for (std::size_t units = platform::WideText(base).size(); units < length;) {
    std::size_t part = length - units - 1;
    if (part > 120) {
      part = 100;  // what is left stays long enough for a part of its own
    }
    folder += '\\';
    for (std::size_t i = 0; i < part; ++i) {
      folder += filler;
    }
    test::MakeFolder(folder);
    units += 1 + part;
  }
  return folder;
}

// Takes the process into another current folder and back when it goes, however a test ends.
class CurrentFolder {
 public:
  CurrentFolder() { GetCurrentDirectoryA(MAX_PATH, saved_); }
  ~CurrentFolder() { SetCurrentDirectoryA(saved_); }
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  bool Enter(const std::string& folder) { return SetCurrentDirectoryA(folder.c_str()); }

 private:
  char saved_[MAX_PATH] = {};
};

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

// The numbers of everyday failures come with what they mean; the text stays the number.
TEST(FailureFromCode, KnowsTheReasonsOfEverydayFailures) {
  struct Case {
    unsigned long code;
    platform::Reason reason;
  };
  const Case cases[] = {{32, platform::kInUseReason},    {33, platform::kInUseReason},
                        {206, platform::kTooLongReason}, {112, platform::kDiskFullReason},
                        {39, platform::kDiskFullReason}, {123, platform::kNoReason}};
  for (const Case& c : cases) {
    const platform::Failure failure = platform::FailureFromCode(c.code);
    EXPECT_EQ(InOutErrorText(failure), "I/O error " + std::to_string(c.code));
    EXPECT_EQ(failure.reason, c.reason) << c.code;
  }
}

// A history that another program has open for writing, sharing reading (as a running chat
// program does), is read all the same.
TEST(ShareModes, AHistoryOpenForWritingSharingReadingIsRead) {
  test::TempDir dir;
  const std::string path = dir / "open.txt";
  test::WriteBytes(path, "1\r\n2\r\n");
  HANDLE held = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TLogFile file(path);
  file.OpenToRead();
  EXPECT_EQ(file.ReadNextLine(), "1");
  EXPECT_EQ(file.ReadNextLine(), "2");
  EXPECT_TRUE(file.AtEnd());
  file.CloseLog();
  CloseHandle(held);
}

// Outputs that cannot be had say why: a name Windows keeps for a device, a read-only file.
TEST(OpeningToWrite, SaysWhyAReservedNameOrAReadOnlyFileIsRefused) {
  test::TempDir dir;
  for (const char* name : {"aux.txt", "CON", "nul.txt", "Lpt1.log", "com9 .txt"}) {
    EXPECT_EQ(FailureOf(Write, dir / name), "Invalid filename") << name;
    EXPECT_EQ(ReasonOf(Write, dir / name), platform::kReservedNameReason) << name;
  }
  const std::string kept = dir / "kept.txt";
  test::WriteBytes(kept, "kept");
  ASSERT_TRUE(SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(FailureOf(Write, kept), "File access denied");
  EXPECT_EQ(ReasonOf(Write, kept), platform::kReadOnlyReason);
  SetFileAttributesA(kept.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(test::ReadBytes(kept), "kept");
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

// Replacing a file deletes the old one, and the rename cannot do that while any other program
// has the file open, whatever it shares (Windows and Wine alike give "access denied" then).
// Such a file is refused before anything is written; once it is closed it is replaced.
TEST(ShareModes, AFileOpenElsewhereIsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* holder;
    DWORD access;
    DWORD share;
  };
  const DWORD all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  const Case cases[] = {
      {"reader sharing reading and writing", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE},
      {"reader sharing everything", GENERIC_READ, all},
      {"writer sharing everything", GENERIC_WRITE, all},
  };
  test::TempDir dir;
  const std::string path = dir / "held.txt";
  for (const Case& c : cases) {
    test::WriteBytes(path, "old");
    HANDLE held = CreateFileA(path.c_str(), c.access, c.share, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << c.holder;
    EXPECT_EQ(FailureOf(Write, path), "I/O error 32") << c.holder;
    EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"held.txt"})) << c.holder;
    CloseHandle(held);
    EXPECT_EQ(test::ReadBytes(path), "old") << c.holder;
    EXPECT_EQ(WriteLine(path, "new"), "") << c.holder;
    EXPECT_EQ(test::ReadBytes(path), "new\r\n") << c.holder;
  }
}

// A program may open the file after the check; the rename fails then, and nothing is lost.
TEST(ShareModes, AFileOpenedWhileItsReplacementIsWrittenStaysAsItWas) {
  test::TempDir dir;
  const std::string path = dir / "late.txt";
  test::WriteBytes(path, "old");
  TLogFile file(path);
  file.OpenToWrite();
  file.WriteNextLine("new");
  HANDLE late = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(late, INVALID_HANDLE_VALUE);
  try {
    file.CloseLog();
    ADD_FAILURE() << "replaced a file open elsewhere";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "File access denied");
  }
  CloseHandle(late);
  EXPECT_EQ(test::ReadBytes(path), "old");
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"late.txt"}));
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

// The file is written first under a temporary name beside the output, a name longer than many
// output names; an output path that the system takes, up to 259 characters, is written all the
// same, whether its folders are separated by backslashes or slashes or it is relative to the
// current folder. One character more is refused, and nothing is made.
TEST(Paths, AnOutputPathUpToTheLimitIsWrittenInEveryForm) {
  test::TempDir dir;
  const std::string name = "hist_0001.txt";
  const std::string folder = MakeFolderOfLength(dir.Path(), MAX_PATH - 2 - name.size());
  std::string slashed = folder;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  ASSERT_EQ(folder.size() + 1 + name.size(), MAX_PATH - 1u);
  struct Case {
    const char* form;
    std::string path;
  };
  const Case cases[] = {
      {"backslashes", folder + "\\" + name},
      {"slashes", slashed + "/" + name},
      {"relative to the current folder", name},
  };
  CurrentFolder current;
  ASSERT_TRUE(current.Enter(folder));
  for (const Case& c : cases) {
    const std::string failure = WriteLine(c.path, c.form);
    EXPECT_EQ(failure, "") << c.form;
    EXPECT_EQ(test::NamesIn(folder), (std::vector<std::string>{name})) << c.form;
    if (failure.empty()) {
      EXPECT_EQ(test::ReadBytes(folder + "\\" + name), c.form + std::string("\r\n")) << c.form;
    }
  }
  EXPECT_EQ(WriteLine(folder + "\\x" + name, "too long"), "I/O error 206");
  EXPECT_EQ(test::NamesIn(folder), (std::vector<std::string>{name}));
}

// The limit counts UTF-16 units, not the bytes a name is carried in: a path of 259 Cyrillic
// characters is taken, and one character beyond 16 bits counts twice.
TEST(Paths, TheLimitCountsUtf16Units) {
  test::TempDir dir;
  const std::string folder = MakeFolderOfLength(dir.Path(), MAX_PATH - 1 - 6, "ж");
  const std::string path = folder + "\\ж.txt";
  ASSERT_EQ(platform::WideText(path).size(), MAX_PATH - 1u);
  ASSERT_GT(path.size(), static_cast<std::size_t>(MAX_PATH));
  EXPECT_EQ(WriteLine(path, "fits"), "");
  EXPECT_EQ(test::ReadBytes(path), "fits\r\n");
  EXPECT_EQ(WriteLine(folder + "\\\xF0\x9F\x98\x80.txt", "too long"), "I/O error 206");
  EXPECT_EQ(test::NamesIn(folder), (std::vector<std::string>{"ж.txt"}));
}

}  // namespace
}  // namespace ravelin
