// The converted history as a merge reads it: its bytes a block at a time, and the bytes of a
// message too large to hold converted again from the history when the merge needs them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "convert/converted_history.h"
#include "convert/message_stream.h"
#include "convert/run_context.h"

namespace ravelin {

// The blocks of a conversion, `context` told after each.
class ConvertedBlocks final : public ByteBlocks {
 public:
  ConvertedBlocks(ConvertedHistory& converted, RunContext& context)
      : converted_(converted), context_(context) {}
  bool Next(std::string_view& bytes) override;

 private:
  ConvertedHistory& converted_;
  RunContext& context_;
};

// A second conversion of the history at a path, run forward to the bytes asked for: the messages
// of a merge are asked for in their order, so they cost at most one more reading of the history
// however many there are (a message asked for again starts it over). It is begun only when first
// needed, so that a history whose every message was held is read once.
class ConvertedReplay final : public MessageSource {
 public:
  ConvertedReplay(std::string history_path, RunContext& context);
  ~ConvertedReplay() override;

  void ReadAt(std::uint64_t offset, char* buffer, std::size_t size) override;
  const std::string& Path() const override { return path_; }
  bool OnlyCrLf() const override { return true; }  // a conversion ends every line with CR LF

 private:
  struct Conversion;
  void Begin();
  bool Fetch();

  std::string path_;
  RunContext& context_;
  std::unique_ptr<Conversion> conversion_;
  std::string_view block_;      // converted bytes not yet passed
  std::uint64_t position_ = 0;  // where block_ starts in the converted stream
};

}  // namespace ravelin
