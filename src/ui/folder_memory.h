// The folders the window's fields held when a command last started, kept for the next start:
// on POSIX in a small file of the user's configuration folder, on Windows in the registry.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace ravelin::ui {

class FormControls;

// The two folder fields' texts, as FormControls carries them.
struct Folders {
  std::string source;
  std::string destination;

  bool operator==(const Folders&) const = default;
};

// Where the folders are kept between two starts. Reading and keeping never fail: a memory that
// cannot be read gives empty folders, one that cannot be written stays as it was (the window
// works the same without it).
class FolderMemory {
 public:
  virtual ~FolderMemory() = default;

  // The folders kept last; empty texts at the very first start.
  Folders Recall();
  // Keeps `folders` for the next start; nothing is written when they are those kept already.
  void Remember(const Folders& folders);

 protected:
  virtual Folders Read() const = 0;
  virtual void Write(const Folders& folders) = 0;

 private:
  Folders kept_;
  bool known_ = false;
};

// The user's own memory: $XDG_CONFIG_HOME/ravelin/folders (by default ~/.config/ravelin/folders)
// on POSIX, HKEY_CURRENT_USER\Software\Ravelin (the REG_SZ values Source and Destination) on
// Windows.
std::unique_ptr<FolderMemory> SystemFolderMemory();

// The fields filled with the folders kept (at the window's start), and the fields' folders kept
// (when a command starts).
void RecallFolders(FormControls& controls, FolderMemory& memory);
void RememberFolders(const FormControls& controls, FolderMemory& memory);

#ifndef _WIN32
// The file on POSIX: "" when the environment names no home at all.
std::string FolderMemoryPath();

// Its text: the lines "source=FOLDER" and "destination=FOLDER", the folders' bytes as they are
// but for a backslash and a line end, written "\\" and "\n". Lines of any other kind are
// skipped when read.
std::string FolderFileText(const Folders& folders);
Folders ParseFolderFile(std::string_view text);

// A memory kept in the file at `path`, written whole into a new file that then takes the name;
// missing folders on its path are made, readable by the user alone.
std::unique_ptr<FolderMemory> FolderFile(std::string path);
#endif

}  // namespace ravelin::ui
