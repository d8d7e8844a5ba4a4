// What a run does with each history once it is open, one mode each: convert and replace (or
// make) its output, merge into its output, or tell what either would do (a dry run). Each
// works with the run's workspace; the run's loop, its failures and its batch are the caller's.
#pragma once

#include <memory>
#include <string>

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
};

// The mode `workspace.options` choose.
std::unique_ptr<OutputStrategy> StrategyFor(RunWorkspace& workspace);

std::unique_ptr<OutputStrategy> MakeReplaceStrategy(RunWorkspace& workspace);
std::unique_ptr<OutputStrategy> MakeMergeStrategy(RunWorkspace& workspace);
std::unique_ptr<OutputStrategy> MakePlanStrategy(RunWorkspace& workspace);

}  // namespace ravelin
