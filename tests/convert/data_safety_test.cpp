// Ways a run could lose a history or an output, or leave a wrong one, when files change under
// it, names meet, limits are low or the file system is a USB stick's: each is held here.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "convert/output_batch.h"
#include "platform/posix/system_calls.h"
#include "platform/stop_signals.h"
#include "support/child_process.h"
#include "support/failing_calls.h"
#include "support/histories.h"
#include "support/messages.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using Names = std::vector<std::string>;
using test::Converted;
using test::FolderOf;
using test::History;
using test::InChild;
using test::NamesIn;
using test::NoUnnamedFiles;
using test::ReadBytes;
using test::SwappedCalls;
using test::TempDir;
using test::WriteBytes;

// ... and one that cannot rename without replacing either.
int NoRenameWithoutReplacing(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

void AddHistory(const TempDir& source, const std::string& name, const std::string& bytes) {
  WriteBytes(source / ("D[i]Chat_hist_" + name), bytes);
}

// The temporary files in a folder.
std::size_t TemporaryFilesIn(const std::string& folder) {
  const Names names = NamesIn(folder);
  return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [](const auto& name) {
    return name.rfind(".ravelin-", 0) == 0;
  }));
}

// A new output never takes a name that another program created while it was written: with
// files without names, with temporary names, and where renaming cannot refuse to replace.
TEST(DataSafety, ANewOutputNeverReplacesANameThatAppeared) {
  enum Mode { kNameless, kTemporaryNames, kNoRenameWithoutReplacing };
  for (Mode mode : {kNameless, kTemporaryNames, kNoRenameWithoutReplacing}) {
    SCOPED_TRACE(mode);
    TempDir source;
    TempDir destination;
    AddHistory(source, "a.txt", History("a"));
    AddHistory(source, "x.txt", History("x"));
    WriteBytes(destination / "a.txt", "older");  // x waits behind a's replacement
    SwappedCalls restore;
    if (mode != kNameless) {
      platform::Calls().open_unnamed = NoUnnamedFiles;
    }
    if (mode == kNoRenameWithoutReplacing) {
      platform::Calls().renameat2 = NoRenameWithoutReplacing;
    }
    test::RecordingObserver observer;
    observer.go_on = true;
    observer.after_file = [&](int number) {
      if (number == 1) {
        WriteBytes(destination / "x.txt", "theirs");
      }
    };
    EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
    EXPECT_EQ(observer.failures,
              (Names{"1:File access denied:" + FolderOf(destination.Path()) + "x.txt"}));
    EXPECT_EQ(ReadBytes(destination / "x.txt"), "theirs");
    EXPECT_EQ(ReadBytes(destination / "a.txt"), Converted("a"));
    EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "x.txt"}));
  }
}

// A history reached through a link to the destination is the file the link leads to: its own
// output name must not replace it.
TEST(DataSafety, AHistoryReachedThroughALinkIsNeverReplaced) {
  TempDir source;
  TempDir destination;
  WriteBytes(destination / "x.txt", History("x"));
  ASSERT_EQ(symlink((destination / "x.txt").c_str(), (source / "D[i]Chat_hist_x.txt").c_str()), 0);
  test::RecordingObserver observer;
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "File access denied");
  EXPECT_EQ(ReadBytes(destination / "x.txt"), History("x"));
}

// A history that another program cuts while it is read fails: its old output stays.
TEST(DataSafety, AHistoryCutWhileItIsReadFailsAndKeepsTheOldOutput) {
  TempDir source;
  TempDir destination;
  AddHistory(source, "a.txt", test::LongHistory(3 << 20));
  AddHistory(source, "b.txt", History("b"));
  WriteBytes(destination / "a.txt", "old");
  test::RecordingObserver observer;
  observer.go_on = true;
  observer.on_progress = [&](int number, std::uint64_t done) {
    if (number == 0 && done > 0 && done < (3u << 20)) {
      ASSERT_EQ(truncate((source / "D[i]Chat_hist_a.txt").c_str(), 1000), 0);
    }
  };
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
  EXPECT_EQ(observer.failures,
            (Names{"0:I/O error 5:" + FolderOf(source.Path()) + "D[i]Chat_hist_a.txt"}));
  EXPECT_EQ(ReadBytes(destination / "a.txt"), "old");
  EXPECT_EQ(ReadBytes(destination / "b.txt"), Converted("b"));
}

