// Files of the operating system: identities, and reading an existing file (writing is
// replacement.h's). Paths are bytes; a backslash separates folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/paths.h"

namespace ravelin::platform {

// A file descriptor, or a Windows HANDLE.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

// What tells two names of one file apart from names of two files: device and file number
// (volume serial and file index on Windows).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of what `path` names, a symbolic link itself rather than what it points to;
// nothing when there is no such entry.
std::optional<FileIdentity> IdentityOf(std::string_view path);

// The identity of the file that opening `path` reaches: where a symbolic link points.
std::optional<FileIdentity> IdentityOfTarget(std::string_view path);

// The identity of an open file.
std::optional<FileIdentity> IdentityOfOpenFile(FileHandle file);

// Opens an existing regular file for reading, others may read it meanwhile but not write it
// (Windows). A folder, or anything that is not a plain file (a pipe would block, a device never
// end, a socket cannot be read), is refused as access denied. `size` is the file's size when
// opened: reading stops there, so that a file another program keeps appending to still ends.
Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size);

// Reads up to `capacity` bytes; `got` is 0 at the physical end.
Outcome ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);

// Reads up to `capacity` bytes at `offset`; `got` is 0 at or past the physical end. A merge reads
// its existing file this way, parts of it again. On Windows it moves the position ReadSome reads
// from: a file is read one way or the other.
Outcome ReadAt(FileHandle file, std::uint64_t offset, char* buffer, std::size_t capacity,
               std::size_t& got);

// What changes when a file's contents do: its change and modification times and its size. Equal
// at two moments of an open file: nobody wrote to it in between, as far as the file system's
// times tell (they move at the system's clock tick, some milliseconds).
struct ChangeStamp {
  std::int64_t changed = 0;  // in the system's units (nanoseconds; 100 ns on Windows)
  std::int64_t modified = 0;
  std::uint64_t size = 0;
  friend bool operator==(const ChangeStamp&, const ChangeStamp&) = default;
};
Outcome ChangeStampOf(FileHandle file, ChangeStamp& stamp);

// InUseFailure when another program has the file open for writing, which it may write to at
// any moment, as far as the system tells: the open file `file`, opened by `path`. On Linux a read
// lease, which the system grants only while no process has the file open for writing, taken and
// let go at once (it is granted to the file's owner and to root; on NFS to no one); on Windows an
// open of `path` that shares no writing.
Outcome RefuseIfOpenForWriting(std::string_view path, FileHandle file);

// Closes a file opened for reading.
void CloseReading(FileHandle& file);

// The bytes this process may still write on the file system that holds the folder `path`;
// nothing when the system does not tell.
std::optional<std::uint64_t> FreeSpaceOf(std::string_view path);

// How many files this process may hold open at once: the limit set for it on POSIX systems;
// on Windows, where only memory limits handles, as many as a std::size_t counts.
std::size_t OpenFilesAllowed();

}  // namespace ravelin::platform
