/*
 * Hands out one process-wide, writable table of calls, so a swapped entry stays swapped.
 */
#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace ravelin::platform {
namespace {

int OpenUnnamed(int folder, mode_t mode) {
  // No O_EXCL, so linkat may still name the file later.
  return openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
}

}  // namespace

SystemCalls& Calls() {
  // Filled by position: keep the order of the struct's fields.
  static SystemCalls calls{::read,  ::pread,    ::write,     ::writev, ::fsync,    ::syncfs,
                           ::close, ::renameat, ::renameat2, ::fchmod, OpenUnnamed};
  return calls;
}

}  // namespace ravelin::platform
