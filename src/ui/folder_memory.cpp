/*
 * Puts a cache in front of the virtual Read and Write, so that a command started with unchanged
 * fields costs no write.
 */
#include "ui/folder_memory.h"

#include "ui/form_commands.h"

namespace ravelin::ui {

Folders FolderMemory::Recall() {
  kept_ = Read();
  known_ = true;
  return kept_;
}

void FolderMemory::Remember(const Folders& folders) {
  // Before the first Recall or Remember the cache holds nothing real, so equality alone proves
  // nothing.
  if (known_ && folders == kept_) {
    return;
  }
  Write(folders);
  kept_ = folders;
  known_ = true;
}

void RecallFolders(FormControls& controls, FolderMemory& memory) {
  const Folders folders = memory.Recall();
  controls.SetSourceFolder(folders.source);
  controls.SetDestinationFolder(folders.destination);
}

void RememberFolders(const FormControls& controls, FolderMemory& memory) {
  memory.Remember({controls.SourceFolder(), controls.DestinationFolder()});
}

}  // namespace ravelin::ui
