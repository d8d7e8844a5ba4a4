#include "platform/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace ravelin::platform {
namespace {

volatile std::sig_atomic_t stop_signal = 0;
int notify_pipe[2] = {-1, -1};

// SIGPIPE too: a reader that went away (`... 2>&1 | head -1`) ends a run between files as
// the others do, with the files finished in place, rather than killing it in the middle.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void OnStopSignal(int signal) {
  if (stop_signal == 0) {
    stop_signal = signal;
  }
  if (notify_pipe[1] >= 0) {
    const int saved = errno;
    char byte = 1;
    [[maybe_unused]] ssize_t ignored = write(notify_pipe[1], &byte, 1);
    errno = saved;
  }
}

}  // namespace

void InstallStopHandlers() {
  if (notify_pipe[0] < 0 && pipe2(notify_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    notify_pipe[0] = notify_pipe[1] = -1;
  }
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // a stop is acted on between blocks, not inside a call
  for (int signal : kStopSignals) {
    struct sigaction old {};
    // A signal ignored by whoever started the program (nohup) stays ignored.
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
      continue;
    }
    sigaction(signal, &action, nullptr);
  }
  std::signal(SIGXFSZ, SIG_IGN);
}

int StopSignal() {
  return stop_signal;
}

int StopNotifier() {
  return notify_pipe[0];
}

void EndBySignal(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  _exit(128 + signal);  // a signal whose default is to be ignored
}

}  // namespace ravelin::platform
