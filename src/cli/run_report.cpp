/*
 * Follows a conversion through its callbacks, drawing the current file on the progress line and
 * printing failures and plans between redraws. File numbers count from zero and index both the
 * run's list and the stored results. Sum later adds up those results as far as the finished count
 * reaches. Whatever prints a line of its own clears the progress line first, or the two would mix
 * on one terminal.
 */
#include "cli/run_report.h"

#include <cstdio>
#include <utility>

#include "cli/messages.h"
#include "common/errors.h"
#include "convert/display_name.h"

namespace ravelin::cli {
namespace {

// Often enough to look alive, seldom enough to cost nothing next to the work.
constexpr std::chrono::milliseconds kRedrawInterval{100};

}  // namespace

RunReport::RunReport(const RunFolders& folders, bool keep_going, Terminal* terminal,
                     ShownEncoding encoding, Clock now)
    : folders_(folders),
      keep_going_(keep_going),
      encoding_(encoding),
      now_(std::move(now)),
      results_(static_cast<std::size_t>(folders.list.Count())) {
  if (terminal != nullptr) {
    line_.emplace(*terminal, encoding);
  }
}

void RunReport::Begin() {
  ShowFile(0, std::nullopt);
}

void RunReport::Started(int number, std::uint64_t /*size*/) {
  ShowFile(number, std::nullopt);  // a file's start is always shown
}

// The interval runs from the last draw of any kind, since ShowFile sets the time. After a draw at
// 0 ms, calls at 40 and 90 ms are dropped and one at 100 ms draws.
void RunReport::Progress(int number, std::uint64_t done, std::uint64_t total) {
  if (now_() - last_drawn_ >= kRedrawInterval) {
    ShowFile(number, Percent(done, total));
  }
}

void RunReport::Finished(int number, const OutputResult& result) {
  finished_ = number + 1;
  results_.at(static_cast<std::size_t>(number)) = result;
  if (print_plans_) {
    PrintPlan(number, result);
  }
  ShowFile(number + 1, std::nullopt);  // the next one's name at once
}

void RunReport::PrintPlan(int number, const OutputResult& result) {
  EndProgress();  // standard output may be the same terminal
  std::string line;
  switch (result.change) {
    case OutputChange::kNew:
      line = "new";
      break;
    case OutputChange::kReplaced:
      line = result.dropped > 0 ? "replace -" + std::to_string(result.dropped) : "replace";
      break;
    case OutputChange::kUnchanged:
      line = "unchanged";
      break;
    case OutputChange::kMerged:
      line = "merge +" + std::to_string(result.added);
      break;
  }
  const std::string output = OutputName(folders_.list.Name(number));
  line.append("\t")
      .append(ForStandardOutput(GivenPath(folders_.destination, output),
                                ShownPath(folders_.destination, output)))
      .append("\n");
  WriteText(stdout, line);
  // Sends the plan out before the next progress line is drawn on standard error, so the two keep
  // their order on a shared terminal.
  std::fflush(stdout);
}

// Failed files have empty slots and add nothing. Results stored at or past finished_ are left out
// too, which matters when a failure that ends the run sets that count back.
RunReport::Totals RunReport::Sum() const {
  Totals totals;
  for (int number = 0; number < finished_; ++number) {
    if (const auto& result = results_[static_cast<std::size_t>(number)]) {
      totals.unchanged += result->change == OutputChange::kUnchanged ? 1 : 0;
      totals.added += result->added;
      totals.present += result->present;
      totals.bytes += result->bytes;
    }
  }
  return totals;
}

void RunReport::Waiting(int number) {
  const FolderRunList& list = folders_.list;
  EndProgress();
  PrintError(ShownPath(folders_.destination, OutputName(list.Name(number))),
             Tr(Spoken(), "another run is merging into it: waiting for it to finish"));
  ShowFile(number, std::nullopt);
}

bool RunReport::Failed(int number, const Exception& failure) {
  EndProgress();
  PrintError(ShownPathOf(number, failure), ReportedText(failure));
  if (number >= 0 && number < folders_.list.Count()) {
    // A result stored earlier for this file must not count in Sum.
    results_[static_cast<std::size_t>(number)].reset();
  }
  if (!keep_going_) {
    finished_ = number;  // the outputs after it were dropped with it
    return false;
  }
  ++failed_;
  // A refusal counts in failed_ as well, so refused_ is a part of it and not a further number.
  refused_ += dynamic_cast<const EReplaceRefused*>(&failure) != nullptr ? 1 : 0;
  // The count never goes back here: if file 2 fails when 6 are finished, it stays 6, not 3.
  finished_ = std::max(finished_, number + 1);  // a failed file counts as finished
  ShowFile(finished_, std::nullopt);
  return true;
}

// Begin on an empty list and Finished on the last file ask for a number past the end; nothing is
// drawn then, and the text already on the line stays until EndProgress.
void RunReport::ShowFile(int number, std::optional<int> percent) {
  const FolderRunList& list = folders_.list;
  if (!line_ || number < 0 || number >= list.Count()) {
    return;
  }
  line_->Show(ProgressText(number + 1, list.Count(), DisplayName(list.Name(number), encoding_),
                           percent, line_->Columns(), encoding_));
  last_drawn_ = now_();
}

void RunReport::EndProgress() {
  if (line_) {
    line_->Clear();
  }
}

// Compares the failure's path byte for byte with the source and then the output path of the file,
// and on a match rebuilds it from the folder as given. Any other path, or a number outside the
// list, is shown as the failure carries it.
std::string RunReport::ShownPathOf(int number, const Exception& failure) const {
  const auto* in_out = dynamic_cast<const EFileError*>(&failure);
  if (in_out == nullptr || in_out->Path().empty()) {
    return {};
  }
  const FolderRunList& list = folders_.list;
  const std::string& path = in_out->Path();
  if (number >= 0 && number < list.Count()) {
    const std::string& name = list.Name(number);
    if (path == list.SourceFolder(number) + name) {
      return ShownPath(folders_.SourceGiven(list.CopyOf(number)), name);
    }
    const std::string output = OutputName(name);
    if (path == list.DestinationFolder() + output) {
      return ShownPath(folders_.destination, output);
    }
  }
  return ShownName(path);
}

}  // namespace ravelin::cli
