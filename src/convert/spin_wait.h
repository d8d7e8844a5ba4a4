// Waiting for another thread for a short while without going to sleep: the threads of a large
// history's conversion hand blocks to each other every few tens of microseconds, less than it
// takes to wake a sleeping thread (on a virtual machine, often much more).
#pragma once

#include <chrono>

namespace ravelin {

// How long a thread waits awake for what another thread does before it sleeps.
inline constexpr std::chrono::microseconds kSpinTime{250};

// Whether `done()` came true within kSpinTime, asked again and again meanwhile.
template <class Done>
bool SpinUntil(const Done& done) {
  const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
  for (;;) {
    for (int i = 0; i < 32; ++i) {
      if (done()) {
        return true;
      }
#if defined(__x86_64__) || defined(__i386__)
      __builtin_ia32_pause();
#endif
    }
    if (std::chrono::steady_clock::now() > deadline) {
      return done();
    }
  }
}

}  // namespace ravelin
