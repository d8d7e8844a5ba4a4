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

  // Converts file `number`; its output waits in the batch or is in place. A failure of the file
  // goes to the observer, and ends the run unless the observer goes on.
  void Convert(int number);
  // Merges files `copies`, copies of one history that share its output, in one pass, with the
  // outputs, results and failures that merging them one after another gives: where one fails,
  // those before it are merged by a pass of their own, its failure goes to the observer, and
  // those after it are merged into what that left.
  void MergeCopies(std::vector<int> copies);
  // Puts every waiting output in place (OutputBatch::Commit).
  void CommitPending() { workspace_.batch.Commit(); }

 private:
  OutputResult ConvertFile(int number);
  // The file's work, its failure (an exception) caught; a failure for want of file handles is
  // tried once more after the waiting outputs, which hold handles, are put in place.
  std::exception_ptr TryConvertFile(int number, OutputResult& result);
  std::vector<OutputResult> MergeCopiesOnce(const std::vector<int>& copies, std::size_t& failed);
  // A pass over `copies`, its failure caught, with `failed` the place of the file it is.
  std::exception_ptr TryMergeCopies(const std::vector<int>& copies,
                                    std::vector<OutputResult>& results, std::size_t& failed);
  std::exception_ptr OutOfMemory(int number);
  bool GoesOn(int number, std::exception_ptr failure);

  RunWorkspace workspace_;
  std::unique_ptr<OutputStrategy> strategy_;
};

OutputResult Run::ConvertFile(int number) {
  LogReader source(workspace_.buffers);
  source.Open(workspace_.list.SourcePath(number));
  workspace_.observer.Started(number, source.SizeWhenOpened());
  FileProgress progress(workspace_.observer, number, source);
  // The output is begun once the history is open, so that a history's failures come first.
  const std::string path = workspace_.list.OutputPath(number);
  return strategy_->Make(number, path, source, progress);
}

std::exception_ptr Run::OutOfMemory(int number) {
  // No memory for this file's work: its failure, named, like any other.
  std::string path;
  try {
    path = workspace_.list.SourcePath(number);
  } catch (...) {
  }
  return std::make_exception_ptr(EFileError("Out of memory", path));
}

std::exception_ptr Run::TryConvertFile(int number, OutputResult& result) {
  for (int attempt = 0;; ++attempt) {
    std::exception_ptr failure;
    try {
      StopIfAsked();
      result = ConvertFile(number);
      return nullptr;
    } catch (const std::bad_alloc&) {
      failure = OutOfMemory(number);
    } catch (...) {
      failure = std::current_exception();
    }
    if (attempt > 0 || workspace_.batch.Empty() || !IsTooManyOpenFiles(failure)) {
      return failure;
    }
    CommitPending();
  }
}

std::vector<OutputResult> Run::MergeCopiesOnce(const std::vector<int>& copies,
                                               std::size_t& failed) {
  // Each copy's history opened in turn, the first through the run's own block.
  while (workspace_.copy_buffers.size() + 1 < copies.size()) {
    workspace_.copy_buffers.emplace_back();
  }
  std::vector<std::unique_ptr<LogReader>> sources;
  std::vector<LogReader*> open;
  for (failed = 0; failed < copies.size(); ++failed) {
    const int number = copies[failed];
    sources.push_back(std::make_unique<LogReader>(
        failed == 0 ? workspace_.buffers : workspace_.copy_buffers[failed - 1]));
    sources.back()->Open(workspace_.list.SourcePath(number));
    open.push_back(sources.back().get());
    workspace_.observer.Started(number, sources.back()->SizeWhenOpened());
  }
  failed = 0;
  FileProgress progress(workspace_.observer, copies.front(), *open.front());
  for (std::size_t i = 1; i < open.size(); ++i) {
    progress.IncludeCopy(*open[i]);
  }
  const std::string path = workspace_.list.OutputPath(copies.front());
  return strategy_->MergeCopies(copies, path, open, progress, failed);
}

std::exception_ptr Run::TryMergeCopies(const std::vector<int>& copies,
                                       std::vector<OutputResult>& results, std::size_t& failed) {
  for (int attempt = 0;; ++attempt) {
    std::exception_ptr failure;
    failed = 0;
    try {
      StopIfAsked();
      results = MergeCopiesOnce(copies, failed);
      return nullptr;
    } catch (const std::bad_alloc&) {
      failure = OutOfMemory(copies[failed]);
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

void Run::Convert(int number) {
  OutputResult result;
  if (std::exception_ptr failure = TryConvertFile(number, result)) {
    // Whatever ended this file's work, the outputs waiting before it go in place first; a
    // failure there is the earlier one and is raised instead.
    CommitPending();
    if (!GoesOn(number, failure)) {
      std::rethrow_exception(failure);
    }
    return;
  }
  workspace_.batch.CommitWhenDue();
  workspace_.observer.Finished(number, result);
}

void Run::MergeCopies(std::vector<int> copies) {
  while (!copies.empty()) {
    std::vector<OutputResult> results;
    std::size_t failed = 0;
    const std::exception_ptr failure = TryMergeCopies(copies, results, failed);
    if (!failure) {
      workspace_.batch.CommitWhenDue();
      for (std::size_t i = 0; i < copies.size(); ++i) {
        workspace_.observer.Finished(copies[i], results[i]);
      }
      return;
    }
    if (failed > 0 && IsFileFailure(failure)) {
      MergeCopies(std::vector<int>(copies.begin(), copies.begin() + static_cast<long>(failed)));
    }
    CommitPending();
    if (!GoesOn(copies[failed], failure)) {
      std::rethrow_exception(failure);
    }
    copies.erase(copies.begin(), copies.begin() + static_cast<long>(failed) + 1);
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
    std::vector<int> copies{number++};
    while (options.merge && number < count && list.SharesOutputWithPrevious(number)) {
      copies.push_back(number++);
    }
    if (copies.size() == 1) {
      run.Convert(copies.front());
    } else {
      run.MergeCopies(std::move(copies));
    }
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
