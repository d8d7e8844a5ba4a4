// Writing a large output on the second core while the first converts its next block.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "convert/background_task.h"
#include "platform/replacement.h"

namespace ravelin {

// A thread that writes a block at a time into an output; started when first needed and kept
// for the life of the object. A block is handed over, and while it is written the caller
// fills another: the caller waits for the first before it hands the next over.
class BlockWriter {
 public:
  // Starts writing `pieces`, one after another, into `output`; their bytes stay untouched
  // until Wait returns.
  void Start(platform::Replacement& output, std::span<const std::string_view> pieces);
  // Waits until the block handed over last is written; its failure, if any, told once. At once
  // when no block is handed over.
  platform::Outcome Wait();

 private:
  std::vector<std::string_view> pieces_;  // the thread's, until Wait returns
  platform::Outcome failure_;             // the last block's, set on the thread
  BackgroundTask thread_;                 // last: ended before what its task writes to goes
};

}  // namespace ravelin
