// Failure codes of the operating system, sorted by meaning.
#pragma once

#include <optional>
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

// Why a failure happened, where the program knows more than its code says. An identifier, not
// words: each front end words it in its own language (src/common/texts.h), after the failure's
// own text, which stays as it is.
enum Reason : unsigned char {
  kNoReason,
  kReadOnlyReason,          // an output file without its write bit
  kInUseReason,             // another program has the file open (for writing)
  kReservedNameReason,      // a name Windows gives a device (aux.txt, CON)
  kTooLongReason,           // a path longer than the system takes
  kDiskFullReason,          // no room left
  kNameTakenReason,         // a name that was free was taken while the output was written
  kChangedMeanwhileReason,  // the file to be replaced changed after it was read
  kNoNewFilesReason,        // the folder takes no new files
  kShrunkReason,            // the file ended before the size it had when opened
  kChangedWhileReadReason,  // the file was replaced or changed while it was read
  kOtherOutputReason,       // another output of the run has the output's name
  kListedHistoryReason,     // a history of the run has the output's name
  kFolderNamedReason,       // a folder has the output's name
  kPathNamesFolderReason,   // the path leads to a folder
  kMayNotChangeReason,      // the file or its folder is immutable or append-only; the last
};

struct Failure {
  FailureKind kind;
  int code;  // the platform's own number: errno, or GetLastError on Windows
  Reason reason = kNoReason;
};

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
Failure AccessDeniedFailure(Reason reason = kNoReason);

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
  return failure.reason == kChangedMeanwhileReason || failure.reason == kNameTakenReason;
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
