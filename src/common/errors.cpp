/*
 * Words the failures a user is shown. File errors get fixed English texts by kind, and FailureText
 * reduces whatever was thrown to one message, passed through WithFullStop. The texts built for the
 * error classes carry no full stop themselves.
 */
#include "common/errors.h"

#include <new>

namespace ravelin {

std::string InOutErrorText(const platform::Failure& failure) {
  switch (failure.kind) {
    case platform::FailureKind::kFileNotFound:
      return "File not found";
    case platform::FailureKind::kInvalidFilename:
      return "Invalid filename";
    case platform::FailureKind::kTooManyOpenFiles:
      return "Too many open files";
    case platform::FailureKind::kAccessDenied:
      return "File access denied";
    case platform::FailureKind::kOther:
      break;
  }
  return "I/O error " + std::to_string(failure.code);
}

namespace {

std::string RefusalText(std::uint64_t dropped, bool not_qip) {
  if (not_qip) {
    return "not replaced: not a QIP history";
  }
  return "not replaced: it holds " + std::to_string(dropped) +
         (dropped == 1 ? " message" : " messages") + " that the history lacks";
}

}  // namespace

// The count is kept as 0 for a file that is no QIP history, whatever was passed.
EReplaceRefused::EReplaceRefused(std::uint64_t dropped, bool not_qip, std::string path)
    : EFileError(RefusalText(dropped, not_qip), std::move(path)),
      dropped_(not_qip ? 0 : dropped),
      not_qip_(not_qip) {}

std::string WithFullStop(std::string text) {
  // Where char is signed, bytes from 128 up would be negative without the cast and get no full
  // stop. A text ending in ")" (41, below 46) gets none either way.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') {
    text.push_back('.');
  }
  return text;
}

std::string FailureText(std::exception_ptr failure) {
  std::string message;
  try {
    std::rethrow_exception(failure);
  } catch (const Exception& e) {
    message = e.Message();
  } catch (const std::bad_alloc&) {
    message = "Out of memory";
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "Unknown error";
  }
  return WithFullStop(std::move(message));
}

}  // namespace ravelin
