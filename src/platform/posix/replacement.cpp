#include "platform/replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "platform/posix/native.h"
#include "platform/posix/system_calls.h"

namespace ravelin::platform {

struct Replacement::State {
  FileHandle folder = kNoFile;    // the destination folder, held so the name lands there
  FileHandle file = kNoFile;      // the new file, once there is one
  FileHandle old_file = kNoFile;  // the file of the final name, read to compare while equal
  std::uint64_t old_size = 0;
  std::uint64_t written = 0;  // bytes of the new file's contents so far
  bool same = false;          // every byte so far equals the old file's at that place
  bool unnamed = false;       // `file` has no name yet
  bool keep_mode = false;     // give the new file `mode`, the permission bits of the old one
  mode_t mode = 0;
  std::optional<FileIdentity> replaced;  // the entry of the final name when writing began
  std::string temp_name;                 // inside `folder`, while the file has one
  std::string final_name;                // inside `folder`

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    CloseQuietly(file);
    CloseQuietly(old_file);
    if (folder != kNoFile && !temp_name.empty()) {
      unlinkat(static_cast<int>(folder), temp_name.c_str(), 0);
    }
    CloseQuietly(folder);
  }
};

namespace {

using State = Replacement::State;

// A name for a file being written that no listing takes for a history file.
std::string TempName(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static const long pid = static_cast<long>(getpid());
  char name[64];
  std::snprintf(name, sizeof name, ".ravelin-%ld-%u-%u.tmp", pid, counter.fetch_add(1), attempt);
  return name;
}

// Runs `make(name)` with fresh temporary names until one is free; the name taken is kept.
template <class Make>
Outcome WithFreeTempName(std::string& taken, Make make) {
  for (unsigned attempt = 0;; ++attempt) {
    std::string name = TempName(attempt);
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

// Creates the new file: without a name where the file system can, else under a temporary one.
Outcome CreateNewFile(State& r) {
  const int folder = static_cast<int>(r.folder);
  int fd = Calls().open_unnamed(folder, 0666);
  if (fd >= 0) {
    r.unnamed = true;
  } else if (errno == EOPNOTSUPP || errno == EISDIR) {
    if (auto failure = WithFreeTempName(r.temp_name, [&](const char* name) {
          fd = openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
          return fd >= 0 ? 0 : -1;
        })) {
      return failure;
    }
  } else {
    return FailureFromErrno(errno);
  }
  r.file = fd;
  // The new file keeps the permissions of the one it replaces; a file whose bits cannot be
  // set must not take the old one's place.
  if (r.keep_mode && Calls().fchmod(fd, r.mode) != 0) {
    return FailureFromErrno(errno);
  }
  return std::nullopt;
}

// The first `size` bytes of the old file, known to equal the new contents, into the new file.
Outcome CopyPrefix(State& r, std::uint64_t size) {
  const int from = static_cast<int>(r.old_file);
  const int to = static_cast<int>(r.file);
  off_t in = 0;
  while (static_cast<std::uint64_t>(in) < size) {
    ssize_t n = copy_file_range(from, &in, to, nullptr, size - static_cast<std::uint64_t>(in), 0);
    if (n > 0) {
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0 && errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
      return FailureFromErrno(errno);
    }
    // No copy in the kernel here (or the old file shrank): through memory.
    std::size_t room = 0;
    char* buffer = CompareBuffer(room);
    ssize_t got = pread(from, buffer, std::min<std::uint64_t>(room, size - in), in);
    if (got <= 0) {
      return Failure{FailureKind::kOther, got < 0 ? errno : EIO};
    }
    if (auto failure = WriteAll(to, buffer, static_cast<std::size_t>(got))) {
      return failure;
    }
    in += got;
  }
  return std::nullopt;
}

// The new contents differ from the old file's: from here on they are written.
Outcome StopComparing(State& r) {
  r.same = false;
  if (r.file == kNoFile) {
    if (auto failure = CreateNewFile(r)) {
      return failure;
    }
    if (auto failure = CopyPrefix(r, r.written)) {
      return failure;
    }
  }
  CloseQuietly(r.old_file);
  return std::nullopt;
}

bool IsUnchanged(const State& r) {
  return r.same && r.written == r.old_size;
}

bool MustFlush(const State& r) {
  return r.replaced && !IsUnchanged(r);
}

// A folder that takes new entries but lets none be removed or renamed (chattr +a), or a file
// that cannot be replaced (immutable, append-only): refused before anything is written, since
// the final rename would fail and leave the new file behind.
bool Unreplaceable(int folder, const char* name) {
  struct statx sx {};
  auto fixed = [&sx] {
    return (sx.stx_attributes_mask & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE)) &&
           (sx.stx_attributes & (STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE));
  };
  if (statx(folder, "", AT_EMPTY_PATH, 0, &sx) == 0 && fixed()) {
    return true;
  }
  return statx(folder, name, AT_SYMLINK_NOFOLLOW, 0, &sx) == 0 && fixed();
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

// Closes the finished new file and gives it its final name. A file without a name is linked
// into the folder while still open (the only way to reach it), then closed.
Outcome PutInPlace(State& r) {
  const int folder = static_cast<int>(r.folder);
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
    // A new name is made in one step; replacing needs a name to rename from.
    const bool at_final_name = !r.replaced;
    if (at_final_name) {
      if (link_as(r.final_name.c_str()) != 0) {
        // A file of that name came while this one was written (another output of the run,
        // maybe, on a folder that ignores case): it is not replaced.
        return errno == EEXIST ? Failure{FailureKind::kAccessDenied, EEXIST}
                               : FailureFromErrno(errno);
      }
    } else if (auto failure = WithFreeTempName(r.temp_name, link_as)) {
      return failure;
    }
    r.unnamed = false;
    if (auto failure = CloseWritten(r)) {
      if (at_final_name) {
        unlinkat(folder, r.final_name.c_str(), 0);
      }
      return failure;  // a temporary name is removed with the state
    }
    if (at_final_name) {
      return std::nullopt;
    }
  } else if (auto failure = CloseWritten(r)) {
    return failure;
  }
  if (Calls().renameat(folder, r.temp_name.c_str(), folder, r.final_name.c_str()) != 0) {
    return FailureFromErrno(errno);
  }
  r.temp_name.clear();
  return std::nullopt;
}

// Opens the folder of `native` and looks at the entry of its final name.
Outcome Begin(const std::string& native, State& r) {
  std::string folder_path = FolderOf(native);
  r.final_name = std::string(NameOf(native));
  if (NamesAFolder(r.final_name)) {
    return Failure{FailureKind::kAccessDenied, EISDIR};  // the path names a folder
  }
  // Held as a path only: creating files in a folder needs no right to read it.
  int folder = open(folder_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    int err = errno;
    // A destination folder that is missing, or is not a folder, is an invalid name.
    if (err == ENOENT || err == ENOTDIR) {
      return Failure{FailureKind::kInvalidFilename, err};
    }
    return FailureFromErrno(err);
  }
  r.folder = folder;
  const char* final_name = r.final_name.c_str();

  struct stat st {};
  if (fstatat(folder, final_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::nullopt : Outcome(FailureFromErrno(errno));
  }
  r.replaced = IdentityFrom(st);
  if (S_ISDIR(st.st_mode)) {
    return Failure{FailureKind::kAccessDenied, EISDIR};
  }
  // A link is replaced itself, whatever it points to. Any other file must be one this user
  // may write: a read-only file is refused even for root, who could replace anything.
  if (!S_ISLNK(st.st_mode)) {
    if ((st.st_mode & S_IWUSR) == 0 ||
        faccessat(folder, final_name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
      return Failure{FailureKind::kAccessDenied, EACCES};
    }
    r.keep_mode = true;
    r.mode = st.st_mode & 0777;  // never set-user-ID or set-group-ID: the owner may differ now
  }
  if (Unreplaceable(folder, final_name)) {
    return Failure{FailureKind::kAccessDenied, EPERM};
  }
  if (S_ISREG(st.st_mode)) {
    int old = openat(folder, final_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (old >= 0) {
      r.old_file = old;
      r.old_size = static_cast<std::uint64_t>(st.st_size);
      r.same = true;
    }
  }
  return std::nullopt;
}

}  // namespace

Replacement::Replacement() noexcept = default;
Replacement::~Replacement() = default;
Replacement::Replacement(Replacement&& other) noexcept = default;
Replacement& Replacement::operator=(Replacement&& other) noexcept = default;

Outcome Replacement::Create(std::string_view path, Replacement& out) {
  out.Discard();
  std::string native;
  if (auto failure = PrepareNative(path, native)) {
    return failure;
  }
  auto state = std::make_unique<State>();
  if (auto failure = Begin(native, *state)) {
    return failure;
  }
  if (!state->same) {
    if (auto failure = CreateNewFile(*state)) {
      return failure;
    }
  }
  out.state_ = std::move(state);
  return std::nullopt;
}

Outcome Replacement::Write(const char* data, std::size_t size) {
  if (!state_) {
    return NotOpenFailure();
  }
  State& r = *state_;
  if (r.same) {
    if (r.written + size <= r.old_size &&
        OldFileHolds(static_cast<int>(r.old_file), r.written, data, size)) {
      r.written += size;
      return std::nullopt;
    }
    if (auto failure = StopComparing(r)) {
      return failure;
    }
  }
  if (auto failure = WriteAll(static_cast<int>(r.file), data, size)) {
    return failure;
  }
  r.written += size;
  return std::nullopt;
}

bool Replacement::Unchanged() const {
  return state_ && IsUnchanged(*state_);
}

const std::optional<FileIdentity>& Replacement::Replaced() const {
  static const std::optional<FileIdentity> none;
  return state_ ? state_->replaced : none;
}

void Replacement::StartWriteback() {
  if (state_ && state_->file != kNoFile) {
    sync_file_range(static_cast<int>(state_->file), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

std::optional<FileIdentity> Replacement::OutputIdentity() const {
  if (!state_) {
    return std::nullopt;
  }
  struct stat st {};
  if (state_->file != kNoFile && fstat(static_cast<int>(state_->file), &st) == 0) {
    return IdentityFrom(st);
  }
  return IsUnchanged(*state_) ? state_->replaced : std::nullopt;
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
    }
  }
  // The old contents were shorter or longer: what was equal so far is copied in now.
  for (std::size_t i = 0; i < end; ++i) {
    State& r = *batch[i]->state_;
    if (r.same && !IsUnchanged(r)) {
      if ((failure = StopComparing(r))) {
        end = i;
      }
    }
  }
  // New bytes that replace old ones reach the disk before the old ones are let go: one flush
  // of each file system for the whole batch (a batch spans several only when the destination
  // changed during the run), or of the one file where a file system has only one; writeback was
  // started as each was finished. When a flush fails, the new files before the first one it was
  // for still go in place, and the failure is that one's.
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
    if (r.file != kNoFile && !IsUnchanged(r)) {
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
