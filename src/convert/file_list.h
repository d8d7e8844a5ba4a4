// The list of history file names behind the file list control.
#pragma once

#include <string>
#include <vector>

#include "textio/errors.h"

namespace ravelin {

// A failed operation on a list.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// Raise "Unable to insert a line" when a list of `count` entries cannot take another, and
// "List index out of bounds (<index>)" when `index` is not an entry of a list of `count`.
void CheckListRoom(int count);
void CheckListIndex(int index, int count);

// Names in the order appended, never sorted. Counts are signed 32-bit like the controls'.
class FileList {
 public:
  void Clear() { names_.clear(); }
  void Append(const std::string& name);  // "Unable to insert a line" when full
  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& At(int index) const;  // "List index out of bounds (<index>)"

 private:
  std::vector<std::string> names_;
};

}  // namespace ravelin
