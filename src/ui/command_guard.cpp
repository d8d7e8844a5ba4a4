#include "ui/command_guard.h"

#include <utility>

#include "common/errors.h"

namespace ravelin::ui {

CommandGuard::CommandGuard(std::function<void(const std::string&)> report,
                           std::function<void()> quit)
    : report_(std::move(report)), quit_(std::move(quit)) {}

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
    report_(FailureText(failure));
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
