// The window class TForm1 is registered under, and the font its controls are drawn with.
#pragma once

#include <windows.h>

namespace ravelin::ui::win32 {

// Registers kWindowClass with the program's icon, once for the process.
void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure);

// The design's font at the size it has on a screen of `dpi` dots an inch, able to show every
// caption of the design. The caller deletes it.
HFONT CreateDesignFont(int dpi);

}  // namespace ravelin::ui::win32
