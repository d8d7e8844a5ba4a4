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

namespace {

// The system's text of an error code, without the line end and full stop it comes with.
std::string SystemText(DWORD code) {
  char text[512] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                             reason.back() == ' ' || reason.back() == '.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(code) : reason;
}

}  // namespace

std::optional<SearchFailure> FolderSearchFailure(std::string_view pattern) {
  std::string folder = FolderOf(NativePath(pattern));
  if (folder.find('\0') != std::string::npos) {
    return SearchFailure{false, SystemText(ERROR_INVALID_NAME)};
  }
  DWORD attributes = GetFileAttributesA(folder.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    DWORD code = GetLastError();
    return SearchFailure{code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND,
                         SystemText(code)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return SearchFailure{false, SystemText(ERROR_DIRECTORY), true};
  }
  return std::nullopt;
}

// A folder is searched here by its attributes alone, so what keeps it from being searched is
// what keeps it from taking files.
std::optional<SearchFailure> FolderKindFailure(std::string_view pattern) {
  return FolderSearchFailure(pattern);
}

}  // namespace ravelin::platform
