#include "platform/replacement.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/held_folders.h"
#include "platform/posix/native.h"
#include "platform/posix/system_calls.h"
#include "platform/posix/temporary_files.h"
#include "platform/temporary_names.h"

namespace ravelin::platform {

struct Replacement::State {
  std::shared_ptr<HeldFolder> folder;  // where the final name lands
  FileHandle file = kNoFile;           // the new file, until it is closed in place
  FileHandle old_file = kNoFile;       // the file of the final name, compared while equal
  std::uint64_t old_size = 0;
  std::uint64_t written = 0;             // bytes of the new file's contents so far
  bool same = false;                     // every byte so far equals the old file's at that place
  bool old_is_prefix = false;            // the old file's bytes begin the new file, and more follow
  std::string after_old;                 // the first bytes written after them
  bool unnamed = false;                  // `file` has no name yet
  bool complete = false;                 // the last byte is written
  std::optional<FileIdentity> replaced;  // the entry of the final name when writing began
  bool replaced_has_other_names = false;
  std::optional<FileLook> found;  // the old file as Create found it, when a regular one
  // What the final name must hold when the new file takes it (KeepOnlyOver and the others).
  enum class Guard { kNone, kLookedAt, kFree } guard = Guard::kNone;
  FileLook look;                                        // with kLookedAt
  OutputTarget::Kind kind = OutputTarget::Kind::kNone;  // what that entry is
  FileIdentity written_identity;  // the new file's, which it keeps once in place
  std::string temp_name;          // inside the folder, while the file has one
  std::string final_name;         // inside the folder
  // The new file's lock, held by a second descriptor once the file is closed: a temporary
  // name is held by its writer until it is gone (platform/posix/temporary_files.h).
  FileHandle holder = kNoFile;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    // The name goes before the lock, so that no cleanup ever finds it unheld.
    if (folder && !temp_name.empty()) {
      unlinkat(folder->fd, temp_name.c_str(), 0);
    }
    CloseQuietly(file);
    CloseQuietly(holder);
    CloseQuietly(old_file);
  }
};

