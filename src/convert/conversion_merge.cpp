/*
 * Merges converted histories into an existing one, reading each through a chain of adapters:
 * conversion, blocks, failure marking, message splitting. MergeConverted builds one chain per
 * history and passes them all to MergeHistories. The marking wrappers note which history failed
 * while the exception travels on unchanged. MergeConversions and ReplacementLoss differ in the
 * sink and in the NotQipHistory mode they pass.
 */
#include "convert/conversion_merge.h"

#include <memory>

#include "convert/converted_replay.h"
#include "convert/message_stream.h"

namespace ravelin {

namespace {

// A stream of one history of a merge, which marks that history as the one that failed when
// reading it fails.
class MarkedBlocks final : public ByteBlocks {
 public:
  MarkedBlocks(ByteBlocks& blocks, FailureMark mark) : blocks_(blocks), mark_(mark) {}
  bool Next(std::string_view& bytes) override {
    try {
      return blocks_.Next(bytes);
    } catch (...) {
      mark_.Mark();
      throw;
    }
  }

 private:
  ByteBlocks& blocks_;
  FailureMark mark_;
};

// The same marking for reads at an offset; the other calls pass straight through.
class MarkedSource final : public MessageSource {
 public:
  MarkedSource(MessageSource& source, FailureMark mark) : source_(source), mark_(mark) {}
  void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    try {
      source_.ReadAt(offset, buffer, size);
    } catch (...) {
      mark_.Mark();
      throw;
    }
  }
  const std::string& Path() const override { return source_.Path(); }
  bool OnlyCrLf() const override { return source_.OnlyCrLf(); }

 private:
  MessageSource& source_;
  FailureMark mark_;
};

// One converted history of a merge: its conversion, read for its messages and read again.
struct ConvertedSide {
  ConvertedSide(const MergedHistory& history, RunContext& context, FailureMark mark)
      : conversion(history.source, history.block),
        blocks(conversion, context),
        again(history.source.Path(), context),
        marked_blocks(blocks, mark),
        marked_again(again, mark),
        messages(marked_blocks, marked_again, kMergeHoldLimit) {}
  // The order matters: members are built in the order declared, and the later ones take references
  // to those above them. Destruction runs in reverse, so messages goes before what it reads from.
  ConvertedHistory conversion;
  ConvertedBlocks blocks;
  ConvertedReplay again;
  MarkedBlocks marked_blocks;
  MarkedSource marked_again;
  SplitMessages messages;
};

std::vector<MergeCounts> MergeConverted(const std::vector<MergedHistory>& histories,
                                        ExistingHistory& existing, OutputSink* sink,
                                        RunContext& context, NotQipHistory not_qip, int& failed) {
  failed = -1;
  existing.TellBetweenBlocks(&context);
  // Held by pointer, because the members of a side refer to one another and streams points into
  // it: a side must not move when the vector grows.
  std::vector<std::unique_ptr<ConvertedSide>> sides;
  std::vector<MessageStream*> streams;
  for (const MergedHistory& history : histories) {
    // The size before the push is the history's own place: 0 for the first, 1 for the second.
    const FailureMark mark{&failed, static_cast<int>(sides.size())};
    sides.push_back(std::make_unique<ConvertedSide>(history, context, mark));
    streams.push_back(&sides.back()->messages);
  }
  MergedOutput output(existing, sink);
  std::vector<MergeCounts> counts = MergeHistories(existing, streams, output, not_qip, failed);
  existing.TellBetweenBlocks(nullptr);
  existing.CheckUnchanged();
  return counts;
}

}  // namespace

std::vector<MergeCounts> MergeConversions(const std::vector<MergedHistory>& histories,
                                          ExistingHistory& existing, OutputSink* sink,
                                          RunContext& context, int& failed) {
  return MergeConverted(histories, existing, sink, context, NotQipHistory::kFail, failed);
}

MergeCounts ReplacementLoss(LogReader& source, LineBlock& block, ExistingHistory& existing,
                            RunContext& context) {
  int failed = -1;
  // A null sink makes this a dry run. With a single history the result holds one set of counts,
  // and its place in the list tells the caller nothing, so failed is dropped.
  return MergeConverted({{source, block}}, existing, nullptr, context, NotQipHistory::kCount,
                        failed)
      .front();
}

}  // namespace ravelin
