// Temporary folders and raw file contents for tests.
#pragma once

#include <string>
#include <vector>

namespace ravelin::test {

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
 public:
  // In the system's temporary folder, or in `parent` when given.
  explicit TempDir(const std::string& parent = {});
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  // The folder's path, without a trailing separator.
  const std::string& Path() const { return path_; }
  // The folder's path with "/" + name appended.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
bool Exists(const std::string& path);
// The names in a folder, "." and ".." left out, sorted bytewise.
std::vector<std::string> NamesIn(const std::string& folder);

void MakeFolder(const std::string& path);
// Takes every write permission away: the read-only attribute on Windows.
void MakeReadOnly(const std::string& path);
// Removes a file or an empty folder.
void Remove(const std::string& path);

// What the platform says of a name too long for it.
#ifdef _WIN32
inline constexpr char kNameTooLongText[] = "I/O error 206";
#else
inline constexpr char kNameTooLongText[] = "I/O error 36";
#endif

// What the platform says of an operation on a file that is not open, in its own numbering.
#ifdef _WIN32
inline constexpr char kNotOpenText[] = "I/O error 6";  // ERROR_INVALID_HANDLE
#else
inline constexpr char kNotOpenText[] = "I/O error 9";  // EBADF
#endif

}  // namespace ravelin::test
