/*
 * Input is cut into 32-byte stripes, and AddStripe mixes each into the four lanes. Add keeps an
 * incomplete stripe in carried_ for the next call, so the hash depends on the bytes and their
 * order, not on how the calls split them. Value folds the lanes, the length and the carried tail
 * into a local result, so more bytes may be added afterwards.
 */
#include "convert/stream_hash.h"

#include <bit>
#include <cstring>

namespace ravelin {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

std::uint64_t Word(const char* bytes) {
  std::uint64_t word = 0;
  // Copying lets the word start at any address. Its value follows the machine's byte order, and so
  // does the hash.
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

std::uint64_t Mix(std::uint64_t lane, std::uint64_t word) {
  return std::rotl(lane + word * kPrime2, 31) * kPrime1;
}

}  // namespace

void StreamHash::Reset() {
  lanes_ = {kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1};
  length_ = 0;
  carried_size_ = 0;
}

void StreamHash::AddStripe(const char* stripe) {
  for (std::size_t lane = 0; lane < lanes_.size(); ++lane) {
    lanes_[lane] = Mix(lanes_[lane], Word(stripe + 8 * lane));
  }
}

void StreamHash::Add(std::string_view bytes) {
  length_ += bytes.size();
  // With 20 bytes carried, adding 50 takes 12 to complete a stripe, mixes one more whole stripe
  // and carries the last 6.
  if (carried_size_ > 0) {
    const std::size_t take = std::min(kStripe - carried_size_, bytes.size());
    std::memcpy(carried_.data() + carried_size_, bytes.data(), take);
    carried_size_ += take;
    bytes.remove_prefix(take);
    // Going on from here would overwrite the gathered bytes, since the copy at the end writes
    // carried_ from its start.
    if (carried_size_ < kStripe) {
      return;
    }
    AddStripe(carried_.data());
    carried_size_ = 0;
  }
  while (bytes.size() >= kStripe) {
    AddStripe(bytes.data());
    bytes.remove_prefix(kStripe);
  }
  std::memcpy(carried_.data(), bytes.data(), bytes.size());
  carried_size_ = bytes.size();
}

std::uint64_t StreamHash::Value() const {
  std::uint64_t hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) +
                       std::rotl(lanes_[2], 12) + std::rotl(lanes_[3], 18);
  for (std::uint64_t lane : lanes_) {
    hash = (hash ^ Mix(0, lane)) * kPrime1 + kPrime4;
  }
  hash += length_;
  std::size_t at = 0;
  // A tail of 21 bytes goes in as two words, then five single bytes.
  for (; at + 8 <= carried_size_; at += 8) {
    hash = std::rotl(hash ^ Mix(0, Word(carried_.data() + at)), 27) * kPrime1 + kPrime4;
  }
  for (; at < carried_size_; ++at) {
    hash = std::rotl(hash ^ static_cast<unsigned char>(carried_[at]) * kPrime5, 11) * kPrime1;
  }
  hash ^= hash >> 33;
  hash *= kPrime2;
  hash ^= hash >> 29;
  hash *= kPrime3;
  return hash ^ (hash >> 32);
}

}  // namespace ravelin
