// The existing file's messages of one time, as a merge gives them out: what a converted message
// of that time is compared with before it is added.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "convert/history_parts.h"
#include "convert/part_comparison.h"

namespace ravelin {

// Only places are held, never bytes: a converted message is compared with a message of the
// run by reading that one again. A run of many messages (a busy second, or headers that show
// no time) is indexed by hash, so that finding one stays quick however long the run is.
class TimeRun {
 public:
  TimeRun(PartSource& existing, PartComparison& compare) : existing_(existing), compare_(compare) {}

  // A message given out: the run begins anew when it is of another time.
  void Add(const HistoryPart& part);
  // The run begins anew when `time` is another time, with no message yet.
  void Begin(std::uint64_t time);
  void Clear();
  // Takes a message of the time `time` with the same bytes as `part` out of the run, and gives
  // its place: a message stands for one converted message only, so that a message sent twice
  // in one second is kept twice. Nothing when the run holds none.
  std::optional<PartPlace> Take(std::uint64_t time, const PartBytes& part);
  // Takes the message at `place`, which has the bytes of `part`, out of the run where it is in
  // it: it was taken through another run.
  void Drop(std::uint64_t time, const PartPlace& place, const PartBytes& part);

 private:
  void Index(const PartBytes& part);

  PartSource& existing_;
  PartComparison& compare_;
  std::uint64_t time_ = 0;
  std::vector<PartPlace> places_;                              // while the run is short
  std::unordered_multimap<std::uint64_t, PartPlace> by_hash_;  // once it is long
};

}  // namespace ravelin
