// The outputs of a run that wait to be put in place: many of them cost one flush to disk. They
// are kept in list order; a failure goes to the run's observer, which says whether the run goes
// on. A batch that is due goes in place on a thread of its own while the run converts the next
// files (where the process may hold that many files open): the flush, the renames and the
// removal of old files are the second core's work.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "convert/background_task.h"
#include "convert/engine.h"
#include "platform/replacement.h"

namespace ravelin {

// What a complete output does to the file of its name.
OutputChange ChangeOf(const platform::Replacement& output);

class OutputBatch {
 public:
  // How many outputs that replace files wait for one flush at most.
  static constexpr std::size_t kSize = 256;

  explicit OutputBatch(RunObserver& observer);

  // The complete output of file `number`, whose final path is `path`, waits.
  void Add(int number, const std::string& path, platform::Replacement output);

  // Whether no output waits or is being put in place.
  bool Empty() const { return waiting_.empty() && placing_.empty(); }

  // Whether an output that waits or is being put in place replaces the file `identity` (of one
  // name only), which `path` led to, at its path: whether `path` is that output's name under
  // another spelling.
  bool Replaces(const platform::FileIdentity& identity, const std::string& path) const;

  // Starts putting the waiting outputs in place when it is due, once those handed over before
  // are in place (their failures told): a new file with nothing waiting before it needs no
  // flush and goes at once; a full batch, or one with many outputs under temporary names (which
  // a kill leaves behind), goes too.
  void CommitWhenDue();

  // Puts every waiting output in place, and waits until it is. When one fails and the run does
  // not go on, it and the outputs after it are dropped, their old files untouched, and its
  // failure is raised.
  void Commit();

 private:
  struct Waiting {
    platform::Replacement output;
    int number;
    std::string path;
    // The output's as it was added: while it is put in place, the output is the thread's.
    std::optional<platform::FileIdentity> replaced;
    bool replaced_has_other_names;
    std::optional<platform::FileIdentity> written;
  };

  // Waits for the outputs handed over to the thread, then tells their failure and puts the
  // rest of them in place here.
  void Settle();
  // Puts the rest of `outputs` in place after a KeepAll over them that kept `kept` and ended in
  // `failure`, telling the observer of each failure.
  void Finish(std::vector<Waiting>& outputs, platform::Outcome failure, std::size_t kept);
  static platform::Outcome KeepAll(std::vector<Waiting>& outputs, std::size_t& kept);

  RunObserver& observer_;
  // Whether due batches go in place on the thread: only where the process may hold the files
  // of one batch being put in place and of the next one filling, with room to spare.
  const bool on_thread_;
  std::vector<Waiting> waiting_;
  std::vector<Waiting> placing_;  // handed over to the thread, in place once it is waited for
  platform::Outcome placing_failure_;
  std::size_t placing_kept_ = 0;
  BackgroundTask placer_;  // last: ended, its task done, before what that task works on goes
};

}  // namespace ravelin
