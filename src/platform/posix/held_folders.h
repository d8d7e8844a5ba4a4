// Destination folders held open for the outputs written into them: once per folder, however
// many outputs wait there, so that a batch of outputs costs one descriptor each and no more.
#pragma once

#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"

namespace ravelin::platform {

class ReplacementSession;

struct HeldFolder {
  int fd = -1;  // opened as a path only: creating files needs no right to read the folder
  FileIdentity identity;
  int ignores_case = -1;  // whether names that differ only in case meet; -1 until looked at
  int fixed = -1;      // whether it lets no entry be removed or renamed (chattr +a); -1 until then
  int new_files = -1;  // 0 when it takes new files, else the errno why not; -1 until looked at
  int names_nameless = -1;  // whether a file without a name made in it can be given one
  HeldFolder() = default;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder();
};

// The folder `native_path` names, held: within `session` (when not null) the one it holds
// already while that is still the folder of that path, else opened anew. A missing folder, or
// a path that is no folder, is an invalid name. The first time a folder is held in a session
// (every time without one), the temporary files in it that no writer holds (left by runs that
// are gone) are removed, unless it is held to be looked at only (`look_only`: a dry run changes
// nothing).
Outcome HoldFolder(const std::string& native_path, ReplacementSession* session,
                   std::shared_ptr<HeldFolder>& out, bool look_only = false);

// Whether the folder lets no entry be removed or renamed (append-only or immutable), so that
// no file in it can be replaced. Looked at once for each folder held.
bool FolderIsFixed(HeldFolder& folder);

// Whether this process may make new files in the folder: what creating one would refuse, found
// without creating one. Looked at once for each folder held.
Outcome TakesNewFiles(HeldFolder& folder);

// Whether the folder takes names that differ only in letter case for one. Told by the file
// system where it always does (FAT and exFAT, in the kernel or in user space), else by an entry
// of the folder looked up under another spelling of its name. Where that cannot tell (an empty
// folder, or one that may not be read), the kernel's own file systems are taken to tell case
// apart, since there a file has one number under every spelling and a run compares numbers;
// on a file system in user space (FUSE), which may number a file anew for each spelling, a file
// is made under a fresh name and looked up in capitals (a name never looked up before, so no
// cache can answer for the file system), unless `look_only` (a dry run makes nothing: it is
// then taken to tell case apart). Looked at once for each folder held.
bool IgnoresCase(HeldFolder& folder, bool look_only = false);

// Whether a file without a name made in the folder can take one: through a privilege (root has
// it) or through /proc. Looked at once for each folder held.
bool NamesNamelessFiles(HeldFolder& folder);

}  // namespace ravelin::platform
