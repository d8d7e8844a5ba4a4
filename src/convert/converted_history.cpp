#include "convert/converted_history.h"

#include <algorithm>

namespace ravelin {

ConvertedHistory::ConvertedHistory(LogReader& source, LineBlock& block, PartedConversion* parts)
    : source_(source),
      block_(block),
      parts_(parts != nullptr && parts->Parts() > 1 ? parts : nullptr) {}

bool ConvertedHistory::Next(LineBlock& block, std::string_view& bytes) {
  if (next_pending_ == pending_.Views().size()) {
    next_pending_ = 0;
    if (!Next(block, pending_)) {
      pending_.Clear();
      return false;
    }
  }
  bytes = pending_.Views()[next_pending_++];
  return true;
}

bool ConvertedHistory::Next(LineBlock& block, ConvertedPieces& pieces) {
  pieces.Clear();
  block.Clear();
  std::string_view piece;
  bool ends_line = false;
  while (!over_ && !block.Full()) {
    // Whole plain lines in bulk, straight from the read block; what they cannot take (a line
    // that ends in the next block, lone CRs, LF alone, the end-of-file mark, the leading
    // lines) goes line by line.
    if (converter_.TakesPlainLines()) {
      const std::string_view unread = source_.UnreadLines();
      if (TakeInParts(unread, block, pieces)) {
        return true;
      }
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
  pieces.Add(block.Bytes());
  return !block.Empty() || !over_;
}

bool ConvertedHistory::TakeInParts(std::string_view unread, const LineBlock& block,
                                   ConvertedPieces& pieces) {
  if (parts_ == nullptr || unread.size() < 2 * parts_->MinimumPart()) {
    return false;
  }
  if (parts_paused_ > 0) {
    --parts_paused_;
    return false;
  }
  if (!part_blocks_) {
    part_blocks_ = std::make_unique<PartedConversion::Blocks>(parts_->Parts());
  }
  const std::span<LineBlock* const> set = part_blocks_->NextSet();
  bool after_marker = converter_.AfterMarker();
  std::size_t filled = 0;
  const std::size_t taken = parts_->Convert(unread, after_marker, set, filled);
  if (taken < unread.rfind('\n') + 1) {
    // A line the parts do not take: the next blocks, which likely hold more of its kind, go
    // without parts for a while, longer each time.
    pause_ = std::min(2 * pause_ + 1, 64);
    parts_paused_ = pause_;
  } else {
    pause_ = 0;
  }
  if (taken == 0) {
    return false;
  }
  source_.Consume(taken);
  converter_ = LineConverter::AtLineStart(after_marker);
  if (!block.Empty()) {
    pieces.Add(block.Bytes());  // what was converted before, line by line
  }
  for (std::size_t i = 0; i < filled; ++i) {
    if (!set[i]->Empty()) {
      pieces.Add(set[i]->Bytes());
    }
  }
  return true;
}

}  // namespace ravelin
