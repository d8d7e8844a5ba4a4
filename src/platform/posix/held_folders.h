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

// The folder `native_path` names, held: within a ReplacementSession the one held already while
// it is still the folder of that path, else opened anew. A missing folder, or a path that is
// no folder, is an invalid name. The first time a folder is held in a session, the temporary
// files that runs which are gone left in it are removed.
Outcome HoldFolder(const std::string& native_path, std::shared_ptr<HeldFolder>& out);

// The name of a new temporary file of this process.
std::string TemporaryName(unsigned attempt);

}  // namespace ravelin::platform
