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
  void EndLine() { Move<2>(Extend(2), "\r\n"); }

  // Room for `n` more bytes at the end, which the caller writes: for a line put together in
  // place.
  char* Extend(std::size_t n) {
    char* at = data_.get() + size_;
    size_ += n;
    return at;
  }

  bool Full() const { return size_ >= fill_; }
  bool Empty() const { return size_ == 0; }
  std::string_view Bytes() const { return {data_.get(), size_}; }
  void Clear() { size_ = 0; }
  // How long one write may be.
  std::size_t Fill() const { return fill_; }

 private:
  // Copies without a call for the short pieces most lines are made of: two overlapping moves
  // of a fixed size cover any length between that size and twice it. The size is read and
  // written once: a byte stored through a char pointer could be any object, the size too.
  void Append(std::string_view bytes) {
    const std::size_t at = size_;
    char* to = data_.get() + at;
    const char* from = bytes.data();
    const std::size_t n = bytes.size();
    if (n > 32) {
      std::memcpy(to, from, n);
    } else if (n >= 16) {
      Move<16>(to, from);
      Move<16>(to + n - 16, from + n - 16);
    } else if (n >= 8) {
      Move<8>(to, from);
      Move<8>(to + n - 8, from + n - 8);
    } else if (n >= 4) {
      Move<4>(to, from);
      Move<4>(to + n - 4, from + n - 4);
    } else if (n > 0) {
      const char first = from[0];
      const char middle = from[n / 2];
      const char last = from[n - 1];
      to[0] = first;
      to[n / 2] = middle;
      to[n - 1] = last;
    }
    size_ = at + n;
  }
  template <std::size_t kSize>
  static void Move(char* to, const char* from) {
    char bytes[kSize];
    std::memcpy(bytes, from, kSize);
    std::memcpy(to, bytes, kSize);
  }

  std::size_t fill_;
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
};

}  // namespace ravelin
