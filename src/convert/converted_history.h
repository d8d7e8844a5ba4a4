// The converted bytes of one history, produced a block at a time as the history is read: what
// a conversion writes into its output, and what a merge reads beside an existing QIP history.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

#include "convert/line_converter.h"
#include "convert/parted_conversion.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

// The bytes of one call, in a few pieces that follow one another.
class ConvertedPieces {
 public:
  std::span<const std::string_view> Views() const { return {pieces_.data(), count_}; }
  const std::string_view* begin() const { return pieces_.data(); }
  const std::string_view* end() const { return pieces_.data() + count_; }
  void Clear() { count_ = 0; }
  void Add(std::string_view bytes) { pieces_[count_++] = bytes; }

 private:
  std::array<std::string_view, PartedConversion::kMaxParts + 1> pieces_;
  std::size_t count_ = 0;
};

class ConvertedHistory {
 public:
  // `source` is open; its blocks are read as bytes are asked for. `block` holds the bytes
  // given out, and may be handed from history to history. With `parts`, the plain lines of a
  // large history are converted on several cores at once.
  ConvertedHistory(LogReader& source, LineBlock& block, PartedConversion* parts = nullptr);

  // The next bytes of the QIP history, valid until the next call; false once all are given.
  bool Next(std::string_view& bytes) { return Next(block_, bytes); }
  bool Next(LineBlock& block, std::string_view& bytes);
  // The same for a caller that writes out the bytes of one call while the next call converts:
  // the bytes of a call, into `block` or into blocks of its own, stay as they are until the
  // call after the next when the caller takes turns with two blocks. Reads at least one block
  // of the history each time, unless it is over.
  bool Next(LineBlock& block, ConvertedPieces& pieces);

 private:
  // The plain lines at the start of `unread` converted in parts: `pieces` are then what `block`
  // holds, and the parts. False when they are not worth parting.
  bool TakeInParts(std::string_view unread, const LineBlock& block, ConvertedPieces& pieces);

  LogReader& source_;
  LineBlock& block_;
  LineConverter converter_;
  bool over_ = false;
  PartedConversion* parts_;
  std::unique_ptr<PartedConversion::Blocks> part_blocks_;  // made for the first parts
  // After a block whose parts met a line they do not take, how many blocks go without parts.
  int parts_paused_ = 0;
  int pause_ = 0;
  ConvertedPieces pending_;  // pieces not yet given out one at a time
  std::size_t next_pending_ = 0;
};

}  // namespace ravelin
