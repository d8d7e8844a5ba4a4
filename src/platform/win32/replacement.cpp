#include "platform/replacement.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "platform/paths.h"
#include "platform/temporary_names.h"
#include "platform/win32/leftovers.h"
#include "platform/win32/native.h"

namespace ravelin::platform {

struct Replacement::State {
  // The new file, under its temporary name, open until it has its final name: shared for
  // reading and deletion only (renaming it takes deletion), and locked whole, so that another
  // run's cleanup, which must open it alone and lock it, leaves it (leftovers.h).
  HANDLE file = INVALID_HANDLE_VALUE;
  HANDLE old_file = INVALID_HANDLE_VALUE;  // the file of the final name, compared while equal
  std::uint64_t old_size = 0;
  std::uint64_t written = 0;      // bytes of the new file's contents so far
  bool same = false;              // every byte so far equals the old file's at that place
  std::wstring temp_path;         // extended-length, while the file has that name
  std::wstring final_path;        // native, as the W functions take it
  bool replacing = false;         // an entry of the final name existed then
  OutputTarget target;            // what it was
  std::optional<FileLook> found;  // the old file as Create found it
  // What the final name must hold when the new file takes it (KeepOnlyOver and the others).
  enum class Guard { kNone, kLookedAt, kFree } guard = Guard::kNone;
  FileLook look;  // with kLookedAt

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    CloseOld();
    if (!temp_path.empty()) {
      DeleteFileW(temp_path.c_str());  // gone once closed
    }
    if (file != INVALID_HANDLE_VALUE) {
      CloseHandle(file);
    }
  }
  void CloseOld() {
    if (old_file != INVALID_HANDLE_VALUE) {
      CloseHandle(std::exchange(old_file, INVALID_HANDLE_VALUE));
    }
  }
  bool IsUnchanged() const { return same && written == old_size; }
};

namespace {

Outcome WriteAll(HANDLE file, const char* data, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(file, data, ask, &written, nullptr)) {
      return LastFailure();
    }
    data += written;
    size -= written;
  }
  return std::nullopt;
}

