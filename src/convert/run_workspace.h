// What every mode of a run works with: the run's list, observer and options, its folders held
// (a replacement session), the blocks a history is converted into and the thread that writes
// them, the batch of waiting outputs, and the files the run must never replace, with the
// checks that keep it from doing so.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "convert/block_writer.h"
#include "convert/conversion_merge.h"
#include "convert/engine.h"
#include "convert/file_progress.h"
#include "convert/output_batch.h"
#include "convert/own_files.h"
#include "convert/parted_conversion.h"
#include "platform/replacement.h"
#include "textio/buffers.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

class RunWorkspace {
 public:
  RunWorkspace(RunList& list, RunObserver& observer, const RunOptions& options)
      : list(list), observer(observer), options(options), batch(observer) {}

  // Opens the output at `path` of file `number` once its history `source` is open: refused
  // when it would replace a history of the list or another output of the run (one of the run's
  // outputs that the list lets the file share aside).
  platform::Replacement BeginOutput(int number, const std::string& path, const LogReader& source);
  // Refuses an output whose name holds a history of the list or an output of the run: what a
  // run checks of `target` before it writes, and a dry run alike. `source` is the open history
  // (none where a look at outputs without files opens none).
  void RefuseOwnFiles(int number, const std::string& path, const LogReader* source,
                      const platform::OutputTarget& target);

  // What replacing the existing output at `path` with the conversion of `source` (read already,
  // and read again here) loses; raises EReplaceRefused when it loses anything and the run does
  // not replace whatever a file holds. `look` (when asked for) is the file that was read, for
  // the replacement to replace only that file; nothing when there was none.
  OutputResult LossOfReplacing(const std::string& path, LogReader& source, FileProgress& progress,
                               std::optional<platform::FileLook>* look = nullptr);

  // Copies of one history, open as `sources`, merged into `existing` in one pass
  // (MergeConversions), each converted through a block of the workspace. Raises the pass's
  // failure with `failed` the place in `sources` of the file it is (0 for the output's).
  std::vector<MergeCounts> MergeCopies(const std::vector<LogReader*>& sources,
                                       ExistingHistory& existing, OutputSink* sink,
                                       FileProgress& progress, std::size_t& failed);

  RunList& list;
  RunObserver& observer;
  const RunOptions& options;
  platform::ReplacementSession session;  // folders held, and looked through, once a run
  TextBuffers buffers;
  // Two, so that one is written while the next is converted.
  LineBlock converted[2] = {LineBlock(TextBuffers::kBlockSize), LineBlock(TextBuffers::kBlockSize)};
  // For the copies after the first of a merge of several in one pass: a block to read each
  // through, and one to convert it into.
  std::deque<TextBuffers> copy_buffers;
  std::deque<LineBlock> copy_blocks;
  BlockWriter writer;
  PartedConversion parts;  // the plain lines of a large history, on several cores at once
  OutputBatch batch;
  OwnFiles own;  // and a dry run's outputs, as the run would leave them

 private:
  void RefuseListedHistory(const std::string& path, const LogReader* source,
                           const platform::FileIdentity& existing);
};

}  // namespace ravelin
