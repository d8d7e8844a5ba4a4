#include "convert/output_batch.h"

#include <utility>

#include "common/errors.h"

namespace ravelin {
namespace {

// Outputs that replace files wait in a batch, so that many of them cost one flush to disk.
constexpr std::size_t kBatchSize = 64;
// Outputs waiting under temporary names (where the file system has no files without names)
// are left behind by a kill: few of them wait at a time.
constexpr std::size_t kTemporaryNamesWaiting = 8;

}  // namespace

OutputChange ChangeOf(const platform::Replacement& output) {
  if (output.Unchanged()) {
    return OutputChange::kUnchanged;
  }
  return output.Replaced() ? OutputChange::kReplaced : OutputChange::kNew;
}

void OutputBatch::Add(int number, const std::string& path, platform::Replacement output) {
  waiting_.push_back({std::move(output), number, path});
}

bool OutputBatch::Replaces(const platform::FileIdentity& identity) const {
  for (const Waiting& waiting : waiting_) {
    if (waiting.output.Replaced() == identity && !waiting.output.ReplacedHasOtherNames() &&
        platform::IdentityOf(waiting.path) == identity) {
      return true;
    }
  }
  return false;
}

void OutputBatch::CommitWhenDue() {
  std::size_t named = 0;
  for (const Waiting& waiting : waiting_) {
    named += waiting.output.HasTemporaryName() ? 1 : 0;
  }
  if ((waiting_.size() == 1 && !waiting_.back().output.NeedsFlush()) ||
      waiting_.size() >= kBatchSize || named >= kTemporaryNamesWaiting) {
    Commit();
  }
}

void OutputBatch::Commit() {
  while (!waiting_.empty()) {
    std::vector<platform::Replacement*> batch;
    for (Waiting& waiting : waiting_) {
      batch.push_back(&waiting.output);
    }
    std::size_t kept = 0;
    auto failure = platform::Replacement::KeepAll(batch, kept);
    if (!failure) {
      break;
    }
    const int failed_number = waiting_[kept].number;
    EInOutError error(*failure, waiting_[kept].path);
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(kept) + 1);
    if (!observer_.Failed(failed_number, error)) {
      waiting_.clear();  // dropped: their old files stay as they were
      throw error;
    }
  }
  waiting_.clear();
}

}  // namespace ravelin
