// Keeping the window on its monitor: a window grown to the scale of a small screen (200 % on a
// 1366 x 768 laptop) could reach past its edges, with buttons off the screen. It is made no
// larger than the monitor's work area (the screen without the taskbar); its contents then
// scroll. Pure rectangle arithmetic, so that any screen can be tested.
#pragma once

#include <windows.h>

namespace ravelin::ui::win32 {

// `window` with its top-left corner kept, made no wider and no taller than `work`.
RECT ShrunkToWorkArea(const RECT& window, const RECT& work);

// `window` of the same size, moved as little as it takes to lie within `work`, or as far as it
// can: a window larger than the work area keeps its top-left corner at the work area's.
RECT MovedIntoWorkArea(const RECT& window, const RECT& work);

}  // namespace ravelin::ui::win32
