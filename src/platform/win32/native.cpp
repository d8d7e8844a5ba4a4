/*
 * Turns the program's paths into UTF-16 for the W functions and reads the identity of files
 * through handles. Each path goes through Widen first; PrepareNative then only checks the result,
 * while LongPath rewrites it into the form without the length limit.
 */
#include "platform/win32/native.h"

#include "platform/paths.h"
#include "platform/text_encoding.h"

namespace ravelin::platform {

Failure LastFailure() {
  // Call it right after the call that failed: another system call in between may replace the
  // thread's error code.
  return FailureFromCode(GetLastError());
}

Outcome PrepareNative(std::string_view path, std::wstring& native) {
  native = Widen(path);
  if (native.find(L'\0') != std::wstring::npos) {
    return FailureFromCode(ERROR_INVALID_NAME);
  }
  // MAX_PATH (260) counts the ending NUL, so 259 units is the longest path accepted.
  if (native.size() >= MAX_PATH) {
    return FailureFromCode(ERROR_FILENAME_EXCED_RANGE);
  }
  return std::nullopt;
}

std::wstring Widen(std::string_view path) {
  return WideText(NativePath(path));
}

Outcome LongPath(std::string_view path, std::wstring& out) {
  std::wstring wide = Widen(path);
  if (wide.rfind(LR"(\\?\)", 0) == 0) {
    out = std::move(wide);  // written in that form already
    return std::nullopt;
  }
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD size =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (size == 0) {
      return LastFailure();
    }
    // On success the size leaves out the NUL and so is below the buffer's; otherwise the buffer
    // was too small and the loop asks again.
    if (size < full.size()) {
      full.resize(size);
      break;
    }
    full.resize(size);  // the length it needs, with its NUL
  }
  // Tested before the share form, since device paths begin with two backslashes too and would be
  // given "UNC". A plain C:\a becomes \\?\C:\a, and \\server\share\a becomes
  // \\?\UNC\server\share\a.
  if (full.rfind(LR"(\\.\)", 0) == 0 || full.rfind(LR"(\\?\)", 0) == 0) {
    out = LR"(\\?\)" + full.substr(4);  // a device path, "//?/" included
  } else if (full.rfind(LR"(\\)", 0) == 0) {
    out = LR"(\\?\UNC\)" + full.substr(2);  // \\server\share\...
  } else {
    out = LR"(\\?\)" + full;
  }
  return std::nullopt;
}

FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return IdentityFrom(info);
}

bool InformationOf(std::string_view path, DWORD flags, BY_HANDLE_FILE_INFORMATION& info) {
  const std::wstring native = Widen(path);
  if (native.find(L'\0') != std::wstring::npos) {
    return false;
  }
  // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a folder; without it only files would
  // be known.
  HANDLE handle =
      CreateFileW(native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}

}  // namespace ravelin::platform
