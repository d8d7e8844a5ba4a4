// The folders kept in a file of the user's configuration folder (XDG Base Directory).
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/folder_memory.h"

namespace ravelin::ui {
namespace {

// An array, not a pointer, so that sizeof less one for the closing null gives the key's length in
// ParseFolderFile.
constexpr char kSourceKey[] = "source=";
constexpr char kDestinationKey[] = "destination=";

// Keeps a folder on one line of the file: a newline, legal in a POSIX name, becomes a backslash
// and "n". The backslash itself is doubled, or a name holding those two characters would read back
// as a newline.
std::string Escaped(const std::string& folder) {
  std::string text;
  text.reserve(folder.size());
  for (char c : folder) {
    if (c == '\\') {
      text += "\\\\";
    } else if (c == '\n') {
      text += "\\n";
    } else {
      text += c;
    }
  }
  return text;
}

// Undoes Escaped pair by pair, so a doubled backslash followed by "n" gives a backslash and "n",
// not a newline. A lone backslash at the very end is kept as it is.
std::string Unescaped(std::string_view text) {
  std::string folder;
  folder.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      ++i;
      folder += text[i] == 'n' ? '\n' : text[i];
    } else {
      folder += text[i];
    }
  }
  return folder;
}

// The absolute path an environment variable holds, or "".
std::string AbsoluteFromEnvironment(const char* name) {
  // A relative value counts as unset, so the path built from it never depends on the current
  // directory.
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// Appends to `text`; after a failure it may hold a part of the file, so the caller must drop it.
bool ReadWhole(const std::string& path, std::string& text) {
  const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) {
    return false;
  }
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(file, buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      close(file);
      return false;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(file);
  return true;
}

// Loops because write may take fewer bytes than it was given; `done` marks where to go on. The
// descriptor stays open for the caller to close.
bool WriteWhole(int file, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = write(file, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// Makes the folders of `path` that are missing, for the user alone.
void MakeFoldersOf(const std::string& path) {
  // The search starts past the root slash and stops at the last one: "/a/b/file" makes "/a" and
  // "/a/b", never "file". The result of mkdir is ignored, as it fails for each folder that exists
  // already; a folder really missing shows when the temporary file cannot be made.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

class FolderFileMemory : public FolderMemory {
 public:
  explicit FolderFileMemory(std::string path) : path_(std::move(path)) {}

 protected:
  Folders Read() const override {
    std::string text;
    if (path_.empty() || !ReadWhole(path_, text)) {
      return {};
    }
    return ParseFolderFile(text);
  }

  // Writes a temporary file beside the target and renames it over the old one, so a reader finds
  // either the old folders or the new, not a half-written file. Failures are silent and leave the
  // old file in place.
  void Write(const Folders& folders) override {
    if (path_.empty()) {
      return;
    }
    MakeFoldersOf(path_);
    std::string temporary = path_ + ".XXXXXX";
    // Replaces the X's in `temporary` itself, so the string then holds the real name for rename
    // and unlink.
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
      return;
    }
    const bool written = WriteWhole(file, FolderFileText(folders));
    // close comes first so that it runs even after a failed write; rename is reached only when
    // both went well.
    if (close(file) != 0 || !written || rename(temporary.c_str(), path_.c_str()) != 0) {
      unlink(temporary.c_str());
    }
  }

 private:
  std::string path_;
};

}  // namespace

std::string FolderMemoryPath() {
  std::string config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty()) {
    std::string home = AbsoluteFromEnvironment("HOME");
    if (home.empty()) {
      if (const passwd* user = getpwuid(getuid());
          user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
        home = user->pw_dir;
      }
    }
    if (home.empty()) {
      return {};
    }
    config = home + "/.config";
  }
  return config + "/ravelin/folders";
}

std::string FolderFileText(const Folders& folders) {
  return kSourceKey + Escaped(folders.source) + "\n" + kDestinationKey +
         Escaped(folders.destination) + "\n";
}

// Lines with neither key are skipped, a missing key leaves its folder at the default, and the last
// of two equal keys wins. A last line without a newline is read too.
Folders ParseFolderFile(std::string_view text) {
  Folders folders;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.starts_with(kSourceKey)) {
      folders.source = Unescaped(line.substr(sizeof kSourceKey - 1));
    } else if (line.starts_with(kDestinationKey)) {
      folders.destination = Unescaped(line.substr(sizeof kDestinationKey - 1));
    }
  }
  return folders;
}

std::unique_ptr<FolderMemory> FolderFile(std::string path) {
  return std::make_unique<FolderFileMemory>(std::move(path));
}

std::unique_ptr<FolderMemory> SystemFolderMemory() {
  return FolderFile(FolderMemoryPath());
}

}  // namespace ravelin::ui
