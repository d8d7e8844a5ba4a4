// Failure codes of the operating system, sorted by meaning.
#pragma once

#include <optional>
#include <string_view>
#include <utility>

namespace ravelin::platform {

// The four failures that have a text of their own; every other one is shown with its number.
enum class FailureKind {
  kFileNotFound,      // the folder exists, the file does not
  kInvalidFilename,   // the folder of the path does not exist
  kTooManyOpenFiles,  // no file handles left
  kAccessDenied,      // refused, or not a file that can be opened as one
  kOther,             // anything else: shown as "I/O error <code>"
};

struct Failure {
  FailureKind kind;
  int code;  // the platform's own number: errno, or GetLastError on Windows
  // Why, in a few words, where the program knows more than the code says ("read-only file");
  // null otherwise. A command line tells it after the text; the text itself stays as it is.
  const char* reason = nullptr;
};

// The reasons the program knows, as Failure::reason holds them; a front end may word them in
// its own language.
inline constexpr const char* kReadOnlyReason = "read-only file";
inline constexpr const char* kInUseReason = "the file is in use by another program";
inline constexpr const char* kReservedNameReason = "a name Windows reserves";
inline constexpr const char* kTooLongReason = "the path is too long";
inline constexpr const char* kDiskFullReason = "the disk is full";
inline constexpr const char* kNameTakenReason = "a file of that name appeared meanwhile";
inline constexpr const char* kChangedMeanwhileReason = "another program changed the file meanwhile";
inline constexpr const char* kNoNewFilesReason = "no files may be made in the folder";

// What a platform call returns: nothing on success, the failure otherwise.
using Outcome = std::optional<Failure>;

// What a platform call that makes something returns: the thing made, or the failure that kept
// it from being made. True when it holds the thing.
template <typename T>
class OrFailure {
 public:
  OrFailure(T value) : value_(std::move(value)) {}   // NOLINT: either converts implicitly
  OrFailure(Failure failure) : failure_(failure) {}  // NOLINT
  explicit operator bool() const { return value_.has_value(); }
  T& operator*() { return *value_; }
  const T& operator*() const { return *value_; }
  T* operator->() { return &*value_; }
  const T* operator->() const { return &*value_; }
  // Only when it holds no thing.
  const Failure& failure() const { return failure_; }
  // The failure when there is one, as an Outcome.
  Outcome outcome() const { return value_ ? Outcome{} : Outcome{failure_}; }

 private:
  std::optional<T> value_;
  Failure failure_{FailureKind::kOther, 0};
};

// A file operation on a file that is not open, in the platform's own numbering.
Failure NotOpenFailure();

// An existing file that must not be replaced, and why.
Failure AccessDeniedFailure(const char* reason = nullptr);

// A file that ended before the size it had when it was opened: something cut it while it was
// read, and what was read is not the whole of it.
Failure ShrunkFailure();

// A file that is no longer the one looked at before it was to be replaced (another program
// changed it, or put another file in its place), or a name that was free and is taken now: what
// is not replaced then, so that nothing the other program wrote is lost.
Failure ChangedMeanwhileFailure();
Failure NameTakenFailure();
// Whether a replacement failed for one of those, so that looking at the file again may do.
inline bool IsChangedMeanwhile(const Failure& failure) {
  const std::string_view reason = failure.reason != nullptr ? failure.reason : "";
  return reason == kChangedMeanwhileReason || reason == kNameTakenReason;
}

// A file another program has open for writing, which must not be replaced while it may write.
Failure InUseFailure();

// A name that no path may be built from, such as one holding a folder separator.
Failure InvalidNameFailure();

#ifdef _WIN32
// Sorts a GetLastError value by meaning: 2, 3, 4 and 5 have texts of their own.
Failure FailureFromCode(unsigned long code);
#else
// Sorts an errno value by meaning. ENOENT is taken as a missing file; callers that know the
// path use FailureForMissing to tell a missing file from a missing folder.
Failure FailureFromErrno(int err);

// ENOENT for `native_path`: "File not found" when its folder exists, "Invalid filename" when not.
Failure FailureForMissing(const char* native_path);
#endif

}  // namespace ravelin::platform
