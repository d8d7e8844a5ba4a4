// The converted bytes of one history, produced a block at a time as the history is read: what
// a conversion writes into its output, and what a merge reads beside an existing QIP history.
#pragma once

#include <string_view>

#include "convert/line_converter.h"
#include "textio/line_block.h"
#include "textio/log_reader.h"

namespace ravelin {

class ConvertedHistory {
 public:
  // `source` is open; its blocks are read as bytes are asked for. `block` holds the bytes
  // given out, and may be handed from history to history.
  ConvertedHistory(LogReader& source, LineBlock& block);

  // The next bytes of the QIP history, valid until the next call; false once all are given.
  // Reads at least one block of the history each time, unless it is over.
  bool Next(std::string_view& bytes) { return Next(block_, bytes); }
  // The same into `block`, for a caller that writes one block while the next is converted.
  bool Next(LineBlock& block, std::string_view& bytes);

 private:
  LogReader& source_;
  LineBlock& block_;
  LineConverter converter_;
  bool over_ = false;
};

}  // namespace ravelin
