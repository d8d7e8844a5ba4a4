// What every window does around its two commands: one command at a time, its failure shown to
// the user, and a close request during a run kept until the run is over.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "common/errors.h"

namespace ravelin::ui {

// What the failure report shows for a failure: its text with the full-stop rule and, where it
// concerns one file, that file's path on the next line.
std::string ReportText(std::exception_ptr failure);
std::string ReportText(const Exception& failure);

class CommandGuard {
 public:
  // `report` shows a failure's text (UTF-8; a path in it is the system's bytes for the name,
  // WTF-8 on Windows) and returns when the user has dismissed it; `quit` asks the program to end.
  CommandGuard(std::function<void(const std::string&)> report, std::function<void()> quit);

  // Runs `command` unless one is running already: a run lets the window take input between
  // files, and a press handled there must neither start a nested run nor pull the file list
  // from under the running one. Returns whether it ran. A failure ends the command and is
  // reported (ReportText); a stop asked for by the system ends the program without a report. A
  // close requested while the command ran takes effect when it has returned.
  bool Run(const std::function<void()>& command);

  // The window was asked to close: the program ends now, or after the running command.
  // True when it waits for the running command (the window then says so: kClosingAfterRun).
  bool RequestClose();

  bool Running() const { return running_; }
  // Whether a close was requested while the command runs.
  bool CloseRequested() const { return running_ && quit_requested_; }

 private:
  std::function<void(const std::string&)> report_;
  std::function<void()> quit_;
  bool running_ = false;
  bool quit_requested_ = false;
};

}  // namespace ravelin::ui
