// The plain lines of a read block converted on several cores at once. The block is cut at line
// ends into parts, one a core, and each part is converted by a LineConverter of its own into a
// block of its own, begun in the state that the line before the part leaves: whether it is a
// DiChat marker line, which is all that the conversion of a line after the leading ones depends
// on. The parts' blocks, one after another, hold the bytes that one converter taking the lines
// in turn would write.
//
// A part that holds a line the bulk conversion does not take (a lone CR, LF alone, the
// end-of-file mark) is taken up to that line, and the parts after it are dropped, left to the
// line-by-line conversion: their start state was read from a line that was not plain, so it
// is not trusted.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "convert/background_task.h"
#include "textio/line_block.h"

namespace ravelin {

class PartedConversion {
 public:
  static constexpr std::size_t kMaxParts = 4;
  // A part is worth handing to another core from this size on.
  static constexpr std::size_t kMinimumPart = 32 * 1024;

  // The parts this machine converts at once: one a core, a core left for the thread that writes
  // the output, kMaxParts at most; 1, no parts at all, with two cores.
  static std::size_t PartsForThisMachine();

  // Up to `parts` parts at once, each of `minimum_part` bytes at least: the caller's thread and
  // parts - 1 threads of its own, started when first needed.
  explicit PartedConversion(std::size_t parts = PartsForThisMachine(),
                            std::size_t minimum_part = kMinimumPart);
  PartedConversion(const PartedConversion&) = delete;
  PartedConversion& operator=(const PartedConversion&) = delete;

  std::size_t Parts() const { return parts_; }
  std::size_t MinimumPart() const { return minimum_part_; }

  // Two sets of blocks for the parts of one history: one set is written out while the other is
  // filled.
  class Blocks {
   public:
    explicit Blocks(std::size_t parts);
    // The set for the next conversion, the other one than last time.
    std::span<LineBlock* const> NextSet();

   private:
    // A block alone in its cache lines: each part's thread writes its block's size with every
    // line, and blocks side by side would take the line from one core to the next each time.
    struct alignas(64) Block {
      explicit Block(std::size_t fill) : block(fill) {}
      LineBlock block;
    };
    std::vector<Block> blocks_;
    std::vector<LineBlock*> sets_[2];
    int next_ = 0;
  };

  // Converts the whole lines of `bytes` that the bulk conversion takes (LineConverter::
  // TakePlainLines), `bytes` beginning at a line start after the leading lines of a history, the
  // line before it a DiChat marker line when `after_marker`. Each part's output goes into a
  // block of `blocks` (Parts() of them); `filled` is how many, in order, hold the output. Returns
  // the bytes taken, whole lines, and leaves in `after_marker` whether the last line taken is a
  // marker line. 0 when `bytes` is too short to part, nothing converted.
  std::size_t Convert(std::string_view bytes, bool& after_marker,
                      std::span<LineBlock* const> blocks, std::size_t& filled);

 private:
  // Runs part(i) for i from 1 to `parts` - 1 on the helpers and part(0) here, and returns once
  // all have ended, raising what one raised.
  void RunParts(std::size_t parts, const std::function<void(std::size_t)>& part);

  std::size_t parts_;
  std::size_t minimum_part_;
  // Up to parts_ - 1, made with the first parts. Each waits awake a short while for its next
  // part before it sleeps: a large history's parts come every hundred microseconds or so, less
  // than waking a sleeping thread can take.
  std::deque<BackgroundTask> helpers_;
};

}  // namespace ravelin
