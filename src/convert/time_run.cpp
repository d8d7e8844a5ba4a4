/*
 * Places of one time's messages gather in places_ and all move to by_hash_ once sixteen are there,
 * so at most one of the two holds anything between calls. Add fills the run, and Take and Drop
 * remove from whichever container is in use. A change of time empties the run, so a time that
 * comes back later starts with nothing.
 */
#include "convert/time_run.h"

#include <algorithm>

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

void TimeRun::Begin(std::uint64_t time) {
  if (time != time_) {
    time_ = time;
    Clear();
  }
}

void TimeRun::Add(const HistoryPart& part) {
  Begin(part.time);
  // When the last indexed message has been taken out, by_hash_ is empty and new ones gather in
  // places_ again.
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

std::optional<PartPlace> TimeRun::Take(std::uint64_t time, const PartBytes& part) {
  if (time != time_) {
    return std::nullopt;
  }
  auto same = [&](const PartPlace& place) {
    return compare_.Same(PartBytes{place, {}, existing_}, part);
  };
  for (auto at = places_.begin(); at != places_.end(); ++at) {
    if (same(*at)) {
      // Copied before the erase, which ends the life of the element `at` points to.
      const PartPlace place = *at;
      places_.erase(at);
      return place;
    }
  }
  if (by_hash_.empty()) {
    return std::nullopt;
  }
  // Different bytes can share a hash, so each candidate is still compared.
  auto [first, last] = by_hash_.equal_range(compare_.Hash(part));
  for (; first != last; ++first) {
    if (same(first->second)) {
      const PartPlace place = first->second;
      by_hash_.erase(first);
      return place;
    }
  }
  return std::nullopt;
}

void TimeRun::Drop(std::uint64_t time, const PartPlace& place, const PartBytes& part) {
  if (time != time_) {
    return;
  }
  // Matched by offset rather than by bytes, so that of two equal messages exactly the one meant
  // goes.
  const auto at = std::find_if(places_.begin(), places_.end(),
                               [&](const PartPlace& p) { return p.offset == place.offset; });
  if (at != places_.end()) {
    places_.erase(at);
    return;
  }
  if (by_hash_.empty()) {
    return;
  }
  // `part` only leads to the hash: with bytes other than the message's own, the place would not be
  // found and would stay in the run.
  auto [first, last] = by_hash_.equal_range(compare_.Hash(part));
  for (; first != last; ++first) {
    if (first->second.offset == place.offset) {
      by_hash_.erase(first);
      return;
    }
  }
}

}  // namespace ravelin
