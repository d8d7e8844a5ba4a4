#include "platform/files.h"

#include <windows.h>

#include <algorithm>

#include "platform/win32/native.h"

namespace ravelin::platform {

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  std::string native = NativePath(path);
  if (native.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  // Neither reads nor writes: any sharing of others' allows it. A link is not followed.
  HANDLE handle = CreateFileA(
      native.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  auto identity = IdentityOfHandle(handle);
  CloseHandle(handle);
  return identity;
}

Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size) {
  file = kNoFile;
  std::string native;
  if (auto failure = PrepareNative(path, native)) {
    return failure;
  }
  HANDLE handle = CreateFileA(native.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    return LastFailure();
  }
  LARGE_INTEGER length;
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileSizeEx(handle, &length)) {
    CloseHandle(handle);
    return FailureFromCode(ERROR_ACCESS_DENIED);  // a device or pipe named like a file
  }
  file = reinterpret_cast<FileHandle>(handle);
  size = static_cast<std::uint64_t>(length.QuadPart);
  return std::nullopt;
}

Outcome ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got) {
  DWORD read = 0;
  DWORD ask = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  if (!ReadFile(Handle(file), buffer, ask, &read, nullptr)) {
    got = 0;
    return LastFailure();
  }
  got = read;
  return std::nullopt;
}

void CloseReading(FileHandle& file) {
  if (file != kNoFile) {
    CloseHandle(Handle(file));
    file = kNoFile;
  }
}

}  // namespace ravelin::platform
