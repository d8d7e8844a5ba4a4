#include "platform/directory_search.h"

#include <windows.h>

#include <algorithm>

#include "platform/paths.h"
#include "platform/text_encoding.h"
#include "platform/win32/listing_order.h"
#include "platform/win32/native.h"

namespace ravelin::platform {

std::vector<std::string> FindMatching(std::string_view pattern) {
  std::vector<std::string> names;
  const std::wstring native = Widen(pattern);
  if (native.find(L'\0') != std::wstring::npos) {
    return names;
  }
  // The system matches the pattern and reports every entry whatever its attributes.
  WIN32_FIND_DATAW entry;
  HANDLE search = FindFirstFileW(native.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) {
    return names;
  }
  std::vector<std::wstring> found;
  do {
    std::wstring_view name = entry.cFileName;
    if (name != L"." && name != L"..") {
      found.emplace_back(name);
    }
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  // Every file system gives NTFS's order then, Wine's folders on Linux included.
  std::sort(found.begin(), found.end(), NtfsOrderLess);
  names.reserve(found.size());
  for (const std::wstring& name : found) {
    names.push_back(Wtf8Text(name));
  }
  return names;
}

namespace {

// The system's text of an error code, without the line end and full stop it comes with.
std::string SystemText(DWORD code) {
  wchar_t text[512] = {};
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, 512, nullptr);
  std::wstring reason(text, length);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' ||
                             reason.back() == L' ' || reason.back() == L'.')) {
    reason.pop_back();
  }
  return reason.empty() ? "error " + std::to_string(code) : Wtf8Text(reason);
}

}  // namespace

std::optional<SearchFailure> FolderSearchFailure(std::string_view pattern) {
  const std::wstring folder = Widen(FolderOf(NativePath(pattern)));
  if (folder.find(L'\0') != std::wstring::npos) {
    return SearchFailure{false, SystemText(ERROR_INVALID_NAME)};
  }
  DWORD attributes = GetFileAttributesW(folder.c_str());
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