FileLook LookFrom(const BY_HANDLE_FILE_INFORMATION& info) {
  const auto written =
      static_cast<std::int64_t>((std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) |
                                info.ftLastWriteTime.dwLowDateTime);
  // As ChangeStampOf tells it: the time of the last write stands for both times.
  return {IdentityFrom(info),
          {written, written, (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow}};
}

// Whether the final name still leads to the file that was looked at, unchanged. (A program
// that has it open keeps the move from replacing it.)
Outcome CheckLookedAt(const Replacement::State& r) {
  if (r.guard != Replacement::State::Guard::kLookedAt) {
    return std::nullopt;
  }
  HANDLE now = CreateFileW(r.final_path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (now == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND ? ChangedMeanwhileFailure() : FailureFromCode(error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  const bool told = GetFileInformationByHandle(now, &info);
  CloseHandle(now);
  if (!told) {
    return LastFailure();
  }
  if (!(LookFrom(info) == r.look)) {
    return ChangedMeanwhileFailure();
  }
  return std::nullopt;
}

// Opens the plain file of the final name, for the new file to be compared with it while they
// are equal. Shared every way: a program that writes it meanwhile is not kept from it.
void OpenOldFile(Replacement::State& r) {
  if (r.target.kind != OutputTarget::Kind::kFile) {
    return;
  }
  HANDLE old = CreateFileW(r.final_path.c_str(), GENERIC_READ,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  LARGE_INTEGER size;
  if (old == INVALID_HANDLE_VALUE) {
    return;
  }
  if (!GetFileSizeEx(old, &size)) {
    CloseHandle(old);
    return;
  }
  r.old_file = old;
  r.old_size = static_cast<std::uint64_t>(size.QuadPart);
  r.same = true;
}

// True when the old file's next bytes are exactly `data`; they are read in order, as the new
// file is written.
bool OldFileHolds(HANDLE old, const char* data, std::size_t size) {
  static constexpr std::size_t kSize = 256 * 1024;
  thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) {
    buffer = std::make_unique_for_overwrite<char[]>(kSize);
  }
  while (size > 0) {
    DWORD got = 0;
    if (!ReadFile(old, buffer.get(), static_cast<DWORD>(std::min(size, kSize)), &got, nullptr) ||
        got == 0 || std::memcmp(buffer.get(), data, got) != 0) {
      return false;
    }
    data += got;
    size -= got;
  }
  return true;
}

// The file to be replaced must be one that could be written in place: not a folder, not
// read-only, hidden or system. And the rename must be able to replace it, which deletes it:
// that takes delete access, and no other program may have the file open at all, whatever it
// shares. Opening it to write and delete, sharing nothing, finds such a program now, before a
// byte is written, by the sharing violation it causes; only one that opens the file later, or
// has opened no more than its attributes, is left for the rename (access denied then).
Outcome CheckReplaceable(const std::wstring& native, bool& exists, DWORD& attributes) {
  exists = false;
  attributes = GetFileAttributesW(native.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    // A missing folder gives "Invalid filename".
    return GetLastError() == ERROR_FILE_NOT_FOUND ? std::nullopt : Outcome(LastFailure());
  }
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    return AccessDeniedFailure(kReadOnlyReason);
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
    return FailureFromCode(ERROR_ACCESS_DENIED);
  }
  HANDLE probe = CreateFileW(native.c_str(), GENERIC_WRITE | DELETE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return LastFailure();
  }
  CloseHandle(probe);
  exists = true;
  return std::nullopt;
}

// The native path of `path`, as text and as the W functions take it, whether a file of its
// name is there to replace, and what it is: what Create and Inspect share. Windows takes names
// that differ only in case for one (and so does Wine, on any folder).
Outcome LookAtPath(std::string_view path, std::string& native, std::wstring& wide, bool& exists,
                   OutputTarget& target) {
  exists = false;
  target = OutputTarget{};
  target.folder_ignores_case = true;
  if (auto failure = PrepareNative(path, wide)) {
    return failure;
  }
  native = NativePath(path);
  if (NamesAFolder(NameOf(native))) {
    return FailureFromCode(ERROR_ACCESS_DENIED);  // the path names a folder
  }
  if (IsReservedWindowsName(NameOf(native))) {
    Failure reserved = InvalidNameFailure();
    reserved.reason = kReservedNameReason;
    return reserved;
  }
  DWORD attributes = 0;
  if (auto failure = CheckReplaceable(wide, exists, attributes)) {
    return failure;
  }
  if (exists) {
    // A link was followed to a file by the check: the link itself is what is replaced.
    target.kind = attributes & FILE_ATTRIBUTE_REPARSE_POINT ? OutputTarget::Kind::kLinkToFile
                                                            : OutputTarget::Kind::kFile;
    BY_HANDLE_FILE_INFORMATION info;
    if (InformationOf(native, FILE_FLAG_OPEN_REPARSE_POINT, info)) {
      target.entry = IdentityFrom(info);
      target.entry_has_other_names = info.nNumberOfLinks > 1;
    }
  }
  return std::nullopt;
}

}  // namespace

Replacement::Replacement() noexcept = default;
Replacement::~Replacement() = default;
Replacement::Replacement(Replacement&& other) noexcept = default;
Replacement& Replacement::operator=(Replacement&& other) noexcept = default;

OrFailure<OutputTarget> Replacement::Inspect(std::string_view path, ReplacementSession*) {
  std::string native;
  std::wstring wide;
  bool exists = false;
  OutputTarget target;
  if (auto failure = LookAtPath(path, native, wide, exists, target)) {
    return *failure;
  }
  return target;
}

OutputTarget Replacement::Target() const {
  return state_ ? state_->target : OutputTarget{};
}

OrFailure<Replacement> Replacement::Create(std::string_view path, ReplacementSession* session) {
  std::string native;
  std::wstring wide;
  bool exists = false;
  OutputTarget target;
  if (auto failure = LookAtPath(path, native, wide, exists, target)) {
    return *failure;
  }
  const std::string prefix = native.substr(0, native.size() - NameOf(native).size());
  // The temporary file is made, moved and removed by its extended-length path: the temporary
  // name is longer than many output names, so beside an output path near the limit it would
  // not fit an ordinary path.
  std::wstring long_folder;
  if (LongPath(prefix.empty() ? std::string(".\\") : prefix, long_folder)) {
    long_folder.clear();
  }
  if (!long_folder.empty() && long_folder.back() == L'\\') {
    RemoveLeftoversOnce(long_folder, session);
  }
  for (unsigned attempt = 0;; ++attempt) {
    std::wstring temp;
    if (auto failure = LongPath(prefix + TemporaryName(attempt), temp)) {
      return *failure;
    }
    HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      // Seen by a cleanup of another system too (Wine passes it on to Linux as a lock).
      OVERLAPPED whole{};
      LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                 &whole);
      auto state = std::make_unique<State>();
      state->file = handle;
      state->temp_path = std::move(temp);
      state->final_path = std::move(wide);
      state->replacing = exists;
      state->target = target;
      // One look at a plain file to be replaced, whose bytes are compared as the new ones are
      // written: a rename that relies on that comparison is made only over that file.
      BY_HANDLE_FILE_INFORMATION info;
      if (target.kind == OutputTarget::Kind::kFile &&
          InformationOf(native, FILE_FLAG_OPEN_REPARSE_POINT, info)) {
        state->found = LookFrom(info);
      }
      OpenOldFile(*state);
      Replacement made;
      made.state_ = std::move(state);
      return made;
    }
    DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
      return FailureFromCode(error);
    }
  }
}

