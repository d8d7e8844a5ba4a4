// The existing file's messages that a merge has given out and that no converted message has
// taken yet: where a converted message is looked for before it is added.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "convert/message_comparison.h"
#include "convert/message_stream.h"

namespace ravelin {

// Only places are held, never bytes: a converted message is compared with one of them by
// reading that one again. They are found by hash, so that looking one up costs the same however
// many are held, and at most kMostHeld are held, so that memory does not grow with the files:
//   - a message with a time stays until it is taken, or until kMostHeld others have come after
//     it (the oldest goes first): a converted message finds its copy among the last kMostHeld
//     given out, whatever times came between (a history whose clock went back);
//   - a message without a time is held only while converted messages without a time wait, and
//     is looked for only among those: it is the same message only in the same place.
class UntakenMessages {
 public:
  static constexpr std::size_t kMostHeld = 8192;

  explicit UntakenMessages(MessageComparison& compare) : compare_(compare) {}
  UntakenMessages(const UntakenMessages&) = delete;
  UntakenMessages& operator=(const UntakenMessages&) = delete;

  // An existing message given out and not taken. One without a time is held only when
  // `converted_waits` (a converted message without a time waits); until ConvertedTimeChanged.
  void Add(const HistoryMessage& message, bool converted_waits);
  // The converted messages' time changed: those without a time are held no more.
  void ConvertedTimeChanged();
  // Takes an existing message with the bytes of the converted message `message`: a message
  // stands for one converted message only, so that a message sent twice in one second is kept
  // twice. Whether there was one.
  bool Take(const HistoryMessage& message);
  // Whether any held message has no time.
  bool HoldsTimeless() const { return timeless_.first != kNone; }

  std::size_t Held() const { return held_; }

 private:
  static constexpr std::uint32_t kNone = UINT32_MAX;
  struct Entry {
    MessagePlace place;
    MessageSource* source = nullptr;
    std::uint64_t time = 0;
    // The other entries of its hash bucket, and of its list (the timed, oldest first, or those
    // without a time); free entries are chained by `next`.
    std::uint32_t bucket_prev = kNone;
    std::uint32_t bucket_next = kNone;
    std::uint32_t prev = kNone;
    std::uint32_t next = kNone;
  };
  struct List {
    std::uint32_t first = kNone;
    std::uint32_t last = kNone;
  };

  std::uint32_t NewEntry();
  void Remove(std::uint32_t at);
  void Append(List& list, std::uint32_t at);
  void Unlink(List& list, std::uint32_t at);
  void Grow();
  std::uint32_t& Bucket(std::uint64_t hash) {
    return buckets_[static_cast<std::size_t>(hash) & (buckets_.size() - 1)];
  }
  std::uint16_t& TimeCount(std::uint64_t time);
  List& ListOf(const Entry& entry) { return entry.time != 0 ? timed_ : timeless_; }

  MessageComparison& compare_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> buckets_;  // a power of two, at least as many as the entries
  std::uint32_t free_ = kNone;
  List timed_;
  List timeless_;
  std::size_t held_ = 0;
  // How many held entries have a time in each of these slots: a converted message whose time's
  // slot counts none is not hashed to be looked for, which spares hashing nearly every
  // converted message of a merge.
  std::vector<std::uint16_t> times_;
};

}  // namespace ravelin
