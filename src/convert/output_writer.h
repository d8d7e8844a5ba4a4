// The one way every mode of a run writes an output: blocks handed to the run's BlockWriter,
// which writes them on the second core while the next is made, or written at once for a small
// output, where handing over would cost more than it saves.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "convert/block_writer.h"
#include "convert/merged_output.h"
#include "platform/replacement.h"

namespace ravelin {

class OutputWriter final : public OutputSink {
 public:
  // Writes into `output`, whose final path is `path`; `expected` is about how many bytes are
  // to come (what is read to make them), which decides whether the writer's thread is used.
  OutputWriter(BlockWriter& writer, platform::Replacement& output, const std::string& path,
               std::uint64_t expected);
  // Whatever ends the work (a failure, a stop), the writer is done with the output first.
  ~OutputWriter() override;
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Hands over a block, in pieces that follow one another, which the caller keeps untouched
  // until its next call here: the bytes are not copied. Raises EInOutError, naming the path,
  // when an earlier block failed.
  void WriteBlock(std::span<const std::string_view> pieces);
  // Bytes of any size, gathered into blocks of the writer's own (two of them, so that one is
  // filled while the other is written).
  void Write(std::string_view bytes) override;
  // After the last bytes: everything written, or the failure raised.
  void Finish();

 private:
  void HandOver(std::span<const std::string_view> pieces);
  void Wait();

  BlockWriter& writer_;
  platform::Replacement& output_;
  const std::string& path_;
  bool in_parallel_;
  std::unique_ptr<char[]> blocks_[2];
  int filling_ = 0;
  std::size_t filled_ = 0;
};

}  // namespace ravelin
