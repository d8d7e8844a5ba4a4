#include "platform/merge_turn.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "platform/posix/native.h"
#include "platform/stop_signals.h"

namespace ravelin::platform {
namespace {

// Waits a moment for the turn, or less for a stop signal. The lock tells no one when it is let
// go that could be waited for with a stop (a waiting flock() is restarted after the signal).
void WaitAMoment() {
  constexpr int kMilliseconds = 20;
  pollfd stop{StopNotifier(), POLLIN, 0};
  poll(&stop, stop.fd >= 0 ? 1 : 0, kMilliseconds);
}

}  // namespace

MergeTurn::~MergeTurn() {
  Let();
}

void MergeTurn::Let() {
  CloseQuietly(held_);
}

void MergeTurn::Take(std::string_view path, const std::function<void()>& waiting,
                     const std::function<void()>& between) {
  Let();
  std::string native;
  if (PrepareNative(path, native)) {
    return;
  }
  bool told = false;
  for (;;) {
    FileHandle file = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct Close {
      FileHandle& fd;
      ~Close() { CloseQuietly(fd); }
    } close_file{file};
    const int fd = static_cast<int>(file);
    struct stat locked {};
    if (fd < 0 || fstat(fd, &locked) != 0 || !S_ISREG(locked.st_mode)) {
      return;  // no file to take turns at: what follows tells why, if anything is wrong
    }
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK) {
        return;  // a file system without such locks
      }
      if (!told) {
        told = true;
        waiting();
      }
      between();
      WaitAMoment();
    }
    // The run that had the turn may have replaced the file: the turn is then at the new one.
    struct stat now {};
    if (stat(native.c_str(), &now) != 0 || now.st_dev != locked.st_dev ||
        now.st_ino != locked.st_ino) {
      continue;
    }
    held_ = std::exchange(file, kNoFile);
    return;
  }
}

}  // namespace ravelin::platform
