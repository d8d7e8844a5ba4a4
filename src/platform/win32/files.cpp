#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <limits>

#include "platform/win32/native.h"

namespace ravelin::platform {

namespace {

std::optional<FileIdentity> IdentityAt(std::string_view path, DWORD flags) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!InformationOf(path, flags, info)) {
    return std::nullopt;
  }
  return IdentityFrom(info);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  return IdentityAt(path, FILE_FLAG_OPEN_REPARSE_POINT);
}

std::optional<FileIdentity> IdentityOfTarget(std::string_view path) {
  return IdentityAt(path, 0);
}

std::optional<FileIdentity> IdentityOfOpenFile(FileHandle file) {
  return file == kNoFile ? std::nullopt : IdentityOfHandle(Handle(file));
}

// Windows keeps no change time apart in this information: the time of the last write stands for
// both. (A file open for reading here is shared for reading only, so no program writes to it.)
Outcome ChangeStampOf(FileHandle file, ChangeStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(Handle(file), &info)) {
    return LastFailure();
  }
  const auto written =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  stamp.changed = written;
  stamp.modified = written;
  stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
  return std::nullopt;
}

Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size) {
  file = kNoFile;
  std::wstring native;
  if (auto failure = PrepareNative(path, native)) {
    return failure;
  }
  // Sharing writing and deletion too: a history another program has open (DiChat, QIP) is read
  // up to the size it had when opened, as on other systems.
  HANDLE handle = CreateFileW(native.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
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

Outcome ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity,
               std::size_t& got) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  DWORD ask = static_cast<DWORD>(std::min<std::size_t>(capacity, 1u << 30));
  got = 0;
  if (!ReadFile(Handle(file), buffer, ask, &read, &at)) {
    // Past the end a synchronous read at an offset fails instead of reading nothing.
    return GetLastError() == ERROR_HANDLE_EOF ? std::nullopt : Outcome(LastFailure());
  }
  got = read;
  return std::nullopt;
}

Outcome RefuseIfOpenForWriting(std::string_view path, FileHandle) {
  std::wstring native;
  if (PrepareNative(path, native)) {
    return std::nullopt;  // the reading that follows tells
  }
  HANDLE probe = CreateFileW(native.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return GetLastError() == ERROR_SHARING_VIOLATION ? Outcome(InUseFailure()) : std::nullopt;
  }
  CloseHandle(probe);
  return std::nullopt;
}

void CloseReading(FileHandle& file) {
  if (file != kNoFile) {
    CloseHandle(Handle(file));
    file = kNoFile;
  }
}

std::optional<std::uint64_t> FreeSpaceOf(std::string_view path) {
  std::wstring native;
  ULARGE_INTEGER available;
  if (PrepareNative(path, native) ||
      !GetDiskFreeSpaceExW(native.c_str(), &available, nullptr, nullptr)) {
    return std::nullopt;
  }
  return available.QuadPart;
}

std::size_t OpenFilesAllowed() {
  return std::numeric_limits<std::size_t>::max();
}

}  // namespace ravelin::platform
