// Ordered lists of 8-bit lines without line ends.
#pragma once

#include <cstddef>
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
  void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }
  void Append(std::string_view line);
  // Appends one line whose bytes `fill` appends to the buffer it is given.
  template <class Fill>
  void AppendWith(Fill&& fill) {
    fill(bytes_);
    ends_.push_back(bytes_.size());
  }
  // Removes the first line; on an empty list it does nothing.
  void RemoveFirst();

  std::size_t Count() const { return ends_.size() - first_; }
  std::string_view operator[](std::size_t i) const;

 private:
  std::string bytes_;
  std::vector<std::size_t> ends_;  // end offset of each line in bytes_
  std::size_t first_ = 0;          // lines before this one were removed
};

// Where the converted lines of a file are kept besides being written. A window keeps them; a
// command line tool may keep none.
class ConvertedLineList {
 public:
  virtual ~ConvertedLineList() = default;
  virtual void Clear() = 0;
  virtual void Append(std::string_view line) = 0;
};

// Takes one text as one line of an output file; raises EInOutError when the write fails.
class LineWriter {
 public:
  virtual ~LineWriter() = default;
  virtual void WriteNextLine(std::string_view line) = 0;
};

}  // namespace ravelin
