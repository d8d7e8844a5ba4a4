/*
 * Runs the whole conversion block by block, holds each block against the old file's bytes at the
 * same offset, and takes the verdict from that comparison and the final sizes.
 */
#include "convert/planned_change.h"

#include <memory>

#include "convert/converted_history.h"
#include "convert/converted_replay.h"

namespace ravelin {

OutputChange PlannedChange(LogReader& source, LineBlock& block, ExistingHistory* existing,
                           RunContext& context, std::uint64_t& size, PartedConversion* parts) {
  ConvertedHistory conversion(source, block, parts);
  ConvertedBlocks converted(conversion, context);
  constexpr std::size_t kChunk = 64 * 1024;
  std::unique_ptr<char[]> old_bytes;
  // Once false it stays false and no more old bytes are read, but the loop still runs to the end,
  // since `size` needs every block.
  bool same = existing != nullptr;
  std::uint64_t offset = 0;
  std::string_view bytes;
  while (converted.Next(bytes)) {
    // A file that ends with an end-of-file mark holds more than a conversion writes.
    same = same && offset + bytes.size() <= existing->ContentSize();
    // A block of 150,000 bytes is compared as 65,536, 65,536 and 18,928.
    for (std::size_t at = 0; same && at < bytes.size(); at += kChunk) {
      if (!old_bytes) {
        old_bytes = std::make_unique_for_overwrite<char[]>(kChunk);
      }
      const std::string_view piece = bytes.substr(at, kChunk);
      existing->ReadAt(offset + at, old_bytes.get(), piece.size());
      same = piece == std::string_view(old_bytes.get(), piece.size());
    }
    offset += bytes.size();
  }
  size = offset;
  if (existing == nullptr) {
    return OutputChange::kNew;
  }
  // An old file that goes on past the converted bytes matches throughout yet counts as replaced:
  // 100 bytes converted against a file of 120.
  return same && offset == existing->FileSize() ? OutputChange::kUnchanged
                                                : OutputChange::kReplaced;
}

}  // namespace ravelin
