/*
 * Lists the entries of a folder whose names match the wildcard in the last part of a path, and
 * explains a search that fails. FindMatching gives an empty list both when nothing matches and
 * when the folder cannot be opened. FolderSearchFailure opens the folder itself to tell these
 * apart, and asks FolderKindFailure for detail on ENOTDIR.
 */
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/directory_search.h"
#include "platform/paths.h"

namespace ravelin::platform {

std::vector<std::string> FindMatching(std::string_view pattern) {
  std::string native = NativePath(pattern);
  std::string folder = FolderOf(native);
  std::string_view name_pattern = NameOf(native);

  std::vector<std::string> names;
  // opendir stops at the first NUL, so a folder "a\0b" would list "a" instead.
  if (folder.find('\0') != std::string::npos) {
    return names;
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) {
    return names;
  }
  while (const dirent* entry = readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != ".." && WildcardMatch(name_pattern, name)) {
      names.emplace_back(name);
    }
  }
  // readdir gives entries in no set order.
  std::sort(names.begin(), names.end(), ListingOrderLess);
  return names;
}

std::optional<SearchFailure> FolderSearchFailure(std::string_view pattern) {
  std::string folder = FolderOf(NativePath(pattern));
  if (folder.find('\0') != std::string::npos) {
    return SearchFailure{false, std::strerror(EINVAL)};
  }
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (dir) {
    return std::nullopt;
  }
  // Saved at once, since the stat in FolderKindFailure may overwrite errno.
  const int err = errno;
  // The folder itself a file, or a file on the way to it: told apart as for a destination.
  if (auto kind = err == ENOTDIR ? FolderKindFailure(pattern) : std::nullopt) {
    return kind;
  }
  return SearchFailure{err == ENOENT, std::strerror(err)};
}

std::optional<SearchFailure> FolderKindFailure(std::string_view pattern) {
  std::string folder = FolderOf(NativePath(pattern));
  if (folder.find('\0') != std::string::npos) {
    return SearchFailure{false, std::strerror(EINVAL)};
  }
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) {
    const int err = errno;
    // ENOTDIR here means that a parent in the path is no folder, which counts like a missing one.
    return SearchFailure{err == ENOENT || err == ENOTDIR, std::strerror(err)};
  }
  if (!S_ISDIR(st.st_mode)) {
    return SearchFailure{false, std::strerror(ENOTDIR), true};
  }
  return std::nullopt;
}

}  // namespace ravelin::platform
