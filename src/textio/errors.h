// The errors that end a command, each carrying the text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/failure.h"

namespace ravelin {

// The general error: a message text of 8-bit bytes.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The text of a failed file operation: "File not found", "Invalid filename", "Too many open
// files", "File access denied", or "I/O error <code>".
std::string InOutErrorText(const platform::Failure& failure);

// The text as a failure is reported: one "." appended when the text is not empty and its last
// byte, unsigned, lies above the full stop (letters, digits, "/", ":", "?", ">", bytes 128-255).
std::string WithFullStop(std::string text);

// A failed file operation.
class EInOutError : public Exception {
 public:
  explicit EInOutError(const platform::Failure& failure)
      : Exception(InOutErrorText(failure)), failure_(failure) {}
  const platform::Failure& Failure() const { return failure_; }

 private:
  platform::Failure failure_;
};

}  // namespace ravelin
