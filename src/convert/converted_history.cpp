#include "convert/converted_history.h"

namespace ravelin {

ConvertedHistory::ConvertedHistory(LogReader& source, LineBlock& block)
    : source_(source), block_(block) {}

bool ConvertedHistory::Next(std::string_view& bytes) {
  block_.Clear();
  std::string_view piece;
  bool ends_line = false;
  while (!over_ && !block_.Full()) {
    if (!source_.NextPiece(piece, ends_line)) {
      over_ = true;
      break;
    }
    converter_.TakePiece(piece, ends_line, block_);
  }
  bytes = block_.Bytes();
  return !block_.Empty() || !over_;
}

}  // namespace ravelin
