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

std::string WithFullStop(std::string text) {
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
