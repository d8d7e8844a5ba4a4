// The conversion run: one history after another, outputs committed in batches.
#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "convert/engine.h"
#include "convert/rules.h"
#include "platform/replacement.h"
#include "platform/stop_signals.h"
#include "textio/log_reader.h"
#include "textio/log_writer.h"

namespace ravelin {
namespace {

// Outputs that replace files wait in a batch, so that many of them cost one flush to disk.
constexpr std::size_t kBatchSize = 64;

void StopIfAsked() {
  if (int signal = platform::StopSignal()) {
    throw StopRequested{signal};
  }
}

OutputChange ChangeOf(const platform::Replacement& output) {
  if (output.Unchanged()) {
    return OutputChange::kUnchanged;
  }
  return output.Replaced() ? OutputChange::kReplaced : OutputChange::kNew;
}

// The files this run has written, in place or waiting: a later output must not replace one.
// New files are kept by their paths and looked up only when a later output replaces a file,
// which is seldom.
class OwnOutputs {
 public:
  void Add(const std::string& path, const platform::Replacement& output) {
    if (!output.Replaced()) {
      unresolved_.push_back(path);
    } else if (auto identity = output.OutputIdentity()) {
      identities_.push_back(*identity);
    }
  }
  bool Contains(const platform::FileIdentity& identity) {
    for (const std::string& path : unresolved_) {
      if (auto found = platform::IdentityOf(path)) {
        identities_.push_back(*found);
      }
    }
    unresolved_.clear();
    return std::find(identities_.begin(), identities_.end(), identity) != identities_.end();
  }

 private:
  std::vector<platform::FileIdentity> identities_;
  std::vector<std::string> unresolved_;
};

class Run {
 public:
  Run(RunList& list, RunObserver& observer) : list_(list), observer_(observer) {}

  // Converts file `number`; its output waits among the pending ones or is in place. A failure
  // of the file goes to the observer, and ends the run unless the observer goes on.
  void Convert(int number);
  // Puts every waiting output in place. When one fails and the run does not go on, it and the
  // outputs after it are dropped, their old files untouched, and its failure is raised.
  void CommitPending();

 private:
  struct Pending {
    platform::Replacement output;
    int number;
    std::string path;
  };

  OutputChange ConvertFile(int number);
  void RefuseOwnFiles(const LogWriter& output);
  bool IsListedHistory(const platform::FileIdentity& identity);
  // A new file needs no flush: with nothing waiting before it, it goes in place at once.
  void CommitWhenDue();
  bool GoesOn(int number, std::exception_ptr failure);

  RunList& list_;
  RunObserver& observer_;
  TextBuffers buffers_;
  std::vector<Pending> pending_;
  OwnOutputs own_;
  std::optional<std::vector<platform::FileIdentity>> listed_;  // the histories, when needed
};

bool Run::IsListedHistory(const platform::FileIdentity& identity) {
  if (!listed_) {
    listed_.emplace();
    for (const std::string& path : list_.AllSourcePaths()) {
      if (auto id = platform::IdentityOf(path)) {
        listed_->push_back(*id);
      }
    }
  }
  return std::find(listed_->begin(), listed_->end(), identity) != listed_->end();
}

// A run never replaces a history it has listed (the same folder for both, and an output name
// that is another history's name), nor a file it wrote itself (two histories whose outputs
// meet in one name, as on a folder that ignores case): either would lose data for good.
void Run::RefuseOwnFiles(const LogWriter& output) {
  const std::optional<platform::FileIdentity>& existing = output.Replaces();
  if (!existing) {
    return;
  }
  bool refused = own_.Contains(*existing);
  for (const Pending& waiting : pending_) {
    refused = refused || waiting.output.Replaced() == existing;
  }
  if (refused || IsListedHistory(*existing)) {
    throw EInOutError(platform::AccessDeniedFailure(), output.Path());
  }
}

OutputChange Run::ConvertFile(int number) {
  LogReader source(buffers_);
  source.Open(list_.SourcePath(number));
  const std::uint64_t size = source.SizeWhenOpened();
  observer_.Started(number, size);

  // The output is begun once the history is open, so that a history's failures come first.
  LogWriter output(buffers_);
  output.Open(list_.OutputPath(number));
  RefuseOwnFiles(output);

  LineConverter converter;
  std::string_view line;
  std::uint64_t reported = 0;
  while (source.NextLine(line)) {
    converter.Take(line, output);
    if (source.BytesRead() != reported) {  // a new block: a moment for the front end
      reported = source.BytesRead();
      StopIfAsked();
      observer_.Progress(number, reported, size);
    }
  }
  source.Close();

  platform::Replacement finished = output.Finish();
  const OutputChange change = ChangeOf(finished);
  own_.Add(output.Path(), finished);
  if (finished.NeedsFlush()) {
    finished.StartWriteback();
  }
  pending_.push_back({std::move(finished), number, output.Path()});
  return change;
}

void Run::CommitWhenDue() {
  if ((pending_.size() == 1 && !pending_.back().output.NeedsFlush()) ||
      pending_.size() >= kBatchSize) {
    CommitPending();
  }
}

void Run::CommitPending() {
  while (!pending_.empty()) {
    std::vector<platform::Replacement*> batch;
    for (Pending& waiting : pending_) {
      batch.push_back(&waiting.output);
    }
    std::size_t kept = 0;
    auto failure = platform::Replacement::KeepAll(batch, kept);
    if (!failure) {
      break;
    }
    const int failed_number = pending_[kept].number;
    EInOutError error(*failure, pending_[kept].path);
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(kept) + 1);
    if (!observer_.Failed(failed_number, error)) {
      pending_.clear();  // dropped: their old files stay as they were
      throw error;
    }
  }
  pending_.clear();
}

bool Run::GoesOn(int number, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return observer_.Failed(number, e);
  } catch (...) {
    return false;  // a stop, or no failure of a file: the run ends
  }
}

void Run::Convert(int number) {
  std::exception_ptr failure;
  OutputChange change = OutputChange::kNew;
  try {
    StopIfAsked();
    change = ConvertFile(number);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Whatever ended this file's work, the outputs waiting before it go in place first; a
    // failure there is the earlier one and is raised instead.
    CommitPending();
    if (!GoesOn(number, failure)) {
      std::rethrow_exception(failure);
    }
    return;
  }
  CommitWhenDue();
  observer_.Finished(number, change);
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
  void Finished(int, OutputChange change) override { change_ = change; }
  OutputChange Change() const { return change_; }

 private:
  const std::string& source_;
  const std::string& output_;
  ConversionProgress* progress_;
  OutputChange change_ = OutputChange::kNew;
};

}  // namespace

void RunConversion(RunList& list, RunObserver& observer) {
  Run run(list, observer);
  const int count = list.Count();
  for (int number = 0; number < count; ++number) {
    run.Convert(number);
  }
  run.CommitPending();
}

OutputChange ConvertHistory(const std::string& source, const std::string& output,
                            ConversionProgress* progress) {
  SingleHistory history(source, output, progress);
  RunConversion(history, history);
  return history.Change();
}

}  // namespace ravelin
