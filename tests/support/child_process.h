// Work that must not touch the test's own process (privileges, limits, signal handlers, mounts)
// runs in a child.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace ravelin::test {

// Runs `body` in a child process and returns its exit status (128 + the signal that ended
// it); 0 is success.
inline int InChild(const std::function<int()>& body) {
  pid_t child = fork();
  if (child == 0) {
    _exit(body());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace ravelin::test
