/*
 * Makes, fills, inspects and removes the files and folders that tests work on. Most functions turn
 * their text path into the file system library's form first; listing a folder goes through the
 * platform's own search instead. Failures to make, read or write raise exceptions, while the
 * clean-up at the end of a TempDir ignores the error codes it gets.
 */
#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/directory_search.h"
#ifdef _WIN32
#include "platform/text_encoding.h"
#endif

namespace fs = std::filesystem;

namespace ravelin::test {
namespace {

// A path as std::filesystem takes it. On Windows the tests carry paths as WTF-8, as the program
// does; libstdc++ would read the bytes of a std::string in another encoding.
fs::path PathOf(const std::string& path) {
#ifdef _WIN32
  return fs::path(platform::WideText(path));
#else
  return fs::path(path);
#endif
}

std::string TextOf(const fs::path& path) {
#ifdef _WIN32
  return platform::Wtf8Text(path.wstring());
#else
  return path.string();
#endif
}

}  // namespace

// The name joins a clock reading to a counter shared by all objects in the process, so two folders
// made in the same tick still differ. A taken name makes create_directory return false, and the
// next attempt uses the next number.
TempDir::TempDir(const std::string& parent) {
  static std::atomic<unsigned> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate =
        (parent.empty() ? fs::temp_directory_path() : PathOf(parent)) /
        ("ravelin-test-" + std::to_string(stamp) + "-" + std::to_string(counter.fetch_add(1)));
    std::error_code error;
    if (fs::create_directory(candidate, error)) {
      path_ = TextOf(candidate);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests take write permission away; give it back so that everything can be removed.
  for (auto it = fs::recursive_directory_iterator(PathOf(path_), ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // Done before the iterator advances, because advancing is what opens a folder that had lost
    // its permissions.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(PathOf(path_), ignored);
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(PathOf(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    throw std::runtime_error("cannot write " + path);
  }
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(PathOf(path), std::ios::binary);
  if (!in) {
    throw std::runtime_error("cannot read " + path);
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
  std::error_code error;
  // Looks at a link itself, so one whose target is gone still exists; a status that cannot be read
  // counts as absent.
  return fs::symlink_status(PathOf(path), error).type() != fs::file_type::not_found && !error;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names = platform::FindMatching(folder + "/*");
  std::sort(names.begin(), names.end());
  return names;
}

void MakeFolder(const std::string& path) {
  // A folder already there is left as it is; a missing parent throws.
  fs::create_directory(PathOf(path));
}

void MakeReadOnly(const std::string& path) {
  fs::permissions(PathOf(path),
                  fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

void Remove(const std::string& path) {
  // A missing path is no error, but a folder with contents throws.
  fs::remove(PathOf(path));
}

}  // namespace ravelin::test
