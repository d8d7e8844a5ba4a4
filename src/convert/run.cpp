// The conversion run: one history after another, outputs committed in batches.
#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "convert/block_writer.h"
#include "convert/converted_history.h"
#include "convert/engine.h"
#include "convert/existing_history.h"
#include "convert/history_merge.h"
#include "convert/own_files.h"
#include "convert/planned_change.h"
#include "convert/rules.h"
#include "platform/merge_turn.h"
#include "platform/replacement.h"
#include "platform/stop_signals.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {
namespace {

// Outputs that replace files wait in a batch, so that many of them cost one flush to disk.
constexpr std::size_t kBatchSize = 64;
// Outputs waiting under temporary names (where the file system has no files without names)
// are left behind by a kill: few of them wait at a time.
constexpr std::size_t kTemporaryNamesWaiting = 8;
// How often a merge is made again from what the file holds now, when another program changed
// it after it was read, before the file fails as changed.
constexpr int kMergeTries = 3;

OutputChange ChangeOf(const platform::Replacement& output) {
  if (output.Unchanged()) {
    return OutputChange::kUnchanged;
  }
  return output.Replaced() ? OutputChange::kReplaced : OutputChange::kNew;
}

bool StartsWithQipMarkerLine(std::string_view bytes) {
  return bytes.starts_with(kQipRightMarkerLine) || bytes.starts_with(kQipLeftMarkerLine);
}

// Whether the new output holds the old file as its first messages, as an earlier conversion of
// a shorter copy is held: the old file's bytes begin the new one, both begin with a marker line,
// and a marker line follows the old bytes. A merge would find every message of the old file in
// the new one, so neither is read again. `head` is the first bytes of the new output.
bool HoldsOldAsFirstMessages(const platform::Replacement& output, std::string_view head) {
  const std::optional<std::string_view> after = output.WrittenAfterOld();
  return after && StartsWithQipMarkerLine(head) && StartsWithQipMarkerLine(*after);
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

// A merged file goes into its replacement; a failed write fails the file.
class ReplacementSink final : public OutputSink {
 public:
  ReplacementSink(platform::Replacement& output, const std::string& path)
      : output_(output), path_(path) {}
  void Write(std::string_view bytes) override {
    if (auto failure = output_.Write(bytes.data(), bytes.size())) {
      throw EInOutError(*failure, path_);
    }
  }

 private:
  platform::Replacement& output_;
  const std::string& path_;
};

// A dry run's merge: the size of what it would write, and nothing written.
class CountingSink final : public OutputSink {
 public:
  void Write(std::string_view bytes) override { size_ += bytes.size(); }
  std::uint64_t Size() const { return size_; }

 private:
  std::uint64_t size_ = 0;
};

class Run {
 public:
  Run(RunList& list, RunObserver& observer, const RunOptions& options)
      : list_(list), observer_(observer), options_(options) {}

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

  OutputResult ConvertFile(int number);
  // The converted bytes of `source` into `output`, a block at a time.
  void WriteConverted(LogReader& source, platform::Replacement& output, const std::string& path,
                      const std::function<void()>& between_blocks);
  // The file's work, its failure (an exception) caught; a failure for want of file handles is
  // tried once more after the waiting outputs, which hold handles, are put in place.
  std::exception_ptr TryConvertFile(int number, OutputResult& result);
  // Opens the output of file `number` once its history is open: refused when it would replace
  // a history of the list or another output of the run.
  platform::Replacement BeginOutput(const std::string& path, const LogReader& source);
  // Refuses an output whose name holds a history of the list or an output of the run: what a
  // run checks of `target` before it writes, and a dry run alike.
  void RefuseOwnFiles(const std::string& path, const LogReader& source,
                      const platform::OutputTarget& target);
  void RefuseListedHistory(const std::string& path, const LogReader& source,
                           const platform::FileIdentity& existing);
  // The existing QIP history at `path` (perhaps none) and the history merged, put in place at
  // once: only over the file that was read, unchanged since, and made again from what the file
  // holds now when another program changed it meanwhile. An unchanged file is left as it is.
  OutputResult MergeFile(int number, const std::string& path, LogReader& source);
  // One try of it: the failure of a file changed meanwhile is returned, every other raised.
  platform::Outcome TryMerge(int number, const std::string& path, LogReader& source,
                             OutputResult& result);
  // What the run would do to the output, found by reading everything and writing nothing: the
  // output's target looked at as the run looks at it, then read where the run reads it.
  OutputResult PlanFile(int number, const std::string& path, LogReader& source);
  OutputResult PlanConversion(int number, const std::string& path, LogReader& source,
                              const platform::OutputTarget& target);
  OutputResult PlanMerge(int number, const std::string& path, LogReader& source,
                         const platform::OutputTarget& target);
  // What replacing the existing output at `path` with the conversion of `source` (read already,
  // and read again here) loses; raises EReplaceRefused when it loses anything and the run does
  // not replace whatever a file holds. `look` (when asked for) is the file that was read, for
  // the replacement to replace only that file; nothing when there was none.
  OutputResult LossOfReplacing(int number, const std::string& path, LogReader& source,
                               std::optional<platform::FileLook>* look = nullptr);
  // The finished output waits for its batch.
  OutputChange Queue(int number, const std::string& path, platform::Replacement output);
  // Between blocks: a moment to stop, and how far file `number` is (its history's bytes read,
  // and those of the existing output it is merged with).
  std::function<void()> BetweenBlocks(int number, const LogReader& source,
                                      const ExistingHistory* existing);
  // A new file needs no flush: with nothing waiting before it, it goes in place at once.
  void CommitWhenDue();
  bool GoesOn(int number, std::exception_ptr failure);

  RunList& list_;
  RunObserver& observer_;
  RunOptions options_;
  platform::ReplacementSession session_;  // folders held, and looked through, once a run
  TextBuffers buffers_;
  // Two, so that one is written while the next is converted.
  LineBlock converted_[2] = {LineBlock(TextBuffers::kBlockSize),
                             LineBlock(TextBuffers::kBlockSize)};
  BlockWriter writer_;
  std::vector<Pending> pending_;
  OwnFiles own_;      // and a dry run's outputs, as the run would leave them
  std::string head_;  // the first bytes of the output written last
};

// A run never replaces a history it has listed (the same folder for both, and an output name
// that is another history's name, or that a history's link leads to), nor a file it wrote
// itself (two histories whose outputs meet in one name, as on a folder that ignores case):
// either would lose data for good.
platform::Replacement Run::BeginOutput(const std::string& path, const LogReader& source) {
  auto output = platform::Replacement::Create(path, &session_);
  if (!output) {
    throw EInOutError(output.failure(), path);
  }
  RefuseOwnFiles(path, source, output->Target());
  return std::move(*output);
}

void Run::RefuseOwnFiles(const std::string& path, const LogReader& source,
                         const platform::OutputTarget& target) {
  const platform::Failure met_own =
      platform::AccessDeniedFailure("another output of this run has that name");
  if (own_.IsWrittenAt(path) ||
      (target.folder_ignores_case && own_.IsWrittenUnderAnySpelling(path))) {
    throw EInOutError(met_own, path);
  }
  const std::optional<platform::FileIdentity>& existing = target.entry;
  if (!existing) {
    return;
  }
  RefuseListedHistory(path, source, *existing);
  // A file with other names (hard links) stays under those when this name is replaced: only
  // a file of one name can be another output of the run met under a second spelling.
  if (target.entry_has_other_names) {
    return;
  }
  bool met = own_.IsWritten(*existing);
  for (const Pending& waiting : pending_) {
    met =
        met || (waiting.output.Replaced() == existing && !waiting.output.ReplacedHasOtherNames() &&
                platform::IdentityOf(waiting.path) == existing);
  }
  if (met) {
    throw EInOutError(met_own, path);
  }
}

// The converted bytes of `source` into `output`, a block at a time. A history of several blocks
// is written on the second core while its next block is converted: the writing then costs
// little more than the conversion alone.
void Run::WriteConverted(LogReader& source, platform::Replacement& output, const std::string& path,
                         const std::function<void()>& between_blocks) {
  ConvertedHistory converted(source, converted_[0]);
  const bool in_parallel = source.SizeWhenOpened() > 2 * TextBuffers::kBlockSize;
  ReplacementSink sink(output, path);
  auto wait = [&] {
    if (auto failure = writer_.Wait()) {
      throw EInOutError(*failure, path);
    }
  };
  // Whatever ends the work (a failure, a stop), the writer is done with the output first.
  struct WaitAtEnd {
    BlockWriter& writer;
    ~WaitAtEnd() { writer.Wait(); }
  } wait_at_end{writer_};
  std::string_view bytes;
  head_.clear();
  for (int next = 0; converted.Next(converted_[next], bytes); next = 1 - next) {
    if (head_.size() < kQipRightMarkerLine.size()) {
      head_.append(bytes.substr(0, kQipRightMarkerLine.size() - head_.size()));
    }
    wait();
    if (in_parallel) {
      writer_.Start(output, bytes);
    } else {
      sink.Write(bytes);
    }
    between_blocks();
  }
  wait();
}

void Run::RefuseListedHistory(const std::string& path, const LogReader& source,
                              const platform::FileIdentity& existing) {
  if (source.Identity() == existing ||
      own_.IsListedHistory(existing, [this] { return list_.AllSourcePaths(); })) {
    throw EInOutError(platform::AccessDeniedFailure("a history being converted has that name"),
                      path);
  }
}

std::function<void()> Run::BetweenBlocks(int number, const LogReader& source,
                                         const ExistingHistory* existing) {
  const std::uint64_t total =
      source.SizeWhenOpened() + (existing != nullptr ? existing->FileSize() : 0);
  return [this, number, &source, existing, total, reported = std::uint64_t{0}]() mutable {
    StopIfAsked();  // also while a merge reads a history again, which changes no count
    const std::uint64_t done =
        source.BytesRead() + (existing != nullptr ? existing->BytesRead() : 0);
    if (done != reported) {
      reported = done;
      observer_.Progress(number, done, total);
    }
  };
}

platform::Outcome Run::TryMerge(int number, const std::string& path, LogReader& source,
                                OutputResult& result) {
  platform::Replacement output = BeginOutput(path, source);
  // Opened after the replacement, which on Windows makes sure that no program holds it open.
  ExistingHistory existing;
  if (output.Replaced()) {
    existing.Open(path);
    existing.RefuseIfOpenForWriting();
  }
  ReplacementSink sink(output, path);
  const MergeCounts counts = MergeConversion(source, converted_[0], existing, &sink,
                                             BetweenBlocks(number, source, &existing));
  const std::optional<platform::FileLook> look = existing.Look();
  existing.Close();
  if (look && !counts.changed) {
    // Nothing was written: the file stays as it is, on every system.
    own_.AddWritten(path, output.Replaced(), output.FolderIgnoresCase());
    result = {OutputChange::kUnchanged, 0, counts.present};
    return std::nullopt;
  }
  if (look) {
    output.KeepOnlyOver(*look);
  } else if (!output.Replaced()) {
    // A file that appeared meanwhile is merged into, not replaced. An entry that is no file to
    // read (a link that leads nowhere) is replaced, as without a merge.
    output.KeepOnlyIfFree();
  }
  output.Complete();
  const OutputChange change = ChangeOf(output);
  const std::optional<platform::FileIdentity> identity = output.OutputIdentity();
  const bool ignores_case = output.FolderIgnoresCase();
  if (auto failure = output.Keep()) {
    if (platform::IsChangedMeanwhile(*failure)) {
      return failure;
    }
    throw EInOutError(*failure, path);
  }
  own_.AddWritten(path, identity, ignores_case);
  result = {look ? OutputChange::kMerged : change, counts.added, counts.present};
  return std::nullopt;
}

// Not held in the batch: the file could change while the batch waits, and only a merge made of
// what it holds may replace it.
OutputResult Run::MergeFile(int number, const std::string& path, LogReader& source) {
  // Another run merging into the file goes first: this one then reads what it left.
  platform::MergeTurn turn;
  turn.Take(
      path, [&] { observer_.Waiting(number); },
      [&] {
        StopIfAsked();
        observer_.Progress(number, 0, source.SizeWhenOpened());
      });
  OutputResult result;
  for (int attempt = 1;; ++attempt) {
    const platform::Outcome changed = TryMerge(number, path, source, result);
    if (!changed) {
      source.Close();
      return result;
    }
    if (attempt == kMergeTries) {
      throw EInOutError(*changed, path);
    }
    source.Reopen();
  }
}

OutputResult Run::LossOfReplacing(int number, const std::string& path, LogReader& source,
                                  std::optional<platform::FileLook>* look) {
  const std::uint64_t size = source.SizeWhenOpened();
  source.Reopen();
  ExistingHistory existing;
  if (!existing.Open(path)) {
    return {OutputChange::kNew};  // gone meanwhile: nothing of it to lose
  }
  // The history's bytes were counted once already: its second reading moves no count, but
  // still gives the front end its moments between blocks.
  auto between_blocks = [this, number, size] {
    StopIfAsked();
    observer_.Progress(number, size, size);
  };
  const MergeCounts counts = ReplacementLoss(source, converted_[0], existing, between_blocks);
  if ((counts.dropped > 0 || counts.not_qip) && !options_.replace) {
    throw EReplaceRefused(counts.dropped, counts.not_qip, path);
  }
  if (look != nullptr) {
    *look = existing.Look();
  }
  return {OutputChange::kReplaced, 0, 0, counts.dropped, counts.not_qip};
}

OutputResult Run::PlanFile(int number, const std::string& path, LogReader& source) {
  const auto inspected = platform::Replacement::Inspect(path, &session_);
  if (!inspected) {
    throw EInOutError(inspected.failure(), path);
  }
  const platform::OutputTarget& target = *inspected;
  RefuseOwnFiles(path, source, target);
  OutputResult result = options_.merge ? PlanMerge(number, path, source, target)
                                       : PlanConversion(number, path, source, target);
  // Met again as the run would meet it: a file of that name by its identity, a new one by name.
  own_.AddWritten(path, target.entry, target.folder_ignores_case);
  return result;
}

// The run compares its output with a plain file of that name as it writes, and leaves the file
// alone when they are equal; a link, even to an equal file, it replaces. Any other output that
// replaces something is looked at for what it loses (not with `replace`, which replaces
// whatever it is), reading where a link leads.
OutputResult Run::PlanConversion(int number, const std::string& path, LogReader& source,
                                 const platform::OutputTarget& target) {
  using Kind = platform::OutputTarget::Kind;
  if (target.kind == Kind::kNone && options_.existing_only) {
    return OutputChange::kNew;
  }
  ExistingHistory old;
  bool compared = false;
  if (target.kind == Kind::kFile) {
    try {
      compared = old.Open(path);
    } catch (const EInOutError&) {
      // Not compared, as the run cannot compare it; what replacing it loses is looked at below.
    }
  }
  std::uint64_t size = 0;
  const OutputChange change = PlannedChange(source, converted_[0], compared ? &old : nullptr,
                                            BetweenBlocks(number, source, nullptr), size);
  old.Close();
  OutputResult result = OutputChange::kNew;
  if (compared && change == OutputChange::kUnchanged) {
    return OutputChange::kUnchanged;
  }
  if (target.kind != Kind::kNone) {
    try {
      result = LossOfReplacing(number, path, source);
    } catch (const EInOutError& e) {
      // Replaced whatever it is, unread: a failure to read it is no failure of the run.
      if (!options_.replace || e.Path() != path) {
        throw;
      }
    }
    result.change = OutputChange::kReplaced;
  }
  result.bytes = size;
  return result;
}

OutputResult Run::PlanMerge(int number, const std::string& path, LogReader& source,
                            const platform::OutputTarget& target) {
  // A link that leads nowhere is an output name without a file, as a run replaces it.
  const OutputChange without_file = target.entry ? OutputChange::kReplaced : OutputChange::kNew;
  ExistingHistory old;
  const bool exists = target.entry && old.Open(path);
  if (!exists && options_.existing_only) {
    return without_file;
  }
  // The merged bytes are counted as the run would write them, large parts read again.
  CountingSink sink;
  const MergeCounts counts =
      MergeConversion(source, converted_[0], old, &sink, BetweenBlocks(number, source, &old));
  OutputResult result(without_file, counts.added, 0);
  if (exists) {
    result = counts.changed ? OutputResult(OutputChange::kMerged, counts.added, counts.present)
                            : OutputResult(OutputChange::kUnchanged, 0, counts.present);
  }
  result.bytes = result.change == OutputChange::kUnchanged ? 0 : sink.Size();
  return result;
}

OutputChange Run::Queue(int number, const std::string& path, platform::Replacement output) {
  output.Complete();
  const OutputChange change = ChangeOf(output);
  own_.AddWritten(path, output.OutputIdentity(), output.FolderIgnoresCase());
  pending_.push_back({std::move(output), number, path});
  return change;
}

OutputResult Run::ConvertFile(int number) {
  LogReader source(buffers_);
  source.Open(list_.SourcePath(number));
  const std::uint64_t size = source.SizeWhenOpened();
  observer_.Started(number, size);

  // The output is begun once the history is open, so that a history's failures come first.
  const std::string path = list_.OutputPath(number);
  if (options_.dry_run) {
    return PlanFile(number, path, source);
  }
  if (options_.merge) {
    return MergeFile(number, path, source);
  }
  platform::Replacement output = BeginOutput(path, source);
  WriteConverted(source, output, path, BetweenBlocks(number, source, nullptr));
  if (!options_.replace && output.Replaced() && !output.Unchanged()) {
    // Written first and looked at only when it differs: a run over unchanged outputs costs
    // nothing more. A refusal discards what was written. What the look found is what may be
    // replaced: a file another program changes meanwhile fails as changed when its batch is
    // put in place.
    if (HoldsOldAsFirstMessages(output, head_)) {
      output.KeepOnlyOverFound();
    } else {
      std::optional<platform::FileLook> look;
      LossOfReplacing(number, path, source, &look);
      if (look) {
        output.KeepOnlyOver(*look);
      } else if (!output.Replaced()) {
        output.KeepOnlyIfFree();
      }
    }
  }
  source.Close();
  return Queue(number, path, std::move(output));
}

std::exception_ptr Run::TryConvertFile(int number, OutputResult& result) {
  for (int attempt = 0;; ++attempt) {
    std::exception_ptr failure;
    try {
      StopIfAsked();
      result = ConvertFile(number);
      return nullptr;
    } catch (const std::bad_alloc&) {
      // No memory for this file's work: its failure, named, like any other.
      std::string path;
      try {
        path = list_.SourcePath(number);
      } catch (...) {
      }
      failure = std::make_exception_ptr(EFileError("Out of memory", path));
    } catch (...) {
      failure = std::current_exception();
    }
    if (attempt > 0 || pending_.empty() || !IsTooManyOpenFiles(failure)) {
      return failure;
    }
    CommitPending();
  }
}

void Run::CommitWhenDue() {
  std::size_t named = 0;
  for (const Pending& waiting : pending_) {
    named += waiting.output.HasTemporaryName() ? 1 : 0;
  }
  if ((pending_.size() == 1 && !pending_.back().output.NeedsFlush()) ||
      pending_.size() >= kBatchSize || named >= kTemporaryNamesWaiting) {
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
  CommitWhenDue();
  observer_.Finished(number, result);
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
  for (int number = 0; number < count; ++number) {
    run.Convert(number);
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
