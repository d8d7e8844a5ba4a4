// Files of the operating system: reading an existing file, and writing a file that replaces its
// name only once it is complete. Paths are bytes; a backslash separates folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/paths.h"

namespace ravelin::platform {

// A file descriptor, or a Windows HANDLE.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// Opens an existing regular file for reading, others may read it meanwhile but not write it
// (Windows). A folder, or anything that is not a plain file (a pipe would block, a device never
// end), is refused as access denied. `size` is the file's
// size when opened, a hint for reserving memory.
Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size);

// Reads up to `capacity` bytes; `got` is 0 at the physical end.
Outcome ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);

// Closes a file opened for reading.
void CloseReading(FileHandle& file);

// A file being written under a temporary name in the folder of its final path.
struct Replacement {
  int folder = -1;  // the destination folder, held open so the rename lands there
  FileHandle file = kNoFile;
  std::string temp_name;   // inside `folder`
  std::string final_name;  // inside `folder`
  bool replacing = false;  // a file of the final name existed when writing began
};

// Starts writing `path`. Refuses a final name that is a folder or a read-only file (no owner
// write bit; on Windows also a hidden or system file) as access denied, whoever runs the
// program; nothing is created then.
Outcome BeginReplacement(std::string_view path, Replacement& out);

// Writes every byte or fails.
Outcome WriteAll(FileHandle file, const char* data, std::size_t size);

// Makes the written file take its final name, flushed to disk first when it replaces one.
// On failure the temporary file is removed and the old file stays as it was.
Outcome CommitReplacement(Replacement& r);

// Removes the temporary file; the final name is left as it was. Safe to call twice.
void AbortReplacement(Replacement& r);

}  // namespace ravelin::platform
