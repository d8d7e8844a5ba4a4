// A 64-bit hash of bytes that come in pieces of any size, fast enough to run over every message
// of a merge. It only sorts out messages that cannot be equal: equal hashes are always checked
// byte for byte, so a collision costs time, never a message.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ravelin {

class StreamHash {
 public:
  StreamHash() { Reset(); }
  void Reset();
  void Add(std::string_view bytes);
  // The hash of every byte added since the last Reset.
  std::uint64_t Value() const;

 private:
  static constexpr std::size_t kStripe = 32;  // four lanes of eight bytes, mixed independently
  void AddStripe(const char* stripe);

  std::array<std::uint64_t, 4> lanes_{};
  std::uint64_t length_ = 0;
  std::array<char, kStripe> carried_{};  // bytes of a stripe not yet complete
  std::size_t carried_size_ = 0;
};

}  // namespace ravelin
