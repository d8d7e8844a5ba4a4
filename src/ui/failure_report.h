// The failure report: every error that ends a command is shown to the user in a message box.
#pragma once

#include <exception>
#include <string>

#include "ui/design.h"  // kApplicationTitle, the report's caption

namespace ravelin::ui {

// Shows `text` (bytes in the locale's encoding) in a modal critical message box with one OK
// button, over the active window, and returns when the user has dismissed it.
void ShowFailureReport(const std::string& text);
// The same for an exception: its message with the full-stop rule applied.
void ShowFailureReport(std::exception_ptr failure);

}  // namespace ravelin::ui
