// The block that history files are read through, handed from file to file by its owner so that
// a run of many files allocates it once.
#pragma once

#include <cstddef>
#include <memory>

namespace ravelin {

struct TextBuffers {
  static constexpr std::size_t kBlockSize = 256 * 1024;
  // A line longer than the read block is read through it in pieces.
  std::unique_ptr<char[]> read;  // kBlockSize bytes, once allocated
};

}  // namespace ravelin
