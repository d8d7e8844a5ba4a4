#include "textio/line_ends.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace ravelin {
namespace {

using Ends = std::vector<std::pair<std::size_t, bool>>;

struct Scan {
  Ends ends;
  std::size_t stop;
  bool lone_after;
};

// The plain rules: each LF ends a line, marked when a CR in it is not directly before an LF;
// the input ends at the first Ctrl-Z.
Scan Plainly(const std::string& data, bool lone_cr) {
  Scan scan{{}, data.size(), false};
  for (std::size_t i = 0; i < data.size(); ++i) {
    if (data[i] == '\x1a') {
      scan.stop = i;
      break;
    }
    if (data[i] == '\n') {
      scan.ends.emplace_back(i, lone_cr);
      lone_cr = false;
    } else if (data[i] == '\r' && (i + 1 == data.size() || data[i + 1] != '\n')) {
      lone_cr = true;
    }
  }
  scan.lone_after = lone_cr;
  return scan;
}

template <class ScanFunction>
Scan With(ScanFunction scan_function, const std::string& data, bool lone_cr) {
  Scan scan{{}, 0, lone_cr};
  scan.stop = scan_function(data.data(), data.size(), scan.lone_after,
                            [&](std::size_t at, bool lone) { scan.ends.emplace_back(at, lone); });
  return scan;
}

// Every way of scanning gives what the plain rules give, on texts dense with line ends, CRs
// and marks at every offset within and across the vector widths.
TEST(ScanLineEnds, EveryWidthFollowsThePlainRules) {
  std::mt19937 random(26);
  const char alphabet[] = {'\n', '\n', '\r', '\r', '\0', '\xff', 'a', 'b', 'c', 'd'};
  for (int round = 0; round < 3000; ++round) {
    std::string data(random() % 200, 'x');
    for (char& c : data) {
      c = alphabet[random() % sizeof alphabet];
    }
    if (round % 4 == 0 && !data.empty()) {
      data[random() % data.size()] = '\x1a';  // the input ends there
    }
    const bool lone_before = round % 2 == 1;
    const Scan expected = Plainly(data, lone_before);
    auto same = [&](const Scan& got, const char* how) {
      EXPECT_EQ(got.ends, expected.ends) << how << " " << round;
      EXPECT_EQ(got.stop, expected.stop) << how << " " << round;
      if (expected.stop == data.size()) {
        EXPECT_EQ(got.lone_after, expected.lone_after) << how << " " << round;
      }
    };
    same(With([](auto&&... a) { return ScanLineEndsPortably(a...); }, data, lone_before),
         "portably");
    same(With([](auto&&... a) { return ScanLineEnds(a...); }, data, lone_before), "widest");
#if defined(RAVELIN_HAS_AVX2)
    if (__builtin_cpu_supports("avx2")) {
      same(With([](auto&&... a) { return ScanLineEndsAvx2(a...); }, data, lone_before), "AVX2");
    }
#endif
  }
}

}  // namespace
}  // namespace ravelin
