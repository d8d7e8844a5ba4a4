#include "platform/directory_search.h"

#include <windows.h>

#include "platform/paths.h"

namespace ravelin::platform {

std::vector<std::string> FindMatching(std::string_view pattern) {
  std::vector<std::string> names;
  std::string native = NativePath(pattern);
  if (native.find('\0') != std::string::npos) {
    return names;
  }
  // The system matches the pattern and reports every entry whatever its attributes.
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(native.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  do {
    std::string_view name = entry.cFileName;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  return names;
}

}  // namespace ravelin::platform
