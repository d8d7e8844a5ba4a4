// ravelin-convert: the listing and the conversion run for scripts.
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cli/terminal_controls.h"
#include "convert/conversion_run.h"
#include "textio/errors.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: ravelin-convert SOURCE DESTINATION\n"
    "       ravelin-convert --list SOURCE\n"
    "       ravelin-convert --help | --version\n";

const char kHelp[] =
    "Converts DiChat history files (D[i]Chat_hist_<name>.txt) into QIP history files.\n"
    "\n"
    "  ravelin-convert SOURCE DESTINATION\n"
    "      Converts every history file in the folder SOURCE into <name>.txt in the folder\n"
    "      DESTINATION, replacing files of those names. Stops at the first failure; files\n"
    "      converted before it stay.\n"
    "  ravelin-convert --list SOURCE\n"
    "      Prints the names of the history files in SOURCE, one per line.\n"
    "\n"
    "A backslash in a folder is taken as a folder separator. Use -- before a folder whose\n"
    "name begins with a hyphen.\n"
    "\n"
    "Exit status: 0 on success, 1 when a file could not be converted, 2 on a usage error.\n";

// Whether standard error is a terminal that can show a progress line in place.
bool ProgressShown() {
#ifdef _WIN32
  HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return GetConsoleMode(console, &mode) &&
         SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
#else
  return isatty(STDERR_FILENO);
#endif
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "ravelin-convert: %s\n%s", message.c_str(), kUsage);
  return kExitUsage;
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "ravelin-convert: %s\n", ravelin::WithFullStop(text).c_str());
  return kExitFailure;
}

int List(const std::string& source) {
  ravelin::cli::TerminalControls controls(nullptr);
  controls.SetSourceFolder(source);
  ravelin::Listing(controls);
  for (int i = 0; i < controls.FileCount(); ++i) {
    std::string line = controls.FileAt(i) + '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  if (std::fflush(stdout) != 0) {
    return Fail(std::string("cannot write the list: ") + std::strerror(errno));
  }
  if (controls.FileCount() == 0) {
    std::fprintf(stderr, "ravelin-convert: no history files found in %s\n",
                 controls.SourceFolder().c_str());
  }
  return 0;
}

// Reports the exception being handled; for use inside a catch block.
int ReportFailure() {
  try {
    throw;
  } catch (const ravelin::Exception& e) {
    return Fail(e.Message());
  } catch (const std::bad_alloc&) {
    return Fail("Out of memory");
  } catch (const std::exception& e) {
    return Fail(e.what());
  }
}

int Convert(const std::string& source, const std::string& destination) {
  ravelin::cli::TerminalControls controls(ProgressShown() ? stderr : nullptr);
  controls.SetSourceFolder(source);
  controls.SetDestinationFolder(destination);
  int status = 0;
  try {
    ravelin::ConversionRun(controls);
  } catch (...) {
    controls.EndProgress();
    status = ReportFailure();
  }
  controls.EndProgress();
  const std::string& found = controls.FoundCaption();
  std::fprintf(stderr, "Converted %s of %s history %s.\n", controls.ConvertedCaption().c_str(),
               found.c_str(), found == "1" ? "file" : "files");
  return status;
}

int Main(const std::vector<std::string>& args) {
  std::vector<std::string> operands;
  bool list = false;
  bool options_over = false;
  for (const std::string& arg : args) {
    if (options_over || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
    } else if (arg == "--") {
      options_over = true;
    } else if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs("\n", stdout);
      std::fputs(kHelp, stdout);
      return 0;
    } else if (arg == "--version") {
      std::fputs(
          "ravelin-convert 1.0.0.0\n"
          "Copyright (c) 2026 the Ravelin developers\n"
          "MIT License\n",
          stdout);
      return 0;
    } else if (arg == "--list") {
      list = true;
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (list) {
    if (operands.size() != 1) {
      return UsageError("--list takes one folder");
    }
    return List(operands[0]);
  }
  if (operands.size() != 2) {
    return UsageError("expected a source and a destination folder");
  }
  return Convert(operands[0], operands[1]);
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);  // names one per line with LF, as on Linux
#endif
  try {
    return Main(std::vector<std::string>(argv + 1, argv + argc));
  } catch (...) {
    return ReportFailure();
  }
}
