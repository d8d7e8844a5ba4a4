// Combining a converted history with an existing QIP history of the same name, so that copies
// of one history from several computers end in one file with every message once.
//
// - The existing file's preamble stays first, followed by the converted one's unless the
//   existing one holds it already (the same lines, alone or among others).
// - Messages come in the order of their header times: a stable merge of the two files, each
//   keeping its own order, the existing file's message first at equal times. A message whose
//   header shows no time counts as before every time: it follows the message before it in its
//   file at once.
// - A converted message equal to a message of the existing file is not added: to
//   the existing file's next message, or to one of the existing messages given out before that
//   no converted message has taken yet, the last UntakenMessages::kMostHeld of them, whatever
//   their times; one whose header shows no time only to one without a time given out while it
//   waited. Each existing message stands for one converted message only, so that a message
//   sent twice in one second and found once in the existing file is kept twice. A converted
//   message found among those given out is passed as soon as it comes, before any other
//   message is given out. Those given out are held as places, found by hash, and read again to
//   be compared: memory holds a fixed number of places, and a few small messages whole.
// - Merging a history into the result again adds nothing and leaves the file as it is, whatever
//   the history's times: a message's time is read from its own bytes, so both merges give out
//   the existing file's messages alike and find the history's messages where the first merge
//   put or found them.
// - Messages are compared line ends aside: a line that ends with LF alone is the same line as
//   one that ends with CR LF. The lines added end as the existing file's last line does.
// - Every byte of the existing file is kept, in its order; a Ctrl-Z at its very end, its
//   end-of-file mark, stays at the end of the result.
// - An existing file with bytes but no marker line is not a QIP history: merging into it fails
//   ("not a QIP history, not merged"), unless it holds exactly what the merge would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/existing_history.h"
#include "convert/merged_output.h"
#include "convert/message_comparison.h"
#include "convert/message_stream.h"
#include "convert/preamble.h"
#include "convert/run_context.h"
#include "convert/untaken_messages.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

// Messages up to this size are held whole: nearly every one, so that both files are read once.
inline constexpr std::size_t kMergeHoldLimit = TextBuffers::kBlockSize;

struct MergeCounts {
  std::uint64_t added = 0;    // converted messages written into the result
  std::uint64_t present = 0;  // converted messages the existing file held already
  bool changed = false;       // the result differs from the existing file
  // What the converted history alone would lose of the existing file: its messages that no
  // converted message stands for, and one more for a preamble the converted one lacks.
  std::uint64_t dropped = 0;
  bool not_qip = false;  // the existing file has bytes but no marker line
};

// What a merge does with an existing file that is no QIP history.
enum class NotQipHistory {
  kFail,   // fails with "not a QIP history, not merged", unless the result is that file
  kCount,  // goes on, and tells it in MergeCounts::not_qip
};

// Which of several merges in one pass, or whose history, failed: the first marked, where a
// place to mark is given.
struct FailureMark {
  int* failed = nullptr;  // -1 until one is marked
  int index = 0;
  void Mark() const {
    if (failed != nullptr && *failed < 0) {
      *failed = index;
    }
  }
};

// The messages of a merge of two streams: `kept` (rank 0: the existing file's, or what merges
// into it have given out) and `added` (rank 1: a converted history's), by (time, rank), as the
// rules above say. Both streams' preambles are read at the first call; a merge of merges is
// a merge of several histories, one after another, into the existing file.
class MergedMessages final : public MessageStream {
 public:
  // `kept_path` names the existing file in a failure; `mark` is marked when the existing file
  // is no QIP history to merge into.
  MergedMessages(MessageStream& kept, MessageStream& added, const std::string& kept_path,
                 NotQipHistory not_qip, FailureMark mark = {});
  MergedMessages(const MergedMessages&) = delete;
  MergedMessages& operator=(const MergedMessages&) = delete;

  bool Next(HistoryMessage& message) override;
  // What the merge did: complete once Next gave false.
  const MergeCounts& Counts() const { return counts_; }

 private:
  void Begin();
  void GiveKept(HistoryMessage& message);
  void GiveAdded(HistoryMessage& message);
  // The added message after `taken`, as NextAdded in the .cpp tells.
  void NextAdded(const HistoryMessage& taken);
  bool HeadsSame();

  MessageStream& kept_;
  MessageStream& added_;
  const std::string& kept_path_;
  NotQipHistory not_qip_;
  bool begun_ = false;
  PreamblePieces preamble_;  // to give out first
  std::size_t preamble_given_ = 0;
  HistoryMessage kept_message_;
  HistoryMessage added_message_;
  bool have_kept_ = false;
  bool have_added_ = false;
  bool heads_same_ = false;  // the two messages at hand are known to be the same
  MessageComparison compare_;
  UntakenMessages untaken_{compare_};
  MergeCounts counts_;
  std::uint64_t kept_messages_ = 0;
  bool counted_ = false;
  FailureMark mark_;
};

// Merges each of `added` (converted histories' streams) in its order into the stream of
// `existing`, in one pass: the result, handed to `output`, is that of merging them one after
// another. The counts of each merge, in that order. When it raises, `failed` tells which merge
// found the existing file no QIP history, where that was the failure.
std::vector<MergeCounts> MergeHistories(ExistingHistory& existing,
                                        const std::vector<MessageStream*>& added,
                                        MergedOutput& output, NotQipHistory not_qip, int& failed);

}  // namespace ravelin
