#include "platform/posix/held_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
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

std::mutex held_mutex;
int sessions = 0;
std::vector<std::pair<std::string, std::shared_ptr<HeldFolder>>> held;  // by native path
std::vector<FileIdentity> cleaned;  // folders looked through for leftovers in this session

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

ReplacementSession::ReplacementSession() {
  std::lock_guard<std::mutex> lock(held_mutex);
  ++sessions;
}

ReplacementSession::~ReplacementSession() {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (--sessions == 0) {
    held.clear();
    cleaned.clear();
  }
}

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

bool IgnoresCase(HeldFolder& folder) {
  std::lock_guard<std::mutex> lock(held_mutex);
  if (folder.ignores_case < 0) {
    // The kernel's own file systems number a file the same under every spelling of its name:
    // identities tell, and nothing need be made in the folder to find out.
    struct statfs fs {};
    constexpr long kFuse = 0x65735546;
    if (fstatfs(folder.fd, &fs) != 0 || fs.f_type != kFuse) {
      folder.ignores_case = 0;
      return false;
    }
    const std::string name = TemporaryName(0);
    const int fd = CreateHeldTemporaryFile(folder.fd, name.c_str());
    if (fd < 0) {
      return false;  // nothing can be made there, so no names will meet either
    }
    close(fd);
    std::string capitals = name;
    std::transform(capitals.begin(), capitals.end(), capitals.begin(),
                   [](unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; });
    struct stat st {};
    folder.ignores_case = fstatat(folder.fd, capitals.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    unlinkat(folder.fd, name.c_str(), 0);
  }
  return folder.ignores_case == 1;
}

Outcome HoldFolder(const std::string& native_path, std::shared_ptr<HeldFolder>& out,
                   bool look_only) {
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
  std::lock_guard<std::mutex> lock(held_mutex);
  for (const auto& [path, folder] : held) {
    if (path == native_path && folder->identity == identity) {
      out = folder;
      return std::nullopt;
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
  if (!look_only && std::find(cleaned.begin(), cleaned.end(), identity) == cleaned.end()) {
    RemoveLeftovers(native_path);
    if (sessions > 0) {
      cleaned.push_back(identity);
    }
  }
  if (sessions > 0) {
    // One for each folder of the session: one that changed is held anew.
    std::erase_if(held, [&](const auto& entry) { return entry.first == native_path; });
    held.emplace_back(native_path, folder);
  }
  out = std::move(folder);
  return std::nullopt;
}

}  // namespace ravelin::platform
