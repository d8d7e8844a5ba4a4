/*
 * Keeps file names in a vector, with the count or index checked before the vector is touched.
 */
#include "convert/file_list.h"

#include <limits>
#include <new>

namespace ravelin {

void CheckListRoom(int count) {
  if (count >= std::numeric_limits<int>::max()) {
    throw EListError("Unable to insert a line");
  }
}

void CheckListIndex(int index, int count) {
  if (index < 0 || index >= count) {
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  }
}

void FileList::Append(const std::string& name) {
  CheckListRoom(Count());
  try {
    names_.push_back(name);
  } catch (const std::bad_alloc&) {
    throw EListError("Unable to insert a line");
  }
}

const std::string& FileList::At(int index) const {
  CheckListIndex(index, Count());
  // A negative index has already raised here; the cast would turn it into a huge one.
  return names_[static_cast<std::size_t>(index)];
}

}  // namespace ravelin
