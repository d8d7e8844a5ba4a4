// The run under failures of the file system: each stops the run with its text, keeps the files
// finished before, and loses or leaves nothing (no temporary file, a replaced file intact).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "convert/output_batch.h"
#include "platform/posix/system_calls.h"
#include "support/failing_calls.h"
#include "support/histories.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using Names = std::vector<std::string>;
using test::NamesIn;
using test::NoUnnamedFiles;
using test::ReadBytes;
using test::SwappedCalls;
using test::TempDir;
using test::WriteBytes;
using namespace test::failing_calls;

// Three histories a, b and c; b.txt already exists in the destination and must survive.
class FaultTest : public testing::Test {
 protected:
  void SetUp() override { Prepare(destination_dir.Path()); }

  void Prepare(const std::string& destination, std::size_t size = 200 * 1024) {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
      WriteBytes(source / (std::string("D[i]Chat_hist_") + name), test::LongHistory(size));
    }
    WriteBytes(destination + "/b.txt", "old contents");
    chmod((destination + "/b.txt").c_str(), 0600);  // bits the new file must be given
    destination_ = destination;
    observer = {};
  }

  // Runs the conversion into the destination prepared last; the failure's text, or "".
  std::string Run() { return test::ConvertFolder(source.Path(), destination_, observer); }

  // Runs, failing from the first call of `what` made while converting b.
  std::string RunFailingOnB(platform::SystemCalls what, int err) {
    fail_errno = err;
    calls_before_failure = 1 << 30;
    observer.after_file = [&](int number) {
      if (number == 0) {
        calls_before_failure = 0;
        platform::Calls() = what;
      }
    };
    SwappedCalls restore;
    return Run();
  }

  void ExpectStoppedAtB(const std::string& destination) {
    EXPECT_EQ(observer.finished, 1);
    EXPECT_EQ(NamesIn(destination), (Names{"a.txt", "b.txt"}));  // no temporary file, no c
    EXPECT_EQ(ReadBytes(destination + "/b.txt"), "old contents");
    EXPECT_GT(ReadBytes(destination + "/a.txt").size(), 100u * 1024);
  }

  TempDir source;
  TempDir destination_dir;
  std::string destination_;
  test::RecordingObserver observer;
};

TEST_F(FaultTest, InjectedFailuresStopTheRunAndLoseNothing) {
  struct Case {
    const char* name;
    platform::SystemCalls calls;
    int err;
    const char* text;
  };
  platform::SystemCalls real = platform::Calls();
  auto with = [real](auto change) {
    platform::SystemCalls calls = real;
    change(calls);
    return calls;
  };
  const Case cases[] = {
      {"read fails", with([](auto& c) { c.read = FailingRead; }), EIO, "I/O error 5"},
      {"permission bits cannot be kept", with([](auto& c) { c.fchmod = FailingFchmod; }), EIO,
       "I/O error 5"},
      {"disk full while writing", with([](auto& c) {
         c.write = FailingWrite;
         c.writev = FailingWritev;
       }),
       ENOSPC, "I/O error 28"},
      {"flush to disk fails", with([](auto& c) { c.fsync = FailingFsync; }), ENOSPC,
       "I/O error 28"},
      {"close reports a lost write", with([](auto& c) { c.close = FailingClose; }), EIO,
       "I/O error 5"},
      {"rename refused", with([](auto& c) { c.renameat = FailingRename; }), EACCES,
       "File access denied"},
  };
  // Small histories are written as they are converted; large ones on a second thread.
  for (std::size_t size : {std::size_t{200} << 10, std::size_t{3} << 20}) {
    for (bool unnamed : {true, false}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (unnamed ? "" : ", temporary names") + ", " +
                     std::to_string(size) + " bytes");
        TempDir destination;
        Prepare(destination.Path(), size);
        SwappedCalls restore;
        platform::SystemCalls calls = c.calls;
        if (!unnamed) {
          platform::Calls().open_unnamed = calls.open_unnamed = NoUnnamedFiles;
        }
        EXPECT_EQ(RunFailingOnB(calls, c.err), c.text);
        ExpectStoppedAtB(destination.Path());
      }
    }
  }
}

