/*
 * Plays the part of a conversion run by calling RunReport by hand, then checks the progress line
 * it draws, the counts and sums it keeps and the paths it shows for failures. ListOf builds the
 * list that a report is given, and the later calls name a file by its index in that list. Most
 * tests pass a null terminal, so only the bookkeeping is at work; the progress test passes a
 * FakeTerminal and a clock it moves itself, so redraw timing does not depend on the machine. The
 * Messages tests check the wording of failures and sizes without a report.
 */
#include "cli/run_report.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

#include "cli/commands.h"
#include "cli/fake_terminal.h"
#include "cli/messages.h"
#include "common/errors.h"

namespace ravelin::cli {
namespace {

using std::chrono::milliseconds;
using TimePoint = std::chrono::steady_clock::time_point;

#ifdef _WIN32
// Expected between a folder given without a closing separator and the name after it: "hist" leads
// to "hist\x.txt" here and to "hist/x.txt" elsewhere.
const std::string kSep = "\\";
#else
const std::string kSep = "/";
#endif

// A run's list as ravelin-convert builds it from the folders given.
FolderRunList ListOf(const std::string& source, const std::string& destination,
                     std::vector<std::string> names) {
  return FolderRunList(FolderForNames(source), FolderForNames(destination), std::move(names));
}

TEST(RunReport, ShowsEachFileBeforeItsWorkThenHowFarItIs) {
  test::FakeTerminal terminal(40, true);
  TimePoint now{};
  const FolderRunList list =
      ListOf("in", "out", {"D[i]Chat_hist_a.txt", "D[i]Chat_hist_\x1b]0;evil\x07\xC8.txt"});
  // The clock reads `now` by reference and the terminal is passed by pointer, so later changes to
  // the time and the width reach the report. Both are declared first and so outlive it.
  RunReport report({"in", "out", list}, false, &terminal, ShownEncoding::kUtf8,
                   [&now] { return now; });
  report.Begin();           // before the first file's work
  report.Started(0, 1000);  // the same line: not drawn again
  now += milliseconds(50);
  report.Progress(0, 370, 1000);  // too soon after the last redraw
  // Now 110 ms after the first drawing, which is enough. With the refusal at 50 ms and the next
  // redraw after a further 100 ms, the test holds the interval above 50 ms and at most 100 ms.
  now += milliseconds(60);
  report.Progress(0, 370, 1000);
  now += milliseconds(100);
  // Width 30 leaves 29 columns: 8 for "1 of 2: ", 17 for the cut name and 4 for " 99%". 999999 of
  // 1000000 stays at 99, since 100 is kept for the end.
  terminal.width = 30;  // a narrower terminal: the name is cut, the percent stays in view
  report.Progress(0, 999999, 1000000);
  terminal.width = 40;
  // The clock has not moved since the last redraw, yet the second file's line is expected at once:
  // a change of file does not wait for the interval. Control bytes in its name come out as visible
  // text, so a name cannot steer the terminal.
  report.Finished(0, OutputChange::kNew);
  report.Finished(1, OutputChange::kNew);  // every file finished: nothing more to show
  // The last two calls together clear the line just once.
  report.EndProgress();
  EXPECT_EQ(terminal.written,
            "\r1 of 2: D[i]Chat_hist_a.txt\033[K"
            "\r1 of 2: D[i]Chat_hist_a.txt 37%\033[K"
            "\r1 of 2: D[i]Chat_hist_a.t 99%\033[K"
            "\r2 of 2: D[i]Chat_hist_\\x1b]0;evil\\x07И.\033[K"  // 39 columns
            "\r\033[K");
}

TEST(RunReport, CountsFailedFilesOnlyWhenGoingOn) {
  const EInOutError failure({platform::FailureKind::kAccessDenied, 13});
  const FolderRunList list = ListOf("in", "out", {"a", "b", "c"});
  for (bool keep_going : {false, true}) {
    RunReport report({"in", "out", list}, keep_going, nullptr);
    report.Finished(0, OutputChange::kNew);
    // The return value tells the caller whether to carry on with the next file.
    EXPECT_EQ(report.Failed(1, failure), keep_going);
    if (keep_going) {
      report.Finished(2, OutputChange::kNew);
    }
    // When the run stops, the failure is the one that ended it and is not counted: 0 failed, 1
    // converted. When it goes on, file 1 counts as failed and files 0 and 2 as converted.
    EXPECT_EQ(report.FailedCount(), keep_going ? 1 : 0);
    EXPECT_EQ(report.ConvertedCount(), keep_going ? 2 : 1);
  }
}

// The files left alone and the messages merged are summed over the files that stay: not one
// whose batch failed after it was finished, nor the ones dropped with it.
TEST(RunReport, SumsTheResultsOfTheFilesThatStay) {
  const EInOutError failure({platform::FailureKind::kOther, 5});
  const FolderRunList list = ListOf("in", "out", {"a", "b", "c", "d"});
  for (bool keep_going : {false, true}) {
    RunReport report({"in", "out", list}, keep_going, nullptr);
    report.Finished(0, OutputChange::kUnchanged);
    report.Finished(1, {OutputChange::kMerged, 3, 2});
    report.Finished(2, OutputChange::kUnchanged);
    // File 1 had already been finished, so its 3 and 2 must leave the sums again. Going on, files
    // 0, 2 and 3 stay: 2 unchanged, 7 added, 3 converted. Stopping, file 2 is dropped as well and
    // only file 0 stays.
    report.Failed(1, failure);  // its batch's flush failed
    if (keep_going) {
      report.Finished(3, {OutputChange::kNew, 7, 0});
    }
    const RunReport::Totals totals = report.Sum();
    EXPECT_EQ(totals.unchanged, keep_going ? 2 : 1);
    EXPECT_EQ(totals.added, keep_going ? 7u : 0u);
    EXPECT_EQ(totals.present, 0u);
    EXPECT_EQ(report.ConvertedCount(), keep_going ? 3 : 1);
  }
}

// The reason follows the full stop in parentheses, and a failure without one gets no empty pair.
// The "x" handed to each exception appears in none of the texts.
TEST(Messages, TellTheReasonOfAFailureAfterItsText) {
  EXPECT_EQ(
      ReportedText(EInOutError(platform::AccessDeniedFailure(platform::kReadOnlyReason), "x")),
      "File access denied. (read-only file)");
  EXPECT_EQ(ReportedText(EInOutError({platform::FailureKind::kAccessDenied, 13}, "x")),
            "File access denied.");
  EXPECT_EQ(ReportedText(ENotQipHistory("x")), "not a QIP history, not merged.");
}

TEST(Messages, ShowSizesAsAPersonReadsThem) {
  // The unit is chosen before rounding, so one byte short of a MiB reads "1024.0 KiB" and not "1.0
  // MiB". TiB is the largest unit: 3 shifted by 50 is 3 * 1024 TiB.
  const std::pair<std::uint64_t, const char*> cases[] = {
      {0, "0 bytes"},
      {1, "1 byte"},
      {1023, "1023 bytes"},
      {1024, "1.0 KiB"},
      {1536, "1.5 KiB"},
      {1024 * 1024 - 1, "1024.0 KiB"},  // rounded, not cut
      {1024 * 1024, "1.0 MiB"},
      {12900000, "12.3 MiB"},
      {(std::uint64_t{5} << 30) + (std::uint64_t{1} << 29), "5.5 GiB"},
      {std::uint64_t{3} << 50, "3072.0 TiB"},
  };
  for (const auto& [bytes, text] : cases) {
    EXPECT_EQ(ShownSize(bytes), text) << bytes;
  }
}

// A dry run's plans add up the files they would write, as the room they need.
TEST(RunReport, SumsTheBytesOfThePlannedFiles) {
  const FolderRunList list = ListOf("in", "out", {"a", "b", "c"});
  RunReport report({"in", "out", list}, true, nullptr);
  OutputResult planned(OutputChange::kReplaced);
  planned.bytes = 1000;
  report.Finished(0, planned);
  // This file was never finished, so it adds no bytes: the sum is 1000 for the replaced file and
  // 24 for the merged one.
  report.Failed(1, EInOutError({platform::FailureKind::kOther, 5}));
  planned.change = OutputChange::kMerged;
  planned.bytes = 24;
  report.Finished(2, planned);
  EXPECT_EQ(report.Sum().bytes, 1024u);
}

TEST(RunReport, ShowsFailedPathsAsTheUserGaveTheFolders) {
  enum Which { kSource, kOutput, kNone };
  struct Case {
    std::string source;
    std::string destination;
    std::string name;
    Which failed_on;
    std::string shown;
  };
  // The folder is shown as typed, and a separator is added only where it does not already end in
  // "/" or "\". A folder written with "/", such as "C:/hist", takes "/" on Windows too. An output
  // is shown under its own name, without the "D[i]Chat_hist_" prefix.
  const Case cases[] = {
      {"hist", "out", "D[i]Chat_hist_bob.txt", kSource, "hist" + kSep + "D[i]Chat_hist_bob.txt"},
      {"hist/", "out", "D[i]Chat_hist_bob.txt", kSource, "hist/D[i]Chat_hist_bob.txt"},
      {"hist\\", "out", "D[i]Chat_hist_bob.txt", kSource, "hist\\D[i]Chat_hist_bob.txt"},
      {"hist", "out", "D[i]Chat_hist_bob.txt", kOutput, "out" + kSep + "bob.txt"},
      // One folder inside the other.
      {"a", "a\\b", "D[i]Chat_hist_x.txt", kOutput, "a\\b" + kSep + "x.txt"},
      {"a\\b", "a", "D[i]Chat_hist_x.txt", kSource, "a\\b" + kSep + "D[i]Chat_hist_x.txt"},
      {"C:/hist", "out", "D[i]Chat_hist_x.txt", kSource, "C:/hist/D[i]Chat_hist_x.txt"},
      {"hist", "out", "D[i]Chat_hist_x.txt", kNone, ""},  // a failure of no one file
  };
  for (const Case& c : cases) {
    FolderRunList list = ListOf(c.source, c.destination, {c.name});
    const RunReport report({c.source, c.destination, list}, false, nullptr);
    // The failure carries the path as the list builds it, and the report has to turn that back
    // into the user's spelling.
    const std::string path = c.failed_on == kSource   ? list.SourcePath(0)
                             : c.failed_on == kOutput ? list.OutputPath(0)
                                                      : "";
    EXPECT_EQ(report.ShownPathOf(0, EInOutError({platform::FailureKind::kAccessDenied, 13}, path)),
              c.shown)
        << path;
  }
  const FolderRunList list = ListOf("hist", "out", {"D[i]Chat_hist_x.txt"});
  const RunReport report({"hist", "out", list}, false, nullptr);
  // A plain Exception carries no path, so nothing is shown even though an index is passed.
  EXPECT_EQ(report.ShownPathOf(0, Exception("List index out of bounds (1)")), "");
}

TEST(RunReport, ShowsCp1251NamesDecoded) {
  if (Shown() == ShownEncoding::kBytes) {
    GTEST_SKIP() << "the system shows 8-bit text";
  }
  // The four high bytes are "Иван" in CP1251. The line break must come out as a backslash and an
  // "n", or the name would split the message over two lines.
  FolderRunList list = ListOf("hist", "out", {"D[i]Chat_hist_\xC8\xE2\xE0\xED\n.txt"});
  const RunReport report({"hist", "out", list}, false, nullptr);
  EXPECT_EQ(report.ShownPathOf(
                0, EInOutError({platform::FailureKind::kAccessDenied, 13}, list.SourcePath(0))),
            "hist" + kSep + "D[i]Chat_hist_Иван\\n.txt");
}

}  // namespace
}  // namespace ravelin::cli
