// The run in folders and under limits that could lose data or leave files behind: the same
// folder for histories and outputs, outputs that meet in one name, sockets, links, folders that
// may only be written or only grow, a file size limit, and a stop asked for by a signal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "platform/posix/system_calls.h"
#include "platform/stop_signals.h"
#include "support/child_process.h"
#include "support/histories.h"
#include "support/recording_observer.h"
#include "support/temp_dir.h"

namespace ravelin {
namespace {

using Names = std::vector<std::string>;
using test::InChild;
using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

// A history of one message of Fox's holding `text`, and what it converts into.
std::string History(const std::string& text) {
  return test::History("Fox", text);
}
std::string Converted(const std::string& text) {
  return test::Converted("Fox", text);
}

// Runs the conversion of `source` into `destination`; the failure's text, or "".
std::string Convert(test::RecordingObserver& observer, const std::string& source,
                    const std::string& destination) {
  return test::ConvertFolder(source, destination, observer);
}

// A history is never replaced by an output: with one folder for both, D[i]Chat_hist_x.txt's
// name is also the output name of D[i]Chat_hist_D[i]Chat_hist_x.txt, listed before it.
TEST(OddFolders, AListedHistoryIsNeverReplaced) {
  TempDir folder;
  WriteBytes(folder / "D[i]Chat_hist_x.txt", History("precious"));
  WriteBytes(folder / "D[i]Chat_hist_D[i]Chat_hist_x.txt", History("other"));
  test::RecordingObserver observer;
  EXPECT_EQ(Convert(observer, folder.Path(), folder.Path()), "File access denied");
  EXPECT_EQ(ReadBytes(folder / "D[i]Chat_hist_x.txt"), History("precious"));
  EXPECT_EQ(observer.finished, 0);
  EXPECT_EQ(NamesIn(folder.Path()),
            (Names{"D[i]Chat_hist_D[i]Chat_hist_x.txt", "D[i]Chat_hist_x.txt"}));
}

// Two histories of one run whose outputs meet in one name: the second never replaces the
// first's output, whether that one is new, waits to replace an older file, or is new and waits
// behind an output that replaces one.
TEST(OddFolders, AnOutputOfTheRunIsNeverReplacedByAnother) {
  struct Case {
    const char* name;
    Names before;  // files in the destination before the run
    Names after;
    int finished;  // the files counted when the failure is reported
  };
  const Case cases[] = {
      {"a new file", {}, {"x.txt"}, 1},
      {"over an older file", {"x.txt"}, {"x.txt"}, 1},
      {"new, behind a replacement", {"a.txt"}, {"a.txt", "x.txt"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir source;
    TempDir destination;
    WriteBytes(source / "D[i]Chat_hist_x.txt", History("first"));
    WriteBytes(source / "d[I]CHAT_HIST_x.txt", History("second"));
    for (const std::string& name : c.before) {
      WriteBytes(destination / name, "older");
      if (name == "a.txt") {
        WriteBytes(source / "D[i]Chat_hist_a.txt", History("a"));
      }
    }
    test::RecordingObserver observer;
    EXPECT_EQ(Convert(observer, source.Path(), destination.Path()), "File access denied");
    EXPECT_EQ(observer.finished, c.finished);
    EXPECT_EQ(ReadBytes(destination / "x.txt"), Converted("first"));
    EXPECT_EQ(NamesIn(destination.Path()), c.after);
  }
}

TEST(OddFolders, ASocketNamedLikeAHistoryIsRefusedAsAccessDenied) {
  TempDir source;
  TempDir destination;
  const std::string path = source / "D[i]Chat_hist_s.txt";
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  path.copy(address.sun_path, path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  test::RecordingObserver observer;
  EXPECT_EQ(Convert(observer, source.Path(), destination.Path()), "File access denied");
  close(sock);
  EXPECT_TRUE(NamesIn(destination.Path()).empty());
}

// An output name that is a link is replaced itself, whatever the permissions of its target.
TEST(OddFolders, ALinkToAReadOnlyFileIsReplacedItself) {
  TempDir source;
  TempDir destination;
  TempDir elsewhere;
  WriteBytes(source / "D[i]Chat_hist_x.txt", History("new"));
  WriteBytes(elsewhere / "target.txt", "outside");
  test::MakeReadOnly(elsewhere / "target.txt");
  ASSERT_EQ(symlink((elsewhere / "target.txt").c_str(), (destination / "x.txt").c_str()), 0);
  test::RecordingObserver observer;
  EXPECT_EQ(Convert(observer, source.Path(), destination.Path()), "");
  struct stat st {};
  ASSERT_EQ(lstat((destination / "x.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(ReadBytes(destination / "x.txt"), Converted("new"));
  EXPECT_EQ(ReadBytes(elsewhere / "target.txt"), "outside");
}

// Creating files in a folder needs no right to read it (chmod 333). Run as an ordinary user:
// root may read any folder.
TEST(OddFolders, AWriteOnlyDestinationFolderWorks) {
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_x.txt", History("new"));
  WriteBytes(destination / "y.txt", "old");
  const uid_t user = geteuid() == 0 ? 65534 : geteuid();  // nobody, when the tests run as root
  ASSERT_EQ(chown(destination.Path().c_str(), user, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(chown((destination / "y.txt").c_str(), user, static_cast<gid_t>(-1)), 0);
  ASSERT_EQ(chmod(source.Path().c_str(), 0755), 0);
  ASSERT_EQ(chmod((source / "D[i]Chat_hist_x.txt").c_str(), 0644), 0);
  ASSERT_EQ(chmod(destination.Path().c_str(), 0333), 0);
  const int status = InChild([&] {
    if (geteuid() == 0 && setuid(user) != 0) {
      return 3;
    }
    if (open(destination.Path().c_str(), O_RDONLY | O_DIRECTORY) >= 0) {
      return 4;  // the folder must not be readable for the test to mean anything
    }
    test::RecordingObserver observer;
    return Convert(observer, source.Path(), destination.Path()).empty() ? 0 : 1;
  });
  chmod(destination.Path().c_str(), 0755);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadBytes(destination / "x.txt"), Converted("new"));
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"x.txt", "y.txt"}));
}

// A folder that only grows (chattr +a) takes new files, but a replacement could neither rename
// over the old file nor remove what it wrote: it is refused before anything is written.
TEST(OddFolders, AnAppendOnlyFolderTakesNewFilesAndRefusesReplacing) {
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_a.txt", History("new"));
  WriteBytes(source / "D[i]Chat_hist_b.txt", History("new"));
  WriteBytes(destination / "b.txt", "old");
  int folder = open(destination.Path().c_str(), O_RDONLY | O_DIRECTORY);
  int flags = 0;
  if (folder < 0 || ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0 ||
      (flags |= FS_APPEND_FL, ioctl(folder, FS_IOC_SETFLAGS, &flags)) != 0) {
    close(folder);
    GTEST_SKIP() << "cannot make a folder append-only here";
  }
  test::RecordingObserver observer;
  const std::string text = Convert(observer, source.Path(), destination.Path());
  const Names names = NamesIn(destination.Path());
  flags &= ~FS_APPEND_FL;
  ioctl(folder, FS_IOC_SETFLAGS, &flags);
  close(folder);
  EXPECT_EQ(text, "File access denied");
  EXPECT_EQ(observer.finished, 1);
  EXPECT_EQ(names, (Names{"a.txt", "b.txt"}));
  EXPECT_EQ(ReadBytes(destination / "a.txt"), Converted("new"));
  EXPECT_EQ(ReadBytes(destination / "b.txt"), "old");
}

// Above the file size limit (ulimit -f) a write fails like any other instead of the signal
// killing the program.
TEST(OddFolders, TheFileSizeLimitFailsAsAWrite) {
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_a.txt", History("small"));
  WriteBytes(source / "D[i]Chat_hist_b.txt", History(std::string(300 * 1024, 'x')));
  const int status = InChild([&] {
    platform::InstallStopHandlers();
    rlimit limit{100 * 1024, 100 * 1024};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
      return 3;
    }
    test::RecordingObserver observer;
    return Convert(observer, source.Path(), destination.Path()) == "I/O error 27" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt"}));
}

// A stop asked for by a signal in the middle of a large file: that file is dropped, the files
// before it stay, and nothing else is left, with or without temporary names.
TEST(OddFolders, ASignalStopsTheRunBetweenBlocksLeavingNothingBehind) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
    for (bool unnamed : {true, false}) {
      SCOPED_TRACE(std::to_string(signal) + (unnamed ? "" : ", temporary names"));
      TempDir source;
      TempDir destination;
      WriteBytes(source / "D[i]Chat_hist_a.txt", History("small"));
      WriteBytes(source / "D[i]Chat_hist_b.txt", History(std::string(2 << 20, 'x')));
      WriteBytes(source / "D[i]Chat_hist_c.txt", History("small"));
      WriteBytes(destination / "b.txt", "old");
      const int status = InChild([&] {
        platform::InstallStopHandlers();
        if (!unnamed) {
          platform::Calls().open_unnamed = [](int, mode_t) { return errno = EOPNOTSUPP, -1; };
        }
        test::RecordingObserver observer;
        observer.on_progress = [&](int number, std::uint64_t done) {
          if (number == 1 && done > 0) {
            raise(signal);
          }
        };
        try {
          Convert(observer, source.Path(), destination.Path());
        } catch (const StopRequested& stop) {
          return stop.signal == signal && observer.finished == 1 ? 0 : 1;
        }
        return 2;
      });
      EXPECT_EQ(status, 0);
      EXPECT_EQ(NamesIn(destination.Path()), (Names{"a.txt", "b.txt"}));
      EXPECT_EQ(ReadBytes(destination / "b.txt"), "old");
    }
  }
}

}  // namespace
}  // namespace ravelin
