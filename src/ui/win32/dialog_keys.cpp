// The window's keyboard, as in a dialog: Tab and Shift+Tab visit the controls in tab order, an
// arrow on a button moves along it, Enter presses the focused button only, Escape does nothing.
// The focus is kept while another window is active and given back after.
#include "ui/win32/main_form.h"

namespace ravelin::ui::win32 {
namespace {

bool IsEdit(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return lstrcmpiW(name, L"Edit") == 0;
}

}  // namespace

void TForm1::HandleMessage(MSG& message) {
  if (MoveFocusByArrow(message) || IsDialogMessageW(handle_, &message)) {
    return;
  }
  TranslateMessage(&message);
  DispatchMessageW(&message);
}

bool TForm1::MoveFocusByArrow(const MSG& message) {
  // An arrow key on a control that has no use for it (a button) moves the focus along the tab
  // order, forward with Right and Down.
  if (message.message != WM_KEYDOWN || GetKeyState(VK_MENU) < 0) {
    return false;
  }
  const bool forward = message.wParam == VK_RIGHT || message.wParam == VK_DOWN;
  if (!forward && message.wParam != VK_LEFT && message.wParam != VK_UP) {
    return false;
  }
  HWND focus = GetFocus();
  if (focus == nullptr || !IsChild(handle_, focus) ||
      (SendMessageW(focus, WM_GETDLGCODE, message.wParam,
                    reinterpret_cast<LPARAM>(const_cast<MSG*>(&message))) &
       (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) != 0) {
    return false;
  }
  MoveFocus(GetNextDlgTabItem(handle_, focus, !forward));
  return true;
}

void TForm1::NextDialogControl(WPARAM wparam, LPARAM lparam) {
  // WM_NEXTDLGCTL names the control itself, or asks for the next or previous in tab order.
  MoveFocus(lparam != 0 ? reinterpret_cast<HWND>(wparam)
                        : GetNextDlgTabItem(handle_, GetFocus(), wparam != 0));
}

void TForm1::MoveFocus(HWND target) {
  if (target == nullptr || !IsChild(handle_, target) ||
      !(GetWindowLongW(target, GWL_STYLE) & WS_TABSTOP)) {
    return;
  }
  if (IsEdit(target)) {
    SendMessageW(target, EM_SETSEL, 0, -1);  // a field entered by keyboard selects its text
  }
  SetFocus(target);
}

void TForm1::PressFocusedButton() {
  // Enter gives IDOK when no button is the default: it presses the focused button only.
  HWND focus = GetFocus();
  if (focus == ConvertButton || focus == ListButton) {
    Press(focus);
  } else if (focus == SourcePicker || focus == DestinationPicker) {
    PickFolder(focus == SourcePicker ? Control::kSourcePicker : Control::kDestinationPicker);
  }
}

void TForm1::KeepFocus(WPARAM activation) {
  // The focus is kept while another window (the failure report, another program) is active,
  // and given back when this one is active again; at first it goes to the first control in
  // tab order.
  if (LOWORD(activation) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(handle_, focus)) {
      focus_ = focus;
    }
  } else if (HIWORD(activation) == 0 && focus_ != nullptr) {
    SetFocus(focus_);
  }
}

void TForm1::RestoreFocus() {
  if (focus_ != nullptr) {
    SetFocus(focus_);
  }
}

}  // namespace ravelin::ui::win32
