// What the work on one file of a run is told between the blocks it reads: the one place that
// honours a stop and tells how far the reading is. Passed by reference to whatever reads.
#pragma once

namespace ravelin {

class RunContext {
 public:
  virtual ~RunContext() = default;
  // After each block read of any file of the work: the history (read once or again) and the
  // existing output it is merged with. Raises StopRequested when a stop has come.
  virtual void BetweenBlocks() = 0;
};

}  // namespace ravelin
