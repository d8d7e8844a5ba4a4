// The errors that end a command, each carrying the text the user is shown, and the request to
// stop that is no error at all.
#pragma once

#include <cstdint>
#include <exception>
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

// The text a failure is reported with: the message of the error (any exception), with the
// full-stop rule applied.
std::string FailureText(std::exception_ptr failure);

// A failure of one file, with the path of that file as the run built it (folder text and
// name; empty when the failure concerns no one file): no memory left for its work, say.
class EFileError : public Exception {
 public:
  EFileError(const std::string& message, std::string path)
      : Exception(message), path_(std::move(path)) {}
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// A failed file operation.
class EInOutError : public EFileError {
 public:
  explicit EInOutError(const platform::Failure& failure, std::string path = {})
      : EFileError(InOutErrorText(failure), std::move(path)), failure_(failure) {}
  const platform::Failure& Failure() const { return failure_; }

 private:
  platform::Failure failure_;
};

// An existing output left as it was because replacing it would lose what it holds: messages
// that the history being converted lacks, or a whole file that is no QIP history at all (bytes
// but no marker line). "not replaced: it holds 3 messages that the history lacks", "not
// replaced: not a QIP history".
class EReplaceRefused : public EFileError {
 public:
  EReplaceRefused(std::uint64_t dropped, bool not_qip, std::string path);
  // The messages of the file that the history lacks (lines before its first message that the
  // history lacks count as one); 0 for a file that is no QIP history.
  std::uint64_t Dropped() const { return dropped_; }
  bool NotQip() const { return not_qip_; }

 private:
  std::uint64_t dropped_;
  bool not_qip_;
};

// An existing output that a merge cannot combine with, being no QIP history (bytes but no marker
// line): left as it was. "not a QIP history, not merged"; the front ends word it in their language.
class ENotQipHistory : public EFileError {
 public:
  explicit ENotQipHistory(std::string path)
      : EFileError("not a QIP history, not merged", std::move(path)) {}
};

// The system asked the program to stop (a signal such as SIGINT or SIGTERM): the file being
// written was dropped and the files finished before it are in place. Deliberately not an
// Exception, nor a std::exception: no handler of failures takes it for one, and a front end
// ends quietly, as the signal asks.
struct StopRequested {
  int signal;
};

}  // namespace ravelin
