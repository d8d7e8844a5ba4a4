// Requests from outside to stop (Ctrl-C, a terminal closed, a session logging out): caught, so
// that the program stops between two blocks with nothing half-written left behind.
#pragma once

namespace ravelin::platform {

// Catches SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE (on Windows the console's Ctrl-C, Ctrl-Break
// and close), and ignores SIGXFSZ, so that a file over the size limit fails as a write does ("I/O
// error 27") instead of killing the program.
void InstallStopHandlers();

// The signal that asked the program to stop, or 0.
int StopSignal();

// A descriptor that becomes readable once a stop is asked for, for an event loop to watch; -1
// where there is none.
int StopNotifier();

// Ends the process as the signal asks, so that its parent (a shell) sees it.
[[noreturn]] void EndBySignal(int signal);

}  // namespace ravelin::platform
