#include "platform/posix/held_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/native.h"
#include "platform/posix/temporary_files.h"
#include "platform/replacement.h"
#include "platform/temporary_names.h"

namespace ravelin::platform {

unsigned long ThisProcess() {
  return static_cast<unsigned long>(getpid());
}

namespace {

std::mutex held_mutex;  // guards what is looked at once in each HeldFolder

void RemoveLeftovers(const std::string& native_path) {
  // A folder that may be written but not read keeps its leftovers: they cannot be found.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native_path.c_str()), closedir);
  if (!dir) {
    return;
  }
  while (const dirent* entry = readdir(dir.get())) {
    if (IsOthersTemporaryName(entry->d_name)) {
      RemoveIfLeftBehind(dirfd(dir.get()), entry->d_name);
    }
  }
}

}  // namespace

struct ReplacementSession::State {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::shared_ptr<HeldFolder>>> held;  // by native path
  std::vector<FileIdentity> cleaned;  // folders looked through for leftovers
};

ReplacementSession::ReplacementSession() : state_(std::make_unique<State>()) {}

ReplacementSession::~ReplacementSession() = default;

HeldFolder::~HeldFolder() {
  if (fd >= 0) {
    close(fd);
  }
}

bool FolderIsFixed(HeldFolder& folder) {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (folder.fixed < 0) {
    struct statx sx {};
    folder.fixed = statx(folder.fd, "", AT_EMPTY_PATH, 0, &sx) == 0 && IsFixed(sx);
  }
  return folder.fixed == 1;
}

bool NamesNamelessFiles(HeldFolder& folder) {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (folder.names_nameless < 0) {
    folder.names_nameless = geteuid() == 0 || access("/proc/self/fd", X_OK) == 0;
  }
  return folder.names_nameless == 1;
}

Outcome TakesNewFiles(HeldFolder& folder) {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (folder.new_files < 0) {
    // Making a file in a folder takes the right to write it and to search it.
    folder.new_files = faccessat(folder.fd, ".", W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
  }
  if (folder.new_files == 0) {
    return std::nullopt;
  }
  Failure failure = FailureFromErrno(folder.new_files);
  if (failure.kind == FailureKind::kAccessDenied) {
    failure.reason = kNoNewFilesReason;
  }
  return failure;
}

namespace {

constexpr long kFuseMagic = 0x65735546;

// The name with its ASCII letters in the other case: "Bob.txt" gives "bOB.TXT".
std::string OtherCase(std::string_view name) {
  std::string other(name);
  for (char& c : other) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return other;
}

// Whether the file system of `fs` always takes names that differ only in case for one: FAT and
// exFAT, whether the kernel holds them or a program in user space (FUSE, told by the type
// /proc/self/mountinfo gives the mount of `device`).
bool AlwaysIgnoresCase(const struct statfs& fs, dev_t device) {
  constexpr long kMsdosMagic = 0x4d44;  // FAT, as vfat or msdos
  constexpr long kExfatMagic = 0x2011BAB0;
  if (fs.f_type == kMsdosMagic || fs.f_type == kExfatMagic) {
    return true;
  }
  if (fs.f_type != kFuseMagic) {
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> mounts(std::fopen("/proc/self/mountinfo", "re"), fclose);
  if (!mounts) {
    return false;
  }
  // "36 35 0:40 / /mnt rw,relatime - fuse.fusefat fusefat rw,...": the device, then the type.
  const std::string id = std::to_string(major(device)) + ":" + std::to_string(minor(device));
  char line[4096];
  while (std::fgets(line, sizeof line, mounts.get()) != nullptr) {
    std::istringstream fields(line);
    std::string mount_id, parent, dev, field;
    fields >> mount_id >> parent >> dev;
    if (dev != id) {
      continue;
    }
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    const std::string_view subtype = std::string_view(type).substr(type.find('.') + 1);
    return subtype == "fusefat" || subtype == "exfat" || subtype == "vfat" || subtype == "msdos";
  }
  return false;
}

// Looks up an entry of the folder under another spelling of its name: 1 when that finds the
// entry, 0 when the folder tells the spellings apart, -1 when it has no entry to look up or
// may not be read. Under FUSE a name found may be numbered anew: the other spelling must then
// be no entry of its own.
int CaseOfAnEntry(int folder, bool fuse) {
  const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return -1;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd), closedir);
  if (!dir) {
    close(fd);
    return -1;
  }
  std::string name, other;
  bool other_listed = false;
  while (const dirent* entry = readdir(dir.get())) {
    if (name.empty() && OtherCase(entry->d_name) != entry->d_name) {
      name = entry->d_name;
      other = OtherCase(name);
      if (!fuse) {
        break;
      }
    }
    other_listed = other_listed || (!other.empty() && other == entry->d_name);
  }
  struct stat as_named {};
  struct stat as_other {};
  if (name.empty() || fstatat(folder, name.c_str(), &as_named, AT_SYMLINK_NOFOLLOW) != 0) {
    return -1;
  }
  if (fstatat(folder, other.c_str(), &as_other, AT_SYMLINK_NOFOLLOW) != 0 || other_listed) {
    return 0;
  }
  return fuse || IdentityFrom(as_named) == IdentityFrom(as_other) ? 1 : 0;
}

// Makes a file under a fresh name in the folder and looks it up in capitals: whether that finds
// it. False when nothing can be made there, so that no names will meet either.
bool FindsAFileMadeInCapitals(int folder) {
  const std::string name = TemporaryName(0);
  // Held as a run's temporary files are, so that a cleanup by another run leaves it alone.
  const int fd = CreateHeldTemporaryFile(folder, name.c_str());
  if (fd < 0) {
    return false;
  }
  close(fd);
  struct stat st {};
  const bool found = fstatat(folder, OtherCase(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  unlinkat(folder, name.c_str(), 0);
  return found;
}

}  // namespace

bool IgnoresCase(HeldFolder& folder, bool look_only) {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (folder.ignores_case < 0) {
    struct statfs fs {};
    struct stat st {};
    if (fstatfs(folder.fd, &fs) != 0 || fstat(folder.fd, &st) != 0) {
      return false;
    }
    const bool fuse = fs.f_type == kFuseMagic;
    int found = AlwaysIgnoresCase(fs, st.st_dev) ? 1 : CaseOfAnEntry(folder.fd, fuse);
    if (found < 0 && fuse) {
      if (look_only) {
        return false;  // not kept: a run would look by making a file
      }
      found = FindsAFileMadeInCapitals(folder.fd) ? 1 : 0;
    }
    folder.ignores_case = found > 0 ? 1 : 0;
  }
  return folder.ignores_case == 1;
}

Outcome HoldFolder(const std::string& native_path, ReplacementSession* session,
                   std::shared_ptr<HeldFolder>& out, bool look_only) {
  struct stat st {};
  const int err = stat(native_path.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  // A destination folder that is missing, or is not a folder, is an invalid name.
  if (err == ENOENT || err == ENOTDIR) {
    return Failure{FailureKind::kInvalidFilename, err};
  }
  if (err != 0) {
    return FailureFromErrno(err);
  }
  const FileIdentity identity = IdentityFrom(st);
  std::unique_lock<std::mutex> lock;
  if (session != nullptr) {
    lock = std::unique_lock<std::mutex>(session->Own().mutex);
    for (const auto& [path, folder] : session->Own().held) {
      if (path == native_path && folder->identity == identity) {
        out = folder;
        return std::nullopt;
      }
    }
  }
  auto folder = std::make_shared<HeldFolder>();
  folder->fd = open(native_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder->fd < 0) {
    const int open_err = errno;
    if (open_err == ENOENT || open_err == ENOTDIR) {
      return Failure{FailureKind::kInvalidFilename, open_err};
    }
    return FailureFromErrno(open_err);
  }
  folder->identity = identity;
  if (session == nullptr) {
    if (!look_only) {
      RemoveLeftovers(native_path);
    }
    out = std::move(folder);
    return std::nullopt;
  }
  auto& cleaned = session->Own().cleaned;
  if (!look_only && std::find(cleaned.begin(), cleaned.end(), identity) == cleaned.end()) {
    RemoveLeftovers(native_path);
    cleaned.push_back(identity);
  }
  // One for each folder of the session: one that changed is held anew.
  auto& held = session->Own().held;
  std::erase_if(held, [&](const auto& entry) { return entry.first == native_path; });
  held.emplace_back(native_path, folder);
  out = std::move(folder);
  return std::nullopt;
}

}  // namespace ravelin::platform
