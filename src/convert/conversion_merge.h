// A merge of converted histories: each open history converted as it is read, split into its
// messages and merged into the existing QIP history (history_merge.h), one history or several
// copies of one in one pass.
#pragma once

#include <vector>

#include "convert/existing_history.h"
#include "convert/history_merge.h"
#include "convert/merged_output.h"
#include "convert/run_context.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

// An open history and the block it is converted through.
struct MergedHistory {
  LogReader& source;
  LineBlock& block;
};

// The conversions of `histories` (copies of one history, each open, each with a block of its
// own) merged one after another into `existing` in one pass, each read once, the result written
// into `sink`, or nowhere when it is null (a dry run); the counts of each merge, in order. When it
// raises, `failed` is the history whose reading or merge failed (its place in `histories`), or -1
// for a failure of the existing file or the output. `context` is told after each block read of any
// file.
std::vector<MergeCounts> MergeConversions(const std::vector<MergedHistory>& histories,
                                          ExistingHistory& existing, OutputSink* sink,
                                          RunContext& context, int& failed);

// What replacing `existing` with the conversion of the open history `source` would lose, found
// as a merge that writes nothing finds it (so that a message sent twice and held once more by
// the file than by the history counts): `dropped` and `not_qip` of the counts.
MergeCounts ReplacementLoss(LogReader& source, LineBlock& block, ExistingHistory& existing,
                            RunContext& context);

}  // namespace ravelin
