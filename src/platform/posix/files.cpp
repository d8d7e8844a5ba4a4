#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/posix/system_calls.h"

namespace ravelin::platform {
namespace {

Failure FromErrno(int err, const std::string& native) {
  return err == ENOENT ? FailureForMissing(native.c_str()) : FailureFromErrno(err);
}

// Builds the native path, refusing what the system could only take wrongly: a NUL would cut
// the path short, and a path over the system's limit must fail rather than be shortened.
Outcome Prepare(std::string_view path, std::string& native) {
  native = NativePath(path);
  if (native.find('\0') != std::string::npos) {
    return Failure{FailureKind::kOther, EINVAL};
  }
  if (native.size() >= PATH_MAX) {
    return Failure{FailureKind::kOther, ENAMETOOLONG};
  }
  return std::nullopt;
}

FileIdentity IdentityFrom(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

void CloseQuietly(FileHandle& fd) {
  if (fd != kNoFile) {
    close(static_cast<int>(fd));
    fd = kNoFile;
  }
}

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
Outcome CreateNewFile(Replacement& r) {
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
  if (r.keep_mode && Calls().fchmod(fd, static_cast<mode_t>(r.mode)) != 0) {
    return FailureFromErrno(errno);
  }
  return std::nullopt;
}

// The first `size` bytes of the old file, known to equal the new contents, into the new file.
Outcome CopyPrefix(Replacement& r, std::uint64_t size) {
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
Outcome StopComparing(Replacement& r) {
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
Outcome CloseWritten(Replacement& r) {
  int fd = static_cast<int>(r.file);
  r.file = kNoFile;
  if (Calls().close(fd) != 0 && errno != EINTR) {
    return FailureFromErrno(errno);
  }
  return std::nullopt;
}

// Closes the finished new file and gives it its final name. A file without a name is linked
// into the folder while still open (the only way to reach it), then closed.
Outcome PutInPlace(Replacement& r) {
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
    const bool at_final_name = !r.replacing;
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
      return failure;  // a temporary name is removed by the caller's abort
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

}  // namespace

std::optional<FileIdentity> IdentityOf(std::string_view path) {
  std::string native;
  struct stat st {};
  if (Prepare(path, native) || fstatat(AT_FDCWD, native.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return std::nullopt;
  }
  return IdentityFrom(st);
}

Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size) {
  file = kNoFile;
  std::string native;
  if (auto failure = Prepare(path, native)) {
    return failure;
  }
  // Non-blocking so that a pipe does not hang the open; reads of a plain file ignore the flag.
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    int err = errno;
    struct stat st {};
    if (err == ENXIO && stat(native.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) {
      return Failure{FailureKind::kAccessDenied, EACCES};  // a socket is no file to read
    }
    return FromErrno(err, native);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0) {
    int err = errno;
    close(fd);
    return FailureFromErrno(err);
  }
  if (!S_ISREG(st.st_mode)) {
    close(fd);
    return Failure{FailureKind::kAccessDenied, S_ISDIR(st.st_mode) ? EISDIR : EACCES};
  }
  file = fd;
  size = static_cast<std::uint64_t>(st.st_size);
  return std::nullopt;
}

Outcome ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got) {
  for (;;) {
    ssize_t n = Calls().read(static_cast<int>(file), buffer, capacity);
    if (n >= 0) {
      got = static_cast<std::size_t>(n);
      return std::nullopt;
    }
    if (errno != EINTR) {
      got = 0;
      return FailureFromErrno(errno);
    }
  }
}

void CloseReading(FileHandle& file) {
  CloseQuietly(file);
}

Outcome BeginReplacement(std::string_view path, Replacement& out) {
  AbortReplacement(out);
  std::string native;
  if (auto failure = Prepare(path, native)) {
    return failure;
  }
  std::string folder_path = FolderOf(native);
  std::string name(NameOf(native));
  if (NamesAFolder(name)) {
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
  Replacement r;
  r.folder = folder;
  r.final_name = std::move(name);
  const char* final_name = r.final_name.c_str();

  struct stat st {};
  if (fstatat(folder, final_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    r.replacing = true;
    r.existing = IdentityFrom(st);
    if (S_ISDIR(st.st_mode)) {
      AbortReplacement(r);
      return Failure{FailureKind::kAccessDenied, EISDIR};
    }
    // A link is replaced itself, whatever it points to. Any other file must be one this user
    // may write: a read-only file is refused even for root, who could replace anything.
    if (!S_ISLNK(st.st_mode)) {
      if ((st.st_mode & S_IWUSR) == 0 ||
          faccessat(folder, final_name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) {
        AbortReplacement(r);
        return Failure{FailureKind::kAccessDenied, EACCES};
      }
      r.keep_mode = true;
      r.mode = st.st_mode & 0777;  // never set-user-ID or set-group-ID: the owner may differ now
    }
    if (Unreplaceable(folder, final_name)) {
      AbortReplacement(r);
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
  } else if (errno != ENOENT) {
    int err = errno;
    AbortReplacement(r);
    return FailureFromErrno(err);
  }
  if (!r.same) {
    if (auto failure = CreateNewFile(r)) {
      AbortReplacement(r);
      return failure;
    }
  }
  out = std::move(r);
  return std::nullopt;
}

Outcome WriteReplacement(Replacement& r, const char* data, std::size_t size) {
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

std::optional<FileIdentity> IdentityOfOutput(const Replacement& r) {
  struct stat st {};
  if (r.file != kNoFile && fstat(static_cast<int>(r.file), &st) == 0) {
    return IdentityFrom(st);
  }
  return Unchanged(r) ? r.existing : std::nullopt;
}

bool Unchanged(const Replacement& r) {
  return r.same && r.written == r.old_size;
}

void StartWriteback(Replacement& r) {
  if (r.file != kNoFile) {
    sync_file_range(static_cast<int>(r.file), 0, 0, SYNC_FILE_RANGE_WRITE);
  }
}

Outcome CommitReplacements(std::span<Replacement> batch, std::size_t& committed) {
  Outcome failure;
  std::size_t end = batch.size();  // the first one not to go in place
  // The old contents were shorter or longer: what was equal so far is copied in now.
  for (std::size_t i = 0; i < end; ++i) {
    if (batch[i].same && !Unchanged(batch[i])) {
      if ((failure = StopComparing(batch[i]))) {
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
    if (!NeedsFlush(batch[i])) {
      continue;
    }
    const std::uint64_t device = batch[i].existing->device;
    if (std::find(flushed.begin(), flushed.end(), device) != flushed.end()) {
      continue;
    }
    flushed.push_back(device);
    const auto count = std::count_if(batch.begin() + i, batch.begin() + end, [&](const auto& r) {
      return NeedsFlush(r) && r.existing->device == device;
    });
    const int fd = static_cast<int>(batch[i].file);
    if ((count == 1 ? Calls().fsync(fd) : Calls().syncfs(fd)) != 0) {
      failure = FailureFromErrno(errno);
      end = i;
      break;
    }
  }
  for (std::size_t i = 0; i < end; ++i) {
    Replacement& r = batch[i];
    if (r.file != kNoFile && !Unchanged(r)) {
      if (Outcome step = PutInPlace(r)) {
        failure = step;
        end = i;
        break;
      }
    }
    AbortReplacement(r);  // closes what is still open; a committed file has no name to remove
  }
  if (failure) {
    AbortReplacement(batch[end]);
  }
  committed = end;
  return failure;
}

Outcome CommitReplacement(Replacement& r) {
  std::size_t committed = 0;
  return CommitReplacements(std::span<Replacement>(&r, 1), committed);
}

void AbortReplacement(Replacement& r) {
  CloseQuietly(r.file);
  CloseQuietly(r.old_file);
  if (r.folder != kNoFile) {
    if (!r.temp_name.empty()) {
      unlinkat(static_cast<int>(r.folder), r.temp_name.c_str(), 0);
    }
    CloseQuietly(r.folder);
  }
  r = Replacement{};
}

}  // namespace ravelin::platform
