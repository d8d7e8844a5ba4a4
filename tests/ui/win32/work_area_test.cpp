// The window kept on its monitor's work area, for screens of any size.
#include "ui/win32/work_area.h"

#include <gtest/gtest.h>

#include <vector>

namespace ravelin::ui::win32 {
namespace {

std::vector<LONG> Box(const RECT& r) {
  return {r.left, r.top, r.right, r.bottom};
}

TEST(WorkAreaTest, AWindowLargerThanTheScreenShrinksAndMovesOntoIt) {
  // A 1366 x 768 laptop, taskbar at the bottom, at 200 %.
  const RECT work = {0, 0, 1366, 728};
  struct Case {
    RECT window;
    std::vector<LONG> shrunk;
    std::vector<LONG> moved;  // after shrinking
  };
  const Case cases[] = {
      // Fits: left as it is.
      {{100, 50, 1100, 650}, {100, 50, 1100, 650}, {100, 50, 1100, 650}},
      // Taller than the work area, at the design's place: as tall as it, at its top.
      {{192, 192, 1432, 1000}, {192, 192, 1432, 920}, {126, 0, 1366, 728}},
      // Past the right and bottom edges but small enough: moved back, size kept.
      {{900, 500, 1400, 800}, {900, 500, 1400, 800}, {866, 428, 1366, 728}},
      // Off the left and top edges: moved onto the screen.
      {{-300, -40, 300, 400}, {-300, -40, 300, 400}, {0, 0, 600, 440}},
  };
  for (const Case& c : cases) {
    const RECT shrunk = ShrunkToWorkArea(c.window, work);
    EXPECT_EQ(Box(shrunk), c.shrunk);
    EXPECT_EQ(Box(MovedIntoWorkArea(shrunk, work)), c.moved);
  }
}

TEST(WorkAreaTest, AWorkAreaAwayFromTheOriginIsHonoured) {
  // A second monitor to the left, taskbar on its left edge.
  const RECT work = {-1880, 0, 0, 1080};
  const RECT window = {-100, 100, 400, 500};
  EXPECT_EQ(Box(MovedIntoWorkArea(ShrunkToWorkArea(window, work), work)),
            (std::vector<LONG>{-500, 100, 0, 500}));
}

}  // namespace
}  // namespace ravelin::ui::win32
