#include "cli/terminal_controls.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "cli/fake_terminal.h"
#include "cli/messages.h"
#include "convert/conversion_run.h"
#include "textio/errors.h"

namespace ravelin::cli {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

#ifdef _WIN32
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

TEST(TerminalControls, ShowsEachFileBeforeItsWorkThenHowFarItIs) {
  test::FakeTerminal terminal(40, true);
  TimePoint now{};
  TerminalControls controls({"in", "out", false}, &terminal, ShownEncoding::kUtf8,
                            [&now] { return now; });
  controls.AppendFile("D[i]Chat_hist_a.txt");
  controls.AppendFile("D[i]Chat_hist_\x1b]0;evil\x07\xC8.txt");
  controls.SetProgressMaximum(2);
  controls.SetProgressPosition(0);    // before the first file's work
  controls.FileProgress(0, 0, 1000);  // the same line: not drawn again
  now += milliseconds(50);
  controls.FileProgress(0, 370, 1000);  // too soon after the last redraw
  now += milliseconds(60);
  controls.FileProgress(0, 370, 1000);
  now += milliseconds(100);
  terminal.width = 30;  // a narrower terminal: the name is cut, the percent stays in view
  controls.FileProgress(0, 999999, 1000000);
  terminal.width = 40;
  controls.SetProgressPosition(1);
  controls.SetProgressPosition(2);  // every file finished: nothing more to show
  controls.EndProgress();
  EXPECT_EQ(terminal.written,
            "\r1 of 2: D[i]Chat_hist_a.txt\033[K"
            "\r1 of 2: D[i]Chat_hist_a.txt 37%\033[K"
            "\r1 of 2: D[i]Chat_hist_a.t 99%\033[K"
            "\r2 of 2: D[i]Chat_hist_\\x1b]0;evil\\x07И.\033[K"  // 39 columns
            "\r\033[K");
}

TEST(TerminalControls, CountsFailedFilesOnlyWhenGoingOn) {
  const EInOutError failure({platform::FailureKind::kAccessDenied, 13});
  for (bool keep_going : {false, true}) {
    TerminalControls controls({"in", "out", keep_going}, nullptr);
    EXPECT_EQ(controls.GoOnAfterFailure(0, failure), keep_going);
    controls.SetConvertedCount(3);  // three finished, the failed one among them
    EXPECT_EQ(controls.FailedCount(), keep_going ? 1 : 0);
    EXPECT_EQ(controls.ConvertedCount(), keep_going ? 2 : 3);
  }
}

TEST(TerminalControls, ShowsFailedPathsAsTheUserGaveTheFolders) {
  struct Case {
    std::string source;
    std::string destination;
    std::string path;  // as the run built it
    std::string shown;
  };
  const Case cases[] = {
      {"hist", "out", "hist\\D[i]Chat_hist_bob.txt", "hist" + kSep + "D[i]Chat_hist_bob.txt"},
      {"hist/", "out", "hist/\\D[i]Chat_hist_bob.txt", "hist/D[i]Chat_hist_bob.txt"},
      {"hist\\", "out", "hist\\D[i]Chat_hist_bob.txt", "hist\\D[i]Chat_hist_bob.txt"},
      {"hist", "out", "out\\bob.txt", "out" + kSep + "bob.txt"},
      // One folder inside the other: the path is in the one that matches more of it.
      {"a", "a\\b", "a\\b\\x.txt", "a\\b" + kSep + "x.txt"},
      {"a\\b", "a", "a\\b\\D[i]Chat_hist_x.txt", "a\\b" + kSep + "D[i]Chat_hist_x.txt"},
      {"C:/hist", "out", "C:/hist\\D[i]Chat_hist_x.txt", "C:/hist/D[i]Chat_hist_x.txt"},
      {"hist", "out", "", ""},  // a failure of no one file
  };
  for (const Case& c : cases) {
    TerminalControls controls({c.source, c.destination, false}, nullptr);
    controls.SetSourceFolder(NormalizeFolder(c.source));  // as the listing does
    controls.SetDestinationFolder(NormalizeFolder(c.destination));
    EXPECT_EQ(controls.ShownPathOf(EInOutError({platform::FailureKind::kAccessDenied, 13}, c.path)),
              c.shown)
        << c.path;
  }
  TerminalControls controls({"hist", "out", false}, nullptr);
  EXPECT_EQ(controls.ShownPathOf(Exception("List index out of bounds (1)")), "");
}

TEST(TerminalControls, ShowsCp1251NamesDecoded) {
  if (Shown() != ShownEncoding::kUtf8) {
    GTEST_SKIP() << "the system shows 8-bit text";
  }
  TerminalControls controls({"hist", "out", false}, nullptr);
  controls.SetSourceFolder("hist\\");
  EXPECT_EQ(controls.ShownPathOf(EInOutError({platform::FailureKind::kAccessDenied, 13},
                                             "hist\\D[i]Chat_hist_\xC8\xE2\xE0\xED\n.txt")),
            "hist" + kSep + "D[i]Chat_hist_Иван\\n.txt");
}

}  // namespace
}  // namespace ravelin::cli
