#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/terminal.h"
#include "common/errors.h"
#include "platform/stop_signals.h"

namespace ravelin::cli {

ShownEncoding Shown() {
  static const ShownEncoding encoding = SystemShownEncoding();
  return encoding;
}

std::string ShownName(std::string_view name) {
  return DisplayName(name, Shown());
}

std::string ShownPath(std::string_view given_folder, std::string_view name) {
  std::string path = ShownName(given_folder);
  if (!given_folder.empty() && given_folder.back() != '/' && given_folder.back() != '\\') {
#ifdef _WIN32
    // The separator the user typed in the folder, the system's own when there is none.
    const std::size_t last = given_folder.find_last_of("/\\");
    path.push_back(last != std::string_view::npos ? given_folder[last] : '\\');
#else
    path.push_back('/');
#endif
  }
  return path + ShownName(name);
}

void PrintError(std::string_view shown_path, std::string_view text) {
  std::string line = "ravelin-convert: ";
  if (!shown_path.empty()) {
    line.append(shown_path).append(": ");
  }
  PrintLine(line.append(text));
}

void PrintLine(std::string_view text) {
  std::string line(text);
  line.push_back('\n');
  WriteText(stderr, line);
  std::fflush(stderr);
}

std::string CurrentFailureText() {
  return FailureText(std::current_exception());
}

namespace {

bool standard_output_closed = false;

}  // namespace

void StandardOutputWasClosed() {
  standard_output_closed = true;
}

bool FlushStandardOutput() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout) && !standard_output_closed) {
    return true;
  }
  // A reader that went away asked the program to stop, by SIGPIPE: it ends by that, quietly.
  if (int signal = platform::StopSignal()) {
    throw StopRequested{signal};
  }
  const int err = standard_output_closed ? EBADF : errno;
  PrintError("write error", err != 0 ? std::strerror(err) : "standard output failed");
  return false;
}

std::string Summary(std::string_view verb, int done, int found, std::string_view extra) {
  std::string text(verb);
  text.append(" ").append(std::to_string(done)).append(" of ").append(std::to_string(found));
  text.append(found == 1 ? " history file" : " history files");
  if (!extra.empty()) {
    text.append(", ").append(extra);
  }
  return text + ".";
}

}  // namespace ravelin::cli
