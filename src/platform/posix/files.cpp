/*
 * Opens, reads and identifies files, and asks the system about free space and descriptor limits.
 * Paths go through PrepareNative first, while open files are used through a FileHandle that holds
 * the descriptor. An Outcome without a value means success, so a condition that holds on
 * PrepareNative is its failure.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "platform/posix/native.h"
#include "platform/posix/system_calls.h"

namespace ravelin::platform {

namespace {

// With AT_SYMLINK_NOFOLLOW a link gives its own identity, with 0 that of the file it leads to. A
// path that PrepareNative refuses never reaches fstatat.
std::optional<FileIdentity> IdentityAt(std::string_view path, int flags) {
  std::string native;
  struct stat st {};
  if (PrepareNative(path, native) || fstatat(AT_FDCWD, native.c_str(), &st, flags) != 0) {
    return std::nullopt;
  }
  return IdentityFrom(st);
}

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  return IdentityAt(path, AT_SYMLINK_NOFOLLOW);
}

std::optional<FileIdentity> IdentityOfTarget(std::string_view path) {
  return IdentityAt(path, 0);
}

std::optional<FileIdentity> IdentityOfOpenFile(FileHandle file) {
  struct stat st {};
  if (file == kNoFile || fstat(static_cast<int>(file), &st) != 0) {
    return std::nullopt;
  }
  return IdentityFrom(st);
}

// On failure `stamp` keeps what it held.
Outcome ChangeStampOf(FileHandle file, ChangeStamp& stamp) {
  struct stat st {};
  if (fstat(static_cast<int>(file), &st) != 0) {
    return FailureFromErrno(errno);
  }
  stamp = StampFrom(st);
  return std::nullopt;
}

Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size) {
  // Set before anything can fail, so that CloseReading does nothing after a failed open.
  file = kNoFile;
  std::string native;
  if (auto failure = PrepareNative(path, native)) {
    return failure;
  }
  // Non-blocking so that a pipe does not hang the open; reads of a plain file ignore the flag.
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    struct stat st {};
    // ENXIO also comes from a device file with no device behind it, so stat must confirm the
    // socket.
    if (err == ENXIO && stat(native.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      return Failure{FailureKind::kAccessDenied, EACCES};  // a socket is no file to read
    }
    return FailureOfPath(err, native);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    // close may overwrite errno.
    int err = errno;
    close(fd);
    return FailureFromErrno(err);
  }
  // Checked on the descriptor rather than the path, so that the file judged is the one opened even
  // if the name changes hands.
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return Failure{FailureKind::kAccessDenied, S_ISDIR(st.st_mode) ? EISDIR : EACCES};
  }
  file = fd;
  size = static_cast<std::uint64_t>(st.st_size);
  return std::nullopt;
}

namespace {

// A read, retried while a signal interrupts it.
template <class Read>
Outcome Retried(Read read, std::size_t& got) {
  // A short read counts as success. `got` is 0 both at the end of the file and on failure, so only
  // the Outcome tells them apart.
  for (;;) {
    ssize_t n = read();
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return std::nullopt;
    }
    if (errno != EINTR) {
      got = 0;
      return FailureFromErrno(errno);
    }
  }
}

}  // namespace

Outcome ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got) {
  return Retried([&] { return Calls().read(static_cast<int>(file), buffer, capacity); }, got);
}

// Leaves the descriptor's own position alone, unlike ReadSome, which moves it on.
Outcome ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity,
               std::size_t& got) {
  return Retried(
      [&] {
        return Calls().pread(static_cast<int>(file), buffer, capacity, static_cast<off_t>(offset));
      },
      got);
}

// A read lease is refused with EAGAIN while the file is open for writing, so trying for one
// answers the question. It is given back at once: the answer holds for that moment only.
Outcome RefuseIfOpenForWriting(std::string_view, FileHandle file) {
  const int fd = static_cast<int>(file);
  // A lease's break is told by a signal, which no handler expects: one ignored unless handled.
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    fcntl(fd, F_SETLEASE, F_UNLCK);
    return std::nullopt;
  }
  // Other errors, such as a file of another owner or a file system without leases, tell nothing
  // about writers and do not refuse the file.
  return errno == EAGAIN ? Outcome(InUseFailure()) : std::nullopt;
}

void CloseReading(FileHandle& file) {
  CloseQuietly(file);
}

std::optional<std::uint64_t> FreeSpaceOf(std::string_view path) {
  std::string native;
  struct statvfs fs {};
  if (PrepareNative(path, native) || statvfs(native.c_str(), &fs) != 0) {
    return std::nullopt;
  }
  // f_bavail counts blocks open to unprivileged users, in units of f_frsize: 1000 blocks of 4096
  // bytes give 4096000. Widened first, so that the product is made in 64 bits.
  return std::uint64_t{fs.f_bavail} * fs.f_frsize;
}

std::size_t OpenFilesAllowed() {
  rlimit limit{};
  // A limit that cannot be read is treated as no limit.
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > std::numeric_limits<std::size_t>::max()) {
    return std::numeric_limits<std::size_t>::max();
  }
  return static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace ravelin::platform
