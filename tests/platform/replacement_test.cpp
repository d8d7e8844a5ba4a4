// Files written for a final name: nameless until kept, what follows an old file that begins the
// new one, batches flushed once per file system.
#include "platform/replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/texts.h"
#include "platform/posix/system_calls.h"
#include "support/child_process.h"
#include "support/created_replacement.h"
#include "support/failing_calls.h"
#include "support/leases.h"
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
  Replacement r = test::CreatedReplacement(dir / "out.txt");
  ASSERT_FALSE(r.Write("abc", 3));
  r.Discard();
  r.Discard();
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
}

// The new file has no name while it is written (where the file system allows), so that nothing
// of it can be left behind; it takes the final name in one step.
TEST(Replacement, IsNamelessUntilKept) {
  test::TempDir dir;
  Replacement r = test::CreatedReplacement(dir / "D[i]Chat_hist_x.txt");
  ASSERT_FALSE(r.Write("abc", 3));
  EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
  ASSERT_FALSE(r.Keep());
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"D[i]Chat_hist_x.txt"}));
  EXPECT_EQ(test::ReadBytes(dir / "D[i]Chat_hist_x.txt"), "abc");
}

// What follows the old file's bytes when they begin the new file, however the blocks fall, and
// whether they come a call each or in one call.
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
    for (const bool gathered : {false, true}) {
      test::TempDir dir;
      test::WriteBytes(dir / "out.txt", c.old);
      Replacement r = test::CreatedReplacement(dir / "out.txt");
      if (gathered) {
        const std::vector<std::string_view> pieces(c.blocks.begin(), c.blocks.end());
        ASSERT_FALSE(r.Write(pieces));
      } else {
        for (const std::string& block : c.blocks) {
          ASSERT_FALSE(r.Write(block.data(), block.size()));
        }
      }
      const auto after = r.WrittenAfterOld();
      EXPECT_EQ(after ? std::optional<std::string>(*after) : std::nullopt, c.after)
          << c.old << " then " << c.blocks.size() << " blocks" << (gathered ? " in one call" : "");
    }
  }
}

