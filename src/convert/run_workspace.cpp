#include "convert/run_workspace.h"

#include <utility>

#include "common/errors.h"
#include "convert/conversion_merge.h"
#include "convert/existing_history.h"

namespace ravelin {

// A run never replaces a history it has listed (the same folder for both, and an output name
// that is another history's name, or that a history's link leads to), nor a file it wrote
// itself (two histories whose outputs meet in one name, as on a folder that ignores case):
// either would lose data for good.
platform::Replacement RunWorkspace::BeginOutput(int number, const std::string& path,
                                                const LogReader& source) {
  auto output = platform::Replacement::Create(path, &session);
  if (!output) {
    throw EInOutError(output.failure(), path);
  }
  RefuseOwnFiles(number, path, &source, output->Target());
  return std::move(*output);
}

void RunWorkspace::RefuseOwnFiles(int number, const std::string& path, const LogReader* source,
                                  const platform::OutputTarget& target) {
  if (options.merge && list.SharesOutputWithPrevious(number)) {
    // Another copy of the history before, merged into the output that one left.
    if (target.entry) {
      RefuseListedHistory(path, source, *target.entry);
    }
    return;
  }
  const platform::Failure met_own = platform::AccessDeniedFailure(platform::kOtherOutputReason);
  if (own.IsWrittenAt(path) ||
      (target.folder_ignores_case && own.IsWrittenUnderAnySpelling(path))) {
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
  if (own.IsWritten(*existing) || batch.Replaces(*existing, path)) {
    throw EInOutError(met_own, path);
  }
}

void RunWorkspace::RefuseListedHistory(const std::string& path, const LogReader* source,
                                       const platform::FileIdentity& existing) {
  if ((source != nullptr && source->Identity() == existing) ||
      own.IsListedHistory(existing, [this] { return list.AllSourcePaths(); })) {
    throw EInOutError(platform::AccessDeniedFailure(platform::kListedHistoryReason), path);
  }
}

OutputResult RunWorkspace::LossOfReplacing(const std::string& path, LogReader& source,
                                           FileProgress& progress,
                                           std::optional<platform::FileLook>* look) {
  source.Reopen();
  ExistingHistory existing;
  if (!existing.Open(path)) {
    return {OutputChange::kNew};  // gone meanwhile: nothing of it to lose
  }
  // The history's bytes were counted once already: its second reading moves no count, but
  // still gives the front end its moments between blocks.
  progress.ReadingAgain();
  const MergeCounts counts = ReplacementLoss(source, converted[0], existing, progress);
  if ((counts.dropped > 0 || counts.not_qip) && !options.replace) {
    throw EReplaceRefused(counts.dropped, counts.not_qip, path);
  }
  if (look != nullptr) {
    *look = existing.Look();
  }
  return {OutputChange::kReplaced, 0, 0, counts.dropped, counts.not_qip};
}

std::vector<MergeCounts> RunWorkspace::MergeCopies(const std::vector<LogReader*>& sources,
                                                   ExistingHistory& existing, OutputSink* sink,
                                                   FileProgress& progress, std::size_t& failed) {
  while (copy_blocks.size() + 1 < sources.size()) {
    copy_blocks.emplace_back(TextBuffers::kBlockSize);
  }
  std::vector<MergedHistory> histories;
  for (std::size_t i = 0; i < sources.size(); ++i) {
    histories.push_back({*sources[i], i == 0 ? converted[0] : copy_blocks[i - 1]});
  }
  int history = -1;
  try {
    return MergeConversions(histories, existing, sink, progress, history);
  } catch (...) {
    failed = history < 0 ? 0 : static_cast<std::size_t>(history);
    throw;
  }
}

}  // namespace ravelin
