// Files written for a final name: nameless until kept, what follows an old file that begins the
// new one, batches flushed once per file system.
#include "platform/replacement.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/system_calls.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace ravelin::platform {
namespace {

// The batch as KeepAll takes it.
std::vector<Replacement*> Pointers(std::vector<Replacement>& batch) {
  std::vector<Replacement*> pointers;
  for (Replacement& r : batch) {
    pointers.push_back(&r);
  }
  return pointers;
}

TEST(Replacement, DiscardIsSafeTwiceAndLeavesNothing) {
  test::TempDir dir;
  Replacement r;
  ASSERT_FALSE(Replacement::Create(dir / "out.txt", r));
  ASSERT_FALSE(r.Write("abc", 3));
  r.Discard();
  r.Discard();
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
}

// The new file has no name while it is written (where the file system allows), so that nothing
// of it can be left behind; it takes the final name in one step.
TEST(Replacement, IsNamelessUntilKept) {
  test::TempDir dir;
  Replacement r;
  ASSERT_FALSE(Replacement::Create(dir / "D[i]Chat_hist_x.txt", r));
  ASSERT_FALSE(r.Write("abc", 3));
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
  ASSERT_FALSE(r.Keep());
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"D[i]Chat_hist_x.txt"}));
  EXPECT_EQ(test::ReadBytes(dir / "D[i]Chat_hist_x.txt"), "abc");
}

// What follows the old file's bytes when they begin the new file, however the blocks fall.
TEST(Replacement, TellsWhatFollowsAnOldFileThatBeginsTheNewOne) {
  struct Case {
    const char* old;
    std::vector<std::string> blocks;
    std::optional<std::string> after;
  };
  const std::string long_tail(100, 'x');
  const Case cases[] = {
      {"ab", {"abc"}, "c"},
      {"ab", {"a", "b", "cd"}, "cd"},
      {"ab", {"ab", "", "c", "d"}, "cd"},
      {"ab", {"a", "bc"}, "c"},
      {"ab", {"ab"}, std::nullopt},   // unchanged
      {"ab", {"a"}, std::nullopt},    // shorter
      {"ax", {"abc"}, std::nullopt},  // other bytes
      {"", {"abc"}, std::nullopt},    // an empty old file begins nothing
      {"ab", {"ab" + long_tail}, long_tail.substr(0, Replacement::kAfterOld)},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::WriteBytes(dir / "out.txt", c.old);
    Replacement r;
    ASSERT_FALSE(Replacement::Create(dir / "out.txt", r));
    for (const std::string& block : c.blocks) {
      ASSERT_FALSE(r.Write(block.data(), block.size()));
    }
    const auto after = r.WrittenAfterOld();
    EXPECT_EQ(after ? std::optional<std::string>(*after) : std::nullopt, c.after)
        << c.old << " then " << c.blocks.size() << " blocks";
  }
}

// What the final name holds, told alike by Inspect, which makes nothing, and by Create.
TEST(Replacement, InspectTellsTheTargetCreateFinds) {
  using Kind = OutputTarget::Kind;
  test::TempDir elsewhere;
  test::WriteBytes(elsewhere / "file.txt", "old");
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    Kind kind;
  };
  auto link_to = [](const std::string& target) {
    return
        [target](const std::string& path) { ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0); };
  };
  const Case cases[] = {
      {"none", [](const std::string&) {}, Kind::kNone},
      {"a file", [](const std::string& path) { test::WriteBytes(path, "old"); }, Kind::kFile},
      {"a link to a file", link_to(elsewhere / "file.txt"), Kind::kLinkToFile},
      {"a link that leads nowhere", link_to(elsewhere / "missing.txt"), Kind::kLinkToNothing},
      {"a link to a folder", link_to(elsewhere.Path()), Kind::kOther},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); },
       Kind::kOther},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    c.make(dir / "out.txt");
    const std::vector<std::string> names = test::NamesIn(dir.Path());
    OutputTarget seen;
    ASSERT_FALSE(Replacement::Inspect(dir / "out.txt", seen));
    EXPECT_EQ(test::NamesIn(dir.Path()), names);
    EXPECT_EQ(seen.kind, c.kind);
    EXPECT_EQ(seen.entry, IdentityOf(dir / "out.txt"));
    EXPECT_FALSE(seen.entry_has_other_names);
    EXPECT_FALSE(seen.folder_ignores_case);
    Replacement r;
    ASSERT_FALSE(Replacement::Create(dir / "out.txt", r));
    const OutputTarget found = r.Target();
    EXPECT_EQ(found.kind, seen.kind);
    EXPECT_EQ(found.entry, seen.entry);
    EXPECT_EQ(found.folder_ignores_case, seen.folder_ignores_case);
  }
}

// A folder this process may not make files in is refused by both before anything is made, with
// the reason. Run as an ordinary user: root may make files in any folder.
TEST(Replacement, AFolderThatTakesNoNewFilesIsRefusedByBoth) {
  test::TempDir dir;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();
  ASSERT_EQ(chown(dir.Path().c_str(), user, static_cast<gid_t>(-1)), 0);
  const int status = test::InChild([&] {
    if (geteuid() == 0 && setuid(user) != 0) {
      return 3;
    }
    OutputTarget target;
    Replacement r;
    const Outcome inspected = Replacement::Inspect(dir / "out.txt", target);
    const Outcome created = Replacement::Create(dir / "out.txt", r);
    for (const Outcome& failure : {inspected, created}) {
      if (!failure || failure->kind != FailureKind::kAccessDenied ||
          failure->reason != std::string_view(kNoNewFilesReason)) {
        return 1;
      }
    }
    return 0;
  });
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
}

TEST(Replacement, KeepsABatchInOrder) {
  test::TempDir dir;
  test::WriteBytes(dir / "b.txt", "old b");
  test::WriteBytes(dir / "c.txt", "old c");
  std::vector<Replacement> batch(3);
  const char* names[] = {"a.txt", "b.txt", "c.txt"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(Replacement::Create(dir / names[i], batch[i]));
    ASSERT_FALSE(batch[i].Write("new", 3));
    batch[i].Complete();
  }
  std::size_t committed = 9;
  ASSERT_FALSE(Replacement::KeepAll(Pointers(batch), committed));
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
    ASSERT_FALSE(Replacement::Create(paths[i], batch[i]));
    ASSERT_FALSE(batch[i].Write("new", 3));
  }
  const SystemCalls saved = Calls();
  flushed_devices.clear();
  Calls().fsync = [](int fd) { return NoteDevice(fd), ::fsync(fd); };
  Calls().syncfs = [](int fd) { return NoteDevice(fd), ::syncfs(fd); };
  std::size_t committed = 0;
  const Outcome failure = Replacement::KeepAll(Pointers(batch), committed);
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
