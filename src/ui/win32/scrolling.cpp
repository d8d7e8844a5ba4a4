// The window's own scroll bars: the controls keep their places on a page as large as the design
// needs, and a client area smaller than that scrolls over it. The status bar alone follows the
// window's bottom edge.
#include <cstdlib>

#include "ui/win32/main_form.h"

namespace ravelin::ui::win32 {

void TForm1::UpdateScrollBars() {
  if (StatusBar == nullptr || updating_scroll_bars_) {
    return;  // still being built, or called back by the scroll bars it shows or hides
  }
  updating_scroll_bars_ = true;
  SendMessageW(StatusBar, WM_SIZE, 0, 0);
  RECT client = {};
  GetClientRect(handle_, &client);
  RECT status = {};
  GetWindowRect(StatusBar, &status);
  // What the client area would be without scroll bars decides which of them it needs.
  const int bar_width = GetSystemMetrics(SM_CXVSCROLL);
  const int bar_height = GetSystemMetrics(SM_CYHSCROLL);
  const LONG style = GetWindowLongW(handle_, GWL_STYLE);
  const int width = client.right + ((style & WS_VSCROLL) ? bar_width : 0);
  const int height = client.bottom + ((style & WS_HSCROLL) ? bar_height : 0);
  const int extent_width = Scale(kMainWindow.extent_width);
  const int extent_height = Scale(kMainWindow.extent_height - kMainWindow.status_bar_height) +
                            (status.bottom - status.top);
  bool horizontal = width < extent_width;
  bool vertical = height < extent_height;
  if (horizontal && !vertical) {
    vertical = height - bar_height < extent_height;
  }
  if (vertical && !horizontal) {
    horizontal = width - bar_width < extent_width;
  }
  // A page as large as the range hides a bar.
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE;
  info.nMax = extent_width - 1;
  info.nPage = static_cast<UINT>(horizontal ? width - (vertical ? bar_width : 0) : extent_width);
  SetScrollInfo(handle_, SB_HORZ, &info, TRUE);
  info.nMax = extent_height - 1;
  info.nPage = static_cast<UINT>(vertical ? height - (horizontal ? bar_height : 0) : extent_height);
  SetScrollInfo(handle_, SB_VERT, &info, TRUE);
  updating_scroll_bars_ = false;
  scroll_x_ = GetScrollPos(handle_, SB_HORZ);
  scroll_y_ = GetScrollPos(handle_, SB_VERT);
  LayOut();
}

void TForm1::Scroll(int bar, int request) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  GetScrollInfo(handle_, bar, &info);
  int position = info.nPos;
  switch (request) {
    case SB_LINEUP:
      position -= Scale(kMainWindow.list_item_height);
      break;
    case SB_LINEDOWN:
      position += Scale(kMainWindow.list_item_height);
      break;
    case SB_PAGEUP:
      position -= static_cast<int>(info.nPage);
      break;
    case SB_PAGEDOWN:
      position += static_cast<int>(info.nPage);
      break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION:
      position = info.nTrackPos;
      break;
    case SB_TOP:
      position = info.nMin;
      break;
    case SB_BOTTOM:
      position = info.nMax;
      break;
    default:
      return;
  }
  info.fMask = SIF_POS;
  info.nPos = position;
  SetScrollInfo(handle_, bar, &info, TRUE);  // the system keeps the position within the range
  (bar == SB_HORZ ? scroll_x_ : scroll_y_) = GetScrollPos(handle_, bar);
  LayOut();
}

bool TForm1::ScrollByWheel(WPARAM wparam) {
  if (!(GetWindowLongW(handle_, GWL_STYLE) & WS_VSCROLL)) {
    return false;  // nothing to scroll: the wheel is left to the system
  }
  const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
  for (int i = 0; i < std::abs(notches) * 3; ++i) {
    Scroll(SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
  }
  return true;
}

void TForm1::LayOut() {
  for (const Placed& placed : placed_) {
    SetWindowPos(placed.handle, nullptr, placed.left - scroll_x_, placed.top - scroll_y_,
                 placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageW(StatusBar, WM_SIZE, 0, 0);
}

}  // namespace ravelin::ui::win32
