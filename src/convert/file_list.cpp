#include "convert/file_list.h"

#include <limits>
#include <new>

namespace ravelin {

void FileList::Append(const std::string& name) {
  if (names_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw EListError("Unable to insert a line");
  }
  try {
    names_.push_back(name);
  } catch (const std::bad_alloc&) {
    throw EListError("Unable to insert a line");
  }
}

const std::string& FileList::At(int index) const {
  if (index < 0 || index >= Count()) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
  return names_[static_cast<std::size_t>(index)];
}

}  // namespace ravelin
