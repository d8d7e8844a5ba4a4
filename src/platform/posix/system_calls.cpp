#include "platform/posix/system_calls.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravelin::platform {

SystemCalls& Calls() {
  static SystemCalls calls{::read, ::write, ::fsync, ::syncfs, ::close, ::renameat, ::fchmod};
  return calls;
}

}  // namespace ravelin::platform
