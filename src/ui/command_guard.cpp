#include "ui/command_guard.h"

#include <utility>

#include "common/errors.h"
#include "convert/display_name.h"

namespace ravelin::ui {

CommandGuard::CommandGuard(std::function<void(const std::string&)> report,
                           std::function<void()> quit)
    : report_(std::move(report)), quit_(std::move(quit)) {}

std::string ReportText(std::exception_ptr failure) {
  std::string text = FailureText(failure);
  try {
    std::rethrow_exception(failure);
  } catch (const EFileError& e) {
    if (!e.Path().empty()) {
      // The file it concerns on a line of its own, so that the user knows which folder or file
      // to mend; shown as the list shows names.
      text.append("\n").append(DisplayName(e.Path(), SystemShownEncoding()));
    }
  } catch (...) {
  }
  return text;
}

bool CommandGuard::Run(const std::function<void()>& command) {
  if (running_) {
    return false;
  }
  running_ = true;
  std::exception_ptr failure;
  try {
    command();
  } catch (const StopRequested&) {
    quit_requested_ = true;  // the files finished stay; nothing failed that needs a report
  } catch (...) {
    failure = std::current_exception();
  }
  running_ = false;
  if (failure) {
    report_(ReportText(failure));
  }
  if (quit_requested_) {
    quit_requested_ = false;
    quit_();
  }
  return true;
}

void CommandGuard::RequestClose() {
  if (running_) {
    quit_requested_ = true;
  } else {
    quit_();
  }
}

}  // namespace ravelin::ui
