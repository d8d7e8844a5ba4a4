#include "platform/files.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text_encoding.h"

namespace ravelin::platform {
namespace {

HANDLE Handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

Failure LastFailure() {
  return FailureFromCode(GetLastError());
}

// Builds the native path, refusing what the system could only take wrongly: a NUL would cut
// the path short, and a path over MAX_PATH must fail rather than be shortened.
Outcome Prepare(std::string_view path, std::string& native) {
  native = NativePath(path);
  if (native.find('\0') != std::string::npos) {
    return FailureFromCode(ERROR_INVALID_NAME);
  }
  if (native.size() >= MAX_PATH) {
    return FailureFromCode(ERROR_FILENAME_EXCED_RANGE);
  }
  return std::nullopt;
}

// The ...A functions convert a path from the code page of the file functions to UTF-16 and
// hand it to the ...W functions; converted the same way here, a path means to a ...W function
// what it means to the ...A function.
std::wstring Widen(std::string_view path) {
  return WideText(path, AreFileApisANSI() ? CP_ACP : CP_OEMCP);
}

// Replacement holds its names as bytes; the temporary file's path is UTF-16, kept there as its
// bytes, so that no conversion back to the code page can lose a character of the folder.
std::string Pack(const std::wstring& wide) {
  return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}
std::wstring Unpack(const std::string& bytes) {
  std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
  std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
  return wide;
}

// The path of the temporary file `path` in the extended-length form, which has no MAX_PATH
// limit: the temporary name is longer than many output names, so beside an output path near
// the limit it would not fit an ordinary path. That form is taken literally, so the path is
// first made what the system would make of it anyway: absolute, with backslashes, without "."
// and "..".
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
    if (size < full.size()) {
      full.resize(size);
      break;
    }
    full.resize(size);  // the length it needs, with its NUL
  }
  if (full.rfind(LR"(\\.\)", 0) == 0 || full.rfind(LR"(\\?\)", 0) == 0) {
    out = LR"(\\?\)" + full.substr(4);  // a device path, "//?/" included
  } else if (full.rfind(LR"(\\)", 0) == 0) {
    out = LR"(\\?\UNC\)" + full.substr(2);  // \\server\share\...
  } else {
    out = LR"(\\?\)" + full;
  }
  return std::nullopt;
}

// A name for the file being written that no listing takes for a history file.
std::string TempName(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, ".ravelin-%lu-%u-%u.tmp",
                static_cast<unsigned long>(GetCurrentProcessId()), counter.fetch_add(1), attempt);
  return name;
}

}  // namespace

Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size) {
  file = kNoFile;
  std::string native;
  if (auto failure = Prepare(path, native)) {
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

Outcome BeginReplacement(std::string_view path, Replacement& out) {
  AbortReplacement(out);
  std::string native;
  if (auto failure = Prepare(path, native)) {
    return failure;
  }
  std::string_view name = NameOf(native);
  if (NamesAFolder(name)) {
    return FailureFromCode(ERROR_ACCESS_DENIED);  // the path names a folder
  }
  const std::string prefix = native.substr(0, native.size() - name.size());

  // The file to be replaced must be one that could be written in place: not a folder, not
  // read-only, hidden or system. And the rename must be able to replace it, which deletes it:
  // that takes delete access, and no other program may have the file open at all, whatever it
  // shares. Opening it to write and delete, sharing nothing, finds such a program now, before a
  // byte is written, by the sharing violation it causes; only one that opens the file later, or
  // has opened no more than its attributes, is left for the rename (access denied then).
  bool replacing = false;
  DWORD attributes = GetFileAttributesA(native.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                      FILE_ATTRIBUTE_SYSTEM)) {
      return FailureFromCode(ERROR_ACCESS_DENIED);
    }
    HANDLE probe = CreateFileA(native.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE) {
      return LastFailure();
    }
    CloseHandle(probe);
    replacing = true;
  } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
    return LastFailure();  // a missing folder gives "Invalid filename"
  }

  for (unsigned attempt = 0;; ++attempt) {
    std::wstring temp;
    if (auto failure = LongPath(prefix + TempName(attempt), temp)) {
      return failure;
    }
    HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      out.file = reinterpret_cast<FileHandle>(handle);
      out.temp_name = Pack(temp);
      out.final_name = std::move(native);
      out.replacing = replacing;
      if (replacing) {
        out.existing = IdentityOf(out.final_name);
      }
      return std::nullopt;
    }
    DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
      return FailureFromCode(error);
    }
  }
}

namespace {

Outcome WriteAll(FileHandle file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(Handle(file), data, ask, &written, nullptr)) {
      return LastFailure();
    }
    data += written;
    size -= written;
  }
  return std::nullopt;
}

// The volume and file number of an open file or folder.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    return std::nullopt;
  }
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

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

Outcome WriteReplacement(Replacement& r, const char* data, std::size_t size) {
  if (auto failure = WriteAll(r.file, data, size)) {
    return failure;
  }
  r.written += size;
  return std::nullopt;
}

// Not compared here: every output replaces the file of its name.
bool Unchanged(const Replacement& /*r*/) {
  return false;
}

void StartWriteback(Replacement& /*r*/) {}

std::optional<FileIdentity> IdentityOfOutput(const Replacement& r) {
  return r.file == kNoFile ? std::nullopt : IdentityOfHandle(Handle(r.file));
}

Outcome CommitReplacements(std::span<Replacement> batch, std::size_t& committed) {
  for (committed = 0; committed < batch.size(); ++committed) {
    if (auto failure = CommitReplacement(batch[committed])) {
      return failure;
    }
  }
  return std::nullopt;
}

Outcome CommitReplacement(Replacement& r) {
  Outcome failure;
  // Replacing a file: the new bytes reach the disk before the old ones are let go.
  if (r.replacing && !FlushFileBuffers(Handle(r.file))) {
    failure = LastFailure();
  }
  if (!failure) {
    HANDLE handle = Handle(r.file);
    r.file = kNoFile;
    if (!CloseHandle(handle)) {
      failure = LastFailure();
    }
  }
  // The final name is converted as MoveFileExA would, so it means what it always meant.
  if (!failure && !MoveFileExW(Unpack(r.temp_name).c_str(), Widen(r.final_name).c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    failure = LastFailure();
  }
  if (!failure) {
    r.temp_name.clear();
  }
  AbortReplacement(r);
  return failure;
}

void AbortReplacement(Replacement& r) {
  if (r.file != kNoFile) {
    CloseHandle(Handle(r.file));
    r.file = kNoFile;
  }
  if (!r.temp_name.empty()) {
    DeleteFileW(Unpack(r.temp_name).c_str());
  }
  r.temp_name.clear();
  r.final_name.clear();
  r.replacing = false;
}

}  // namespace ravelin::platform
