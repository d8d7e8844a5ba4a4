// The window itself: made and destroyed, and its window procedure, which hands each message to
// the part of the window that handles it (build_controls.cpp, scrolling.cpp, dialog_keys.cpp,
// form_controls.cpp); and the two buttons' handlers.
#include "ui/win32/main_form.h"

#include <commctrl.h>

#include <exception>
#include <stdexcept>

#include "ui/win32/window_class.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {

TForm1::TForm1(HINSTANCE instance, FolderMemory* memory)
    : instance_(instance),
      guard_(
          [this](const std::string& text) {
            progress_.Show();  // the state the run reached shows behind the report
            ShowFailureReport(text);
          },
          [] { PostQuitMessage(0); }),
      memory_(memory),
      progress_([this](int converted, int position) {
        SetCaption(ConvertedCounter, std::to_wstring(converted));
        SendMessageW(ProgressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
      }) {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  RegisterWindowClass(instance_, &TForm1::WindowProcedure);

  // Placed where the design put it, at the design's outer size; then its font and controls take
  // the scale of the monitor it is on, and the window grows to hold them (screen_scale.cpp).
  CreateWindowExW(0, kWindowClass, FromUtf8(kMainWindow.caption).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kMainWindow.left, kMainWindow.top,
                  kMainWindow.outer_width, kMainWindow.outer_height, nullptr, nullptr, instance_,
                  this);
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot create the window");
  }
  dpi_ = DpiOfWindow();
  font_ = CreateDesignFont(dpi_);
  BuildControls();
  SizeToContents(/*keep_on_screen=*/true);
  if (memory_ != nullptr) {
    RecallFolders(*this, *memory_);
  }
}

TForm1::~TForm1() {
  if (handle_ != nullptr) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);  // messages of the teardown are the system's
    DestroyWindow(handle_);
  }
  for (HFONT font : {font_, status_font_}) {
    if (font != nullptr) {
      DeleteObject(font);
    }
  }
}

int TForm1::Scale(int pixels) const {
  return MulDiv(pixels, dpi_, 96);
}

LRESULT CALLBACK TForm1::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lparam)->lpCreateParams);
    form->handle_ = window;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
  }
  auto* form = reinterpret_cast<TForm1*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (form == nullptr) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  // No error crosses the system's code back into the loop: it is reported here, and the
  // window goes on.
  try {
    return form->Receive(message, wparam, lparam);
  } catch (...) {
    form->ShowFailureReport(FailureText(std::current_exception()));
    return 0;
  }
}

LRESULT TForm1::Receive(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND: {
      auto* control = reinterpret_cast<HWND>(lparam);
      if (control != nullptr && HIWORD(wparam) == BN_CLICKED &&
          (control == ConvertButton || control == ListButton)) {
        Press(control);
        return 0;
      }
      if (control != nullptr && HIWORD(wparam) == BN_CLICKED &&
          (control == SourcePicker || control == DestinationPicker)) {
        PickFolder(control == SourcePicker ? Control::kSourcePicker : Control::kDestinationPicker);
        return 0;
      }
      // Enter gives IDOK, Escape IDCANCEL, which does nothing.
      if (control == nullptr && LOWORD(wparam) == IDOK) {
        PressFocusedButton();
        return 0;
      }
      break;
    }
    case WM_NEXTDLGCTL:
      NextDialogControl(wparam, lparam);
      return 0;
    case WM_ACTIVATE:
      KeepFocus(wparam);
      return 0;
    case WM_SETFOCUS:
      RestoreFocus();
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_DPICHANGED:
      if (StatusBar != nullptr) {  // while the window is made, its DPI is read once it is
        ChangeDpi(HIWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
        return 0;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lparam == 0) {  // the window's own bars, not a control's
        Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam));
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      if (ScrollByWheel(wparam)) {
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing asks the program to end and leaves the window on the screen; a run in progress
      // finishes all its files first.
      if (guard_.RequestClose()) {
        SetStatusText(std::string(kClosingAfterRun));
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

void TForm1::Press(HWND button) {
  guard_.Run([this, button] {
    if (memory_ != nullptr) {
      RememberFolders(*this, *memory_);
    }
    if (button == ConvertButton) {
      ConvertClick(button);
    } else {
      ListClick(button);
    }
  });
  progress_.Show();
}

void TForm1::ConvertClick(HWND /*sender*/) {
  ConversionRun(*this);
}

void TForm1::ListClick(HWND /*sender*/) {
  Listing(*this);
}

}  // namespace ravelin::ui::win32
