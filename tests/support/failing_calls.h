// System calls that fail on purpose, put in place of the real ones (platform::Calls) for as long
// as a SwappedCalls lives: a broken or full disk, a file system without some feature.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "platform/posix/system_calls.h"

namespace ravelin::test {

// Puts the real system calls back when it goes.
class SwappedCalls {
 public:
  SwappedCalls() : saved_(platform::Calls()) {}
  ~SwappedCalls() { platform::Calls() = saved_; }

 private:
  platform::SystemCalls saved_;
};

// A file system without files that have no name (FAT on a USB stick): temporary names are used.
inline int NoUnnamedFiles(int, mode_t) {
  errno = EOPNOTSUPP;
  return -1;
}

// Calls that fail with `fail_errno` once `calls_before_failure` calls of them have succeeded.
namespace failing_calls {

inline int fail_errno = 0;
inline int calls_before_failure = 0;
inline bool Due() {
  return calls_before_failure-- <= 0;
}
inline ssize_t FailingRead(int fd, void* buffer, std::size_t size) {
  return Due() ? (errno = fail_errno, -1) : ::read(fd, buffer, size);
}
inline ssize_t FailingPread(int fd, void* buffer, std::size_t size, off_t offset) {
  return Due() ? (errno = fail_errno, -1) : ::pread(fd, buffer, size, offset);
}
inline ssize_t FailingWrite(int fd, const void* data, std::size_t size) {
  return Due() ? (errno = fail_errno, -1) : ::write(fd, data, size);
}
inline ssize_t FailingWritev(int fd, const struct iovec* pieces, int count) {
  return Due() ? (errno = fail_errno, -1) : ::writev(fd, pieces, count);
}
inline int FailingFsync(int fd) {
  return Due() ? (errno = fail_errno, -1) : ::fsync(fd);
}
inline int FailingClose(int fd) {
  if (Due()) {
    ::close(fd);  // Linux releases the descriptor even when close reports an error
    errno = fail_errno;
    return -1;
  }
  return ::close(fd);
}
inline int FailingRename(int from_dir, const char* from, int to_dir, const char* to) {
  return Due() ? (errno = fail_errno, -1) : ::renameat(from_dir, from, to_dir, to);
}
inline int FailingRename2(int from_dir, const char* from, int to_dir, const char* to,
                          unsigned flags) {
  return Due() ? (errno = fail_errno, -1) : ::renameat2(from_dir, from, to_dir, to, flags);
}
inline int FailingFchmod(int fd, mode_t mode) {
  return Due() ? (errno = fail_errno, -1) : ::fchmod(fd, mode);
}
inline int FailingSyncfs(int fd) {
  return Due() ? (errno = fail_errno, -1) : ::syncfs(fd);
}

}  // namespace failing_calls
}  // namespace ravelin::test
