// Writing a large output on the second core while the first converts its next block.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/replacement.h"

namespace ravelin {

// One thread that writes a block at a time into an output; started when first needed and kept
// for the life of the object. A block is handed over, and while it is written the caller
// fills another: the caller waits for the first before it hands the next over.
class BlockWriter {
 public:
  BlockWriter() = default;
  ~BlockWriter();
  BlockWriter(const BlockWriter&) = delete;
  BlockWriter& operator=(const BlockWriter&) = delete;

  // Starts writing `bytes` (which stay untouched until Wait returns) into `output`.
  void Start(platform::Replacement& output, std::string_view bytes);
  // Waits until the block handed over last is written; its failure, if any, told once. At once
  // when no block is handed over.
  platform::Outcome Wait();

 private:
  void Work();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::thread thread_;
  platform::Replacement* output_ = nullptr;
  std::string_view bytes_;
  bool busy_ = false;  // a block is handed over and not yet written
  bool stop_ = false;
  platform::Outcome failure_;
};

}  // namespace ravelin
