#include "convert/history_merge.h"

#include "common/errors.h"
#include "convert/converted_replay.h"
#include "convert/part_comparison.h"
#include "convert/untaken_messages.h"
#include "textio/buffers.h"

namespace ravelin {
namespace {

// Parts up to this size are held whole: nearly every message, so that both files are read once.
constexpr std::size_t kHoldLimit = TextBuffers::kBlockSize;

class Merge {
 public:
  Merge(ExistingHistory& existing, ByteBlocks& converted, PartSource& converted_again,
        MergedOutput& output, NotQipHistory not_qip)
      : not_qip_(not_qip),
        existing_(existing),
        existing_parts_(existing, kHoldLimit),
        converted_parts_(converted, kHoldLimit),
        converted_again_(converted_again),
        output_(output),
        untaken_(existing, compare_) {}

  MergeCounts Run() {
    Preambles();
    while (have_existing_ || have_converted_) {
      if (have_existing_ && (!have_converted_ || existing_part_.time <= converted_part_.time)) {
        TakeExisting();
      } else {
        TakeConverted();
      }
    }
    output_.Finish();
    counts_.changed = output_.Changed();
    counts_.dropped += existing_messages_ - counts_.present;
    return counts_;
  }

 private:
  PartBytes Existing(const HistoryPart& part) { return {part.place, part.held, existing_}; }
  // A conversion ends every line with CR LF.
  PartBytes Converted(const HistoryPart& part) {
    return {part.place, part.held, converted_again_, true};
  }

  void Preambles() {
    HistoryPart existing;
    HistoryPart converted;
    existing_parts_.Next(existing);
    converted_parts_.Next(converted);
    have_existing_ = existing_parts_.Next(existing_part_);
    have_converted_ = converted_parts_.Next(converted_part_);
    const bool held = compare_.Holds(Existing(existing), Converted(converted));
    if (!have_existing_ && existing.place.size > 0) {
      counts_.not_qip = true;
      if (not_qip_ == NotQipHistory::kFail && (have_converted_ || !held)) {
        throw ENotQipHistory(existing_.Path());
      }
    }
    // The converted history alone keeps the existing preamble only where it holds its lines.
    if (existing.place.size > 0 && !compare_.Holds(Converted(converted), Existing(existing))) {
      ++counts_.dropped;
    }
    output_.TakeExisting(existing);
    if (!held) {
      output_.TakeConverted(converted, converted_again_);
    }
  }

  void TakeExisting() {
    ++existing_messages_;
    output_.TakeExisting(existing_part_);
    const bool same = heads_same_ || (have_converted_ && HeadsSame());
    heads_same_ = false;
    if (!same) {
      untaken_.Add(existing_part_, have_converted_ && converted_part_.time == 0);
    }
    have_existing_ = existing_parts_.Next(existing_part_);
    if (same) {
      // The same message next in both files, as when a file is merged with its own copy: it
      // stands for that converted message and no other.
      ++counts_.present;
      NextConverted();
    }
  }

  bool HeadsSame() {
    return existing_part_.time == converted_part_.time &&
           compare_.Same(Existing(existing_part_), Converted(converted_part_));
  }

  void TakeConverted() {
    output_.TakeConverted(converted_part_, converted_again_);
    ++counts_.added;
    NextConverted();
  }

  // The next converted message. One that the existing file's next message equals is left to
  // it; one that an existing message given out already stands for is passed at once, before any
  // other message is given out. So a file merged with a history looks to that history's next
  // merge as the file before it did, every message given out and found alike, and that merge
  // adds nothing: the history's added messages are found next in the file, the others where
  // they were found before.
  void NextConverted() {
    for (;;) {
      const std::uint64_t time = converted_part_.time;
      have_converted_ = converted_parts_.Next(converted_part_);
      if (!have_converted_ || converted_part_.time != time) {
        untaken_.ConvertedTimeChanged();
      }
      if (!have_converted_) {
        return;
      }
      if (have_existing_ && HeadsSame()) {
        heads_same_ = true;  // given out next, its time being the converted one's
        return;
      }
      if (!untaken_.Take(Converted(converted_part_), converted_part_.time)) {
        return;
      }
      ++counts_.present;
    }
  }

  NotQipHistory not_qip_;
  ExistingHistory& existing_;
  HistoryParts existing_parts_;
  HistoryParts converted_parts_;
  PartSource& converted_again_;
  MergedOutput& output_;
  HistoryPart existing_part_;
  HistoryPart converted_part_;
  bool have_existing_ = false;
  bool have_converted_ = false;
  bool heads_same_ = false;  // the two parts at hand are known to be the same message
  PartComparison compare_;
  UntakenMessages untaken_;
  MergeCounts counts_;
  std::uint64_t existing_messages_ = 0;
};

}  // namespace

MergeCounts MergeHistories(ExistingHistory& existing, ByteBlocks& converted,
                           PartSource& converted_again, MergedOutput& output,
                           NotQipHistory not_qip) {
  return Merge(existing, converted, converted_again, output, not_qip).Run();
}

namespace {

MergeCounts MergeConverted(LogReader& source, LineBlock& block, ExistingHistory& existing,
                           OutputSink* sink, RunContext& context, NotQipHistory not_qip) {
  existing.TellBetweenBlocks(&context);
  ConvertedHistory conversion(source, block);
  ConvertedBlocks converted(conversion, context);
  ConvertedReplay again(source.Path(), context);
  MergedOutput output(existing, sink);
  const MergeCounts counts = MergeHistories(existing, converted, again, output, not_qip);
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
