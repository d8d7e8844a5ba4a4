#include "platform/posix/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace ravelin::platform {
namespace {

// Whether the entry `name` of `folder` is the open file `fd`.
bool NameIsFile(int folder, const char* name, int fd) {
  struct stat by_name {};
  struct stat open {};
  return fstatat(folder, name, &by_name, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
         by_name.st_dev == open.st_dev && by_name.st_ino == open.st_ino;
}

}  // namespace

bool LockWholeFile(int fd, bool for_writing) {
  struct flock lock {};
  lock.l_type = for_writing ? F_WRLCK : F_RDLCK;
  lock.l_whence = SEEK_SET;  // from 0 to whatever end the file gets: l_len 0
  if (fcntl(fd, F_OFD_SETLK, &lock) == 0) {
    return true;
  }
  return errno != EAGAIN && errno != EACCES;
}

int CreateHeldTemporaryFile(int folder, const char* name) {
  const int fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    return -1;
  }
  // Between its creation and its lock, another run's cleanup may have found it unheld and
  // removed it: the writer then holds a file without that name, and tries another.
  if (!LockWholeFile(fd, true) || !NameIsFile(folder, name, fd)) {
    close(fd);
    errno = EEXIST;
    return -1;
  }
  return fd;
}

void RemoveIfLeftBehind(int folder, const char* name) {
  // Opened for writing, as its lock needs. A file whose writer holds a lease on it (the old
  // file a replacement moved aside) refuses at once; so does a link, which is no such file.
  const int fd = openat(folder, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    return;
  }
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  struct stat st {};
  // Removed while locked, and only while the name is still that file.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
      NameIsFile(folder, name, fd)) {
    unlinkat(folder, name, 0);
  }
  close(fd);
}

}  // namespace ravelin::platform
