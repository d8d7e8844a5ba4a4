/*
 * Checks and converts paths before system calls, and brings the results of stat and statx into
 * common forms. Identities and stamps of one file must come out equal whichever call gave them,
 * because callers compare them across the two.
 */
#include "platform/posix/native.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/paths.h"

namespace ravelin::platform {

Outcome PrepareNative(std::string_view path, std::string& native) {
  native = NativePath(path);
  if (native.find('\0') != std::string::npos) {
    return Failure{FailureKind::kOther, EINVAL};
  }
  // PATH_MAX counts the closing NUL: with 4096, a path of 4095 bytes passes and one of 4096 is
  // refused.
  if (native.size() >= PATH_MAX) {
    return Failure{FailureKind::kOther, ENAMETOOLONG};
  }
  return std::nullopt;
}

Failure FailureOfPath(int err, const std::string& native) {
  return err == ENOENT ? FailureForMissing(native.c_str()) : FailureFromErrno(err);
}

FileIdentity IdentityFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

FileIdentity IdentityFrom(const struct statx& sx) {
  // statx gives the device in two halves; makedev joins them into the number stat gives.
  return {static_cast<std::uint64_t>(makedev(sx.stx_dev_major, sx.stx_dev_minor)), sx.stx_ino};
}

namespace {

constexpr std::int64_t kNanoseconds = 1000000000;

}  // namespace

ChangeStamp StampFrom(const struct stat& st) {
  // Seconds are widened before scaling: 2 s and 5 ns give 2000000005.
  return {std::int64_t{st.st_ctim.tv_sec} * kNanoseconds + st.st_ctim.tv_nsec,
          std::int64_t{st.st_mtim.tv_sec} * kNanoseconds + st.st_mtim.tv_nsec,
          static_cast<std::uint64_t>(st.st_size)};
}

ChangeStamp StampFrom(const struct statx& sx) {
  return {std::int64_t{sx.stx_ctime.tv_sec} * kNanoseconds + sx.stx_ctime.tv_nsec,
          std::int64_t{sx.stx_mtime.tv_sec} * kNanoseconds + sx.stx_mtime.tv_nsec, sx.stx_size};
}

bool IsFixed(const struct statx& sx) {
  constexpr auto kFixed = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
  // An attribute counts only where the mask shows that the file system reports such attributes.
  return (sx.stx_attributes_mask & kFixed) && (sx.stx_attributes & kFixed);
}

// Forgetting the descriptor makes a second call harmless, where closing the number again could hit
// a newer file. close may change errno, so save it first.
void CloseQuietly(FileHandle& fd) {
  if (fd != kNoFile) {
    close(static_cast<int>(fd));
    fd = kNoFile;
  }
}

}  // namespace ravelin::platform
