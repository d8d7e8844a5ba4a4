// A merge into the output: the existing QIP history at its path (perhaps none) and the history
// merged, put in place at once, not held in the batch: the file could change while the batch
// waits, and only a merge made of what it holds may replace it.
#include <cstddef>
#include <optional>
#include <vector>

#include "common/errors.h"
#include "convert/conversion_merge.h"
#include "convert/existing_history.h"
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

  OutputResult Make(int number, const std::string& path, LogReader& source,
                    FileProgress& progress) override {
    std::size_t failed = 0;
    return MergeCopies({number}, path, {&source}, progress, failed).front();
  }

  // Only over the file that was read, unchanged since, and made again from what the file holds
  // now when another program changed it meanwhile. An unchanged file is left as it is.
  std::vector<OutputResult> MergeCopies(const std::vector<int>& numbers, const std::string& path,
                                        const std::vector<LogReader*>& sources,
                                        FileProgress& progress, std::size_t& failed) override {
    failed = 0;
    // Another run merging into the file goes first: this one then reads what it left.
    platform::MergeTurn turn;
    turn.Take(
        path, [&] { w_.observer.Waiting(numbers.front()); },
        [&] {
          StopIfAsked();
          w_.observer.Progress(numbers.front(), 0, sources.front()->SizeWhenOpened());
        });
    std::vector<OutputResult> results;
    for (int attempt = 1;; ++attempt) {
      const platform::Outcome changed = TryMerge(numbers, path, sources, progress, results, failed);
      if (!changed) {
        for (LogReader* source : sources) {
          source->Close();
        }
        return results;
      }
      if (attempt == kMergeTries) {
        throw EInOutError(*changed, path);
      }
      for (LogReader* source : sources) {
        source->Reopen();
      }
    }
  }

 private:
  // One try: the failure of a file changed meanwhile is returned, every other raised.
  platform::Outcome TryMerge(const std::vector<int>& numbers, const std::string& path,
                             const std::vector<LogReader*>& sources, FileProgress& progress,
                             std::vector<OutputResult>& results, std::size_t& failed) {
    platform::Replacement output = w_.BeginOutput(numbers.front(), path, *sources.front());
    // Opened after the replacement, which on Windows makes sure that no program holds it open.
    ExistingHistory existing;
    if (output.Replaced()) {
      existing.Open(path);
      existing.RefuseIfOpenForWriting();
    }
    progress.Include(existing);
    std::vector<MergeCounts> counts;
    {
      std::uint64_t size = existing.FileSize();
      for (const LogReader* source : sources) {
        size += source->SizeWhenOpened();
      }
      OutputWriter writer(w_.writer, output, path, size);
      counts = w_.MergeCopies(sources, existing, &writer, progress, failed);
      writer.Finish();
    }
    const std::optional<platform::FileLook> look = existing.Look();
    existing.Close();
    bool changed = false;
    for (const MergeCounts& merge : counts) {
      changed = changed || merge.changed;
    }
    results.clear();
    if (look && !changed) {
      // Nothing was written: the file stays as it is, on every system.
      w_.own.AddWritten(path, output.Replaced(), output.FolderIgnoresCase());
      for (const MergeCounts& merge : counts) {
        results.push_back({OutputChange::kUnchanged, 0, merge.present});
      }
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
    // As merges one after another: the first makes the output where there was none, and each
    // after it merges into what those before it left.
    bool exists = look.has_value();
    for (const MergeCounts& merge : counts) {
      const OutputChange each = !exists         ? change
                                : merge.changed ? OutputChange::kMerged
                                                : OutputChange::kUnchanged;
      exists = true;
      results.push_back({each, merge.added, merge.present});
    }
    return std::nullopt;
  }

  RunWorkspace& w_;
};

}  // namespace

std::unique_ptr<OutputStrategy> MakeMergeStrategy(RunWorkspace& workspace) {
  return std::make_unique<MergeStrategy>(workspace);
}

}  // namespace ravelin