// Outputs that replace files wait for one flush together; when it fails, none of them is in
// place, the counters go back to the first of them, and every old file is intact.
TEST_F(FaultTest, AFailedFlushOfABatchPutsNoneOfItInPlace) {
  WriteBytes(destination_dir / "a.txt", "old a");
  WriteBytes(destination_dir / "c.txt", "old c");
  SwappedCalls restore;
  fail_errno = EIO;
  calls_before_failure = 0;
  platform::Calls().syncfs = FailingSyncfs;
  EXPECT_EQ(Run(), "I/O error 5");
  EXPECT_EQ(observer.failures,
            (std::vector<std::string>{"0:I/O error 5:" + destination_dir.Path() + "\\a.txt"}));
  EXPECT_EQ(observer.finished, 0);
  EXPECT_EQ(NamesIn(destination_dir.Path()), (Names{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ReadBytes(destination_dir / "a.txt"), "old a");
  EXPECT_EQ(ReadBytes(destination_dir / "b.txt"), "old contents");
  EXPECT_EQ(ReadBytes(destination_dir / "c.txt"), "old c");
}

// The same checks for failures made for real, all at the second of three files.
TEST_F(FaultTest, RealFailuresStopTheRunAndLoseNothing) {
  struct Case {
    const char* name;
    std::function<void(const std::string& history_b, const std::string& out)> before_b;
    const char* text;
  };
  const Case cases[] = {
      {"read-only output, even for root",
       [](const std::string&, const std::string& out) { test::MakeReadOnly(out + "/b.txt"); },
       "File access denied"},
      {"source removed after the listing",
       [](const std::string& history_b, const std::string&) { test::Remove(history_b); },
       "File not found"},
      {"a folder named like a history file",
       [](const std::string& history_b, const std::string&) {
         test::Remove(history_b);
         test::MakeFolder(history_b);
       },
       "File access denied"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir destination;
    std::filesystem::remove_all(source / "D[i]Chat_hist_b.txt");  // left by a case before
    Prepare(destination.Path());
    observer.after_file = [&](int number) {
      if (number == 0) {
        c.before_b(source / "D[i]Chat_hist_b.txt", destination.Path());
      }
    };
    EXPECT_EQ(Run(), c.text);
    ExpectStoppedAtB(destination.Path());
  }
}

// The look at an old output before it is replaced: b's old output is the conversion of another
// copy that holds only b's last message (nothing to lose, other bytes, not the start of the new
// output), so the run reads it and b's history once more.
// Each read of either failing in turn stops the run at b with the old output whole, until the
// run gets through and b holds its conversion.
TEST_F(FaultTest, EveryFailedReadOfTheLookLeavesTheOldOutputWhole) {
  const std::string bye = "--->>>---\r\n#Fox%%24.12.2007 18:09:00%%\r\nbye\r\n";
  for (std::size_t size : {std::size_t{200} << 10, std::size_t{3} << 20}) {
    TempDir shorter;
    WriteBytes(shorter / "D[i]Chat_hist_b.txt", test::kLeadingLines + bye);
    ConvertHistory(shorter / "D[i]Chat_hist_b.txt", shorter / "b.txt");
    const std::string old = ReadBytes(shorter / "b.txt");
    for (bool pread_fails : {false, true}) {
      bool through = false;
      for (int calls = 0; calls < 200 && !through; ++calls) {
        SCOPED_TRACE(std::to_string(size) + " bytes, " + (pread_fails ? "pread " : "read ") +
                     std::to_string(calls) + " calls before the failure");
        TempDir destination;
        Prepare(destination.Path(), size);
        WriteBytes(source / "D[i]Chat_hist_b.txt", test::LongHistory(size) + bye);
        WriteBytes(destination / "b.txt", old);
        fail_errno = EIO;
        calls_before_failure = 1 << 30;
        SwappedCalls restore;
        observer.after_file = [&](int number) {
          if (number == 0) {
            calls_before_failure = calls;
            if (pread_fails) {
              platform::Calls().pread = FailingPread;
            } else {
              platform::Calls().read = FailingRead;
            }
          }
        };
        const std::string text =
            test::ConvertFolder(source.Path(), destination.Path(), observer, {});
        const std::string b = ReadBytes(destination / "b.txt");
        if (observer.finished >= 2) {  // b got through; a failure, if any, was c's
          through = true;
          EXPECT_TRUE(b.size() > size && b.ends_with(old));
          continue;
        }
        EXPECT_EQ(text, "I/O error 5");
        EXPECT_EQ(observer.finished, 1);
        EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "b.txt"}));
        EXPECT_TRUE(b == old) << "b.txt is not its old bytes";
      }
      EXPECT_TRUE(through);
    }
  }
}

// A batch that fills up in the middle of the run and fails its flush: nothing of it goes in
// place, not even the outputs after the one the failure is reported for.
TEST(BatchFault, AFullBatchThatFailsItsFlushPutsNoneOfItInPlace) {
  TempDir source;
  TempDir destination;
  const int count = static_cast<int>(OutputBatch::kSize) + 6;  // more than one batch
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "h%d.txt", 100 + i);
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), test::LongHistory(100));
    WriteBytes(destination / name, "old");
  }
  static bool failed_once;
  failed_once = false;
  SwappedCalls restore;
  platform::Calls().syncfs = [](int fd) {
    if (!failed_once) {
      failed_once = true;
      errno = EIO;
      return -1;
    }
    return ::syncfs(fd);
  };
  test::RecordingObserver observer;
  EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), "I/O error 5");
  EXPECT_EQ(observer.failures,
            (std::vector<std::string>{"0:I/O error 5:" + destination.Path() + "\\h100.txt"}));
  EXPECT_EQ(observer.finished, 0);
  for (const std::string& name : NamesIn(destination.Path())) {
    EXPECT_EQ(ReadBytes(destination / name), "old") << name;
  }
  EXPECT_EQ(NamesIn(destination.Path()).size(), static_cast<std::size_t>(count));
}

