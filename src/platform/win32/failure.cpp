/*
 * Turns Windows error codes into Failure values: a kind, the code as a number and, for some, a
 * reason. Conditions that no system call reported get a fixed code from the functions after
 * FailureFromCode, which either pass it through that mapping or fill in the kind and reason
 * themselves.
 */
#include "platform/failure.h"

#include <windows.h>

namespace ravelin::platform {

Failure FailureFromCode(unsigned long code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
      return {FailureKind::kFileNotFound, static_cast<int>(code)};
    // A missing folder on the way is told as a bad file name, apart from a missing file.
    case ERROR_PATH_NOT_FOUND:
      return {FailureKind::kInvalidFilename, static_cast<int>(code)};
    case ERROR_TOO_MANY_OPEN_FILES:
      return {FailureKind::kTooManyOpenFiles, static_cast<int>(code)};
    case ERROR_ACCESS_DENIED:
      return {FailureKind::kAccessDenied, static_cast<int>(code)};
    // The numbers Windows gives in everyday cases, with what they mean.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return {FailureKind::kOther, static_cast<int>(code), kInUseReason};
    case ERROR_FILENAME_EXCED_RANGE:
      return {FailureKind::kOther, static_cast<int>(code), kTooLongReason};
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return {FailureKind::kOther, static_cast<int>(code), kDiskFullReason};
    default:
      return {FailureKind::kOther, static_cast<int>(code)};
  }
}

Failure NotOpenFailure() {
  // This code has no case of its own above, so it comes out as kOther without a reason.
  return FailureFromCode(ERROR_INVALID_HANDLE);
}

Failure AccessDeniedFailure(Reason reason) {
  return {FailureKind::kAccessDenied, ERROR_ACCESS_DENIED, reason};
}

Failure ChangedMeanwhileFailure() {
  return {FailureKind::kAccessDenied, ERROR_ACCESS_DENIED, kChangedMeanwhileReason};
}

Failure NameTakenFailure() {
  // Built by hand because FailureFromCode would make ERROR_ALREADY_EXISTS a kOther without a
  // reason.
  return {FailureKind::kAccessDenied, ERROR_ALREADY_EXISTS, kNameTakenReason};
}

Failure InUseFailure() {
  return FailureFromCode(ERROR_SHARING_VIOLATION);
}

Failure ShrunkFailure() {
  return {FailureKind::kOther, ERROR_HANDLE_EOF, kShrunkReason};
}

Failure InvalidNameFailure() {
  return {FailureKind::kInvalidFilename, ERROR_INVALID_NAME};
}

}  // namespace ravelin::platform
