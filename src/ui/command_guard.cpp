#include "ui/command_guard.h"

#include <utility>

#include "common/errors.h"
#include "convert/display_name.h"
#include "ui/run_texts.h"

namespace ravelin::ui {

CommandGuard::CommandGuard(std::function<void(const std::string&)> report,
                           std::function<void()> quit)
    : report_(std::move(report)), quit_(std::move(quit)) {}

std::string ReportText(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    return ReportText(e);
  } catch (...) {
    return FailureText(failure);
  }
}

std::string ReportText(const Exception& failure) {
  std::string text = WithFullStop(FailureWords(failure));
  const auto* in_out = dynamic_cast<const EInOutError*>(&failure);
  if (in_out != nullptr && in_out->Failure().reason != platform::kNoReason) {
    text.append(" (").append(ReasonText(in_out->Failure().reason)).append(")");
  }
  const auto* file = dynamic_cast<const EFileError*>(&failure);
  if (file != nullptr && !file->Path().empty()) {
    // The file it concerns on a line of its own, so that the user knows which folder or file
    // to mend; shown as the list shows names.
    text.append("\n").append(DisplayName(file->Path(), SystemShownEncoding()));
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

bool CommandGuard::RequestClose() {
  if (running_) {
    quit_requested_ = true;
    return true;
  }
  quit_();
  return false;
}

}  // namespace ravelin::ui
