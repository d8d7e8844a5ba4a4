// Texts between the design's UTF-8, the system's wide characters and a window's own text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ravelin::ui::win32 {

// A UTF-8 text of the design as the wide text the W functions take.
std::wstring FromUtf8(std::string_view text);

// A window's text as wide characters.
std::wstring WindowText(HWND window);

// A window's text as bytes of the system's code page. The folder fields are read so, as the
// ANSI application the original was: CreateFileA and FindFirstFileA take them back unchanged.
std::string WindowBytes(HWND window);

}  // namespace ravelin::ui::win32
