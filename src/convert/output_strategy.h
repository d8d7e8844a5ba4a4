// What a run does with each history once it is open, one mode each: convert and replace (or
// make) its output, merge into its output, or tell what either would do (a dry run). Each
// works with the run's workspace; the run's loop, its failures and its batch are the caller's.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "convert/engine.h"
#include "convert/file_progress.h"
#include "convert/run_workspace.h"
#include "textio/log_reader.h"

namespace ravelin {

class OutputStrategy {
 public:
  virtual ~OutputStrategy() = default;
  // The output at `path` of file `number`, whose history `source` is open: made and put in
  // place or into the batch, or in a dry run looked at. Raises the file's failure.
  virtual OutputResult Make(int number, const std::string& path, LogReader& source,
                            FileProgress& progress) = 0;
  // Copies of one history, files `numbers`, open as `sources`, merged into their output at
  // `path` in one pass (in a dry run, looked at so), with the results of merging them one
  // after another: a merge's only.
  // Raises the failure of the pass, with `failed` the place in `numbers` of the file it is
  // (the first for a failure of the output).
  virtual std::vector<OutputResult> MergeCopies(const std::vector<int>& numbers,
                                                const std::string& path,
                                                const std::vector<LogReader*>& sources,
                                                FileProgress& progress, std::size_t& failed);
  // The results of files `numbers`, whose output is at `path`, where they need not open their
  // histories at all; nothing where they do (the others, and every mode but a look at existing
  // outputs). Raises the failure of the first file.
  virtual std::optional<std::vector<OutputResult>> WithoutHistories(
      const std::vector<int>& /*numbers*/, const std::string& /*path*/) {
    return std::nullopt;
  }
};

// The mode `workspace.options` choose.
std::unique_ptr<OutputStrategy> StrategyFor(RunWorkspace& workspace);

std::unique_ptr<OutputStrategy> MakeReplaceStrategy(RunWorkspace& workspace);
std::unique_ptr<OutputStrategy> MakeMergeStrategy(RunWorkspace& workspace);
std::unique_ptr<OutputStrategy> MakePlanStrategy(RunWorkspace& workspace);

}  // namespace ravelin