// An old output that another program edits in place while it is compared never mixes into the
// new one: what is put in place is the conversion, byte for byte.
TEST(DataSafety, AnOldOutputEditedDuringTheRunDoesNotMixIn) {
  TempDir source;
  TempDir destination;
  const std::string history = test::LongHistory(3 << 20);
  AddHistory(source, "x.txt", history);
  // The output of an earlier day: equal to the new one up to its very last byte.
  test::RecordingObserver first;
  ASSERT_EQ(test::ConvertFolder(source.Path(), destination.Path(), first), "");
  std::string old = ReadBytes(destination / "x.txt");
  const std::string converted = old;
  old.back() = 'Z';
  WriteBytes(destination / "x.txt", old);
  test::RecordingObserver observer;
  bool edited = false;
  observer.on_progress = [&](int, std::uint64_t done) {
    if (done > 0 && !edited) {
      edited = true;
      const int fd = open((destination / "x.txt").c_str(), O_WRONLY);
      ASSERT_GE(fd, 0);
      const std::string edit(1 << 20, 'E');
      ASSERT_EQ(pwrite(fd, edit.data(), edit.size(), 0), static_cast<ssize_t>(edit.size()));
      close(fd);
    }
  };
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
  EXPECT_TRUE(edited);
  EXPECT_TRUE(ReadBytes(destination / "x.txt") == converted);
}

// An old output that a look found to hold nothing the history lacks is replaced only as it was
// then: one that QIP writes a message into while its replacement waits for its batch is left as
// QIP left it, and the file fails as changed. Both ways of looking are taken: the old output as
// the first messages of the new one, and a read of both files.
TEST(DataSafety, AnOldOutputChangedAfterTheLookIsNotReplaced) {
  TempDir source;
  TempDir destination;
  const std::vector<test::Message> messages = test::Messages("Fox", 0, 10, 3);
  AddHistory(source, "a.txt", test::DiChat(messages));
  AddHistory(source, "b.txt", test::DiChat(messages));
  WriteBytes(destination / "a.txt", test::Qip({messages[0]}));
  WriteBytes(destination / "b.txt", test::Qip({messages[0], messages[2]}));
  const std::string late = test::Qip({{"Owl", "12:00:00", "written by QIP meanwhile"}});
  test::RecordingObserver observer;
  observer.go_on = true;
  observer.after_file = [&](int number) {
    if (number == 1) {  // both wait for their batch now
      for (const char* name : {"a.txt", "b.txt"}) {
        const int fd = open((destination / name).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_EQ(write(fd, late.data(), late.size()), static_cast<ssize_t>(late.size()));
        close(fd);
      }
    }
  };
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer, {}), "");
  EXPECT_EQ(observer.failures,
            (Names{"0:File access denied:" + FolderOf(destination.Path()) + "a.txt",
                   "1:File access denied:" + FolderOf(destination.Path()) + "b.txt"}));
  EXPECT_EQ(ReadBytes(destination / "a.txt"), test::Qip({messages[0]}) + late);
  EXPECT_EQ(ReadBytes(destination / "b.txt"), test::Qip({messages[0], messages[2]}) + late);
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "b.txt"}));
}

// No memory for one file's work is that file's failure, named, and the run goes on after it.
TEST(DataSafety, NoMemoryForAFileIsThatFilesFailure) {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    AddHistory(source, name, History(name));
  }
  class Starving final : public RunList {
   public:
    explicit Starving(FolderRunList& list) : list_(list) {}
    int Count() const override { return list_.Count(); }
    std::string SourcePath(int number) override { return list_.SourcePath(number); }
    std::string OutputPath(int number) override {
      if (number == 1) {
        throw std::bad_alloc();
      }
      return list_.OutputPath(number);
    }

   private:
    FolderRunList& list_;
  };
  FolderRunList folder(FolderOf(source.Path()), FolderOf(destination.Path()),
                       ListHistories(FolderOf(source.Path())));
  Starving list(folder);
  test::RecordingObserver observer;
  observer.go_on = true;
  RunConversion(list, observer, {.replace = true});
  EXPECT_EQ(observer.failures,
            (Names{"1:Out of memory:" + FolderOf(source.Path()) + "D[i]Chat_hist_b.txt"}));
  EXPECT_EQ(observer.finished, 3);
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "c.txt"}));
}

