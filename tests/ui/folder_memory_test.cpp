#include "ui/folder_memory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/temp_dir.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

namespace ravelin::ui {
namespace {

using test::TempDir;

// Folders as the fields may hold them: spaces, Cyrillic, separators of both kinds, and on POSIX
// bytes that are no UTF-8 and line ends; on Windows an unpaired surrogate (WTF-8).
std::vector<Folders> OddFolders() {
  std::vector<Folders> folders = {
      {"", ""},
      {"/home/иван/Рабочий стол/DiChat", "  \"C:\\QIP\\History\\\" "},
      {"\\\\", "\\n"},
      {"a=b", "source=c"},
  };
#ifdef _WIN32
  folders.push_back({"C:\\\xED\xA0\x80 half", "D:\\😀"});
#else
  folders.push_back({"/tmp/\xCF\xF0\xE8\xE2\xE5\xF2", "/tmp/two\nlines\r\n"});
#endif
  return folders;
}

TEST(FolderMemoryTest, KeepsFoldersOfAnyKindWhole) {
#ifdef _WIN32
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ravelin");
  auto make = [] { return SystemFolderMemory(); };
#else
  TempDir config;
  auto make = [&config] { return FolderFile(config / "ravelin/folders"); };
#endif
  EXPECT_EQ(make()->Recall(), Folders());  // the very first start
  for (const Folders& folders : OddFolders()) {
    make()->Remember(folders);
    EXPECT_EQ(make()->Recall(), folders) << folders.source;
  }
#ifdef _WIN32
  RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Ravelin");
#endif
}

#ifndef _WIN32
TEST(FolderMemoryTest, TheFileIsTwoLinesOfRawBytes) {
  EXPECT_EQ(FolderFileText({"/a\\b", "/c\nd"}), "source=/a\\\\b\ndestination=/c\\nd\n");
  EXPECT_EQ(ParseFolderFile("# a comment\ndestination=/x\nsource=/y\\\\z\nother=1"),
            (Folders{"/y\\z", "/x"}));
  EXPECT_EQ(ParseFolderFile(""), Folders());
  EXPECT_EQ(ParseFolderFile("source=/only"), (Folders{"/only", ""}));
}

// A variable set for one test, and back as it was after it.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
      old_ = old;
      had_ = true;
    }
    if (value != nullptr) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, old_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool had_ = false;
};

TEST(FolderMemoryTest, TheFileIsWhereTheXdgVariablesSay) {
  struct Case {
    const char* config_home;
    const char* home;
    std::string path;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", "/cfg/ravelin/folders"},
      {nullptr, "/home/u", "/home/u/.config/ravelin/folders"},
      {"", "/home/u", "/home/u/.config/ravelin/folders"},
      {"relative/cfg", "/home/u", "/home/u/.config/ravelin/folders"},  // only absolute counts
  };
  for (const Case& c : cases) {
    ScopedVariable config_home("XDG_CONFIG_HOME", c.config_home);
    ScopedVariable home("HOME", c.home);
    EXPECT_EQ(FolderMemoryPath(), c.path) << (c.config_home ? c.config_home : "(unset)");
  }
}

TEST(FolderMemoryTest, WritesANewFileThatTakesTheName) {
  TempDir config;
  const std::string path = config / "new/ravelin/folders";
  FolderFile(path)->Remember({"/a", "/b"});
  EXPECT_EQ(test::ReadBytes(path), "source=/a\ndestination=/b\n");
  EXPECT_EQ(test::NamesIn(config / "new/ravelin"), std::vector<std::string>{"folders"});
  struct stat made = {};
  ASSERT_EQ(stat((config / "new/ravelin").c_str(), &made), 0);
  EXPECT_EQ(made.st_mode & 0777, 0700u);  // the folders it made are the user's alone

  // The same folders again write nothing; others replace the file whole.
  auto memory = FolderFile(path);
  memory->Recall();
  test::WriteBytes(path, "source=/changed elsewhere\n");
  memory->Remember({"/a", "/b"});
  EXPECT_EQ(test::ReadBytes(path), "source=/changed elsewhere\n");
  memory->Remember({"/c", "/b"});
  EXPECT_EQ(test::ReadBytes(path), "source=/c\ndestination=/b\n");
  EXPECT_EQ(test::NamesIn(config / "new/ravelin"), std::vector<std::string>{"folders"});
}

TEST(FolderMemoryTest, AMemoryThatCannotBeKeptChangesNothing) {
  TempDir config;
  test::WriteBytes(config / "file", "x");
  // A file where its folder should be, and no home at all: nothing kept, nothing thrown.
  for (const std::string& path : {config / "file/ravelin/folders", std::string()}) {
    auto memory = FolderFile(path);
    EXPECT_EQ(memory->Recall(), Folders());
    memory->Remember({"/a", "/b"});
    EXPECT_EQ(FolderFile(path)->Recall(), Folders());
  }
  EXPECT_EQ(test::ReadBytes(config / "file"), "x");
}
#endif

}  // namespace
}  // namespace ravelin::ui
