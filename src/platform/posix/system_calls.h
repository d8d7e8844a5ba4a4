// The system calls through which files are read and written. Tests swap an entry to make a
// call fail as a broken or full disk would; the program itself never changes them.
#pragma once

#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>

namespace ravelin::platform {

struct SystemCalls {
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*pread)(int fd, void* buffer, std::size_t size, off_t offset);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  ssize_t (*writev)(int fd, const struct iovec* pieces, int count);
  int (*fsync)(int fd);
  int (*syncfs)(int fd);
  int (*close)(int fd);
  int (*renameat)(int from_dir, const char* from, int to_dir, const char* to);
  int (*renameat2)(int from_dir, const char* from, int to_dir, const char* to, unsigned flags);
  int (*fchmod)(int fd, mode_t mode);
  // Creates a file without a name in `folder` (O_TMPFILE).
  int (*open_unnamed)(int folder, mode_t mode);
};

// The calls in use; the operating system's own unless a test swapped them.
SystemCalls& Calls();

}  // namespace ravelin::platform