namespace {

using State = Replacement::State;

// Runs `make(name)` with fresh temporary names until one is free; the name taken is kept.
template <class Make>
Outcome WithFreeTempName(std::string& taken, Make make) {
  for (unsigned attempt = 0;; ++attempt) {
    std::string name = TemporaryName(attempt);
    if (make(name.c_str()) == 0) {
      taken = std::move(name);
      return std::nullopt;
    }
    if (errno != EEXIST || attempt >= 100) {
      return FailureFromErrno(errno);
    }
  }
}

// Space for comparing a written block with the old file, reused from file to file.
char* CompareBuffer(std::size_t& size) {
  static constexpr std::size_t kSize = 256 * 1024;
  thread_local std::unique_ptr<char[]> buffer;
  if (!buffer) {
    buffer = std::make_unique_for_overwrite<char[]>(kSize);
  }
  size = kSize;
  return buffer.get();
}

// True when the old file holds exactly `data` at `offset`.
bool OldFileHolds(int old_file, std::uint64_t offset, const char* data, std::size_t size) {
  std::size_t room = 0;
  char* buffer = CompareBuffer(room);
  while (size > 0) {
    ssize_t n = pread(old_file, buffer, std::min(size, room), static_cast<off_t>(offset));
    if (n <= 0) {
      if (n < 0 && errno == EINTR) {
        continue;
      }
      return false;
    }
    if (std::memcmp(buffer, data, static_cast<std::size_t>(n)) != 0) {
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += static_cast<std::uint64_t>(n);
  }
  return true;
}

Outcome WriteAll(int file, const char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = Calls().write(file, data, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FailureFromErrno(errno);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

// The pieces one after another, in one call for all of them as far as the system takes them:
// a call a piece costs the file system its locks and time stamps each time.
Outcome WriteAll(int file, std::span<const std::string_view> pieces) {
  if (pieces.size() == 1) {
    return WriteAll(file, pieces[0].data(), pieces[0].size());
  }
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (std::string_view bytes : pieces) {
    if (!bytes.empty()) {
      left.push_back({const_cast<char*>(bytes.data()), bytes.size()});
    }
  }
  std::size_t first = 0;
  while (first < left.size()) {
    const int count = static_cast<int>(std::min<std::size_t>(left.size() - first, IOV_MAX));
    ssize_t n = Calls().writev(file, left.data() + first, count);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FailureFromErrno(errno);
    }
    for (auto done = static_cast<std::size_t>(n); done > 0;) {
      const std::size_t take = std::min(done, left[first].iov_len);
      left[first].iov_base = static_cast<char*>(left[first].iov_base) + take;
      left[first].iov_len -= take;
      done -= take;
      if (left[first].iov_len == 0) {
        ++first;
      }
    }
  }
  return std::nullopt;
}

// The permission bits and owner of the file being replaced, given to the new file where the
// process may, as in-place editors do: a file system that cannot hold them (FAT), or a user who
// may not give a file away, keeps what the new file has. Any other failure to set them fails
// the replacement, rather than let a file lose the protection its bits gave it.
Outcome KeepModeAndOwner(int fd, const struct stat& now, const struct statx& old) {
  auto not_kept = [](int err) {
    return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS;
  };
  if ((now.st_uid != old.stx_uid || now.st_gid != old.stx_gid) &&
      fchown(fd, old.stx_uid, old.stx_gid) != 0 && !not_kept(errno)) {
    return FailureFromErrno(errno);
  }
  // Never set-user-ID or set-group-ID: the owner may differ now.
  const mode_t mode = old.stx_mode & 0777;
  if ((now.st_mode & 07777) != mode && Calls().fchmod(fd, mode) != 0 && !not_kept(errno)) {
    return FailureFromErrno(errno);
  }
  return std::nullopt;
}

// Creates the new file: without a name where the file system can, else under a temporary one.
Outcome CreateNewFile(State& r) {
  const int folder = r.folder->fd;
  int fd = -1;
  // Where a file without a name could not take one, outputs are written under temporary names
  // from the start.
  if (NamesNamelessFiles(*r.folder)) {
    fd = Calls().open_unnamed(folder, 0666);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR) {
      return FailureFromErrno(errno);
    }
  }
  if (fd >= 0) {
    r.unnamed = true;
    // Before it has any name, which it then takes held. A new file takes its final name
    // directly, never a temporary one: no cleanup can meet it, and it needs no lock.
    if (r.replaced) {
      LockWholeFile(fd, true);
    }
  } else if (auto failure = WithFreeTempName(r.temp_name, [&](const char* name) {
               fd = CreateHeldTemporaryFile(folder, name);
               return fd >= 0 ? 0 : -1;
             })) {
    return failure;
  }
  r.file = fd;
  return std::nullopt;
}

// What the entry `old` of the final name is; a link is told by where it leads.
OutputTarget::Kind KindOf(const State& r, const struct statx& old) {
  using Kind = OutputTarget::Kind;
  if (S_ISREG(old.stx_mode)) {
    return Kind::kFile;
  }
  if (!S_ISLNK(old.stx_mode)) {
    return Kind::kOther;
  }
  struct stat target {};
  if (fstatat(r.folder->fd, r.final_name.c_str(), &target, 0) != 0) {
    return Kind::kLinkToNothing;
  }
  return S_ISREG(target.st_mode) ? Kind::kLinkToFile : Kind::kOther;
}

// Looks at the entry of the final name: whether there is one to replace, and whether it may be.
// `old` is its status, for the new file to keep its permission bits and owner.
Outcome LookAtFinalName(State& r, struct statx& old) {
  const int folder = r.folder->fd;
  const char* final_name = r.final_name.c_str();
  if (statx(folder, final_name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &old) != 0) {
    return errno == ENOENT ? std::nullopt : Outcome(FailureFromErrno(errno));
  }
  r.replaced = IdentityFrom(old);
  r.replaced_has_other_names = !S_ISDIR(old.stx_mode) && old.stx_nlink > 1;
  r.kind = KindOf(r, old);
  if (S_ISDIR(old.stx_mode)) {
    return Failure{FailureKind::kAccessDenied, EISDIR, kFolderNamedReason};
  }
  // A link is replaced itself, whatever it points to. Any other file must be one this user
  // may write: a read-only file is refused even for root, who could replace anything.
  if (!S_ISLNK(old.stx_mode) &&
      ((old.stx_mode & S_IWUSR) == 0 ||
       faccessat(folder, final_name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)) {
    return Failure{FailureKind::kAccessDenied, EACCES, kReadOnlyReason};
  }
  // A folder that takes new entries but lets none be removed or renamed (chattr +a), or a file
  // that cannot be replaced (immutable, append-only): refused before anything is written, since
  // the final rename would fail and leave the new file behind.
  if (IsFixed(old) || FolderIsFixed(*r.folder)) {
    return Failure{FailureKind::kAccessDenied, EPERM, kMayNotChangeReason};
  }
  return std::nullopt;
}

// Opens the file being replaced, for the new file to be compared with it while they are equal.
void OpenOldFile(State& r, const struct statx& old) {
  if (!r.replaced || !S_ISREG(old.stx_mode)) {
    return;
  }
  int fd =
      openat(r.folder->fd, r.final_name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    r.old_file = fd;
    r.old_size = old.stx_size;
    r.same = true;
  }
}

bool IsUnchanged(const State& r) {
  return r.same && r.written == r.old_size;
}

bool MustFlush(const State& r) {
  return r.replaced && !IsUnchanged(r);
}

// Closes the new file, which must reach the disk whole.
Outcome CloseWritten(State& r) {
  int fd = static_cast<int>(r.file);
  r.file = kNoFile;
  if (Calls().close(fd) != 0 && errno != EINTR) {
    return FailureFromErrno(errno);
  }
  return std::nullopt;
}

// A name that appeared while the new file was written (another output of the run, maybe, on a
// folder that ignores case, or a file another program made) is not replaced.
Failure NameTaken() {
  return NameTakenFailure();
}

// Whether the new file takes its name only while it is free.
bool TakesFreeName(const State& r) {
  return !r.replaced || r.guard == State::Guard::kFree;
}

bool SameAsLooked(const struct stat& st, const FileLook& look) {
  return IdentityFrom(st) == look.identity && StampFrom(st) == look.stamp;
}

// A read lease on the old file (F_SETLEASE), where the system grants one: to its owner or a
// process with CAP_LEASE, on a local file system. It is refused while any process has the
// file open for writing, and broken by any that opens it so while it is held: such a program
// may write to the file at any moment, and the replacement would lose what it writes.
enum class Lease { kHeld, kWritersOpen, kNone };

Lease TakeReadLease(int fd) {
  // Its break is told by a signal, which no handler expects: one ignored unless handled.
  fcntl(fd, F_SETSIG, SIGURG);
  if (fcntl(fd, F_SETLEASE, F_RDLCK) == 0) {
    return Lease::kHeld;
  }
  return errno == EAGAIN ? Lease::kWritersOpen : Lease::kNone;
}

// Renames the new file over whatever has the final name.
Outcome RenameOver(State& r) {
  const int folder = r.folder->fd;
  if (Calls().renameat(folder, r.temp_name.c_str(), folder, r.final_name.c_str()) != 0) {
    return FailureFromErrno(errno);
  }
  r.temp_name.clear();
  return std::nullopt;
}

// A final name that is a link: the file it leads to was looked at, and must still be that file.
// The link itself is replaced, in one step after that look.
Outcome ReplaceLinkLookedAt(State& r) {
  const int folder = r.folder->fd;
  struct stat st {};
  if (fstatat(folder, r.final_name.c_str(), &st, 0) != 0 || !SameAsLooked(st, r.look)) {
    return ChangedMeanwhileFailure();
  }
  return RenameOver(r);
}

// Replaces the file that was looked at, only while it is that file, unchanged and not open for
// writing elsewhere (where a lease tells). The two files exchange names in one step, the old
// one held and locked meanwhile; the old one goes only once it is known to be the file looked
// at, unchanged, and not opened for writing since: else the names go back, and the other
// program's file keeps its name, as it is. Where the file system cannot exchange names, the
// new file is renamed over the old one right after the look.
Outcome ReplaceLookedAt(State& r) {
  const int folder = r.folder->fd;
  const char* final_name = r.final_name.c_str();
  const char* temp_name = r.temp_name.c_str();
  FileHandle old = openat(folder, final_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (old < 0) {
    if (errno == ELOOP) {
      return ReplaceLinkLookedAt(r);
    }
    // Another's lease on the file: that program is about to write it.
    return errno == EWOULDBLOCK ? InUseFailure()
           : errno == ENOENT    ? ChangedMeanwhileFailure()
                                : FailureFromErrno(errno);
  }
  struct Close {
    FileHandle& fd;
    ~Close() { CloseQuietly(fd); }  // lets go of the lease and the lock
  } close_old{old};
  const int fd = static_cast<int>(old);
  const Lease lease = TakeReadLease(fd);
  if (lease == Lease::kWritersOpen) {
    return InUseFailure();
  }
  struct stat looked {};
  if (fstat(fd, &looked) != 0) {
    return FailureFromErrno(errno);
  }
  if (!SameAsLooked(looked, r.look)) {
    return ChangedMeanwhileFailure();
  }
  LockWholeFile(fd, false);  // under the temporary name, no cleanup takes it
  if (Calls().renameat2(folder, temp_name, folder, final_name, RENAME_EXCHANGE) != 0) {
    if (errno == ENOENT) {
      return ChangedMeanwhileFailure();  // removed since the look
    }
    if (errno != EINVAL && errno != ENOSYS) {
      return FailureFromErrno(errno);
    }
    // A program that opened it for writing since the look holds off until the lease goes,
    // and would write to the file replaced.
    if (lease == Lease::kHeld && fcntl(fd, F_GETLEASE) != F_RDLCK) {
      return ChangedMeanwhileFailure();
    }
    return RenameOver(r);
  }
  // The new file has the name now, the old one the temporary name. A rename changes the old
  // file's change time: its size and modification time tell whether it was written since.
  struct stat moved {};
  struct stat now {};
  const bool unchanged = fstatat(folder, temp_name, &moved, AT_SYMLINK_NOFOLLOW) == 0 &&
                         IdentityFrom(moved) == r.look.identity && fstat(fd, &now) == 0 &&
                         now.st_size == looked.st_size &&
                         now.st_mtim.tv_sec == looked.st_mtim.tv_sec &&
                         now.st_mtim.tv_nsec == looked.st_mtim.tv_nsec &&
                         (lease != Lease::kHeld || fcntl(fd, F_GETLEASE) == F_RDLCK);
  if (!unchanged) {
    if (Calls().renameat2(folder, temp_name, folder, final_name, RENAME_EXCHANGE) != 0) {
      const int err = errno;
      r.temp_name.clear();  // what that name holds now is another program's: never removed
      return FailureFromErrno(err);
    }
    return ChangedMeanwhileFailure();
  }
  unlinkat(folder, temp_name, 0);
  r.temp_name.clear();
  return std::nullopt;
}

// Moves the temporary name onto the final one. A new file moves only where the final name is
// still free: in one step where the file system can, else after a look at the name.
Outcome RenameIntoPlace(State& r) {
  const int folder = r.folder->fd;
  if (r.replaced && r.guard == State::Guard::kLookedAt) {
    return ReplaceLookedAt(r);
  }
  if (TakesFreeName(r)) {
    if (Calls().renameat2(folder, r.temp_name.c_str(), folder, r.final_name.c_str(),
                          RENAME_NOREPLACE) == 0) {
      r.temp_name.clear();
      return std::nullopt;
    }
    if (errno == EEXIST) {
      return NameTaken();
    }
    if (errno != EINVAL && errno != ENOSYS) {
      return FailureFromErrno(errno);
    }
    struct stat st {};
    if (fstatat(folder, r.final_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
      return NameTaken();
    }
  }
  return RenameOver(r);
}

// Closes the finished new file and gives it its final name. A file without a name is linked
// into the folder while still open (the only way to reach it), then closed.
Outcome PutInPlace(State& r) {
  const int folder = r.folder->fd;
  if (r.unnamed) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", static_cast<int>(r.file));
    // The direct way needs a privilege that root has; everyone else goes through /proc.
    static std::atomic<bool> direct{true};
    auto link_as = [&](const char* name) {
      if (direct) {
        if (linkat(static_cast<int>(r.file), "", folder, name, AT_EMPTY_PATH) == 0) {
          return 0;
        }
        if (errno != ENOENT && errno != EPERM) {
          return -1;
        }
        direct = false;
      }
      return linkat(AT_FDCWD, self, folder, name, AT_SYMLINK_FOLLOW);
    };
    // A new name is made in one step, and never over another; replacing needs a name to
    // rename from.
    const bool at_final_name = TakesFreeName(r);
    if (at_final_name) {
      if (link_as(r.final_name.c_str()) != 0) {
        return errno == EEXIST ? NameTaken() : FailureFromErrno(errno);
      }
    } else if (auto failure = WithFreeTempName(r.temp_name, link_as)) {
      return failure;
    }
    r.unnamed = false;
    if (at_final_name) {
      // In place: no temporary name to hold.
      if (auto failure = CloseWritten(r)) {
        unlinkat(folder, r.final_name.c_str(), 0);
        return failure;
      }
      return std::nullopt;
    }
    r.holder = fcntl(static_cast<int>(r.file), F_DUPFD_CLOEXEC, 0);
    if (auto failure = CloseWritten(r)) {
      return failure;  // a temporary name is removed with the state
    }
  } else {
    r.holder = fcntl(static_cast<int>(r.file), F_DUPFD_CLOEXEC, 0);
    if (auto failure = CloseWritten(r)) {
      return failure;
    }
  }
  return RenameIntoPlace(r);
}

// The folder of `path` held and its final name looked at: what Create and Inspect share.
Outcome LookAtPath(std::string_view path, ReplacementSession* session, State& r, struct statx& old,
                   bool look_only) {
  std::string native;
  if (auto failure = PrepareNative(path, native)) {
    return failure;
  }
  r.final_name = std::string(NameOf(native));
  if (NamesAFolder(r.final_name)) {
    return Failure{FailureKind::kAccessDenied, EISDIR, kPathNamesFolderReason};
  }
  if (auto failure = HoldFolder(FolderOf(native), session, r.folder, look_only)) {
    return failure;
  }
  if (auto failure = LookAtFinalName(r, old)) {
    return failure;
  }
  return TakesNewFiles(*r.folder);
}

OutputTarget TargetOf(const State& r, bool look_only) {
  return {.kind = r.kind,
          .entry = r.replaced,
          .entry_has_other_names = r.replaced_has_other_names,
          .folder_ignores_case = IgnoresCase(*r.folder, look_only)};
}

}  // namespace

Replacement::Replacement() noexcept = default;
Replacement::~Replacement() = default;
Replacement::Replacement(Replacement&& other) noexcept = default;
Replacement& Replacement::operator=(Replacement&& other) noexcept = default;

OrFailure<Replacement> Replacement::Create(std::string_view path, ReplacementSession* session) {
  auto state = std::make_unique<State>();
  struct statx old {};
  if (auto failure = LookAtPath(path, session, *state, old, false)) {
    return *failure;
  }
  OpenOldFile(*state, old);
  if (auto failure = CreateNewFile(*state)) {
    return *failure;
  }
  struct stat now {};
  if (fstat(static_cast<int>(state->file), &now) != 0) {
    return FailureFromErrno(errno);
  }
  state->written_identity = IdentityFrom(now);
  if (state->replaced && S_ISREG(old.stx_mode)) {
    state->found = FileLook{*state->replaced, StampFrom(old)};
  }
  if (state->replaced && S_ISREG(old.stx_mode)) {
    if (auto failure = KeepModeAndOwner(static_cast<int>(state->file), now, old)) {
      return *failure;
    }
  }
  Replacement made;
  made.state_ = std::move(state);
  return made;
}

OrFailure<OutputTarget> Replacement::Inspect(std::string_view path, ReplacementSession* session) {
  State state;
  struct statx old {};
  if (auto failure = LookAtPath(path, session, state, old, true)) {
    return *failure;
  }
  return TargetOf(state, true);
}

OutputTarget Replacement::Target() const {
  return state_ ? TargetOf(*state_, false) : OutputTarget{};
}

Outcome Replacement::Write(const char* data, std::size_t size) {
  const std::string_view bytes(data, size);
  return Write({&bytes, 1});
}

Outcome Replacement::Write(std::span<const std::string_view> pieces) {
  if (!state_ || state_->file == kNoFile) {
    return NotOpenFailure();
  }
  State& r = *state_;
  std::uint64_t at = r.written;  // where the piece goes in the new file
  for (std::string_view bytes : pieces) {
    const std::size_t size = bytes.size();
    if (r.same) {
      // The bytes of this piece that the old file has a place for.
      const std::size_t within = static_cast<std::size_t>(
          std::min<std::uint64_t>(size, r.old_size > at ? r.old_size - at : 0));
      const bool held = OldFileHolds(static_cast<int>(r.old_file), at, bytes.data(), within);
      if (!held || within < size) {
        r.same = false;
        r.old_is_prefix = held && r.old_size > 0;
        CloseQuietly(r.old_file);
      }
    }
    if (r.old_is_prefix && r.after_old.size() < kAfterOld) {
      const std::uint64_t from = std::max(at, r.old_size) - at;
      if (from < size) {
        const std::string_view more = bytes.substr(static_cast<std::size_t>(from));
        r.after_old.append(more.substr(0, kAfterOld - r.after_old.size()));
      }
    }
    at += size;
  }
  if (auto failure = WriteAll(static_cast<int>(r.file), pieces)) {
    return failure;
  }
  r.written = at;
  return std::nullopt;
}

void Replacement::Complete() {
  if (!state_ || state_->complete) {
    return;
  }
  State& r = *state_;
  r.complete = true;
  CloseQuietly(r.old_file);
  if (IsUnchanged(r)) {
    // The old file stays as it is; what was written is dropped now.
    CloseQuietly(r.file);
    if (!r.temp_name.empty()) {
      unlinkat(r.folder->fd, r.temp_name.c_str(), 0);
      r.temp_name.clear();
    }
  } else if (MustFlush(r)) {
    sync_file_range(static_cast<int>(r.file), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

bool Replacement::Unchanged() const {
  return state_ && IsUnchanged(*state_);
}

std::optional<std::string_view> Replacement::WrittenAfterOld() const {
  if (!state_ || !state_->old_is_prefix) {
    return std::nullopt;
  }
  return std::string_view(state_->after_old);
}

const std::optional<FileIdentity>& Replacement::Replaced() const {
  static const std::optional<FileIdentity> none;
  return state_ ? state_->replaced : none;
}

bool Replacement::ReplacedHasOtherNames() const {
  return state_ && state_->replaced_has_other_names;
}

bool Replacement::FolderIgnoresCase() const {
  return state_ && IgnoresCase(*state_->folder);
}

bool Replacement::HasTemporaryName() const {
  return state_ && !state_->temp_name.empty();
}

std::optional<FileIdentity> Replacement::OutputIdentity() const {
  if (!state_) {
    return std::nullopt;
  }
  return IsUnchanged(*state_) ? state_->replaced : state_->written_identity;
}

void Replacement::KeepOnlyOver(const FileLook& look) {
  if (state_) {
    state_->guard = State::Guard::kLookedAt;
    state_->look = look;
  }
}

void Replacement::KeepOnlyOverFound() {
  if (state_ && state_->found) {  // there is one wherever bytes were compared
    KeepOnlyOver(*state_->found);
  }
}

void Replacement::KeepOnlyIfFree() {
  if (state_) {
    state_->guard = State::Guard::kFree;
  }
}

Outcome Replacement::Keep() {
  Replacement* const self = this;
  std::size_t kept = 0;
  return KeepAll(std::span<Replacement* const>(&self, 1), kept);
}

void Replacement::Discard() {
  state_.reset();
}

Outcome Replacement::KeepAll(std::span<Replacement* const> batch, std::size_t& kept) {
  Outcome failure;
  std::size_t end = batch.size();  // the first one not to go in place
  for (std::size_t i = 0; i < end; ++i) {
    if (!batch[i]->state_) {
      failure = NotOpenFailure();
      end = i;
    } else {
      batch[i]->Complete();
    }
  }
  // New bytes that replace old ones reach the disk before the old ones are let go: one flush
  // of each file system for the whole batch (a batch spans several only when the destination
  // changed during the run), or of the one file where a file system has only one; writeback was
  // started as each was completed. When a flush fails, the new files before the first one it
  // was for still go in place, and the failure is that one's.
  std::vector<std::uint64_t> flushed;  // devices
  for (std::size_t i = 0; i < end; ++i) {
    const State& r = *batch[i]->state_;
    if (!MustFlush(r)) {
      continue;
    }
    const std::uint64_t device = r.replaced->device;
    if (std::find(flushed.begin(), flushed.end(), device) != flushed.end()) {
      continue;
    }
    flushed.push_back(device);
    const auto count =
        std::count_if(batch.begin() + i, batch.begin() + end, [&](const Replacement* other) {
          return MustFlush(*other->state_) && other->state_->replaced->device == device;
        });
    const int fd = static_cast<int>(r.file);
    if ((count == 1 ? Calls().fsync(fd) : Calls().syncfs(fd)) != 0) {
      failure = FailureFromErrno(errno);
      end = i;
      break;
    }
  }
  for (std::size_t i = 0; i < end; ++i) {
    State& r = *batch[i]->state_;
    if (!IsUnchanged(r)) {
      if (Outcome step = PutInPlace(r)) {
        failure = step;
        end = i;
        break;
      }
    }
    batch[i]->Discard();  // closes what is still open; a kept file has no name to remove
  }
  if (failure && end < batch.size()) {
    batch[end]->Discard();
  }
  kept = end;
  return failure;
}

}  // namespace ravelin::platform
