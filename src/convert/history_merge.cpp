#include "convert/history_merge.h"

#include <memory>
#include <utility>

#include "common/errors.h"
#include "textio/buffers.h"

namespace ravelin {
MergedMessages::MergedMessages(MessageStream& kept, MessageStream& added,
                               const std::string& kept_path, NotQipHistory not_qip,
                               FailureMark mark)
    : kept_(kept), added_(added), kept_path_(kept_path), not_qip_(not_qip), mark_(mark) {}

void MergedMessages::Begin() {
  begun_ = true;
  PreamblePieces kept_preamble;
  while ((have_kept_ = kept_.Next(kept_message_)) && kept_message_.preamble) {
    kept_preamble.push_back(std::move(kept_message_));
  }
  // A converted history's stream: one preamble, then its messages.
  PreamblePieces added_preamble(1);
  added_.Next(added_preamble[0]);
  have_added_ = added_.Next(added_message_);
  std::uint64_t kept_size = 0;
  for (const HistoryMessage& piece : kept_preamble) {
    kept_size += piece.place.size;
  }
  const bool held = PreambleHolds(compare_, kept_preamble, added_preamble[0]);
  if (!have_kept_ && kept_size > 0) {
    counts_.not_qip = true;
    if (not_qip_ == NotQipHistory::kFail && (have_added_ || !held)) {
      mark_.Mark();  // this merge fails, as it would into the file the others left
      throw ENotQipHistory(kept_path_);
    }
  }
  // The converted history alone keeps the existing preamble only where it holds its lines.
  for (const HistoryMessage& piece : kept_preamble) {
    if (piece.place.size > 0 && !PreambleHolds(compare_, added_preamble, piece)) {
      ++counts_.dropped;
      break;
    }
  }
  preamble_ = std::move(kept_preamble);
  if (!held) {
    preamble_.push_back(std::move(added_preamble[0]));
    counts_.changed = true;
  }
}

bool MergedMessages::Next(HistoryMessage& message) {
  if (!begun_) {
    Begin();
  }
  if (preamble_given_ < preamble_.size()) {
    message = std::move(preamble_[preamble_given_++]);
    return true;
  }
  // Two messages known to be the same have the same time.
  if (have_kept_ &&
      (heads_same_ || !have_added_ || kept_message_.Time() <= added_message_.Time())) {
    GiveKept(message);
    return true;
  }
  if (have_added_) {
    GiveAdded(message);
    return true;
  }
  if (!counted_) {
    counted_ = true;
    counts_.dropped += kept_messages_ - counts_.present;
  }
  return false;
}

bool MergedMessages::HeadsSame() {
  // The same lines have the same header, and so the same time.
  return compare_.Same(MessageBytes::Of(kept_message_), MessageBytes::Of(added_message_));
}

void MergedMessages::GiveKept(HistoryMessage& message) {
  ++kept_messages_;
  const bool same = heads_same_ || (have_added_ && HeadsSame());
  heads_same_ = false;
  if (!same) {
    untaken_.Add(kept_message_, have_added_ && added_message_.Time() == 0);
  }
  message.TakeFrom(kept_message_);
  have_kept_ = kept_.Next(kept_message_);
  if (same) {
    // The same message next in both streams, as when a file is merged with its own copy: it
    // stands for that added message and no other.
    ++counts_.present;
    NextAdded(added_message_);
  }
}

void MergedMessages::GiveAdded(HistoryMessage& message) {
  message.TakeFrom(added_message_);
  ++counts_.added;
  counts_.changed = true;
  NextAdded(message);
}

// The next added message. One that the kept stream's next message equals is left to it; one
// that a kept message given out already stands for is passed at once, before any other message
// is given out. So a file merged with a history looks to that history's next merge as the file
// before it did, every message given out and found alike, and that merge adds nothing: the
// history's added messages are found next in the file, the others where they were found before.
void MergedMessages::NextAdded(const HistoryMessage& taken) {
  // Only messages without a time wait for the time to change, and none is held while none waits.
  const bool timeless_held = untaken_.HoldsTimeless();
  std::uint64_t time = timeless_held ? taken.Time() : 0;
  for (;;) {
    have_added_ = added_.Next(added_message_);
    if (timeless_held && (!have_added_ || added_message_.Time() != time)) {
      untaken_.ConvertedTimeChanged();
    }
    if (!have_added_) {
      return;
    }
    if (have_kept_ && HeadsSame()) {
      heads_same_ = true;  // given out next, its time being the added one's
      return;
    }
    if (!untaken_.Take(added_message_)) {
      return;
    }
    ++counts_.present;
    time = timeless_held ? added_message_.Time() : 0;
  }
}

std::vector<MergeCounts> MergeHistories(ExistingHistory& existing,
                                        const std::vector<MessageStream*>& added,
                                        MergedOutput& output, NotQipHistory not_qip, int& failed) {
  SplitMessages kept(existing, existing, kMergeHoldLimit);
  std::vector<std::unique_ptr<MergedMessages>> merges;
  MessageStream* result = &kept;
  for (MessageStream* history : added) {
    const FailureMark mark{&failed, static_cast<int>(merges.size())};
    merges.push_back(
        std::make_unique<MergedMessages>(*result, *history, existing.Path(), not_qip, mark));
    result = merges.back().get();
  }
  HistoryMessage message;
  while (result->Next(message)) {
    output.Take(message);
  }
  output.Finish();
  std::vector<MergeCounts> counts;
  for (const auto& merge : merges) {
    counts.push_back(merge->Counts());
  }
  return counts;
}

}  // namespace ravelin
