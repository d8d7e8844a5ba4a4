/*
 * Answers the options that need no window: ReadCommandLine picks the request, and Answer prints
 * its text and gives the exit status.
 */
#include "app/command_line.h"

#include <cstdio>
#include <cstring>

#include "app/version.h"

namespace ravelin::app {

// Matches whole arguments at any position, so "--version -h" gives kVersion.
Request ReadCommandLine(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      return Request::kHelp;
    }
    if (std::strcmp(argv[i], "--version") == 0) {
      return Request::kVersion;
    }
  }
  return Request::kWindow;
}

// Anything but kHelp prints the version, so callers keep kWindow away from here.
int Answer(Request request) {
  if (request == Request::kHelp) {
    std::fputs(
        "Usage: ravelin [--help | --version]\n"
        "\n"
        "Opens the window that converts DiChat chat histories into QIP histories.\n"
        "The folders are chosen in the window; ravelin-convert does the same from a\n"
        "command line.\n"
        "\n"
        "  --help     show this help and exit\n"
        "  --version  show the version and exit\n"
        "\n"
        "Qt's own options, such as -platform NAME, are passed on to Qt.\n",
        stdout);
  } else {
    std::printf("ravelin %s\n%s\n%s\n", kVersion, kCopyright, kLicence);
  }
  // Output may still be buffered; flushing now turns a failed write, as on a full disk, into
  // status 1.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace ravelin::app
