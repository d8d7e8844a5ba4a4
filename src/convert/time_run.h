// The existing file's messages of one time, as a merge gives them out: what a converted message
// of that time is compared with before it is added.
#pragma once

#include <cstdint>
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
  void Clear();
  // Whether the run holds a message of the time `time` with the same bytes as `part`.
  bool Holds(std::uint64_t time, const PartBytes& part);

 private:
  void Index(const PartBytes& part);

  PartSource& existing_;
  PartComparison& compare_;
  std::uint64_t time_ = 0;
  std::vector<PartPlace> places_;                              // while the run is short
  std::unordered_multimap<std::uint64_t, PartPlace> by_hash_;  // once it is long
};

}  // namespace ravelin
