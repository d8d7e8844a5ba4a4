// What the POSIX files and replacements share: native paths checked before use, identities of
// stat results, failures of errno values.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/files.h"

namespace ravelin::platform {

// Builds the native path, refusing what the system could only take wrongly: a NUL would cut
// the path short, and a path over the system's limit must fail rather than be shortened.
Outcome PrepareNative(std::string_view path, std::string& native);

// The failure of errno `err` for `native`: a missing entry tells a missing file from a
// missing folder.
Failure FailureOfPath(int err, const std::string& native);

FileIdentity IdentityFrom(const struct stat& st);
FileIdentity IdentityFrom(const struct statx& sx);
ChangeStamp StampFrom(const struct stat& st);
ChangeStamp StampFrom(const struct statx& sx);

// Whether statx found the entry append-only or immutable: no entry of such a folder, and no
// such file, may be removed or renamed.
bool IsFixed(const struct statx& sx);

// Closes a descriptor if there is one, and forgets it.
void CloseQuietly(FileHandle& fd);

}  // namespace ravelin::platform
