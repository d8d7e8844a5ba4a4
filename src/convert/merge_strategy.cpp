// A merge into the output: the existing QIP history at its path (perhaps none) and the history
// merged, put in place at once, not held in the batch: the file could change while the batch
// waits, and only a merge made of what it holds may replace it.
#include <optional>

#include "common/errors.h"
#include "convert/existing_history.h"
#include "convert/history_merge.h"
#include "convert/output_strategy.h"
#include "convert/output_writer.h"
#include "platform/merge_turn.h"

namespace ravelin {
namespace {

// How often a merge is made again from what the file holds now, when another program changed
// it after it was read, before the file fails as changed.
constexpr int kMergeTries = 3;

class MergeStrategy final : public OutputStrategy {
 public:
  explicit MergeStrategy(RunWorkspace& workspace) : w_(workspace) {}

  // Only over the file that was read, unchanged since, and made again from what the file holds
  // now when another program changed it meanwhile. An unchanged file is left as it is.
  OutputResult Make(int number, const std::string& path, LogReader& source,
                    FileProgress& progress) override {
    // Another run merging into the file goes first: this one then reads what it left.
    platform::MergeTurn turn;
    turn.Take(
        path, [&] { w_.observer.Waiting(number); },
        [&] {
          StopIfAsked();
          w_.observer.Progress(number, 0, source.SizeWhenOpened());
        });
    OutputResult result;
    for (int attempt = 1;; ++attempt) {
      const platform::Outcome changed = TryMerge(number, path, source, progress, result);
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

 private:
  // One try: the failure of a file changed meanwhile is returned, every other raised.
  platform::Outcome TryMerge(int number, const std::string& path, LogReader& source,
                             FileProgress& progress, OutputResult& result) {
    platform::Replacement output = w_.BeginOutput(number, path, source);
    // Opened after the replacement, which on Windows makes sure that no program holds it open.
    ExistingHistory existing;
    if (output.Replaced()) {
      existing.Open(path);
      existing.RefuseIfOpenForWriting();
    }
    progress.Include(existing);
    MergeCounts counts;
    {
      OutputWriter writer(w_.writer, output, path, source.SizeWhenOpened() + existing.FileSize());
      counts = MergeConversion(source, w_.converted[0], existing, &writer, progress);
      writer.Finish();
    }
    const std::optional<platform::FileLook> look = existing.Look();
    existing.Close();
    if (look && !counts.changed) {
      // Nothing was written: the file stays as it is, on every system.
      w_.own.AddWritten(path, output.Replaced(), output.FolderIgnoresCase());
      result = {OutputChange::kUnchanged, 0, counts.present};
      return std::nullopt;
    }
    if (look) {
      output.KeepOnlyOver(*look);
    } else if (!output.Replaced()) {
      // A file that appeared meanwhile is merged into, not replaced. An entry that is no file
      // to read (a link that leads nowhere) is replaced, as without a merge.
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
    w_.own.AddWritten(path, identity, ignores_case);
    result = {look ? OutputChange::kMerged : change, counts.added, counts.present};
    return std::nullopt;
  }

  RunWorkspace& w_;
};

}  // namespace

std::unique_ptr<OutputStrategy> MakeMergeStrategy(RunWorkspace& workspace) {
  return std::make_unique<MergeStrategy>(workspace);
}

}  // namespace ravelin
