// Destination folders held open for the outputs written into them: once per folder, however
// many outputs wait there, so that a batch of outputs costs one descriptor each and no more.
#pragma once

#include <memory>
#include <string>

#include "platform/failure.h"
#include "platform/files.h"

namespace ravelin::platform {

struct HeldFolder {
  int fd = -1;  // opened as a path only: creating files needs no right to read the folder
  FileIdentity identity;
  HeldFolder() = default;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  ~HeldFolder();
};

// The folder `native_path` names, held: the one held already while it is still the folder of
// that path, else opened anew. A missing folder, or a path that is no folder, is an invalid
// name. The first time a folder is held in this process, the temporary files that runs which
// are gone left in it (killed while their outputs waited under temporary names) are removed.
Outcome HoldFolder(const std::string& native_path, std::shared_ptr<HeldFolder>& out);

// The name of a temporary file of this process, and whether `name` is one a process that no
// longer runs left behind.
std::string TemporaryName(unsigned attempt);
bool IsLeftOverTemporary(const char* name);

}  // namespace ravelin::platform
