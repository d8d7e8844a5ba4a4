// What ravelin-convert shows of a conversion run: the history being converted on a terminal,
// every failure as it happens, a dry run's plan, and the counts for the summary.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/progress_line.h"
#include "cli/terminal.h"
#include "convert/engine.h"

namespace ravelin::cli {

// The folders of a run as the user gave them, and the run's list built from them.
struct RunFolders {
  std::string source;  // as given on the command line
  std::string destination;
  const FolderRunList& list;
  std::vector<std::string> more_sources = {};  // the copies after the first, in a merge of several
  // The source folder of copy `copy` of the list, as given.
  const std::string& SourceGiven(int copy) const {
    return copy == 0 ? source : more_sources.at(static_cast<std::size_t>(copy - 1));
  }
};

class RunReport final : public RunObserver {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // `terminal` shows the progress line; null for none. `now` times its redraws. With
  // `keep_going` the run goes on after a failed file.
  RunReport(const RunFolders& folders, bool keep_going, Terminal* terminal,
            ShownEncoding encoding = ShownEncoding::kUtf8,
            Clock now = std::chrono::steady_clock::now);

  // A dry run: each finished file's plan goes to standard output as a line of its own,
  // "new", "replace", "replace -N" (N messages of the file lost), "unchanged" or "merge +N",
  // a tab, and the output's path.
  void PrintPlans() { print_plans_ = true; }

  // Shows the first file before any work, if there is one.
  void Begin();
  void Started(int number, std::uint64_t size) override;
  void Progress(int number, std::uint64_t done, std::uint64_t total) override;
  // Says that the output waits for another run's merge, on a line of its own.
  void Waiting(int number) override;
  void Finished(int number, const OutputResult& result) override;
  // Prints the failure with the path of its file; true with keep_going.
  bool Failed(int number, const Exception& failure) override;

  // Clears the progress line, if one is shown.
  void EndProgress();
  // The path a failure of file `number` happened on, as the user would type it: the folder as
  // given and the name; empty when the failure names no file.
  std::string ShownPathOf(int number, const Exception& failure) const;

  int FoundCount() const { return folders_.list.Count(); }
  int FailedCount() const { return failed_; }
  // Of the failed files: those whose outputs were left alone for what they hold.
  int RefusedCount() const { return refused_; }
  // Files converted: those finished less those that failed.
  int ConvertedCount() const { return finished_ - failed_; }
  // Of the files converted: those left as they were, the messages their merges added and found
  // there already, and (a dry run) the bytes of the files that would be written.
  struct Totals {
    int unchanged = 0;
    std::uint64_t added = 0;
    std::uint64_t present = 0;
    std::uint64_t bytes = 0;
  };
  Totals Sum() const;

 private:
  void ShowFile(int number, std::optional<int> percent);
  void PrintPlan(int number, const OutputResult& result);

  RunFolders folders_;
  bool keep_going_;
  std::optional<ProgressLine> line_;
  ShownEncoding encoding_;
  Clock now_;
  std::chrono::steady_clock::time_point last_drawn_{};
  int finished_ = 0;  // the files finished, failed ones among them when the run went on
  int failed_ = 0;
  int refused_ = 0;
  std::vector<std::optional<OutputResult>> results_;  // of each file finished and not failed
  bool print_plans_ = false;
};

}  // namespace ravelin::cli
