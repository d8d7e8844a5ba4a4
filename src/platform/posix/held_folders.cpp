#include "platform/posix/held_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/posix/native.h"

namespace ravelin::platform {
namespace {

constexpr char kTemporaryFormat[] = ".ravelin-%ld-%u-%u.tmp";

std::mutex held_mutex;
std::vector<std::pair<std::string, std::weak_ptr<HeldFolder>>> held;  // by native path
std::vector<FileIdentity> cleaned;  // folders whose leftovers this process has removed

void RemoveLeftovers(const std::string& native_path) {
  // A folder that may be written but not read keeps its leftovers: they cannot be found.
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(native_path.c_str()), closedir);
  if (!dir) {
    return;
  }
  while (const dirent* entry = readdir(dir.get())) {
    if (IsLeftOverTemporary(entry->d_name)) {
      unlinkat(dirfd(dir.get()), entry->d_name, 0);
    }
  }
}

}  // namespace

HeldFolder::~HeldFolder() {
  if (fd >= 0) {
    close(fd);
  }
}

std::string TemporaryName(unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  char name[64];
  std::snprintf(name, sizeof name, kTemporaryFormat, static_cast<long>(getpid()),
                counter.fetch_add(1), attempt);
  return name;
}

bool IsLeftOverTemporary(const char* name) {
  long pid = 0;
  unsigned counter = 0;
  unsigned attempt = 0;
  int length = 0;
  if (std::sscanf(name, ".ravelin-%ld-%u-%u.tmp%n", &pid, &counter, &attempt, &length) != 3 ||
      name[length] != '\0' || pid <= 0 || pid == static_cast<long>(getpid())) {
    return false;
  }
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

Outcome HoldFolder(const std::string& native_path, std::shared_ptr<HeldFolder>& out) {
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
  std::erase_if(held, [](const auto& entry) { return entry.second.expired(); });
  for (const auto& [path, folder] : held) {
    if (path == native_path) {
      if (auto still = folder.lock(); still && still->identity == identity) {
        out = std::move(still);
        return std::nullopt;
      }
    }
  }
  auto folder = std::make_shared<HeldFolder>();
  folder->fd = open(native_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder->fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      return Failure{FailureKind::kInvalidFilename, err};
    }
    return FailureFromErrno(err);
  }
  folder->identity = identity;
  if (std::find(cleaned.begin(), cleaned.end(), identity) == cleaned.end()) {
    cleaned.push_back(identity);
    RemoveLeftovers(native_path);
  }
  held.emplace_back(native_path, folder);
  out = std::move(folder);
  return std::nullopt;
}

}  // namespace ravelin::platform
