#include "platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ravelin::platform {

unsigned OpenClosedStandardStreams() {
  unsigned closed = 0;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      closed |= 1u << fd;
      // The lowest free number is taken: this one, since those below it are open now.
      if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) {
        _exit(127);  // no null device: nothing sensible can be done
      }
    }
  }
  return closed;
}

}  // namespace ravelin::platform
