// What a Win32 window shows, read as a tool reads it: through window messages, so that it works
// on a window of another program too.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "platform/text_encoding.h"

namespace ravelin::test {

// A window's text as wide characters.
inline std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) + 1,
                    L'\0');
  text.resize(static_cast<std::size_t>(
      SendMessageW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
  return text;
}

// A window's text as UTF-8 (WTF-8), as the program carries texts: whatever the code page.
inline std::string Utf8(HWND window) {
  return platform::Wtf8Text(Text(window));
}

// Whether a dialog is a message box that reports (it has an OK button), not one of the window's
// questions, whose task dialogs have buttons of their own.
inline bool IsReport(HWND dialog) {
  const HWND ok = GetDlgItem(dialog, IDOK);
  return ok != nullptr && IsWindowVisible(ok);
}

// A control's place relative to its parent's client area.
inline RECT PlaceOf(HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

// The width of a window's text in the window's own font.
inline int TextWidth(HWND window) {
  const std::wstring text = Text(window);
  HDC context = GetDC(window);
  HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size = {};
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, previous);
  ReleaseDC(window, context);
  return size.cx;
}

// The entries of a list box as UTF-8 (WTF-8).
inline std::vector<std::string> Listed(HWND list) {
  std::vector<std::string> names;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::wstring name(static_cast<std::size_t>(SendMessageW(list, LB_GETTEXTLEN, i, 0)), L'\0');
    SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name.data()));
    names.push_back(platform::Wtf8Text(name));
  }
  return names;
}

// The text of a status bar's first part as UTF-8 (WTF-8).
inline std::string StatusText(HWND bar) {
  const auto length = static_cast<std::size_t>(LOWORD(SendMessageW(bar, SB_GETTEXTLENGTHW, 0, 0)));
  std::wstring text(length + 1, L'\0');
  SendMessageW(bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text.data()));
  text.resize(length);
  return platform::Wtf8Text(text);
}

// "position/minimum-maximum" of a progress bar.
inline std::string Bar(HWND bar) {
  PBRANGE range = {};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  return std::to_string(SendMessageW(bar, PBM_GETPOS, 0, 0)) + "/" + std::to_string(range.iLow) +
         "-" + std::to_string(range.iHigh);
}

}  // namespace ravelin::test
