// A conversion whose output replaces the file of its name, or is a new file: written, then
// looked at only when it differs from the old file, and put into the run's batch.
#include <optional>
#include <utility>

#include "convert/converted_history.h"
#include "convert/output_strategy.h"
#include "convert/output_writer.h"
#include "convert/rules.h"

namespace ravelin {
namespace {

bool StartsWithQipMarkerLine(std::string_view bytes) {
  return bytes.starts_with(kQipRightMarkerLine) || bytes.starts_with(kQipLeftMarkerLine);
}

// Whether the new output holds the old file as its first messages, as an earlier conversion of
// a shorter copy is held: the old file's bytes begin the new one, both begin with a marker line,
// and a marker line follows the old bytes. A merge would find every message of the old file in
// the new one, so neither is read again. `head` is the first bytes of the new output.
bool HoldsOldAsFirstMessages(const platform::Replacement& output, std::string_view head) {
  const std::optional<std::string_view> after = output.WrittenAfterOld();
  return after && StartsWithQipMarkerLine(head) && StartsWithQipMarkerLine(*after);
}

class ReplaceStrategy final : public OutputStrategy {
 public:
  explicit ReplaceStrategy(RunWorkspace& workspace) : w_(workspace) {}

  OutputResult Make(int number, const std::string& path, LogReader& source,
                    FileProgress& progress) override {
    platform::Replacement output = w_.BeginOutput(number, path, source);
    WriteConverted(source, output, path, progress);
    if (!w_.options.replace && output.Replaced() && !output.Unchanged()) {
      // Written first and looked at only when it differs: a run over unchanged outputs costs
      // nothing more. A refusal discards what was written. What the look found is what may be
      // replaced: a file another program changes meanwhile fails as changed when its batch is
      // put in place.
      if (HoldsOldAsFirstMessages(output, head_)) {
        output.KeepOnlyOverFound();
      } else {
        std::optional<platform::FileLook> look;
        w_.LossOfReplacing(path, source, progress, &look);
        if (look) {
          output.KeepOnlyOver(*look);
        } else if (!output.Replaced()) {
          output.KeepOnlyIfFree();
        }
      }
    }
    source.Close();
    output.Complete();
    const OutputChange change = ChangeOf(output);
    w_.own.AddWritten(path, output.OutputIdentity(), output.FolderIgnoresCase());
    w_.batch.Add(number, path, std::move(output));
    return change;
  }

 private:
  // The converted bytes of `source` into `output`, a block at a time. A history of several
  // blocks is written on the second core while its next block is converted: the writing then
  // costs little more than the conversion alone.
  void WriteConverted(LogReader& source, platform::Replacement& output, const std::string& path,
                      FileProgress& progress) {
    ConvertedHistory converted(source, w_.converted[0], &w_.parts);
    OutputWriter writer(w_.writer, output, path, source.SizeWhenOpened());
    ConvertedPieces pieces;
    head_.clear();
    for (int next = 0; converted.Next(w_.converted[next], pieces); next = 1 - next) {
      for (std::string_view bytes : pieces) {
        if (head_.size() < kQipRightMarkerLine.size()) {
          head_.append(bytes.substr(0, kQipRightMarkerLine.size() - head_.size()));
        }
      }
      writer.WriteBlock(pieces.Views());
      progress.BetweenBlocks();
    }
    writer.Finish();
  }

  RunWorkspace& w_;
  std::string head_;  // the first bytes of the output written last
};

}  // namespace

std::unique_ptr<OutputStrategy> MakeReplaceStrategy(RunWorkspace& workspace) {
  return std::make_unique<ReplaceStrategy>(workspace);
}

}  // namespace ravelin
