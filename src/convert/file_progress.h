// The context of one file of a run: its moments to stop and its progress, told to the run's
// observer in bytes of the history and of the existing output it is merged with.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/engine.h"
#include "convert/run_context.h"

namespace ravelin {

class ExistingHistory;
class LogReader;

class FileProgress final : public RunContext {
 public:
  // File `number` of the run, whose history `source` is open.
  FileProgress(RunObserver& observer, int number, const LogReader& source);

  // From now on the bytes read of `existing` count too, out of its size; it must live as long as
  // the reading it is counted for (the next Include or ReadingAgain replaces it).
  void Include(const ExistingHistory& existing);
  // The history of another copy, merged in the same pass: its bytes count too.
  void IncludeCopy(const LogReader& copy) { copies_.push_back(&copy); }
  // The history is read again: that moves no count, all of it is told as read, and the
  // existing output no longer counts.
  void ReadingAgain();

  // A moment to stop; the progress told when it moved.
  void BetweenBlocks() override;

 private:
  RunObserver& observer_;
  int number_;
  const LogReader& source_;
  std::vector<const LogReader*> copies_;
  const ExistingHistory* existing_ = nullptr;
  bool again_ = false;
  std::uint64_t reported_ = 0;
};

}  // namespace ravelin
