// The conversion run: one history after another, each through the strategy of the run's mode,
// outputs committed in batches.
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "convert/file_progress.h"
#include "convert/output_strategy.h"
#include "convert/run_workspace.h"
#include "platform/stop_signals.h"
#include "textio/log_reader.h"

namespace ravelin {

std::unique_ptr<OutputStrategy> StrategyFor(RunWorkspace& workspace) {
  if (workspace.options.dry_run) {
    return MakePlanStrategy(workspace);
  }
  return workspace.options.merge ? MakeMergeStrategy(workspace) : MakeReplaceStrategy(workspace);
}

std::vector<OutputResult> OutputStrategy::MergeCopies(const std::vector<int>& /*numbers*/,
                                                      const std::string& /*path*/,
                                                      const std::vector<LogReader*>& /*sources*/,
                                                      FileProgress& /*progress*/,
                                                      std::size_t& /*failed*/) {
  throw std::logic_error("only a merge merges copies");
}

namespace {

// A failure of a file, which the run may go on after; not a stop.
bool IsFileFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception&) {
    return true;
  } catch (...) {
    return false;
  }
}

bool IsTooManyOpenFiles(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const EInOutError& e) {
    return e.Failure().kind == platform::FailureKind::kTooManyOpenFiles;
  } catch (...) {
    return false;
  }
}

class Run {
 public:
  Run(RunList& list, RunObserver& observer, const RunOptions& options)
      : workspace_(list, observer, options), strategy_(StrategyFor(workspace_)) {}

  // Converts `files`: one history, or copies of one history that share its output, merged in
  // one pass with the outputs, results and failures that merging them one after another gives.
  // Their outputs wait in the batch or are in place. A failure of a file goes to the observer,
  // and ends the run unless the observer goes on; where a copy fails, those before it are
  // merged by a pass of their own first, and those after it are merged into what that left.
  void Convert(std::vector<int> files);
  // Puts every waiting output in place (OutputBatch::Commit).
  void CommitPending() { workspace_.batch.Commit(); }

 private:
  // One pass over `files`, each history opened in turn (the first through the run's own
  // block), with `failed` the place of the file a failure is.
  std::vector<OutputResult> ConvertOnce(const std::vector<int>& files, std::size_t& failed);
  // The pass, its failure (an exception) caught; a failure for want of file handles is tried
  // once more after the waiting outputs, which hold handles, are put in place.
  std::exception_ptr TryConvert(const std::vector<int>& files, std::vector<OutputResult>& results,
                                std::size_t& failed);
  std::exception_ptr OutOfMemory(int number);
  bool GoesOn(int number, std::exception_ptr failure);

  RunWorkspace workspace_;
  std::unique_ptr<OutputStrategy> strategy_;
};

std::exception_ptr Run::OutOfMemory(int number) {
  // No memory for this file's work: its failure, named, like any other.
  std::string path;
  try {
    path = workspace_.list.SourcePath(number);
  } catch (...) {
  }
  return std::make_exception_ptr(EFileError("Out of memory", path));
}

std::vector<OutputResult> Run::ConvertOnce(const std::vector<int>& files, std::size_t& failed) {
  failed = 0;
  if (workspace_.options.existing_only) {
    if (auto results =
            strategy_->WithoutHistories(files, workspace_.list.OutputPath(files.front()))) {
      for (int number : files) {
        workspace_.observer.Started(number, 0);
      }
      return *results;
    }
  }
  while (workspace_.copy_buffers.size() + 1 < files.size()) {
    workspace_.copy_buffers.emplace_back();
  }
  std::vector<std::unique_ptr<LogReader>> sources;
  std::vector<LogReader*> open;
  for (failed = 0; failed < files.size(); ++failed) {
    const int number = files[failed];
    sources.push_back(std::make_unique<LogReader>(
        failed == 0 ? workspace_.buffers : workspace_.copy_buffers[failed - 1]));
    sources.back()->Open(workspace_.list.SourcePath(number));
    open.push_back(sources.back().get());
    workspace_.observer.Started(number, sources.back()->SizeWhenOpened());
  }
  failed = 0;
  FileProgress progress(workspace_.observer, files.front(), *open.front());
  for (std::size_t i = 1; i < open.size(); ++i) {
    progress.IncludeCopy(*open[i]);
  }
  // The output is begun once the histories are open, so that a history's failures come first.
  const std::string path = workspace_.list.OutputPath(files.front());
  if (files.size() == 1) {
    return {strategy_->Make(files.front(), path, *open.front(), progress)};
  }
  return strategy_->MergeCopies(files, path, open, progress, failed);
}

