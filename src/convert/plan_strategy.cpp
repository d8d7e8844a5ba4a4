// A dry run: what the run would do to each output, found by reading everything and writing
// nothing: the output's target looked at as the run looks at it, then read where the run reads
// it.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "convert/conversion_merge.h"
#include "convert/existing_history.h"
#include "convert/folder_names.h"
#include "convert/output_strategy.h"
#include "convert/planned_change.h"

namespace ravelin {
namespace {

// A dry run's merge: the size of what it would write, and nothing written.
class CountingSink final : public OutputSink {
 public:
  void Write(std::string_view bytes) override { size_ += bytes.size(); }
  std::uint64_t Size() const { return size_; }

 private:
  std::uint64_t size_ = 0;
};

class PlanStrategy final : public OutputStrategy {
 public:
  explicit PlanStrategy(RunWorkspace& workspace) : w_(workspace) {}

  OutputResult Make(int number, const std::string& path, LogReader& source,
                    FileProgress& progress) override {
    std::size_t failed = 0;
    return Plan({number}, path, {&source}, progress, failed).front();
  }

  std::vector<OutputResult> MergeCopies(const std::vector<int>& numbers, const std::string& path,
                                        const std::vector<LogReader*>& sources,
                                        FileProgress& progress, std::size_t& failed) override {
    return Plan(numbers, path, sources, progress, failed);
  }

  // A look at the outputs that exist tells an output without a file as new with no reading:
  // its histories are not opened at all. Where its folder's names, read once, hold none like
  // its name, it is not even looked at (the run looks at it before it writes, and meets a file
  // that appeared meanwhile).
  std::optional<std::vector<OutputResult>> WithoutHistories(const std::vector<int>& numbers,
                                                            const std::string& path) override {
    looked_.reset();
    if (!w_.options.existing_only) {
      return std::nullopt;
    }
    platform::OutputTarget target;
    if (!surely_new_.SurelyNew(path)) {
      target = TargetOf(path);
      if (target.entry) {
        looked_.emplace(path, target);  // for the plan of its histories, which come next
        return std::nullopt;
      }
    }
    w_.RefuseOwnFiles(numbers.front(), path, nullptr, target);
    w_.own.AddWritten(path, target.entry, target.folder_ignores_case);
    return std::vector<OutputResult>(numbers.size(), OutputResult(OutputChange::kNew));
  }

 private:
  std::vector<OutputResult> Plan(const std::vector<int>& numbers, const std::string& path,
                                 const std::vector<LogReader*>& sources, FileProgress& progress,
                                 std::size_t& failed) {
    failed = 0;
    const platform::OutputTarget target = TargetOf(path);
    w_.RefuseOwnFiles(numbers.front(), path, sources.front(), target);
    std::vector<OutputResult> results =
        w_.options.merge
            ? PlanMerge(path, sources, target, progress, failed)
            : std::vector<OutputResult>{PlanConversion(path, *sources.front(), target, progress)};
    // Met again as the run would meet it: a file of that name by its identity, a new one by
    // name.
    w_.own.AddWritten(path, target.entry, target.folder_ignores_case);
    return results;
  }

  // The run compares its output with a plain file of that name as it writes, and leaves the
  // file alone when they are equal; a link, even to an equal file, it replaces. Any other output
  // that replaces something is looked at for what it loses (not with `replace`, which replaces
  // whatever it is), reading where a link leads.
  OutputResult PlanConversion(const std::string& path, LogReader& source,
                              const platform::OutputTarget& target, FileProgress& progress) {
    using Kind = platform::OutputTarget::Kind;
    if (target.kind == Kind::kNone && w_.options.existing_only) {
      return OutputChange::kNew;
    }
    ExistingHistory old;
    bool compared = false;
    if (target.kind == Kind::kFile) {
      try {
        compared = old.Open(path);
      } catch (const EInOutError&) {
        // Not compared, as the run cannot compare it; what replacing it loses is looked at
        // below.
      }
    }
    std::uint64_t size = 0;
    const OutputChange change = PlannedChange(source, w_.converted[0], compared ? &old : nullptr,
                                              progress, size, &w_.parts);
    old.Close();
    OutputResult result = OutputChange::kNew;
    if (compared && change == OutputChange::kUnchanged) {
      return OutputChange::kUnchanged;
    }
    if (target.kind != Kind::kNone) {
      try {
        result = w_.LossOfReplacing(path, source, progress);
      } catch (const EInOutError& e) {
        // Replaced whatever it is, unread: a failure to read it is no failure of the run.
        if (!w_.options.replace || e.Path() != path) {
          throw;
        }
      }
      result.change = OutputChange::kReplaced;
    }
    result.bytes = size;
    return result;
  }

  // Each copy's merge as a run would make it, into what the ones before it left.
  std::vector<OutputResult> PlanMerge(const std::string& path,
                                      const std::vector<LogReader*>& sources,
                                      const platform::OutputTarget& target, FileProgress& progress,
                                      std::size_t& failed) {
    // A link that leads nowhere is an output name without a file, as a run replaces it.
    const OutputChange without_file = target.entry ? OutputChange::kReplaced : OutputChange::kNew;
    ExistingHistory old;
    bool exists = target.entry && old.Open(path);
    if (!exists && w_.options.existing_only) {
      return std::vector<OutputResult>(sources.size(), OutputResult(without_file));
    }
    progress.Include(old);
    // The merged bytes are counted as the run would write them, large messages read again.
    CountingSink sink;
    const std::vector<MergeCounts> counts = w_.MergeCopies(sources, old, &sink, progress, failed);
    std::vector<OutputResult> results;
    std::size_t writes = 0;  // the one after which the output is written, once
    for (const MergeCounts& merge : counts) {
      if (!exists) {
        results.emplace_back(without_file, merge.added, 0);
      } else if (merge.changed) {
        results.emplace_back(OutputChange::kMerged, merge.added, merge.present);
      } else {
        results.emplace_back(OutputChange::kUnchanged, 0, merge.present);
      }
      if (results.back().change != OutputChange::kUnchanged) {
        writes = results.size();
      }
      exists = true;
    }
    if (writes > 0) {
      results[writes - 1].bytes = sink.Size();
    }
    return results;
  }

  // What the name `path` holds, as a run finds it before it writes; looked at once when
  // WithoutHistories looked at it just before.
  platform::OutputTarget TargetOf(const std::string& path) {
    if (looked_ && looked_->first == path) {
      platform::OutputTarget target = std::move(looked_->second);
      looked_.reset();
      return target;
    }
    const auto inspected = platform::Replacement::Inspect(path, &w_.session);
    if (!inspected) {
      throw EInOutError(inspected.failure(), path);
    }
    return *inspected;
  }

  RunWorkspace& w_;
  FolderNames surely_new_;
  std::optional<std::pair<std::string, platform::OutputTarget>> looked_;
};

}  // namespace

std::unique_ptr<OutputStrategy> MakePlanStrategy(RunWorkspace& workspace) {
  return std::make_unique<PlanStrategy>(workspace);
}

}  // namespace ravelin
