// What the Windows files and replacements share: native paths checked before use, the wide
// forms the system takes, identities of open files.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"

namespace ravelin::platform {

inline HANDLE Handle(FileHandle file) {
  return reinterpret_cast<HANDLE>(file);
}

// The failure of the last call that failed.
Failure LastFailure();

// Builds the native path as the W functions take it, refusing what the system could only take
// wrongly: a NUL would cut the path short, and a path of MAX_PATH UTF-16 units or more must
// fail rather than be shortened.
Outcome PrepareNative(std::string_view path, std::wstring& native);

// A path, carried as WTF-8 (platform/text_encoding.h), as the UTF-16 the W functions take.
std::wstring Widen(std::string_view path);

// `path` in the extended-length form, which has no MAX_PATH limit. That form is taken
// literally, so the path is first made what the system would make of it anyway: absolute, with
// backslashes, without "." and "..".
Outcome LongPath(std::string_view path, std::wstring& out);

// The volume and file number the system tells of a file.
FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& info);

// The volume and file number of an open file or folder.
std::optional<FileIdentity> IdentityOfHandle(HANDLE handle);

// What the system tells of the file or folder `path` names, opened with neither read nor write
// access (any sharing of others' allows that); `flags` tell whether a link is followed.
bool InformationOf(std::string_view path, DWORD flags, BY_HANDLE_FILE_INFORMATION& info);

}  // namespace ravelin::platform