// Identical outputs that a deduplicating tool linked together are two names of one file:
// a run replaces or leaves each as usual, never refuses the second.
TEST(DataSafety, OutputsLinkedToEachOtherAreNotRefused) {
  TempDir source;
  TempDir destination;
  AddHistory(source, "a.txt", History("same"));
  AddHistory(source, "b.txt", History("same"));
  test::RecordingObserver first;
  ASSERT_EQ(test::ConvertFolder(source.Path(), destination.Path(), first), "");
  ASSERT_EQ(unlink((destination / "b.txt").c_str()), 0);
  ASSERT_EQ(link((destination / "a.txt").c_str(), (destination / "b.txt").c_str()), 0);
  for (const char* text : {"same", "changed"}) {
    AddHistory(source, "b.txt", History(text));
    test::RecordingObserver observer;
    EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "") << text;
    EXPECT_EQ(ReadBytes(destination / "b.txt"), Converted(text));
    EXPECT_EQ(ReadBytes(destination / "a.txt"), Converted("same"));
  }
}

// A file that an output of the run replaced may turn up under another name once that output is
// in place: a second name it was given meanwhile, or its number given to a new file of another
// program. That file is no output of the run, and the run replaces it as any other. Here the
// first batch's first old file gets a second name, the last history's output name, before the
// batch goes in place; the run meets it there once the batch is in place.
TEST(DataSafety, AReplacedFileMetAgainUnderAnotherNameIsNoOutputOfTheRun) {
  TempDir source;
  TempDir destination;
  const int count = static_cast<int>(OutputBatch::kSize) + 2;  // the last one in a second batch
  auto name_of = [](int i) {
    return std::string("h").append(std::to_string(100 + i)).append(".txt");
  };
  for (int i = 0; i < count; ++i) {
    AddHistory(source, name_of(i), History(name_of(i)));
    WriteBytes(destination / name_of(i), "old");
  }
  const std::string first = destination / name_of(0);
  const std::string last = destination / name_of(count - 1);
  test::RecordingObserver observer;
  observer.after_file = [&](int number) {
    if (number == 0) {
      ASSERT_EQ(unlink(last.c_str()), 0);
      ASSERT_EQ(link(first.c_str(), last.c_str()), 0);
    } else if (number == count - 2) {
      // The first batch goes in place on a thread of its own: waited for until it is there.
      while (ReadBytes(first) != Converted(name_of(0))) {
        sched_yield();
      }
    }
  };
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
  EXPECT_EQ(observer.failures, Names{});
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(ReadBytes(destination / name_of(i)), Converted(name_of(i))) << name_of(i);
  }
}

