/*
 * Converts text through the platform's encoding functions and reads a window's text wide first,
 * then as WTF-8.
 */
#include "ui/win32/window_text.h"

#include "platform/text_encoding.h"

namespace ravelin::ui::win32 {

std::wstring FromUtf8(std::string_view text) {
  return platform::WideText(text);
}

std::wstring WindowText(HWND window) {
  // One more for the terminating null, which the resize to the copied count drops: "abc" takes 4,
  // then 3.
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string WindowUtf8(HWND window) {
  return platform::Wtf8Text(WindowText(window));
}

}  // namespace ravelin::ui::win32
