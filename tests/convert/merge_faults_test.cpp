// A merge under failures at every point of its work, and stopped between any two of its blocks:
// it fails (or stops) with nothing left beside the existing file, which is as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <sys/wait.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "platform/stop_signals.h"
#include "support/child_process.h"
#include "support/failing_calls.h"
#include "support/leases.h"
#include "support/messages.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using test::Messages;
using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using namespace test::failing_calls;

using Names = std::vector<std::string>;

// A history and an existing file of other messages at times between its own, each over several
// blocks and with a message larger than a merge holds, so that every way of reading and writing
// is taken.
class MergeFaultTest : public testing::Test {
 protected:
  void SetUp() override {
    std::vector<test::Message> history = Messages("Fox", 0, 2, 4000);
    history.push_back({"Fox", "12:00:00", std::string(300 * 1024, 'f')});
    std::vector<test::Message> existing = Messages("Owl", 1, 2, 4000);
    existing.push_back({"Owl", "12:00:01", std::string(300 * 1024, 'o')});
    existing_ = test::Qip(existing);
    WriteBytes(Source(), test::DiChat(history));
  }

  std::string Source() const { return dir / "D[i]Chat_hist_x.txt"; }
  std::string Output() const { return dir / "x.txt"; }

  // Merges into a fresh copy of the existing file; the failure's text, or "".
  std::string Merge(ConversionProgress* progress = nullptr) {
    WriteBytes(Output(), existing_);
    try {
      ConvertHistory(Source(), Output(), progress, {.merge = true});
      return "";
    } catch (const Exception& e) {
      return e.Message();
    }
  }

  void ExpectExistingKept() {
    EXPECT_EQ(ReadBytes(Output()), existing_);
    EXPECT_EQ(NamesIn(dir.Path()), (Names{"D[i]Chat_hist_x.txt", "x.txt"}));
  }

  TempDir dir;
  std::string existing_;
};

TEST_F(MergeFaultTest, AFailureAtAnyPointLeavesTheExistingFileAsItWas) {
  ASSERT_EQ(Merge(), "");
  const std::string merged = ReadBytes(Output());
  ASSERT_NE(merged, existing_);
  struct Case {
    const char* name;
    void (*fail)(platform::SystemCalls& calls);
    int err;
    const char* text;
  };
  const Case cases[] = {
      {"reading the history", [](auto& c) { c.read = FailingRead; }, EIO, "I/O error 5"},
      {"reading the existing file", [](auto& c) { c.pread = FailingPread; }, EIO, "I/O error 5"},
      {"writing",
       [](auto& c) {
         c.write = FailingWrite;
         c.writev = FailingWritev;
       },
       ENOSPC, "I/O error 28"},
      {"keeping the permission bits", [](auto& c) { c.fchmod = FailingFchmod; }, EIO,
       "I/O error 5"},
      {"flushing", [](auto& c) { c.fsync = FailingFsync; }, EIO, "I/O error 5"},
      {"closing", [](auto& c) { c.close = FailingClose; }, EIO, "I/O error 5"},
      {"renaming", [](auto& c) { c.renameat = FailingRename; }, EACCES, "File access denied"},
      {"exchanging the names", [](auto& c) { c.renameat2 = FailingRename2; }, EACCES,
       "File access denied"},
  };
  for (bool unnamed : {true, false}) {
    for (const Case& c : cases) {
      // The first call fails, then the second, and so on, until the merge gets through.
      for (int calls = 0;; ++calls) {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(calls) + " calls" +
                     (unnamed ? "" : ", temporary names"));
        test::SwappedCalls restore;
        if (!unnamed) {
          platform::Calls().open_unnamed = test::NoUnnamedFiles;
        }
        c.fail(platform::Calls());
        fail_errno = c.err;
        calls_before_failure = calls;
        const std::string text = Merge();
        if (text.empty()) {
          EXPECT_EQ(ReadBytes(Output()), merged);
          break;
        }
        EXPECT_EQ(text, c.text);
        ExpectExistingKept();
        ASSERT_LT(calls, 1000);
      }
    }
  }
}

// Stopped by a signal between any two blocks of either file. A stop asked for after the last
// block ends the run as a stop all the same, with the merged file in place, complete.
TEST_F(MergeFaultTest, AStopBetweenAnyTwoBlocksLeavesTheExistingFileAsItWas) {
  ASSERT_EQ(Merge(), "");
  const std::string merged = ReadBytes(Output());
  int stops_after_the_last_block = 0;
  class StopAt final : public ConversionProgress {
   public:
    explicit StopAt(int moment) : moment_(moment) {}
    void Progress(std::uint64_t, std::uint64_t) override {
      if (moment_-- == 0) {
        raise(SIGINT);
      }
    }

   private:
    int moment_;
  };
  for (int moment = 0;; ++moment) {
    SCOPED_TRACE("stopped at moment " + std::to_string(moment));
    const int status = test::InChild([&] {
      platform::InstallStopHandlers();
      StopAt stop(moment);
      try {
        return Merge(&stop).empty() ? 2 : 1;
      } catch (const StopRequested& stop) {
        return stop.signal == SIGINT ? 0 : 1;
      }
    });
    if (status == 2) {
      break;  // every moment was tried: this merge went through
    }
    EXPECT_EQ(status, 0);
    if (ReadBytes(Output()) == merged) {
      ++stops_after_the_last_block;
    } else {
      ExpectExistingKept();
    }
    ASSERT_LT(moment, 1000);
  }
  EXPECT_EQ(stops_after_the_last_block, 1);
}