// Pieces written in one call arrive whole and in order, however little the system takes at a
// time and however often it is interrupted; a failure is the replacement's.
TEST(Replacement, WritesPiecesInOneCallWholeAndInOrder) {
  static int calls;
  calls = 0;
  test::SwappedCalls restore;
  // Three bytes at most each time, and every third call interrupted before it writes anything.
  Calls().writev = [](int fd, const struct iovec* pieces, int count) -> ssize_t {
    if (++calls % 3 == 0) {
      errno = EINTR;
      return -1;
    }
    for (int i = 0; i < count; ++i) {
      if (pieces[i].iov_len > 0) {
        return ::write(fd, pieces[i].iov_base, std::min<std::size_t>(pieces[i].iov_len, 3));
      }
    }
    return 0;
  };
  const std::vector<std::string_view> pieces = {"first ", "", "second, longer ", "x", "", "end"};
  test::TempDir dir;
  Replacement r = test::CreatedReplacement(dir / "out.txt");
  ASSERT_FALSE(r.Write(pieces));
  ASSERT_FALSE(r.Write(pieces));
  ASSERT_FALSE(r.Keep());
  EXPECT_EQ(test::ReadBytes(dir / "out.txt"), "first second, longer xendfirst second, longer xend");

  Calls().writev = test::failing_calls::FailingWritev;
  test::failing_calls::fail_errno = ENOSPC;
  test::failing_calls::calls_before_failure = 0;
  Replacement full = test::CreatedReplacement(dir / "full.txt");
  const std::optional<Failure> failure = full.Write(pieces);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->code, ENOSPC);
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
    const auto inspected = Replacement::Inspect(dir / "out.txt");
    ASSERT_TRUE(inspected);
    const OutputTarget seen = *inspected;
    EXPECT_EQ(test::NamesIn(dir.Path()), names);
    EXPECT_EQ(seen.kind, c.kind);
    EXPECT_EQ(seen.entry, IdentityOf(dir / "out.txt"));
    EXPECT_FALSE(seen.entry_has_other_names);
    EXPECT_FALSE(seen.folder_ignores_case);
    Replacement r = test::CreatedReplacement(dir / "out.txt");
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
    const Outcome inspected = Replacement::Inspect(dir / "out.txt").outcome();
    const Outcome created = Replacement::Create(dir / "out.txt").outcome();
    for (const Outcome& failure : {inspected, created}) {
      if (!failure || failure->kind != FailureKind::kAccessDenied ||
          failure->reason != kNoNewFilesReason) {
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
    batch[i] = test::CreatedReplacement(dir / names[i]);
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
    batch[i] = test::CreatedReplacement(paths[i]);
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

// Whether /proc/locks shows a lease on the file `inode` being broken: a program waits to open
// it for writing.
bool LeaseBreaking(ino_t inode) {
  FILE* locks = fopen("/proc/locks", "r");
  if (locks == nullptr) {
    return false;
  }
  char line[256];
  bool breaking = false;
  std::string file = ":";
  file.append(std::to_string(inode)).append(" ");
  while (!breaking && fgets(line, sizeof line, locks) != nullptr) {
    const std::string text = line;
    breaking = text.find("BREAKING") != std::string::npos && text.find(file) != std::string::npos;
  }
  fclose(locks);
  return breaking;
}

// What another program does to the file of the final name: QIP appending a message (from a
// process of its own, which a lease on the file holds off until it is let go; it is done, or
// waits for the lease, when this returns), a program saving it by a rename, one removing it.
pid_t appender = -1;
void Append(const std::string& path) {
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  appender = fork();
  if (appender == 0) {
    // A program of its own, which holds none of this one's files (a lease is let go only when
    // every process that has its file has closed it).
    execl("/bin/sh", "sh", "-c", "printf appended >>\"$0\"", path.c_str(), nullptr);
    _exit(127);
  }
  int status = 0;
  while (waitpid(appender, &status, WNOHANG) == 0) {
    if (LeaseBreaking(st.st_ino)) {
      return;
    }
    sched_yield();
  }
  appender = -1;
  ASSERT_EQ(status, 0);
}
void SaveByRename(const std::string& path) {
  test::WriteBytes(path + ".saving", "saved");
  ASSERT_EQ(rename((path + ".saving").c_str(), path.c_str()), 0);
}
void RemoveIt(const std::string& path) {
  ASSERT_EQ(unlink(path.c_str()), 0);
}

// The moment of a replacement when the other program acts, reached through the system calls:
// the flush of the new file, and the exchange of the names right after the last look (the
// other program's change then lands in the file the look was at).
std::function<void()> act;
int FlushActing(int fd) {
  if (act) {
    std::exchange(act, nullptr)();
  }
  return ::fsync(fd);
}
int RenameActing(int from_dir, const char* from, int to_dir, const char* to, unsigned flags) {
  if (act && flags == RENAME_EXCHANGE) {
    std::exchange(act, nullptr)();
  }
  return ::renameat2(from_dir, from, to_dir, to, flags);
}
// Where the file system cannot exchange names (NFS, FAT).
int NoExchange(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

std::string Reason(const Failure& failure) {
  return failure.reason != kNoReason ? std::string(ReasonWords(Language::kEnglish, failure.reason))
                                     : "code " + std::to_string(failure.code);
}

// The old file as a look at it found it, from an open file as a reader holds it.
FileLook LookAt(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ChangeStamp stamp;
  EXPECT_FALSE(ChangeStampOf(fd, stamp));
  const FileLook look{*IdentityOfOpenFile(fd), stamp};
  close(fd);
  return look;
}

// A replacement decided by a look at the old file replaces only that file, unchanged: whatever
// another program does to it before the new file has the name is kept, and the replacement
// fails as changed, leaving nothing of its own. Where names can be exchanged, that holds up to
// the moment of the exchange; elsewhere up to the last look, right before the rename.
TEST(Replacement, ReplacesOnlyTheFileLookedAtUnchanged) {
  struct Moment {
    const char* name;
    void (*hook)(SystemCalls& calls);
  };
  const Moment moments[] = {
      {"before it is kept", nullptr},
      {"during the flush", [](SystemCalls& c) { c.fsync = FlushActing; }},
      {"during the flush, without exchange",
       [](SystemCalls& c) { c.fsync = FlushActing, c.renameat2 = NoExchange; }},
      {"right before the exchange", [](SystemCalls& c) { c.renameat2 = RenameActing; }},
  };
  struct Action {
    const char* name;
    void (*act)(const std::string& path);
    std::optional<std::string> left;  // what the name holds after it
  };
  const Action actions[] = {
      {"appended", Append, "oldappended"},
      {"saved by a rename", SaveByRename, "saved"},
      {"removed", RemoveIt, std::nullopt},
  };
  for (bool unnamed : {true, false}) {
    for (const Moment& moment : moments) {
      for (const Action& action : actions) {
        SCOPED_TRACE(std::string(action.name) + " " + moment.name +
                     (unnamed ? "" : ", temporary names"));
        test::TempDir dir;
        const std::string path = dir / "out.txt";
        test::WriteBytes(path, "old");
        const test::SwappedCalls restore;
        if (!unnamed) {
          Calls().open_unnamed = test::NoUnnamedFiles;
        }
        Replacement r = test::CreatedReplacement(path);
        ASSERT_FALSE(r.Write("new", 3));
        r.KeepOnlyOver(LookAt(path));
        act = [&] { action.act(path); };
        if (moment.hook != nullptr) {
          moment.hook(Calls());
        } else {
          std::exchange(act, nullptr)();
        }
        const Outcome failure = r.Keep();
        EXPECT_FALSE(act);  // the moment came
        if (appender > 0) {
          int status = 0;
          waitpid(std::exchange(appender, -1), &status, 0);
          EXPECT_EQ(status, 0);
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason, kChangedMeanwhileReason) << Reason(*failure);
        if (action.left) {
          EXPECT_EQ(test::ReadBytes(path), *action.left);
          EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
        } else {
          EXPECT_TRUE(test::NamesIn(dir.Path()).empty());
        }
      }
    }
  }
}

// Unchanged, it is replaced, and the old file is gone with its name; one whose name was free
// when looked at takes it only while it is free.
TEST(Replacement, ReplacesTheFileLookedAtWhenNothingChanged) {
  using Rename2 = int (*)(int, const char*, int, const char*, unsigned);
  for (Rename2 exchange : {Rename2{::renameat2}, Rename2{NoExchange}}) {
    test::TempDir dir;
    const std::string path = dir / "out.txt";
    test::WriteBytes(path, "old");
    const test::SwappedCalls restore;
    Calls().renameat2 = exchange;
    Replacement r = test::CreatedReplacement(path);
    ASSERT_FALSE(r.Write("new", 3));
    r.KeepOnlyOver(LookAt(path));
    ASSERT_FALSE(r.Keep());
    EXPECT_EQ(test::ReadBytes(path), "new");
    EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));

    Replacement again = test::CreatedReplacement(path);
    ASSERT_FALSE(again.Write("newer", 5));
    again.KeepOnlyIfFree();
    const Outcome taken = again.Keep();
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->reason, kNameTakenReason) << Reason(*taken);
    EXPECT_EQ(test::ReadBytes(path), "new");
  }
}

