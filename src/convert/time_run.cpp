#include "convert/time_run.h"

namespace ravelin {
namespace {

// From this many messages on, a run is looked through by hash rather than one by one.
constexpr std::size_t kIndexedFrom = 16;

}  // namespace

void TimeRun::Clear() {
  places_.clear();
  by_hash_.clear();
}

void TimeRun::Index(const PartBytes& part) {
  by_hash_.emplace(compare_.Hash(part), part.place);
}

void TimeRun::Add(const HistoryPart& part) {
  if (part.time != time_) {
    time_ = part.time;
    Clear();
  }
  if (!by_hash_.empty()) {
    Index({part.place, part.held, existing_});
    return;
  }
  places_.push_back(part.place);
  if (places_.size() >= kIndexedFrom) {
    for (const PartPlace& place : places_) {
      Index({place, {}, existing_});  // read again for the hash
    }
    places_.clear();
  }
}

bool TimeRun::Holds(std::uint64_t time, const PartBytes& part) {
  if (time != time_) {
    return false;
  }
  auto same = [&](const PartPlace& place) {
    return compare_.Same(PartBytes{place, {}, existing_}, part);
  };
  for (const PartPlace& place : places_) {
    if (same(place)) {
      return true;
    }
  }
  if (by_hash_.empty()) {
    return false;
  }
  auto [first, last] = by_hash_.equal_range(compare_.Hash(part));
  for (; first != last; ++first) {
    if (same(first->second)) {
      return true;
    }
  }
  return false;
}

}  // namespace ravelin