// A run as root replaces a user's output with one the user still owns, bits and all, so that
// the user's own next run is not refused.
TEST(DataSafety, AReplacementKeepsTheOwnerWhereTheProcessMay) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "only root may give a file away";
  }
  TempDir source;
  TempDir destination;
  AddHistory(source, "a.txt", History("a"));
  WriteBytes(destination / "a.txt", "old");
  ASSERT_EQ(chown((destination / "a.txt").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod((destination / "a.txt").c_str(), 0640), 0);
  test::RecordingObserver observer;
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
  struct stat st {};
  ASSERT_EQ(stat((destination / "a.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// Permission bits that the file system cannot hold (FAT says EPERM or ENOSYS) are nothing to
// keep: the replacement goes ahead.
TEST(DataSafety, BitsTheFileSystemCannotHoldAreNothingToKeep) {
  static int refusal;
  for (int err : {EPERM, ENOSYS, EOPNOTSUPP}) {
    SCOPED_TRACE(err);
    TempDir source;
    TempDir destination;
    AddHistory(source, "a.txt", History("a"));
    WriteBytes(destination / "a.txt", "old");
    chmod((destination / "a.txt").c_str(), 0600);
    SwappedCalls restore;
    refusal = err;
    platform::Calls().fchmod = [](int, mode_t) { return errno = refusal, -1; };
    test::RecordingObserver observer;
    EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
    EXPECT_EQ(ReadBytes(destination / "a.txt"), Converted("a"));
  }
}

// Where files have no names, few outputs wait under temporary ones at a time, since a kill
// leaves them behind; and a later run removes what a run that is gone left: a file no writer
// holds, whatever process number its name has. One its writer holds stays, even when no
// process of its number can be seen from here.
TEST(DataSafety, FewTemporaryFilesWaitAndLeftoversOfGoneRunsAreRemoved) {
  TempDir source;
  TempDir destination;
  for (int i = 0; i < 30; ++i) {
    const std::string name = std::string("h").append(std::to_string(100 + i)).append(".txt");
    AddHistory(source, name, History(name));
    WriteBytes(destination / name, "old");
  }
  const pid_t gone = fork();
  if (gone == 0) {
    _exit(0);
  }
  waitpid(gone, nullptr, 0);
  const std::string left = ".ravelin-" + std::to_string(gone) + "-7-0.tmp";
  const std::string alive = ".ravelin-" + std::to_string(gone) + "-8-0.tmp";
  WriteBytes(destination / left, "left behind");
  WriteBytes(destination / alive, "in use");
  // Its writer's hold, as a run elsewhere holds its file (another PID namespace, another
  // computer): a lock of its own open file.
  const int writer = open((destination / alive).c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(writer, F_OFD_SETLK, &lock), 0);
  const int status = InChild([&] {
    platform::Calls().open_unnamed = NoUnnamedFiles;
    test::RecordingObserver observer;
    std::size_t most = 0;
    observer.after_file = [&](int) {
      most = std::max(most, TemporaryFilesIn(destination.Path()) - 1);  // less the one in use
    };
    const std::string failure = test::ConvertFolder(source.Path(), destination.Path(), observer);
    return failure.empty() && most <= 8 && observer.finished == 30 ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  const Names names = NamesIn(destination.Path());
  EXPECT_EQ(std::count(names.begin(), names.end(), left), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), alive), 1);
  EXPECT_EQ(names.size(), 31u);
  EXPECT_EQ(ReadBytes(destination / "h129.txt"), Converted("h129.txt"));
  close(writer);
}

// A run's temporary file is held by it for as long as the file exists, so that a run in a PID
// namespace of its own (another container), which sees no process of the writer's number, does
// not take it for a leftover: the writer's output is put in place all the same. (A run on
// another computer sharing the folder, or under Wine, sees no such process either.)
TEST(DataSafety, ARunThatCannotSeeTheWriterLeavesItsTemporaryFile) {
  TempDir source;
  TempDir other;
  TempDir destination;
  TempDir expected;
  AddHistory(source, "big.txt", test::LongHistory(3 << 20));
  AddHistory(other, "small.txt", History("small"));
  test::RecordingObserver first;
  ASSERT_EQ(test::ConvertFolder(source.Path(), expected.Path(), first), "");
  // The other run starts before this one, as a process of its own, and waits for its turn.
  int ready[2];
  int go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t elsewhere = fork();
  if (elsewhere == 0) {
    const char in_namespace = unshare(CLONE_NEWPID) == 0 ? 1 : 0;
    [[maybe_unused]] ssize_t told = write(ready[1], &in_namespace, 1);
    _exit(InChild([&] {  // the new namespace's first process
      char byte = 0;
      if (read(go[0], &byte, 1) != 1) {
        return 2;
      }
      test::RecordingObserver theirs;
      return test::ConvertFolder(other.Path(), destination.Path(), theirs).empty() ? 0 : 1;
    }));
  }
  char in_namespace = 0;
  ASSERT_EQ(read(ready[0], &in_namespace, 1), 1);
  if (in_namespace == 0) {
    kill(elsewhere, SIGKILL);
    waitpid(elsewhere, nullptr, 0);
    GTEST_SKIP() << "no PID namespace here";
  }
  SwappedCalls restore;
  platform::Calls().open_unnamed = NoUnnamedFiles;
  test::RecordingObserver observer;
  int status = -1;
  std::size_t temporary_files = 0;
  observer.on_progress = [&](int, std::uint64_t done) {
    if (done > 0 && status < 0) {
      temporary_files = TemporaryFilesIn(destination.Path());
      ASSERT_EQ(write(go[1], "x", 1), 1);
      waitpid(elsewhere, &status, 0);
    }
  };
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "");
  EXPECT_EQ(temporary_files, 1u);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"big.txt", "small.txt"}));
  EXPECT_TRUE(ReadBytes(destination / "big.txt") == ReadBytes(expected / "big.txt"));
  for (int fd : {ready[0], ready[1], go[0], go[1]}) {
    close(fd);
  }
}

