// Dismisses the failure reports that a test of the Win32 window provokes, keeping what they
// showed.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "window_reading.h"

namespace ravelin::test {

// What a failure report showed, read off the message box while it is open.
struct ShownReport {
  std::wstring caption;
  std::wstring text;
  int buttons = 0;
  bool icon = false;
  bool owner_disabled = false;
};

// While it lives, every message box of this thread that reports a failure is read and closed
// with its OK button. The window's questions are left to be answered (QuestionAnswerer).
class ReportCatcher {
 public:
  explicit ReportCatcher(HWND owner) {
    owner_ = owner;
    reports_ = &reports;
    timer_ = SetTimer(nullptr, 0, 20, &ReportCatcher::Look);
  }
  ~ReportCatcher() {
    KillTimer(nullptr, timer_);
    reports_ = nullptr;
  }
  std::vector<ShownReport> reports;

 private:
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &ReportCatcher::Read, 0);
  }
  static BOOL CALLBACK Read(HWND window, LPARAM) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (reports_ == nullptr || !IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0 ||
        !IsReport(window)) {
      return TRUE;
    }
    ShownReport report;
    report.caption = Text(window);
    report.owner_disabled = !IsWindowEnabled(owner_);
    HWND ok = nullptr;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr;
         child = GetWindow(child, GW_HWNDNEXT)) {
      GetClassNameW(child, name, 64);
      if (!IsWindowVisible(child)) {
        continue;
      }
      if (lstrcmpiW(name, L"Button") == 0) {
        ++report.buttons;
        ok = child;
      } else if (lstrcmpiW(name, L"Static") == 0) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
          report.icon = SendMessageW(child, STM_GETICON, 0, 0) != 0;
        } else if (!Text(child).empty()) {
          report.text = Text(child);
        }
      }
    }
    reports_->push_back(report);
    PostMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(ok), BN_CLICKED),
                 reinterpret_cast<LPARAM>(ok));
    return FALSE;
  }
  static inline HWND owner_ = nullptr;
  static inline std::vector<ShownReport>* reports_ = nullptr;
  UINT_PTR timer_ = 0;
};

}  // namespace ravelin::test
