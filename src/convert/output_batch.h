// The outputs of a run that wait to be put in place: many of them cost one flush to disk. They
// are kept in list order; a failure goes to the run's observer, which says whether the run goes
// on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "convert/engine.h"
#include "platform/replacement.h"

namespace ravelin {

// What a complete output does to the file of its name.
OutputChange ChangeOf(const platform::Replacement& output);

class OutputBatch {
 public:
  explicit OutputBatch(RunObserver& observer) : observer_(observer) {}

  // The complete output of file `number`, whose final path is `path`, waits.
  void Add(int number, const std::string& path, platform::Replacement output);

  bool Empty() const { return waiting_.empty(); }

  // Whether a waiting output replaces the file `identity` (of one name only) at its path.
  bool Replaces(const platform::FileIdentity& identity) const;

  // Commits when it is due: a new file with nothing waiting before it needs no flush and goes
  // in place at once; a full batch, or one with many outputs under temporary names (which a
  // kill leaves behind), goes too.
  void CommitWhenDue();

  // Puts every waiting output in place. When one fails and the run does not go on, it and the
  // outputs after it are dropped, their old files untouched, and its failure is raised.
  void Commit();

 private:
  struct Waiting {
    platform::Replacement output;
    int number;
    std::string path;
  };

  RunObserver& observer_;
  std::vector<Waiting> waiting_;
};

}  // namespace ravelin