// Another program writing into the existing file while it is merged, at any moment between two
// blocks of either file, before or after the merge has read the bytes it changes: the merge fails
// and leaves the file as that program made it, rather than mix the two readings or replace the
// edit.
TEST_F(MergeFaultTest, AnEditOfTheExistingFileWhileItIsMergedFailsTheMerge) {
  constexpr std::size_t kEdited = 60;  // in the first message
  std::string edited = existing_;
  edited[kEdited] = edited[kEdited] == 'x' ? 'y' : 'x';
  class EditAt final : public ConversionProgress {
   public:
    EditAt(int moment, std::string path, char byte)
        : moment_(moment), path_(std::move(path)), byte_(byte) {}
    void Progress(std::uint64_t read, std::uint64_t) override {
      // Before the first block, nothing is read yet: an edit then is simply what is merged.
      if (read > 0 && moment_-- == 0) {
        const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, &byte_, 1, kEdited), 1);
        close(fd);
        done = true;
      }
    }
    bool done = false;

   private:
    int moment_;
    std::string path_;
    char byte_;
  };
  for (int moment = 0;; ++moment) {
    SCOPED_TRACE("edited at moment " + std::to_string(moment));
    WriteBytes(Output(), existing_);
    // A file's times move at the system's clock tick: an edit within the tick of the writing
    // above could not be told from it.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EditAt edit(moment, Output(), edited[kEdited]);
    std::string failure;
    try {
      ConvertHistory(Source(), Output(), &edit, {.merge = true});
    } catch (const Exception& e) {
      failure = e.Message();
    }
    if (!edit.done) {
      EXPECT_EQ(failure, "");  // every moment was tried
      break;
    }
    EXPECT_EQ(failure, "I/O error 5");
    EXPECT_EQ(ReadBytes(Output()), edited);
    EXPECT_EQ(NamesIn(dir.Path()), (Names{"D[i]Chat_hist_x.txt", "x.txt"}));
    ASSERT_LT(moment, 1000);
  }
}

// What another program does to the existing file while the merged one is flushed, after the
// merge's last look at it: QIP appends a message, or another program saves the file by a
// rename. The merge is made again from what the file holds now, so that nothing of it is lost;
// one changed at every try fails as changed, and the file stays as the other program left it.
std::function<void()> on_flush;
int FlushActing(int fd) {
  if (on_flush) {
    on_flush();
  }
  return ::fsync(fd);
}

TEST_F(MergeFaultTest, AFileChangedAfterItWasReadIsMergedAgainFromWhatItHolds) {
  const std::string late = test::Qip({{"Owl", "12:30:00", "sent while the merge was flushed"}});
  struct Case {
    const char* name;
    void (*change)(const std::string& path, const std::string& late);
  };
  const Case cases[] = {
      {"QIP appends",
       [](const std::string& path, const std::string& late) {
         const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
         ASSERT_EQ(write(fd, late.data(), late.size()), static_cast<ssize_t>(late.size()));
         close(fd);
       }},
      {"another program saves it by a rename",
       [](const std::string& path, const std::string& late) {
         WriteBytes(path + ".new", ReadBytes(path) + late);
         ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
       }},
  };
  // What merging into the changed file gives.
  WriteBytes(Output(), existing_ + late);
  const OutputResult expected_result = ConvertHistory(Source(), Output(), nullptr, {.merge = true});
  const std::string expected = ReadBytes(Output());
  for (bool every_try : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (every_try ? " at every try" : " once"));
      WriteBytes(Output(), existing_);
      test::SwappedCalls restore;
      platform::Calls().fsync = FlushActing;
      int changes = 0;
      on_flush = [&] {
        if (every_try || changes == 0) {
          ++changes;
          c.change(Output(), late);
        }
      };
      try {
        EXPECT_EQ(ConvertHistory(Source(), Output(), nullptr, {.merge = true}), expected_result);
        EXPECT_FALSE(every_try);
        EXPECT_EQ(changes, 1);
        EXPECT_TRUE(ReadBytes(Output()) == expected);
      } catch (const EInOutError& e) {
        EXPECT_TRUE(every_try);
        EXPECT_EQ(changes, 3);
        EXPECT_EQ(e.Message(), "File access denied");
        EXPECT_EQ(e.Failure().reason, platform::kChangedMeanwhileReason);
        EXPECT_EQ(e.Path(), Output());
        EXPECT_TRUE(ReadBytes(Output()) == existing_ + late + late + late);
      }
      on_flush = nullptr;
      EXPECT_EQ(NamesIn(dir.Path()), (Names{"D[i]Chat_hist_x.txt", "x.txt"}));
    }
  }
}

