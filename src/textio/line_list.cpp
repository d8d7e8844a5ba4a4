/*
 * Grows the list's single byte buffer and records where each line ends in it.
 */
#include "textio/line_list.h"

#include <algorithm>
#include <cstring>

namespace ravelin {

void LineList::Clear() {
  size_ = 0;
  ends_.clear();
  first_ = 0;
}

void LineList::ReserveMore(std::size_t bytes) {
  if (Spare() >= bytes) {
    return;
  }
  // Doubling keeps repeated appends cheap; with capacity 100 and size 90, asking for 150 gives
  // 240.
  std::size_t capacity = std::max(capacity_ * 2, size_ + bytes);
  std::unique_ptr<char[]> data(new char[capacity]);
  if (size_ > 0) {
    std::memcpy(data.get(), data_.get(), size_);
  }
  // Frees the old block, so earlier views and pointers into it end here.
  data_ = std::move(data);
  capacity_ = capacity;
}

void LineList::Append(std::string_view line) {
  if (!line.empty()) {
    ReserveMore(line.size());
    std::memcpy(End(), line.data(), line.size());
    Commit(line.size());
  }
  ends_.push_back(size_);
}

void LineList::RemoveFirst() {
  if (Count() > 0) {
    // The bytes and end offsets stay until Clear.
    ++first_;
  }
}

}  // namespace ravelin
