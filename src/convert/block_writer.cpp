/*
 * Hands each block to the background thread, whose task leaves its outcome in failure_; Wait reads
 * it only afterwards.
 */
#include "convert/block_writer.h"

#include <utility>

namespace ravelin {

void BlockWriter::Start(platform::Replacement& output, std::string_view bytes) {
  thread_.Start([this, &output, bytes] { failure_ = output.Write(bytes.data(), bytes.size()); });
}

platform::Outcome BlockWriter::Wait() {
  thread_.Wait();
  return std::exchange(failure_, std::nullopt);
}

}  // namespace ravelin
