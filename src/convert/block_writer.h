// Writing a large output on the second core while the first converts its next block.
#pragma once

#include <string_view>

#include "convert/background_task.h"
#include "platform/replacement.h"

namespace ravelin {

// A thread that writes a block at a time into an output; started when first needed and kept
// for the life of the object. A block is handed over, and while it is written the caller
// fills another: the caller waits for the first before it hands the next over.
class BlockWriter {
 public:
  // Starts writing `bytes` (which stay untouched until Wait returns) into `output`.
  void Start(platform::Replacement& output, std::string_view bytes);
  // Waits until the block handed over last is written; its failure, if any, told once. At once
  // when no block is handed over.
  platform::Outcome Wait();

 private:
  platform::Outcome failure_;  // the last block's, set on the thread
  BackgroundTask thread_;      // last: ended before what its task writes to goes
};

}  // namespace ravelin
