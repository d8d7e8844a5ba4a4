// Files of the operating system: reading an existing file, and writing a file that replaces its
// name only once it is complete. Paths are bytes; a backslash separates folders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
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

// Opens an existing regular file for reading, others may read it meanwhile but not write it
// (Windows). A folder, or anything that is not a plain file (a pipe would block, a device never
// end, a socket cannot be read), is refused as access denied. `size` is the file's size when
// opened: reading stops there, so that a file another program keeps appending to still ends.
Outcome OpenForReading(std::string_view path, FileHandle& file, std::uint64_t& size);

// Reads up to `capacity` bytes; `got` is 0 at the physical end.
Outcome ReadSome(FileHandle file, char* buffer, std::size_t capacity, std::size_t& got);

// Closes a file opened for reading.
void CloseReading(FileHandle& file);

// A file being written for a final name in a folder. It is written as a file without a name
// where the file system allows (nothing of it survives a crash or a kill), otherwise under a
// temporary name beside the final one; it takes the final name only when complete. While its
// bytes equal those of the file it would replace, nothing is written at all, so that an
// unchanged output is left alone.
struct Replacement {
  FileHandle folder = kNoFile;    // the destination folder, held so the name lands there
  FileHandle file = kNoFile;      // the new file, once there is one
  FileHandle old_file = kNoFile;  // the file of the final name, read to compare while equal
  std::uint64_t old_size = 0;
  std::uint64_t written = 0;  // bytes of the new file's contents so far
  bool same = false;          // every byte so far equals the old file's at that place
  bool unnamed = false;       // `file` has no name yet
  bool replacing = false;     // an entry of the final name existed when writing began
  bool keep_mode = false;     // give the new file `mode`, the permission bits of the old one
  unsigned mode = 0;
  std::optional<FileIdentity> existing;  // the entry of the final name when writing began
  std::string temp_name;   // inside `folder`, when the file has one (Windows: its whole wide path)
  std::string final_name;  // inside `folder` (the whole path on Windows)
};

// Starts writing `path`. Refuses a final name that is a folder or a read-only file (no owner
// write bit; on Windows also a hidden or system file) as access denied, whoever runs the
// program; nothing is created then. A symbolic link of the final name is itself replaced,
// whatever it points to.
Outcome BeginReplacement(std::string_view path, Replacement& out);

// Appends bytes to the new file (or only compares them, while they equal the old file's).
Outcome WriteReplacement(Replacement& r, const char* data, std::size_t size);

// After the last byte: true when the new contents equal the old file's exactly, which is then
// left as it is; Commit only drops what was written.
bool Unchanged(const Replacement& r);

// Whether the new file must reach the disk before it takes its name: it replaces a file, with
// other bytes.
inline bool NeedsFlush(const Replacement& r) {
  return r.replacing && !Unchanged(r);
}

// Starts writing the new file's bytes to disk, so that a flush of many files later finds most
// of the work done. A hint: it never fails.
void StartWriteback(Replacement& r);

// The identity the written file has (and keeps once in place): that of the old file when
// unchanged.
std::optional<FileIdentity> IdentityOfOutput(const Replacement& r);

// Makes the written files take their final names in order. Each that replaces a file reaches
// the disk first, in one flush per file system, so that a crash leaves either the old file or
// the new one whole. On a failure `committed` is the number put in place before it; the one that
// failed is dropped, its old file untouched, and those after it are left as they were, for the
// caller to commit or drop.
Outcome CommitReplacements(std::span<Replacement> batch, std::size_t& committed);

// The same for one file.
Outcome CommitReplacement(Replacement& r);

// Drops the new file; the final name is left as it was. Safe to call twice.
void AbortReplacement(Replacement& r);

}  // namespace ravelin::platform
