/*
 * Runs each block's write as a BackgroundTask and keeps its outcome for Wait.
 */
#include "convert/block_writer.h"

#include <utility>

namespace ravelin {

void BlockWriter::Start(platform::Replacement& output, std::span<const std::string_view> pieces) {
  pieces_.assign(pieces.begin(), pieces.end());
  // `output` is captured by reference and must outlive the write.
  thread_.Start([this, &output] { failure_ = output.Write(pieces_); });
}

platform::Outcome BlockWriter::Wait() {
  thread_.Wait();
  return std::exchange(failure_, std::nullopt);
}

}  // namespace ravelin
