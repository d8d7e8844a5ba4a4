#include "convert/output_batch.h"

#include <algorithm>
#include <utility>

#include "common/errors.h"

namespace ravelin {
namespace {

// Outputs under temporary names (where the file system has no files without names) are left
// behind by a kill: few of them wait at a time.
constexpr std::size_t kTemporaryNamesWaiting = 8;
// A batch going in place holds a file for each of its outputs (a few more while one is renamed)
// and the next batch, filling meanwhile, as many: with the run's own, four times a batch leaves
// room to spare.
constexpr std::size_t kFilesForThread = 4 * OutputBatch::kSize;

}  // namespace

OutputBatch::OutputBatch(RunObserver& observer)
    : observer_(observer), on_thread_(platform::OpenFilesAllowed() >= kFilesForThread) {}

OutputChange ChangeOf(const platform::Replacement& output) {
  if (output.Unchanged()) {
    return OutputChange::kUnchanged;
  }
  return output.Replaced() ? OutputChange::kReplaced : OutputChange::kNew;
}

void OutputBatch::Add(int number, const std::string& path, platform::Replacement output) {
  std::optional<platform::FileIdentity> replaced = output.Replaced();
  const bool other_names = output.ReplacedHasOtherNames();
  std::optional<platform::FileIdentity> written = output.OutputIdentity();
  waiting_.push_back({std::move(output), number, path, replaced, other_names, written});
}

bool OutputBatch::Replaces(const platform::FileIdentity& identity, const std::string& path) const {
  auto replaces = [&](const Waiting& waiting) {
    if (waiting.replaced != identity || waiting.replaced_has_other_names) {
      return false;
    }
    const std::optional<platform::FileIdentity> now = platform::IdentityOf(waiting.path);
    if (now == identity) {
      return true;  // the file is still there, so `path` led to that very file
    }
    // One handed over may be in place already: its path then leads to the file it wrote, and
    // so does `path` if it is the same name. The file it replaced is gone then, and its number
    // may have been given since to a file that another program wrote under `path`, or that
    // file may have had a second name that `path` is.
    return now && now == waiting.written && platform::IdentityOf(path) == now;
  };
  return std::any_of(waiting_.begin(), waiting_.end(), replaces) ||
         std::any_of(placing_.begin(), placing_.end(), replaces);
}

void OutputBatch::CommitWhenDue() {
  std::size_t named = 0;
  for (const Waiting& waiting : waiting_) {
    named += waiting.output.HasTemporaryName() ? 1 : 0;
  }
  const bool single_new = waiting_.size() == 1 && !waiting_.back().output.NeedsFlush();
  if (!single_new && named < kTemporaryNamesWaiting && waiting_.size() < kSize) {
    return;
  }
  // A full batch of files without names goes in place on the thread. A single new file goes
  // here, at once: handing it over would cost more than it saves. So do outputs under temporary
  // names, lest more of them wait while others go in place (a kill leaves them all behind).
  if (waiting_.size() < kSize || named > 0 || !on_thread_) {
    Commit();
    return;
  }
  Settle();
  placing_ = std::move(waiting_);
  waiting_.clear();
  placer_.Start([this] { placing_failure_ = KeepAll(placing_, placing_kept_); });
}

void OutputBatch::Commit() {
  Settle();
  std::size_t kept = 0;
  const platform::Outcome failure = KeepAll(waiting_, kept);
  Finish(waiting_, failure, kept);
}

void OutputBatch::Settle() {
  if (placing_.empty()) {
    return;
  }
  try {
    placer_.Wait();
  } catch (...) {
    placing_.clear();  // what is not in place is dropped, its old file untouched
    throw;
  }
  Finish(placing_, std::exchange(placing_failure_, std::nullopt), placing_kept_);
}

void OutputBatch::Finish(std::vector<Waiting>& outputs, platform::Outcome failure,
                         std::size_t kept) {
  while (failure) {
    const int failed_number = outputs[kept].number;
    EInOutError error(*failure, outputs[kept].path);
    outputs.erase(outputs.begin(), outputs.begin() + static_cast<std::ptrdiff_t>(kept) + 1);
    if (!observer_.Failed(failed_number, error)) {
      // Dropped, and those waiting after them: their old files stay as they were.
      outputs.clear();
      waiting_.clear();
      throw error;
    }
    failure = KeepAll(outputs, kept);
  }
  outputs.clear();
}

platform::Outcome OutputBatch::KeepAll(std::vector<Waiting>& outputs, std::size_t& kept) {
  kept = 0;
  if (outputs.empty()) {
    return std::nullopt;
  }
  std::vector<platform::Replacement*> batch;
  batch.reserve(outputs.size());
  for (Waiting& waiting : outputs) {
    batch.push_back(&waiting.output);
  }
  return platform::Replacement::KeepAll(batch, kept);
}

}  // namespace ravelin
