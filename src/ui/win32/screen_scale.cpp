// The window at the scale of its monitor: the design's pixels are pixels at 96 dpi, and the
// window's font, its controls and its size follow the DPI of the monitor it is on, also when it
// moves to a monitor of another scale (WM_DPICHANGED).
#include <algorithm>

#include "ui/win32/main_form.h"
#include "ui/win32/window_class.h"
#include "ui/win32/work_area.h"

namespace ravelin::ui::win32 {
namespace {

// The functions of the per-monitor DPI, which Windows has from 10 1607 on: looked up, so that
// the program still starts on an older system, where the system's DPI is every monitor's.
template <typename Function>
Function Find(const char* name) {
  HMODULE user = GetModuleHandleW(L"user32.dll");
  if (user == nullptr) {
    return nullptr;
  }
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user, name)));
}

using GetDpiForWindowCall = UINT(WINAPI*)(HWND);
using SystemParametersInfoForDpiCall = BOOL(WINAPI*)(UINT, UINT, void*, UINT, UINT);

// The system's status bar font at `dpi`.
HFONT CreateStatusFont(int dpi) {
  static const auto parameters = Find<SystemParametersInfoForDpiCall>("SystemParametersInfoForDpi");
  NONCLIENTMETRICSW metrics = {};
  metrics.cbSize = sizeof metrics;
  if (parameters != nullptr &&
      parameters(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, static_cast<UINT>(dpi))) {
    return CreateFontIndirectW(&metrics.lfStatusFont);
  }
  if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    return nullptr;
  }
  // At the system's DPI: scaled to the one asked for.
  HDC screen = GetDC(nullptr);
  const int system_dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  metrics.lfStatusFont.lfHeight = MulDiv(metrics.lfStatusFont.lfHeight, dpi, system_dpi);
  return CreateFontIndirectW(&metrics.lfStatusFont);
}

}  // namespace

int TForm1::DpiOfWindow() const {
  static const auto get_dpi = Find<GetDpiForWindowCall>("GetDpiForWindow");
  if (get_dpi != nullptr) {
    if (const UINT dpi = get_dpi(handle_); dpi != 0) {
      return static_cast<int>(dpi);
    }
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

void TForm1::SizeToContents(bool keep_on_screen) {
  // The design's client area at this screen's scale, with the status bar as tall as its font
  // makes it; the window never shrinks, but for the monitor's work area (work_area.h). The frame is
  // measured, not asked for: a system that scales only the client area of a window on another
  // monitor (Windows 8.1, Wine) draws it at its own DPI.
  SendMessageW(StatusBar, WM_SIZE, 0, 0);
  RECT status = {};
  GetWindowRect(StatusBar, &status);
  RECT outer = {};
  GetWindowRect(handle_, &outer);
  RECT client = {};
  GetClientRect(handle_, &client);
  const LONG style = GetWindowLongW(handle_, GWL_STYLE);
  const int frame_width = (outer.right - outer.left) - client.right -
                          ((style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  const int frame_height = (outer.bottom - outer.top) - client.bottom -
                           ((style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
  const int width =
      std::max<int>(outer.right - outer.left, frame_width + Scale(kMainWindow.client_width));
  const int height = std::max<int>(
      outer.bottom - outer.top,
      frame_height + Scale(kMainWindow.client_height - kMainWindow.status_bar_height) +
          static_cast<int>(status.bottom - status.top));
  RECT wanted = {outer.left, outer.top, outer.left + width, outer.top + height};
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (GetMonitorInfoW(MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST), &monitor)) {
    wanted = ShrunkToWorkArea(wanted, monitor.rcWork);
    if (keep_on_screen) {
      wanted = MovedIntoWorkArea(wanted, monitor.rcWork);
    }
  }
  SetWindowPos(handle_, nullptr, wanted.left, wanted.top, wanted.right - wanted.left,
               wanted.bottom - wanted.top, SWP_NOZORDER | SWP_NOACTIVATE);
  UpdateScrollBars();
}

void TForm1::ChangeDpi(int dpi, const RECT& suggested) {
  HFONT previous = font_;
  dpi_ = dpi;
  font_ = CreateDesignFont(dpi_);
  for (Placed& placed : placed_) {
    placed.left = Scale(placed.design->left);
    placed.top = Scale(placed.design->top);
    placed.width = Scale(placed.design->width);
    placed.height = Scale(placed.design->height);
    SendMessageW(placed.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    if (placed.design->kind == ControlKind::kLabel) {
      FitLabel(placed);
    } else if (placed.design->kind == ControlKind::kListBox) {
      SendMessageW(placed.handle, LB_SETITEMHEIGHT, 0, Scale(kMainWindow.list_item_height));
    }
  }
  if (previous != nullptr) {
    DeleteObject(previous);
  }
  // The status bar's height follows its font.
  previous = status_font_;
  status_font_ = CreateStatusFont(dpi_);
  SendMessageW(StatusBar, WM_SETFONT, reinterpret_cast<WPARAM>(status_font_), TRUE);
  if (previous != nullptr) {
    DeleteObject(previous);
  }
  // The system's rectangle keeps the window where the user sees it, at the new scale; where
  // its frame did not scale with it, the window grows by what that takes from the client area.
  // It is not moved: the user may be dragging it across monitors.
  SetWindowPos(handle_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
               suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  SizeToContents(/*keep_on_screen=*/false);
  InvalidateRect(handle_, nullptr, TRUE);
}

}  // namespace ravelin::ui::win32
