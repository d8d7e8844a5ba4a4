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
  MarkedBlocks(ByteBlocks& blocks, int& failed, int history)
      : blocks_(blocks), failed_(failed), history_(history) {}
  bool Next(std::string_view& bytes) override {
    try {
      return blocks_.Next(bytes);
    } catch (...) {
      failed_ = failed_ < 0 ? history_ : failed_;
      throw;
    }
  }

 private:
  ByteBlocks& blocks_;
  int& failed_;
  int history_;
};

class MarkedSource final : public MessageSource {
 public:
  MarkedSource(MessageSource& source, int& failed, int history)
      : source_(source), failed_(failed), history_(history) {}
  void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override {
    try {
      source_.ReadAt(offset, buffer, size);
    } catch (...) {
      failed_ = failed_ < 0 ? history_ : failed_;
      throw;
    }
  }
  const std::string& Path() const override { return source_.Path(); }
  bool OnlyCrLf() const override { return source_.OnlyCrLf(); }

 private:
  MessageSource& source_;
  int& failed_;
  int history_;
};

// One converted history of a merge: its conversion, read for its messages and read again.
struct ConvertedSide {
  ConvertedSide(const MergedHistory& history, RunContext& context, int& failed, int number)
      : conversion(history.source, history.block),
        blocks(conversion, context),
        again(history.source.Path(), context),
        marked_blocks(blocks, failed, number),
        marked_again(again, failed, number),
        messages(marked_blocks, marked_again, kMergeHoldLimit) {}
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
  std::vector<std::unique_ptr<ConvertedSide>> sides;
  std::vector<MessageStream*> streams;
  for (const MergedHistory& history : histories) {
    sides.push_back(
        std::make_unique<ConvertedSide>(history, context, failed, static_cast<int>(sides.size())));
    streams.push_back(&sides.back()->messages);
  }
  MergedOutput output(existing, sink);
  std::vector<MergeCounts> counts = MergeHistories(existing, streams, output, not_qip, &failed);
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
  return MergeConverted({{source, block}}, existing, nullptr, context, NotQipHistory::kCount,
                        failed)
      .front();
}

}  // namespace ravelin
