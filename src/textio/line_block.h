// Lines written into a block of memory, each ended by CR LF, for whoever sends the block on.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace ravelin {

class LineBlock {
 public:
  // Room for `fill` bytes and one more write of up to `fill` bytes beyond them: Full() is
  // asked between writes, and no single write is longer than `fill`.
  explicit LineBlock(std::size_t fill)
      : fill_(fill), data_(std::make_unique_for_overwrite<char[]>(2 * fill + 64)) {}

  void WriteNextLine(std::string_view line) {
    Append(line);
    EndLine();
  }
  // Bytes of a line that comes in pieces, its line end not among them.
  void WritePart(std::string_view bytes) { Append(bytes); }
  void EndLine() {
    data_[size_] = '\r';
    data_[size_ + 1] = '\n';
    size_ += 2;
  }

  bool Full() const { return size_ >= fill_; }
  bool Empty() const { return size_ == 0; }
  std::string_view Bytes() const { return {data_.get(), size_}; }
  void Clear() { size_ = 0; }
  // How long one write may be.
  std::size_t Fill() const { return fill_; }

 private:
  void Append(std::string_view bytes) {
    if (!bytes.empty()) {
      std::memcpy(data_.get() + size_, bytes.data(), bytes.size());
      size_ += bytes.size();
    }
  }

  std::size_t fill_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace ravelin