// A program that has the file open for writing may write to it at any moment: the file is not
// replaced while it does, nor when one opens it so between the last look and the exchange of the
// names. Told by a lease, which the owner of the file, or root, may take.
TEST(Replacement, LeavesAFileAnotherProgramHasOpenForWriting) {
  test::TempDir dir;
  if (!test::LeasesGranted(dir)) {
    GTEST_SKIP() << "no leases here";
  }
  const std::string path = dir / "out.txt";
  test::WriteBytes(path, "old");
  for (bool open_before : {true, false}) {
    SCOPED_TRACE(open_before ? "open before" : "opened right before the exchange");
    const test::SwappedCalls restore;
    Replacement r = test::CreatedReplacement(path);
    ASSERT_FALSE(r.Write("new", 3));
    r.KeepOnlyOver(LookAt(path));
    int writer = -1;
    if (open_before) {
      writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    } else {
      Calls().renameat2 = RenameActing;
      // Refused at once (O_NONBLOCK) while the lease is held, which it breaks all the same.
      act = [&] { writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); };
    }
    const Outcome failure = r.Keep();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, open_before ? kInUseReason : kChangedMeanwhileReason)
        << Reason(*failure);
    EXPECT_EQ(test::ReadBytes(path), "old");
    EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"out.txt"}));
    if (writer >= 0) {
      close(writer);
    }
  }
}

}  // namespace
}  // namespace ravelin::platform
