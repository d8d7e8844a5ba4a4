#include "convert/history_merge.h"

#include <memory>
#include <utility>

#include "common/errors.h"
#include "convert/converted_replay.h"
#include "textio/buffers.h"

namespace ravelin {
namespace {

// Messages up to this size are held whole: nearly every one, so that both files are read once.
constexpr std::size_t kHoldLimit = TextBuffers::kBlockSize;

// `from` into `to`, whose room for bytes `from` gets in turn, for the next message its stream
// splits into it.
void GiveOut(HistoryMessage& from, HistoryMessage& to) {
  to.place = from.place;
  to.time = from.time;
  to.source = from.source;
  to.preamble = from.preamble;
  to.held.swap(from.held);
}

}  // namespace

MergedMessages::MergedMessages(MessageStream& kept, MessageStream& added,
                               const std::string& kept_path, NotQipHistory not_qip)
    : kept_(kept), added_(added), kept_path_(kept_path), not_qip_(not_qip) {}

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
  if (have_kept_ && (!have_added_ || kept_message_.time <= added_message_.time)) {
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
  return kept_message_.time == added_message_.time &&
         compare_.Same(MessageBytes::Of(kept_message_), MessageBytes::Of(added_message_));
}

void MergedMessages::GiveKept(HistoryMessage& message) {
  ++kept_messages_;
  const bool same = heads_same_ || (have_added_ && HeadsSame());
  heads_same_ = false;
  if (!same) {
    untaken_.Add(kept_message_, have_added_ && added_message_.time == 0);
  }
  GiveOut(kept_message_, message);
  have_kept_ = kept_.Next(kept_message_);
  if (same) {
    // The same message next in both streams, as when a file is merged with its own copy: it
    // stands for that added message and no other.
    ++counts_.present;
    NextAdded(added_message_.time);
  }
}

void MergedMessages::GiveAdded(HistoryMessage& message) {
  GiveOut(added_message_, message);
  ++counts_.added;
  counts_.changed = true;
  NextAdded(message.time);
}

// The next added message. One that the kept stream's next message equals is left to it; one
// that a kept message given out already stands for is passed at once, before any other message
// is given out. So a file merged with a history looks to that history's next merge as the file
// before it did, every message given out and found alike, and that merge adds nothing: the
// history's added messages are found next in the file, the others where they were found before.
void MergedMessages::NextAdded(std::uint64_t time) {
  for (;;) {
    have_added_ = added_.Next(added_message_);
    if (!have_added_ || added_message_.time != time) {
      untaken_.ConvertedTimeChanged();
    }
    if (!have_added_) {
      return;
    }
    if (have_kept_ && HeadsSame()) {
      heads_same_ = true;  // given out next, its time being the added one's
      return;
    }
    if (!untaken_.Take(MessageBytes::Of(added_message_), added_message_.time)) {
      return;
    }
    ++counts_.present;
    time = added_message_.time;
  }
}

std::vector<MergeCounts> MergeHistories(ExistingHistory& existing,
                                        const std::vector<MessageStream*>& added,
                                        MergedOutput& output, NotQipHistory not_qip) {
  SplitMessages kept(existing, existing, kHoldLimit);
  std::vector<std::unique_ptr<MergedMessages>> merges;
  MessageStream* result = &kept;
  for (MessageStream* history : added) {
    merges.push_back(std::make_unique<MergedMessages>(*result, *history, existing.Path(), not_qip));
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

namespace {

MergeCounts MergeConverted(LogReader& source, LineBlock& block, ExistingHistory& existing,
                           OutputSink* sink, RunContext& context, NotQipHistory not_qip) {
  existing.TellBetweenBlocks(&context);
  ConvertedHistory conversion(source, block);
  ConvertedBlocks converted(conversion, context);
  ConvertedReplay again(source.Path(), context);
  SplitMessages messages(converted, again, kHoldLimit);
  MergedOutput output(existing, sink);
  const MergeCounts counts = MergeHistories(existing, {&messages}, output, not_qip).front();
  existing.TellBetweenBlocks(nullptr);
  existing.CheckUnchanged();
  return counts;
}

}  // namespace

MergeCounts MergeConversion(LogReader& source, LineBlock& block, ExistingHistory& existing,
                            OutputSink* sink, RunContext& context) {
  return MergeConverted(source, block, existing, sink, context, NotQipHistory::kFail);
}

MergeCounts ReplacementLoss(LogReader& source, LineBlock& block, ExistingHistory& existing,
                            RunContext& context) {
  return MergeConverted(source, block, existing, nullptr, context, NotQipHistory::kCount);
}

}  // namespace ravelin
