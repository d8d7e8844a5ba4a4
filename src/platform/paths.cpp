#include "platform/paths.h"

namespace ravelin::platform {

std::string NativePath(std::string_view path) {
  std::string native(path);
  for (char& c : native) {
    if (c == '\\') {
      c = '/';
    }
  }
  return native;
}

std::string FolderOf(std::string_view native) {
  auto slash = native.find_last_of('/');
  if (slash == std::string_view::npos) {
    return std::string(".");
  }
  return std::string(native.substr(0, slash == 0 ? 1 : slash));
}

std::string_view NameOf(std::string_view native) {
  auto slash = native.find_last_of('/');
  return slash == std::string_view::npos ? native : native.substr(slash + 1);
}

}  // namespace ravelin::platform
