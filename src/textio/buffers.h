// The blocks that history files are read and written through, handed from file to file by
// their owner so that a run of many files allocates them once.
#pragma once

#include <cstddef>
#include <memory>

namespace ravelin {

struct TextBuffers {
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // A line longer than the read block is read through it in pieces.
  std::unique_ptr<char[]> read;
  std::size_t read_capacity = 0;
  std::unique_ptr<char[]> write;
};

}  // namespace ravelin
