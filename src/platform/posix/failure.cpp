/*
 * Turns errno values into the failure kinds the rest of the program works with, keeping an errno
 * value beside each kind. The fixed failures choose both themselves, for conditions that need not
 * come from a failed system call. FailureForMissing alone looks at the disk to choose its kind.
 */
#include "platform/failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/paths.h"

namespace ravelin::platform {

Failure FailureFromErrno(int err) {
  switch (err) {
    case ENOENT:
      return {FailureKind::kFileNotFound, err};
    case ENOTDIR:
      return {FailureKind::kInvalidFilename, err};
    case EMFILE:
    case ENFILE:
      return {FailureKind::kTooManyOpenFiles, err};
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return {FailureKind::kAccessDenied, err};
    // Of the same kind as the default, but with a reason that tells a full disk apart.
    case ENOSPC:
      return {FailureKind::kOther, err, kDiskFullReason};
    default:
      return {FailureKind::kOther, err};
  }
}

Failure NotOpenFailure() {
  return {FailureKind::kOther, EBADF};
}

Failure AccessDeniedFailure(Reason reason) {
  return {FailureKind::kAccessDenied, EACCES, reason};
}

Failure ChangedMeanwhileFailure() {
  return {FailureKind::kAccessDenied, EBUSY, kChangedMeanwhileReason};
}

Failure NameTakenFailure() {
  return {FailureKind::kAccessDenied, EEXIST, kNameTakenReason};
}

Failure InUseFailure() {
  return {FailureKind::kAccessDenied, ETXTBSY, kInUseReason};
}

Failure ShrunkFailure() {
  return {FailureKind::kOther, EIO, kShrunkReason};
}

Failure InvalidNameFailure() {
  return {FailureKind::kInvalidFilename, EINVAL};
}

// For a missing "a/b.txt", gives kFileNotFound when "a" is a folder and kInvalidFilename when it
// is not. The stat may change errno, so a caller must have read it before.
Failure FailureForMissing(const char* native_path) {
  std::string parent = FolderOf(native_path);
  struct stat st {};
  if (stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    return {FailureKind::kFileNotFound, ENOENT};
  }
  return {FailureKind::kInvalidFilename, ENOENT};
}

}  // namespace ravelin::platform
