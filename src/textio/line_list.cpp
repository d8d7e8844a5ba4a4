#include "textio/line_list.h"

namespace ravelin {

void LineList::Clear() {
  bytes_.clear();
  ends_.clear();
  first_ = 0;
}

void LineList::Append(std::string_view line) {
  bytes_.append(line);
  ends_.push_back(bytes_.size());
}

void LineList::RemoveFirst() {
  if (Count() > 0) {
    ++first_;
  }
}

std::string_view LineList::operator[](std::size_t i) const {
  std::size_t index = first_ + i;
  std::size_t begin = index == 0 ? 0 : ends_[index - 1];
  return std::string_view(bytes_).substr(begin, ends_[index] - begin);
}

}  // namespace ravelin
