/*
 * Gathers bytes into two alternating buffers and passes each full one on, to the block writer or
 * straight to the output. Every hand-over first waits for the block before it, so one write at
 * most is under way and blocks keep their order. A background failure surfaces at the next
 * hand-over or in Finish, which must come last.
 */
#include "convert/output_writer.h"

#include <algorithm>
#include <cstring>

#include "common/errors.h"
#include "textio/buffers.h"

namespace ravelin {
namespace {

constexpr std::size_t kBlock = TextBuffers::kBlockSize;

}  // namespace

OutputWriter::OutputWriter(BlockWriter& writer, platform::Replacement& output,
                           const std::string& path, std::uint64_t expected)
    : writer_(writer), output_(output), path_(path), in_parallel_(expected > 2 * kBlock) {}

// A failure found here is dropped, since a destructor must not throw; only Finish reports the last
// block's.
OutputWriter::~OutputWriter() {
  writer_.Wait();
}

void OutputWriter::Wait() {
  if (auto failure = writer_.Wait()) {
    throw EInOutError(*failure, path_);
  }
}

void OutputWriter::HandOver(std::span<const std::string_view> pieces) {
  Wait();
  if (in_parallel_) {
    writer_.Start(output_, pieces);
    return;
  }
  if (auto failure = output_.Write(pieces)) {
    throw EInOutError(*failure, path_);
  }
}

// Bytes still gathered by Write are not flushed first, so these pieces would land ahead of them.
void OutputWriter::WriteBlock(std::span<const std::string_view> pieces) {
  HandOver(pieces);
}

void OutputWriter::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (!blocks_[filling_]) {
      blocks_[filling_] = std::make_unique_for_overwrite<char[]>(kBlock);
    }
    const std::size_t take = std::min(bytes.size(), kBlock - filled_);
    std::memcpy(blocks_[filling_].get() + filled_, bytes.data(), take);
    filled_ += take;
    bytes.remove_prefix(take);
    if (filled_ == kBlock) {
      const std::string_view block(blocks_[filling_].get(), filled_);
      HandOver({&block, 1});
      // HandOver has waited for the previous block, so the other buffer is free to refill.
      filling_ = 1 - filling_;
      filled_ = 0;
    }
  }
}

void OutputWriter::Finish() {
  if (filled_ > 0) {
    const std::string_view block(blocks_[filling_].get(), filled_);
    HandOver({&block, 1});
    filled_ = 0;
  }
  Wait();
}

}  // namespace ravelin
