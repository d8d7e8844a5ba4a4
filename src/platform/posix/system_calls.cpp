#include "platform/posix/system_calls.h"

#include <stdio.h>
#include <unistd.h>

namespace ravelin::platform {

SystemCalls& Calls() {
  static SystemCalls calls{::read, ::write, ::fsync, ::close, ::renameat};
  return calls;
}

}  // namespace ravelin::platform
