#include "platform/stop_signals.h"

#include <windows.h>

#include <csignal>

namespace ravelin::platform {
namespace {

volatile LONG stop_signal = 0;

BOOL WINAPI OnConsoleEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
      InterlockedCompareExchange(&stop_signal, SIGINT, 0);
      return TRUE;
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      InterlockedCompareExchange(&stop_signal, SIGTERM, 0);
      // The system ends the process when this returns: give the run a moment to clean up.
      if (event != CTRL_BREAK_EVENT) {
        Sleep(2000);
      }
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

void InstallStopHandlers() {
  SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

int StopSignal() {
  return static_cast<int>(stop_signal);
}

int StopNotifier() {
  return -1;
}

void EndBySignal(int /*signal*/) {
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

}  // namespace ravelin::platform
