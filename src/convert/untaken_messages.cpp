/*
 * Held messages are entries of one vector, linked by index instead of by pointer. Each is in the
 * chain of its hash bucket and in one of two lists, timed or timeless, and is counted in the slot
 * of its time. Add links an entry into all of these and Remove undoes it, putting the entry on the
 * free chain for NewEntry to use again. Take asks the time count first, then hashes, and reads
 * bytes only for entries whose hash and time agree.
 */
#include "convert/untaken_messages.h"

namespace ravelin {
namespace {

constexpr std::size_t kFewestBuckets = 64;
constexpr std::size_t kTimeSlots = 4096;
static_assert(UntakenMessages::kMostHeld < UINT16_MAX, "a time's count fits its slot");

}  // namespace

std::uint16_t& UntakenMessages::TimeCount(std::uint64_t time) {
  if (times_.empty()) {
    times_.assign(kTimeSlots, 0);
  }
  // The shift leaves the top 12 bits of the product, 0 to 4095, one value for each of the
  // kTimeSlots: the two must change together. Times that share a slot cost only a needless lookup.
  return times_[static_cast<std::size_t>((time * 0x9E3779B97F4A7C15ull) >> 52)];
}

void UntakenMessages::Append(List& list, std::uint32_t at) {
  Entry& entry = entries_[at];
  entry.prev = list.last;
  entry.next = kNone;
  (list.last != kNone ? entries_[list.last].next : list.first) = at;
  list.last = at;
}

void UntakenMessages::Unlink(List& list, std::uint32_t at) {
  const Entry& entry = entries_[at];
  (entry.prev != kNone ? entries_[entry.prev].next : list.first) = entry.next;
  (entry.next != kNone ? entries_[entry.next].prev : list.last) = entry.prev;
}

void UntakenMessages::Grow() {
  // Sizes run 64, 128, 256 and so on, staying powers of two as Bucket's mask needs. The old chains
  // are dropped whole and rebuilt from the two lists, whose own links stay as they are.
  buckets_.assign(std::max(kFewestBuckets, 2 * buckets_.size()), kNone);
  for (List* list : {&timed_, &timeless_}) {
    for (std::uint32_t at = list->first; at != kNone; at = entries_[at].next) {
      Entry& entry = entries_[at];
      std::uint32_t& first = Bucket(entry.place.hash);
      entry.bucket_prev = kNone;
      entry.bucket_next = first;
      if (first != kNone) {
        entries_[first].bucket_prev = at;
      }
      first = at;
    }
  }
}

std::uint32_t UntakenMessages::NewEntry() {
  if (free_ != kNone) {
    const std::uint32_t at = free_;
    free_ = entries_[at].next;
    return at;
  }
  // This may move the entries, so a reference into entries_ must not be kept across a call.
  entries_.emplace_back();
  return static_cast<std::uint32_t>(entries_.size() - 1);
}

void UntakenMessages::Remove(std::uint32_t at) {
  Entry& entry = entries_[at];
  (entry.bucket_prev != kNone ? entries_[entry.bucket_prev].bucket_next
                              : Bucket(entry.place.hash)) = entry.bucket_next;
  if (entry.bucket_next != kNone) {
    entries_[entry.bucket_next].bucket_prev = entry.bucket_prev;
  }
  // Has to come before `next` is reused for the free chain, since Unlink still reads it as the
  // list link.
  Unlink(ListOf(entry), at);
  --TimeCount(entry.time);
  --held_;
  entry.next = free_;
  free_ = at;
}

void UntakenMessages::Add(const HistoryMessage& message, bool converted_waits) {
  const std::uint64_t time = message.Time();
  if (time == 0 && !converted_waits) {
    return;
  }
  if (held_ == kMostHeld) {
    if (timed_.first == kNone) {
      return;  // every one held waits without a time
    }
    // The oldest timed entry makes room, even when the newcomer has no time.
    Remove(timed_.first);
  }
  std::uint64_t lone_line_feeds = 0;
  const std::uint64_t hash = compare_.Hash(MessageBytes::Of(message), &lone_line_feeds);
  const std::uint32_t at = NewEntry();
  // The first Add also comes through here: 0 + 1 > 0 makes the first 64 buckets before Bucket
  // computes its mask from their number.
  if (held_ + 1 > buckets_.size()) {
    // Before the new entry is listed, so that rehashing meets only linked ones.
    Grow();
  }
  Entry& entry = entries_[at];
  entry.place = message.place;
  entry.place.hash = hash;
  entry.place.lone_line_feeds = lone_line_feeds;
  entry.place.hashed = true;
  entry.source = message.source;
  entry.time = time;
  std::uint32_t& first = Bucket(hash);
  entry.bucket_prev = kNone;
  entry.bucket_next = first;
  if (first != kNone) {
    entries_[first].bucket_prev = at;
  }
  first = at;
  Append(ListOf(entry), at);
  ++TimeCount(time);
  ++held_;
}

void UntakenMessages::ConvertedTimeChanged() {
  // Starts from the head each time, because Remove turns the entry's `next` into a link of the
  // free chain.
  while (timeless_.first != kNone) {
    Remove(timeless_.first);
  }
}

bool UntakenMessages::Take(const HistoryMessage& converted) {
  if (held_ == 0) {
    return false;
  }
  const std::uint64_t time = converted.Time();
  if (TimeCount(time) == 0) {
    return false;
  }
  const MessageBytes message = MessageBytes::Of(converted);
  const std::uint64_t hash = compare_.Hash(message);
  // Entries go in at the front of a chain, and Grow walks the lists oldest first, so of several
  // equal messages the one added last is taken.
  for (std::uint32_t at = Bucket(hash); at != kNone; at = entries_[at].bucket_next) {
    const Entry& entry = entries_[at];
    if (entry.place.hash == hash && entry.time == time &&
        compare_.Same(MessageBytes{entry.place, {}, *entry.source}, message)) {
      Remove(at);
      return true;
    }
  }
  return false;
}

}  // namespace ravelin
