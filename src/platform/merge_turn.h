// Runs of this program that merge into one file take turns, so that none reads a file another
// is about to replace: the second waits until the first has put its file in place (or failed),
// then reads what the first left. Advisory: other programs neither see nor keep it, and where
// the system has no such lock the check before the rename (Replacement::KeepOnlyOver) still
// keeps either run from replacing what the other wrote.
#pragma once

#include <functional>
#include <string_view>

#include "platform/files.h"

namespace ravelin::platform {

class MergeTurn {
 public:
  MergeTurn() noexcept = default;
  ~MergeTurn();  // lets the next run have its turn
  MergeTurn(const MergeTurn&) = delete;
  MergeTurn& operator=(const MergeTurn&) = delete;

  // Waits until no other run has the turn at the file `path` and takes it. `waiting` runs once
  // when another run has it; `between` runs while this one waits, and may raise to end the
  // wait. A path with no file yet has no turn to take: the first run to create it makes it, and
  // the other then merges into it.
  //   Linux: an exclusive flock() of the file itself, taken again on the file that replaced it
  //   when the name was replaced meanwhile (not on NFS, where it needs a file open for writing).
  //   Windows: a named mutex of the folder's identity and the name, seen by the programs of one
  //   computer (of one Wine prefix under Wine).
  void Take(std::string_view path, const std::function<void()>& waiting,
            const std::function<void()>& between);

 private:
  void Let();
  FileHandle held_ = kNoFile;  // a file descriptor, or a mutex's handle
};

}  // namespace ravelin::platform