std::exception_ptr Run::TryConvert(const std::vector<int>& files,
                                   std::vector<OutputResult>& results, std::size_t& failed) {
  for (int attempt = 0;; ++attempt) {
    std::exception_ptr failure;
    failed = 0;
    try {
      StopIfAsked();
      results = ConvertOnce(files, failed);
      return nullptr;
    } catch (const std::bad_alloc&) {
      failure = OutOfMemory(files[failed]);
    } catch (...) {
      failure = std::current_exception();
    }
    if (attempt > 0 || workspace_.batch.Empty() || !IsTooManyOpenFiles(failure)) {
      return failure;
    }
    CommitPending();
  }
}

bool Run::GoesOn(int number, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return workspace_.observer.Failed(number, e);
  } catch (...) {
    return false;  // a stop, or no failure of a file: the run ends
  }
}

void Run::Convert(std::vector<int> files) {
  while (!files.empty()) {
    std::vector<OutputResult> results;
    std::size_t failed = 0;
    if (const std::exception_ptr failure = TryConvert(files, results, failed)) {
      if (failed > 0 && IsFileFailure(failure)) {
        Convert(std::vector<int>(files.begin(), files.begin() + static_cast<long>(failed)));
      }
      // Whatever ended this file's work, the outputs waiting before it go in place first; a
      // failure there is the earlier one and is raised instead.
      CommitPending();
      if (!GoesOn(files[failed], failure)) {
        std::rethrow_exception(failure);
      }
      files.erase(files.begin(), files.begin() + static_cast<long>(failed) + 1);
      continue;
    }
    workspace_.batch.CommitWhenDue();
    for (std::size_t i = 0; i < files.size(); ++i) {
      workspace_.observer.Finished(files[i], results[i]);
    }
    return;
  }
}

// The one history as a list of one, so that it is checked as a run's file is.
class SingleHistory final : public RunList, public RunObserver {
 public:
  SingleHistory(const std::string& source, const std::string& output, ConversionProgress* progress)
      : source_(source), output_(output), progress_(progress) {}
  int Count() const override { return 1; }
  std::string SourcePath(int) override { return source_; }
  std::string OutputPath(int) override { return output_; }
  void Started(int, std::uint64_t size) override { Progress(0, 0, size); }
  void Progress(int, std::uint64_t done, std::uint64_t total) override {
    if (progress_ != nullptr) {
      progress_->Progress(done, total);
    }
  }
  void Finished(int, const OutputResult& result) override { result_ = result; }
  const OutputResult& Result() const { return result_; }

 private:
  const std::string& source_;
  const std::string& output_;
  ConversionProgress* progress_;
  OutputResult result_;
};

}  // namespace

void StopIfAsked() {
  if (int signal = platform::StopSignal()) {
    throw StopRequested{signal};
  }
}

void RunConversion(RunList& list, RunObserver& observer, const RunOptions& options) {
  Run run(list, observer, options);
  const int count = list.Count();
  for (int number = 0; number < count;) {
    // Copies of one history are merged in one pass.
    std::vector<int> files{number++};
    while (options.merge && number < count && list.SharesOutputWithPrevious(number)) {
      files.push_back(number++);
    }
    run.Convert(std::move(files));
  }
  run.CommitPending();
  // A stop asked for while the last outputs went to disk ends the run as a stop all the same,
  // so that whoever asked sees it.
  StopIfAsked();
}

OutputResult ConvertHistory(const std::string& source, const std::string& output,
                            ConversionProgress* progress, const RunOptions& options) {
  SingleHistory history(source, output, progress);
  RunConversion(history, history, options);
  return history.Result();
}

}  // namespace ravelin
