/*
 * Splits paths and judges names purely as text, without asking the file system. A path goes
 * through NativePath first: outside Windows, FolderOf and NameOf split at slashes only, so an
 * unconverted "a\b" would count as one name in the folder ".".
 */
#include "platform/paths.h"

#include <string>

namespace ravelin::platform {
namespace {

#ifdef _WIN32
constexpr std::string_view kSeparators = "\\/";
#else
constexpr std::string_view kSeparators = "/";
#endif

}  // namespace

std::string NativePath(std::string_view path) {
  std::string native(path);
#ifndef _WIN32
  for (char& c : native) {
    if (c == '\\') {
      c = '/';
    }
  }
#endif
  return native;
}

std::string FolderOf(std::string_view native) {
  auto slash = native.find_last_of(kSeparators);
  if (slash == std::string_view::npos) {
    return std::string(".");
  }
  // "/x" keeps its slash and gives "/", while "a/b" gives "a".
  return std::string(native.substr(0, slash == 0 ? 1 : slash));
}

std::string_view NameOf(std::string_view native) {
  auto slash = native.find_last_of(kSeparators);
  // A path that ends in a separator gives an empty name, which NamesAFolder takes as a folder. The
  // view points into the caller's bytes.
  return slash == std::string_view::npos ? native : native.substr(slash + 1);
}

bool NamesAFolder(std::string_view name) {
  return name.empty() || name == "." || name == "..";
}

bool IsReservedWindowsName(std::string_view name) {
  // Cut at the first dot, so "aux.tar.gz" is judged as "aux".
  std::string base(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') {
    base.pop_back();
  }
  for (char& c : base) {
    c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
    return true;
  }
  // The length test comes first, which keeps base[3] in range and lets "COM10" through as an
  // ordinary name; "COM0" fails the digit test.
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

}  // namespace ravelin::platform
