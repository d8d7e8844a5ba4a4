#include "cli/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include "cli/terminal.h"
#include "common/errors.h"
#include "convert/engine.h"

namespace ravelin::cli {

ShownEncoding Shown() {
  static const ShownEncoding encoding = SystemShownEncoding();
  return encoding;
}

std::string ShownName(std::string_view name) {
  return DisplayName(name, Shown());
}

std::string ShownPath(std::string_view given_folder, std::string_view name) {
  return ShownName(FolderForNames(given_folder)).append(ShownName(name));
}

std::string GivenPath(std::string_view given_folder, std::string_view name) {
  return FolderForNames(given_folder).append(name);
}

std::string ForStandardOutput(std::string_view bytes, std::string_view shown) {
  static const bool terminal = StandardOutputIsTerminal();
  return std::string(terminal ? shown : bytes);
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
  try {
    throw;
  } catch (const Exception& failure) {
    return ReportedText(failure);
  } catch (...) {
    return FailureText(std::current_exception());
  }
}

std::string ReportedText(const Exception& failure) {
  if (const auto* refused = dynamic_cast<const EReplaceRefused*>(&failure)) {
    return failure.Message() + (refused->NotQip() ? " (--replace replaces)"
                                                  : " (--merge combines them, --replace replaces)");
  }
  std::string text = WithFullStop(failure.Message());
  const auto* in_out = dynamic_cast<const EInOutError*>(&failure);
  if (in_out != nullptr && in_out->Failure().reason != nullptr) {
    text.append(" (").append(in_out->Failure().reason).append(")");
  }
  return text;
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
  StopIfAsked();
  const int err = standard_output_closed ? EBADF : errno;
  PrintError("write error", err != 0 ? std::strerror(err) : "standard output failed");
  return false;
}

std::string ShownSize(std::uint64_t bytes) {
  if (bytes < 1024) {
    return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  }
  // In tenths, with a full stop whatever the locale's numbers use.
  const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
  std::uint64_t unit_size = 1024;
  int unit = 0;
  for (; bytes / unit_size >= 1024 && unit < 3; ++unit) {
    unit_size *= 1024;
  }
  const std::uint64_t tenths =
      (bytes / unit_size) * 10 + (bytes % unit_size * 10 + unit_size / 2) / unit_size;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + units[unit];
}

std::string Summary(std::string_view verb, int done, int found, std::string_view after) {
  std::string text(verb);
  text.append(" ").append(std::to_string(done)).append(" of ").append(std::to_string(found));
  text.append(found == 1 ? " history file" : " history files");
  return text.append(after).append(".");
}

}  // namespace ravelin::cli
