// Whether the system tells a process which other programs have a file open for writing: a read
// lease, granted to the file's owner on a local file system (not on NFS).
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace ravelin::test {

inline bool LeasesGranted(const TempDir& dir) {
  const std::string path = dir / ".lease-probe";
  WriteBytes(path, "");
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool granted = fd >= 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
  if (fd >= 0) {
    close(fd);
  }
  Remove(path);
  return granted;
}

}  // namespace ravelin::test