// Batches go in place while the next one fills: a run of several leaves every output in place,
// and a flush that fails for a later batch leaves the batches before it in place and nothing of
// it or of those after it, the failure told for its first file.
TEST(BatchFault, BatchesPutInPlaceWhileTheNextFillsLoseNothing) {
  struct Case {
    const char* name;
    int failing_flush;  // 1 for the first batch's; 0 for none
    int in_place;       // outputs of the run in place at its end
    const char* failure;
  };
  const int batch = static_cast<int>(OutputBatch::kSize);
  const int count = 2 * batch + 22;  // two full batches and part of a third
  const Case cases[] = {
      {"every flush works", 0, count, ""},
      {"the second batch's flush fails", 2, batch, "I/O error 5"},
      {"the last batch's flush fails", 3, 2 * batch, "I/O error 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir source;
    TempDir destination;
    auto name_of = [](int i) {
      return std::string("h").append(std::to_string(100 + i)).append(".txt");
    };
    for (int i = 0; i < count; ++i) {
      WriteBytes(source / ("D[i]Chat_hist_" + name_of(i)), test::History(name_of(i)));
      WriteBytes(destination / name_of(i), "old");
    }
    static int flushes;
    static int failing_flush;
    flushes = 0;
    failing_flush = c.failing_flush;
    SwappedCalls restore;
    platform::Calls().syncfs = [](int fd) {
      if (++flushes == failing_flush) {
        errno = EIO;
        return -1;
      }
      return ::syncfs(fd);
    };
    test::RecordingObserver observer;
    EXPECT_EQ(test::ConvertFolder(source.Path(), destination.Path(), observer), c.failure);
    EXPECT_EQ(observer.finished, c.in_place);
    if (c.failing_flush > 0) {
      EXPECT_EQ(observer.failures, (std::vector<std::string>{std::to_string(c.in_place) +
                                                             ":I/O error 5:" + destination.Path() +
                                                             "\\" + name_of(c.in_place)}));
    }
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(ReadBytes(destination / name_of(i)),
                i < c.in_place ? test::Converted(name_of(i)) : "old")
          << name_of(i);
    }
    EXPECT_EQ(NamesIn(destination.Path()).size(), static_cast<std::size_t>(count));
  }
}

// A real full disk: a small tmpfs as the destination (needs root and mount rights; the
// injected failures above cover the same paths where those are missing).
class FullDiskTest : public FaultTest {
 protected:
  void SetUp() override {
    if (geteuid() != 0 || mount("tmpfs", disk.Path().c_str(), "tmpfs", 0, "size=256k") != 0) {
      GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) {
      umount(disk.Path().c_str());
    }
  }
  // Leaves about `free_bytes` free on the tmpfs.
  void Fill(std::size_t free_bytes) {
    std::string filler(1024, 'f');
    int fd = open((disk / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    std::size_t total = 0;
    while (::write(fd, filler.data(), filler.size()) > 0) {
      total += filler.size();
    }
    ::close(fd);
    ASSERT_EQ(truncate((disk / "filler").c_str(), static_cast<off_t>(total - free_bytes)), 0);
  }

  void ExpectDiskFullAtB() {
    EXPECT_EQ(Run(), "I/O error 28");
    EXPECT_EQ(observer.finished, 1);
    EXPECT_EQ(NamesIn(disk.Path()), (Names{"a.txt", "b.txt", "filler"}));
    EXPECT_EQ(ReadBytes(disk / "b.txt"), "old contents");
  }

  TempDir disk;
  bool mounted = false;
};

TEST_F(FullDiskTest, WhileWriting) {
  Prepare(disk.Path(), 20 * 1024);
  WriteBytes(source / "D[i]Chat_hist_b.txt", test::LongHistory(400 * 1024));
  Fill(120 * 1024);
  ExpectDiskFullAtB();
}

// An output smaller than the write buffer goes to disk only when the file is closed.
TEST_F(FullDiskTest, DuringTheFinalFlush) {
  Prepare(disk.Path(), 30 * 1024);
  Fill(40 * 1024);  // room for a, not for b as well
  ExpectDiskFullAtB();
}

// No file handles left: the soft limit is lowered and every handle below it taken, between
// the first and the second file.
TEST_F(FaultTest, NoFileHandlesLeft) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime needs file handles of its own to check a throw";
#endif
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<int> taken;
  observer.after_file = [&](int number) {
    if (number != 0 || !taken.empty()) {
      return;
    }
    rlimit lowered = saved;
    lowered.rlim_cur = 256;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) {
      taken.push_back(fd);
    }
  };
  const std::string text = Run();
  for (int fd : taken) {
    close(fd);
  }
  setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(text, "Too many open files");
  ExpectStoppedAtB(destination_dir.Path());
}

}  // namespace
}  // namespace ravelin
