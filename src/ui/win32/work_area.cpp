#include "ui/win32/work_area.h"

#include <algorithm>

namespace ravelin::ui::win32 {

RECT ShrunkToWorkArea(const RECT& window, const RECT& work) {
  const LONG width = std::min(window.right - window.left, work.right - work.left);
  const LONG height = std::min(window.bottom - window.top, work.bottom - work.top);
  return {window.left, window.top, window.left + width, window.top + height};
}

RECT MovedIntoWorkArea(const RECT& window, const RECT& work) {
  const LONG width = window.right - window.left;
  const LONG height = window.bottom - window.top;
  // Past the right or bottom edge first, then the left or top edge wins.
  const LONG left = std::max(work.left, std::min(window.left, work.right - width));
  const LONG top = std::max(work.top, std::min(window.top, work.bottom - height));
  return {left, top, left + width, top + height};
}

}  // namespace ravelin::ui::win32
