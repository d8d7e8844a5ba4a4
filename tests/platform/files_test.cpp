#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/posix/system_calls.h"
#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

TEST(NativePath, TurnsBackslashesIntoSlashesOnly) {
  EXPECT_EQ(NativePath("C:\\a b\\c.txt"), "C:/a b/c.txt");
  EXPECT_EQ(NativePath("\\"), "/");
  EXPECT_EQ(NativePath("/x/y\\"), "/x/y/");
  EXPECT_EQ(NativePath("*?[]\"<>|~$HOME"), "*?[]\"<>|~$HOME");
}

// A pipe named like a history file must not hang the program waiting for a writer.
TEST(OpenForReading, RefusesAPipeWithoutWaiting) {
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.txt").c_str(), 0644), 0);
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
  Outcome failure = OpenForReading(dir / "pipe.txt", file, size);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->kind, FailureKind::kAccessDenied);
  EXPECT_EQ(file, kNoFile);
}

TEST(OpenForReading, RefusesAPathHoldingANul) {
  test::TempDir dir;
  test::WriteBytes(dir / "a", "x");
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
  Outcome failure = OpenForReading(dir / std::string("a\0b", 3), file, size);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, EINVAL);
}

TEST(OpenForReading, ReportsTheSize) {
  test::TempDir dir;
  test::WriteBytes(dir / "f", std::string(1234, 'x'));
  FileHandle file = kNoFile;
  std::uint64_t size = 0;
  ASSERT_FALSE(OpenForReading(dir / "f", file, size));
  EXPECT_EQ(size, 1234u);
  CloseReading(file);
  EXPECT_EQ(file, kNoFile);
}

TEST(Replacement, AbortIsSafeTwiceAndLeavesNothing) {
  test::TempDir dir;
  Replacement r;
  ASSERT_FALSE(BeginReplacement(dir / "out.txt", r));
  ASSERT_FALSE(WriteReplacement(r, "abc", 3));
  AbortReplacement(r);
  AbortReplacement(r);
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
}

// The new file has no name while it is written (where the file system allows), so that nothing
// of it can be left behind; it takes the final name in one step.
TEST(Replacement, IsNamelessUntilCommitted) {
  test::TempDir dir;
  Replacement r;
  ASSERT_FALSE(BeginReplacement(dir / "D[i]Chat_hist_x.txt", r));
  ASSERT_FALSE(WriteReplacement(r, "abc", 3));
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
  ASSERT_FALSE(CommitReplacement(r));
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"D[i]Chat_hist_x.txt"}));
  EXPECT_EQ(test::ReadBytes(dir / "D[i]Chat_hist_x.txt"), "abc");
}

// An output whose bytes equal the file of its name leaves that file alone (same file, same
// times); any difference, a shorter or longer output included, replaces it.
TEST(Replacement, LeavesAnUnchangedFileAlone) {
  struct Case {
    const char* name;
    std::string old_bytes;
    std::vector<std::string> writes;
    bool unchanged;
  };
  const std::string big(600 * 1024, 'b');
  const Case cases[] = {
      {"equal", "abc\r\n", {"ab", "c\r\n"}, true},
      {"both empty", "", {}, true},
      {"equal, large", big, {big.substr(0, 100), big.substr(100)}, true},
      {"shorter", "abc\r\n", {"abc"}, false},
      {"longer", "abc", {"abc", "d"}, false},
      {"differs at the end of a large file", big, {big.substr(0, big.size() - 1) + "c"}, false},
      {"differs in the first write", "abc", {"xbc"}, false},
      {"empty, old was not", "abc", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteBytes(dir / "out.txt", c.old_bytes);
    const auto before = IdentityOf(dir / "out.txt");
    Replacement r;
    ASSERT_FALSE(BeginReplacement(dir / "out.txt", r));
    std::string expected;
    for (const std::string& bytes : c.writes) {
      ASSERT_FALSE(WriteReplacement(r, bytes.data(), bytes.size()));
      expected += bytes;
    }
    EXPECT_EQ(Unchanged(r), c.unchanged);
    ASSERT_FALSE(CommitReplacement(r));
    EXPECT_EQ(test::ReadBytes(dir / "out.txt"), expected);
    EXPECT_EQ(IdentityOf(dir / "out.txt") == before, c.unchanged);
    EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
  }
}

TEST(Replacement, CommitsABatchInOrder) {
  test::TempDir dir;
  test::WriteBytes(dir / "b.txt", "old b");
  test::WriteBytes(dir / "c.txt", "old c");
  std::vector<Replacement> batch(3);
  const char* names[] = {"a.txt", "b.txt", "c.txt"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(BeginReplacement(dir / names[i], batch[i]));
    ASSERT_FALSE(WriteReplacement(batch[i], "new", 3));
    StartWriteback(batch[i]);
  }
  std::size_t committed = 9;
  ASSERT_FALSE(CommitReplacements(batch, committed));
  EXPECT_EQ(committed, 3u);
  for (const char* name : names) {
    EXPECT_EQ(test::ReadBytes(dir / name), "new");
  }
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
}

// The devices that flushes to disk were asked of, in order.
std::vector<dev_t> flushed_devices;
void NoteDevice(int fd) {
  struct stat st {};
  fstat(fd, &st);
  flushed_devices.push_back(st.st_dev);
}

// A batch can hold files of two file systems (the destination field changed during a run): each
// must reach its disk before any of them replaces an old file.
TEST(Replacement, FlushesEveryFileSystemOfABatch) {
  test::TempDir here;
  struct stat shm {};
  struct stat tmp {};
  if (stat("/dev/shm", &shm) != 0 || stat(here.Path().c_str(), &tmp) != 0 ||
      shm.st_dev == tmp.st_dev) {
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  test::TempDir there("/dev/shm");
  const std::string paths[] = {here / "a.txt", there / "b.txt", here / "c.txt", there / "d.txt"};
  std::vector<Replacement> batch(4);
  for (int i = 0; i < 4; ++i) {
    test::WriteBytes(paths[i], "old");
    ASSERT_FALSE(BeginReplacement(paths[i], batch[i]));
    ASSERT_FALSE(WriteReplacement(batch[i], "new", 3));
  }
  const SystemCalls saved = Calls();
  flushed_devices.clear();
  Calls().fsync = [](int fd) { return NoteDevice(fd), ::fsync(fd); };
  Calls().syncfs = [](int fd) { return NoteDevice(fd), ::syncfs(fd); };
  std::size_t committed = 0;
  const Outcome failure = CommitReplacements(batch, committed);
  Calls() = saved;
  ASSERT_FALSE(failure);
  std::sort(flushed_devices.begin(), flushed_devices.end());
  EXPECT_EQ(flushed_devices, (std::vector<dev_t>{std::min(tmp.st_dev, shm.st_dev),
                                                 std::max(tmp.st_dev, shm.st_dev)}));
  for (const std::string& path : paths) {
    EXPECT_EQ(test::ReadBytes(path), "new");
  }
}

}  // namespace
}  // namespace ravelin::platform
