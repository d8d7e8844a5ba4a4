#include "convert/converted_history.h"

namespace ravelin {

ConvertedHistory::ConvertedHistory(LogReader& source, LineBlock& block)
    : source_(source), block_(block) {}

bool ConvertedHistory::Next(LineBlock& block, std::string_view& bytes) {
  block.Clear();
  std::string_view piece;
  bool ends_line = false;
  while (!over_ && !block.Full()) {
    // Whole plain lines in bulk, straight from the read block; what they cannot take (a line
    // that ends in the next block, lone CRs, LF alone, the end-of-file mark, the leading
    // lines) goes line by line.
    if (converter_.TakesPlainLines()) {
      const std::string_view unread = source_.UnreadLines();
      if (const std::size_t taken = converter_.TakePlainLines(unread, block)) {
        source_.Consume(taken);
        continue;
      }
    }
    if (!source_.NextPiece(piece, ends_line)) {
      over_ = true;
      break;
    }
    converter_.TakePiece(piece, ends_line, block);
  }
  bytes = block.Bytes();
  return !block.Empty() || !over_;
}

}  // namespace ravelin
