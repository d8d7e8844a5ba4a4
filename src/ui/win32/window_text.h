// Texts between the program's UTF-8, the system's wide characters and a window's own text.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ravelin::ui::win32 {

// UTF-8 (a text of the design, or WTF-8 as folders and names are carried: text_encoding.h) as
// the wide text the W functions take.
std::wstring FromUtf8(std::string_view text);

// A window's text as wide characters.
std::wstring WindowText(HWND window);

// A window's text as WTF-8. The folder fields are read so: every character typed or pasted
// into them reaches the file functions, whatever the ANSI code page.
std::string WindowUtf8(HWND window);

}  // namespace ravelin::ui::win32