// A file that another program keeps open for writing may change at any moment: it is not
// merged, and the merge says why before reading it. (The system tells of such a program through
// a lease, granted to the file's owner: the user running the tests.)
TEST_F(MergeFaultTest, AFileAnotherProgramHasOpenForWritingIsNotMerged) {
  if (!test::LeasesGranted(dir)) {
    GTEST_SKIP() << "no leases here";
  }
  WriteBytes(Output(), existing_);
  const int writer = open(Output().c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  test::RecordingObserver observer;
  FolderRunList list(test::FolderOf(dir.Path()), test::FolderOf(dir.Path()),
                     {"D[i]Chat_hist_x.txt"});
  platform::Reason reason = platform::kNoReason;
  try {
    RunConversion(list, observer, {.merge = true});
  } catch (const EInOutError& e) {
    reason = e.Failure().reason;
  }
  close(writer);
  EXPECT_EQ(reason, platform::kInUseReason);
  EXPECT_EQ(observer.failures,
            (Names{"0:File access denied:" + test::FolderOf(dir.Path()) + "x.txt"}));
  EXPECT_EQ(observer.progress.size(), 1u);  // opened, and nothing read
  ExpectExistingKept();
}

// Two runs that merge other copies of a history into one file at once take turns: the second
// waits while the first reads and writes (held here between two blocks of its reading), then
// merges into what the first put in place. Every message of both copies and of the file is
// there once, and neither run reads a file the other replaces.
TEST_F(MergeFaultTest, TwoMergesIntoOneFileTakeTurns) {
  TempDir other;
  const std::vector<test::Message> theirs = Messages("Cat", 3, 7, 500);
  WriteBytes(other / "D[i]Chat_hist_x.txt", test::DiChat(theirs));
  // What the two give one after the other.
  WriteBytes(Output(), existing_);
  ASSERT_EQ(ConvertHistory(Source(), Output(), nullptr, {.merge = true}).change,
            OutputChange::kMerged);
  ASSERT_EQ(ConvertHistory(other / "D[i]Chat_hist_x.txt", Output(), nullptr, {.merge = true}).added,
            theirs.size());
  const std::string both = ReadBytes(Output());
  WriteBytes(Output(), existing_);

  // The second run, started before the first: it waits for a byte, then merges, telling when
  // it has to wait.
  int go[2];
  int told[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(told), 0);
  const pid_t second = fork();
  if (second == 0) {
    close(told[0]);
    char byte = 0;
    if (read(go[0], &byte, 1) != 1) {
      _exit(2);
    }
    class Second final : public RunObserver {
     public:
      explicit Second(int fd) : fd_(fd) {}
      void Waiting(int) override { [[maybe_unused]] ssize_t n = write(fd_, "w", 1); }
      void Finished(int, const OutputResult& result) override { added = result.added; }
      std::uint64_t added = 0;

     private:
      int fd_;
    } observer(told[1]);
    FolderRunList list(test::FolderOf(other.Path()), test::FolderOf(dir.Path()),
                       {"D[i]Chat_hist_x.txt"});
    try {
      RunConversion(list, observer, {.merge = true});
    } catch (...) {
      _exit(3);
    }
    _exit(observer.added == theirs.size() ? 0 : 4);
  }
  close(go[0]);
  close(told[1]);
  bool waited = false;
  class First final : public ConversionProgress {
   public:
    explicit First(std::function<void()> once) : once_(std::move(once)) {}
    void Progress(std::uint64_t done, std::uint64_t) override {
      if (done > 0 && once_) {
        std::exchange(once_, nullptr)();
      }
    }

   private:
    std::function<void()> once_;
  } first([&] {
    ASSERT_EQ(write(go[1], "x", 1), 1);
    char byte = 0;
    waited = read(told[0], &byte, 1) == 1;  // else it ended without waiting
  });
  const OutputResult result = ConvertHistory(Source(), Output(), &first, {.merge = true});
  int status = 0;
  waitpid(second, &status, 0);
  close(go[1]);
  close(told[0]);
  EXPECT_TRUE(waited);
  EXPECT_EQ(result.change, OutputChange::kMerged);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(ReadBytes(Output()) == both);
  EXPECT_EQ(NamesIn(dir.Path()), (Names{"D[i]Chat_hist_x.txt", "x.txt"}));
}

}  // namespace
}  // namespace ravelin