Outcome Replacement::Write(const char* data, std::size_t size) {
  if (!state_ || state_->file == INVALID_HANDLE_VALUE) {
    return NotOpenFailure();
  }
  State& r = *state_;
  if (r.same) {
    r.same = size <= r.old_size - r.written && OldFileHolds(r.old_file, data, size);
    if (!r.same) {
      r.CloseOld();
    }
  }
  if (auto failure = WriteAll(r.file, data, size)) {
    return failure;
  }
  r.written += size;
  return std::nullopt;
}

Outcome Replacement::Write(std::span<const std::string_view> pieces) {
  for (std::string_view bytes : pieces) {
    if (auto failure = Write(bytes.data(), bytes.size())) {
      return failure;
    }
  }
  return std::nullopt;
}

bool Replacement::Unchanged() const {
  return state_ && state_->IsUnchanged();
}

const std::optional<FileIdentity>& Replacement::Replaced() const {
  static const std::optional<FileIdentity> none;
  return state_ ? state_->target.entry : none;
}

// The old file is let go, so that it can be replaced; when the new file equals it, what was
// written is dropped now and the old file stays as it is (the same file, the same times).
void Replacement::Complete() {
  if (!state_) {
    return;
  }
  State& r = *state_;
  r.CloseOld();
  if (r.IsUnchanged() && r.file != INVALID_HANDLE_VALUE) {
    CloseHandle(std::exchange(r.file, INVALID_HANDLE_VALUE));
    DeleteFileW(r.temp_path.c_str());
    r.temp_path.clear();
  }
}

std::optional<std::string_view> Replacement::WrittenAfterOld() const {
  return std::nullopt;  // only equal files are told here
}

bool Replacement::ReplacedHasOtherNames() const {
  return state_ && state_->target.entry_has_other_names;
}

bool Replacement::FolderIgnoresCase() const {
  return state_ && state_->target.folder_ignores_case;
}

bool Replacement::HasTemporaryName() const {
  return state_ && !state_->temp_path.empty();
}

std::optional<FileIdentity> Replacement::OutputIdentity() const {
  if (!state_) {
    return std::nullopt;
  }
  return state_->IsUnchanged() ? state_->target.entry : IdentityOfHandle(state_->file);
}

Outcome Replacement::Keep() {
  if (!state_) {
    return NotOpenFailure();
  }
  Complete();
  State& r = *state_;
  if (r.IsUnchanged()) {
    Discard();  // the old file is left as it is
    return std::nullopt;
  }
  Outcome failure;
  // Replacing a file: the new bytes reach the disk before the old ones are let go.
  if (r.replacing && !FlushFileBuffers(r.file)) {
    failure = LastFailure();
  }
  if (!failure) {
    failure = CheckLookedAt(r);
  }
  // A new file never replaces a name that appeared while it was written. It is moved while
  // still open, held until it has its final name.
  const DWORD replace =
      r.replacing && r.guard != State::Guard::kFree ? MOVEFILE_REPLACE_EXISTING : 0;
  if (!failure &&
      !MoveFileExW(r.temp_path.c_str(), r.final_path.c_str(), replace | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    failure = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? NameTakenFailure()
                                                                          : FailureFromCode(error);
  }
  if (!failure) {
    r.temp_path.clear();
  }
  Discard();
  return failure;
}

void Replacement::KeepOnlyOver(const FileLook& look) {
  if (state_) {
    state_->guard = State::Guard::kLookedAt;
    state_->look = look;
  }
}

void Replacement::KeepOnlyOverFound() {
  if (state_ && state_->found) {
    KeepOnlyOver(*state_->found);
  }
}

void Replacement::KeepOnlyIfFree() {
  if (state_) {
    state_->guard = State::Guard::kFree;
  }
}

void Replacement::Discard() {
  state_.reset();
}

Outcome Replacement::KeepAll(std::span<Replacement* const> batch, std::size_t& kept) {
  for (kept = 0; kept < batch.size(); ++kept) {
    if (auto failure = batch[kept]->Keep()) {
      return failure;
    }
  }
  return std::nullopt;
}

}  // namespace ravelin::platform
