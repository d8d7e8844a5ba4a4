// Ordered lists of 8-bit lines without line ends.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ravelin {

// A list of lines kept in one contiguous buffer, so that a file of many lines costs one
// allocation and a table of line ends, not a heap string per line. Lines are kept whole, every
// byte of them, NUL included.
class LineList {
 public:
  void Clear();
  void Append(std::string_view line);
  // Removes the first line; on an empty list it does nothing.
  void RemoveFirst();

  std::size_t Count() const { return ends_.size() - first_; }
  std::string_view operator[](std::size_t i) const {
    std::size_t index = first_ + i;
    std::size_t begin = index == 0 ? 0 : ends_[index - 1];
    return std::string_view(data_.get() + begin, ends_[index] - begin);
  }

  // For a reader that fills the buffer in place: it makes room with `ReserveMore`, writes into
  // the `Spare()` bytes at `End()` and takes them with `Commit`, then ends each line at an
  // offset of the buffer with `EndLineAt` and gives back what the lines did not use with
  // `Truncate`. Room reserved is not touched, so it costs no memory until used.
  void ReserveMore(std::size_t bytes);
  char* Data() { return data_.get(); }
  char* End() { return data_.get() + size_; }
  std::size_t Size() const { return size_; }
  std::size_t Spare() const { return capacity_ - size_; }
  void Commit(std::size_t bytes) { size_ += bytes; }
  void EndLineAt(std::size_t end) { ends_.push_back(end); }
  void ReserveLines(std::size_t count) { ends_.reserve(ends_.size() + count); }
  void Truncate(std::size_t size) { size_ = size; }

 private:
  std::unique_ptr<char[]> data_;  // uninitialised beyond size_, so reserving touches nothing
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::vector<std::size_t> ends_;  // end offset of each line in data_
  std::size_t first_ = 0;          // lines before this one were removed
};

// Where the converted lines of a file are kept besides being written. A window keeps them; a
// command line tool may keep none.
class ConvertedLineList {
 public:
  virtual ~ConvertedLineList() = default;
  virtual void Clear() = 0;
  virtual void Append(std::string_view line) = 0;
  // False for a list that keeps nothing, so that nothing is handed to it.
  virtual bool KeepsLines() const { return true; }
};

// Takes one text as one line of an output file; raises EInOutError when the write fails.
class LineWriter {
 public:
  virtual ~LineWriter() = default;
  virtual void WriteNextLine(std::string_view line) = 0;
};

}  // namespace ravelin