// With few file handles, the outputs waiting for their flush (each holds one) are put in place
// early instead of the run failing.
TEST(DataSafety, FewFileHandlesCommitTheWaitingOutputsEarly) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime needs file handles of its own to check a throw";
#endif
  TempDir source;
  TempDir destination;
  for (int i = 0; i < 40; ++i) {
    const std::string name = std::string("h").append(std::to_string(100 + i)).append(".txt");
    AddHistory(source, name, History(name));
    WriteBytes(destination / name, "old");
  }
  const int status = InChild([&] {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 24;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      return 3;
    }
    test::RecordingObserver observer;
    const std::string failure = test::ConvertFolder(source.Path(), destination.Path(), observer);
    return failure.empty() ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(destination / "h139.txt"), Converted("h139.txt"));
}

// A stop asked for while the last outputs go to disk still ends the run as a stop, once they
// are in place: whoever asked (a shell loop) sees it.
TEST(DataSafety, AStopDuringTheLastFlushEndsTheRunAsAStop) {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt"}) {
    AddHistory(source, name, History(name));
    WriteBytes(destination / name, "old");
  }
  const int status = InChild([&] {
    platform::InstallStopHandlers();
    platform::Calls().syncfs = [](int fd) { return raise(SIGINT), ::syncfs(fd); };
    test::RecordingObserver observer;
    try {
      test::ConvertFolder(source.Path(), destination.Path(), observer);
    } catch (const StopRequested& stop) {
      return stop.signal == SIGINT && observer.finished == 2 ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(destination / "b.txt"), Converted("b.txt"));
}

// Without /proc, a file without a name cannot be given one by an ordinary user: outputs are
// written under temporary names instead, and the run works. Run as nobody in a mount
// namespace of its own, with an empty /proc.
TEST(DataSafety, WithoutProcAnOrdinaryUserWritesUnderTemporaryNames) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "hiding /proc needs root";
  }
  TempDir source;
  TempDir destination;
  AddHistory(source, "a.txt", History("a"));
  WriteBytes(destination / "b.txt", "old");
  AddHistory(source, "b.txt", History("b"));
  for (const std::string& path : {source.Path(), destination.Path()}) {
    ASSERT_EQ(chmod(path.c_str(), 0777), 0);
  }
  ASSERT_EQ(chmod((destination / "b.txt").c_str(), 0666), 0);
  const int status = InChild([&] {
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) ||
        mount("tmpfs", "/proc", "tmpfs", 0, nullptr) != 0) {
      return 77;
    }
    if (setgid(65534) != 0 || setuid(65534) != 0) {
      return 3;
    }
    test::RecordingObserver observer;
    return test::ConvertFolder(source.Path(), destination.Path(), observer).empty() ? 0 : 1;
  });
  if (status == 77) {
    GTEST_SKIP() << "no mount namespace here";
  }
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(destination / "a.txt"), Converted("a"));
  EXPECT_EQ(ReadBytes(destination / "b.txt"), Converted("b"));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "b.txt"}));
}

}  // namespace
}  // namespace ravelin
