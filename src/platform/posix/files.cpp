#include "platform/files.h"

#include "platform/posix/system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>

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

// A name for the file being written that no listing takes for a history file.
std::string TempName(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  static const long pid = static_cast<long>(getpid());
  char name[64];
  std::snprintf(name, sizeof name, ".ravelin-%ld-%u-%u.tmp", pid, counter.fetch_add(1), attempt);
  return name;
}

}  // namespace

Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size) {
  file = kNoFile;
  std::string native;
  if (auto failure = Prepare(path, native)) {
    return failure;
  }
  // Non-blocking so that a pipe does not hang the open; reads of a plain file ignore the flag.
  int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return FromErrno(errno, native);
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
    ssize_t n = Calls().read(file, buffer, capacity);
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
  if (file != kNoFile) {
    close(file);
    file = kNoFile;
  }
}

Outcome BeginReplacement(std::string_view path, Replacement& out) {
  AbortReplacement(out);
  std::string native;
  if (auto failure = Prepare(path, native)) {
    return failure;
  }
  std::string folder = FolderOf(native);
  std::string name(NameOf(native));
  if (NamesAFolder(name)) {
    return Failure{FailureKind::kAccessDenied, EISDIR};  // the path names a folder
  }

  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    int err = errno;
    // A destination folder that is missing, or is not a folder, is an invalid name.
    if (err == ENOENT || err == ENOTDIR) {
      return Failure{FailureKind::kInvalidFilename, err};
    }
    return FailureFromErrno(err);
  }

  // The file to be replaced must be one this user may write: a read-only file is refused even
  // for root, who could otherwise replace anything.
  bool replacing = false;
  mode_t mode = 0;
  struct stat st {};
  if (fstatat(dir, name.c_str(), &st, 0) == 0) {
    if (S_ISDIR(st.st_mode) || (st.st_mode & S_IWUSR) == 0 ||
        faccessat(dir, name.c_str(), W_OK, AT_EACCESS) != 0) {
      close(dir);
      return Failure{FailureKind::kAccessDenied, S_ISDIR(st.st_mode) ? EISDIR : EACCES};
    }
    replacing = true;
    mode = st.st_mode & 0777;  // never set-user-ID or set-group-ID: the owner may differ now
  } else if (errno != ENOENT) {
    int err = errno;
    close(dir);
    return FailureFromErrno(err);
  }

  for (unsigned attempt = 0;; ++attempt) {
    std::string temp = TempName(attempt);
    int fd = openat(dir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
      if (replacing) {
        fchmod(fd, mode);  // the new file keeps the permissions of the one it replaces
      }
      out.folder = dir;
      out.file = fd;
      out.temp_name = std::move(temp);
      out.final_name = std::move(name);
      out.replacing = replacing;
      return std::nullopt;
    }
    int err = errno;
    if (err != EEXIST || attempt >= 100) {
      close(dir);
      return FailureFromErrno(err);
    }
  }
}

Outcome WriteAll(FileHandle file, const char* data, std::size_t size) {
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

Outcome CommitReplacement(Replacement& r) {
  Outcome failure;
  // Replacing a file: the new bytes reach the disk before the old ones are let go, so that a
  // crash leaves one of the two whole.
  if (r.replacing && Calls().fsync(r.file) != 0) {
    failure = FailureFromErrno(errno);
  }
  if (!failure) {
    int fd = r.file;
    r.file = kNoFile;
    if (Calls().close(fd) != 0 && errno != EINTR) {
      failure = FailureFromErrno(errno);
    }
  }
  if (!failure &&
      Calls().renameat(r.folder, r.temp_name.c_str(), r.folder, r.final_name.c_str()) != 0) {
    failure = FailureFromErrno(errno);
  }
  if (!failure) {
    r.temp_name.clear();
  }
  AbortReplacement(r);
  return failure;
}

void AbortReplacement(Replacement& r) {
  if (r.file != kNoFile) {
    close(r.file);
    r.file = kNoFile;
  }
  if (r.folder >= 0) {
    if (!r.temp_name.empty()) {
      unlinkat(r.folder, r.temp_name.c_str(), 0);
    }
    close(r.folder);
    r.folder = -1;
  }
  r.temp_name.clear();
  r.final_name.clear();
  r.replacing = false;
}

}  // namespace ravelin::platform
