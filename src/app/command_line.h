// The window program's own options, answered before Qt starts and without a display.
#pragma once

namespace ravelin::app {

enum class Request { kWindow, kHelp, kVersion };

// What the command line asks for: --help (or -h) and --version print and exit; the first of
// them wins. Every other argument is Qt's (-platform NAME, ...) and left to it.
Request ReadCommandLine(int argc, const char* const* argv);

// Prints the help or the version on standard output; returns the exit status.
int Answer(Request request);

}  // namespace ravelin::app
