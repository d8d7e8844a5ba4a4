// The window's controls, made from the design table: each at its place in pixels of this screen,
// with its caption and the settings of its kind, the status bar below them, and the order Tab
// visits them in. Labels size themselves to their text.
#include <windows.h>

#include <commctrl.h>

#include <stdexcept>

#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {
namespace {

constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL, which Enter and Escape send
// One below the first control's id, so ids counted upward from kFirstControlId do not meet it.
constexpr int kStatusBarId = 99;

// The member of TForm1 that holds a control.
HWND TForm1::*MemberFor(Control control) {
  switch (control) {
    case Control::kSourceLabel:
      return &TForm1::SourceLabel;
    case Control::kDestinationLabel:
      return &TForm1::DestinationLabel;
    case Control::kFoundCaption:
      return &TForm1::FoundCaption;
    case Control::kConvertedCaption:
      return &TForm1::ConvertedCaption;
    case Control::kFoundCounter:
      return &TForm1::FoundCounter;
    case Control::kConvertedCounter:
      return &TForm1::ConvertedCounter;
    case Control::kFileList:
      return &TForm1::FileList;
    case Control::kConvertButton:
      return &TForm1::ConvertButton;
    case Control::kSourceField:
      return &TForm1::SourceField;
    case Control::kDestinationField:
      return &TForm1::DestinationField;
    case Control::kListButton:
      return &TForm1::ListButton;
    case Control::kProgressBar:
      return &TForm1::ProgressBar;
    case Control::kSourcePicker:
      return &TForm1::SourcePicker;
    case Control::kDestinationPicker:
      return &TForm1::DestinationPicker;
  }
  // Reached only by a value that none of the cases names.
  throw std::out_of_range("not a control of the design");
}

}  // namespace

// The enumerator's own number is the offset, so a Control of value 3 gets id 103.
int TForm1::ControlId(Control control) {
  return kFirstControlId + static_cast<int>(control);
}

// Reads the member that CreateControl fills, so it is of use only once that control has been made.
HWND TForm1::HandleOf(Control control) const {
  return this->*MemberFor(control);
}

// The order matters: PutInTabOrder and AcceptFolderDrops use the handles that CreateControl
// stores. Receive takes a set StatusBar as the sign that a change of DPI can be handled, so the
// bar comes after the controls. The constructor sets dpi_ and font_ before calling this, since
// placing and measuring need both.
void TForm1::BuildControls() {
  for (const ControlDesign& design : kControls) {
    CreateControl(design);
  }
  BuildStatusBar();
  PutInTabOrder();
  AcceptFolderDrops();
}

// Works in two passes over the kind: the first picks the class and styles that creation needs, the
// second sends the messages that need a handle.
void TForm1::CreateControl(const ControlDesign& design) {
  const wchar_t* window_class = L"Static";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD extended = 0;
  switch (design.kind) {
    case ControlKind::kLabel:
      // SS_NOPREFIX shows an ampersand as it is instead of underlining the letter after it.
      style |= SS_NOPREFIX | (design.alignment == TextAlignment::kRight ? SS_RIGHT : SS_LEFT);
      break;
    case ControlKind::kEdit:
      window_class = L"Edit";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      extended = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kListBox:
      window_class = L"ListBox";
      // Without LBS_SORT a name added goes to the end, which keeps each row at the same index as
      // its entry in names_; FileAt relies on that. LBS_NOINTEGRALHEIGHT keeps the design's height
      // instead of cutting it to whole rows.
      style |= WS_TABSTOP | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | LBS_HASSTRINGS;
      extended = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kButton:
      window_class = L"Button";
      style |= WS_TABSTOP | BS_PUSHBUTTON;  // never a default button
      break;
    case ControlKind::kProgressBar:
      window_class = PROGRESS_CLASSW;
      style |= PBS_SMOOTH;
      break;
  }
  // Keeps a pointer to the design, which FitLabel reads again later, so the design must outlive
  // the window's record of it. At 144 DPI a design width of 100 becomes 150.
  Placed placed = {nullptr,
                   &design,
                   Scale(design.left),
                   Scale(design.top),
                   Scale(design.width),
                   Scale(design.height)};
  placed.handle = CreateWindowExW(
      extended, window_class, FromUtf8(StartText(design)).c_str(), style, placed.left, placed.top,
      placed.width, placed.height, handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(design.control))), instance_, nullptr);
  if (placed.handle == nullptr) {
    throw std::runtime_error("cannot create " + std::string(design.original_name));
  }
  SendMessageW(placed.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  placed_.push_back(placed);

  switch (design.kind) {
    case ControlKind::kLabel:
      // Passes the stored record, not the local copy, because FitLabel writes the new left edge
      // and width into it.
      FitLabel(placed_.back());
      break;
    case ControlKind::kEdit:
      SendMessageW(placed.handle, EM_SETLIMITTEXT, 0, 0);  // a folder field has no length limit
      break;
    case ControlKind::kListBox:
      SendMessageW(placed.handle, LB_SETITEMHEIGHT, 0, Scale(kMainWindow.list_item_height));
      break;
    case ControlKind::kButton:
      break;
    case ControlKind::kProgressBar:
      SendMessageW(placed.handle, PBM_SETRANGE32, 0, kMainWindow.progress_maximum);
      break;
  }
  this->*MemberFor(design.control) = placed.handle;
}

void TForm1::BuildStatusBar() {
  // Created with no place or size, since a status bar sets itself along the bottom of its parent.
  // It has no entry in placed_, so PlacedOf throws for it.
  StatusBar =
      CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                      0, handle_, reinterpret_cast<HMENU>(kStatusBarId), instance_, nullptr);
  int parts[] = {-1};  // the one panel reaches the bar's right end
  SendMessageW(StatusBar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
  const std::wstring status = FromUtf8(kMainWindow.status_text);
  SendMessageW(StatusBar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));  // lowered
}

void TForm1::PutInTabOrder() {
  // Tab visits the controls in the order of the window's children: put them in tab order.
  HWND after = HWND_TOP;
  for (const ControlDesign* design : TabOrder()) {
    HWND control = HandleOf(design->control);
    // Each control goes directly behind the one before it, the first to the top. The zeros are
    // ignored because of the flags, so only the order changes.
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
  // Only noted here; KeepFocus or RestoreFocus sets it when the window gets the focus.
  focus_ = HandleOf(TabOrder().front()->control);
}

TForm1::Placed& TForm1::PlacedOf(HWND control) {
  for (Placed& placed : placed_) {
    if (placed.handle == control) {
      return placed;
    }
  }
  throw std::out_of_range("not a control of the window");
}

// Measures the text in font_ and updates both the record and the window. With a right edge at 200,
// a text 18 pixels wide starts at 182 and one 27 wide at 173.
void TForm1::FitLabel(Placed& label) {
  const std::wstring text = WindowText(label.handle);
  HDC context = GetDC(label.handle);
  // A fresh device context holds the system's font, which would give the wrong width.
  HGDIOBJ previous = SelectObject(context, font_);
  SIZE size = {};
  GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(context, previous);
  ReleaseDC(label.handle, context);
  // A label aligned right keeps its right edge; any other its left edge.
  label.left = label.design->alignment == TextAlignment::kRight
                   ? Scale(label.design->Right()) - size.cx
                   : Scale(label.design->left);
  label.width = size.cx;
  // The record holds the place as if unscrolled; the scroll offsets are taken off only for the
  // window itself.
  SetWindowPos(label.handle, nullptr, label.left - scroll_x_, label.top - scroll_y_, label.width,
               label.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::SetCaption(HWND label, const std::wstring& caption) {
  // An unchanged caption costs no repaint or measuring. The text is set before the fit, because
  // FitLabel reads it back from the window.
  if (WindowText(label) != caption) {
    SetWindowTextW(label, caption.c_str());
    FitLabel(PlacedOf(label));
  }
}

}  // namespace ravelin::ui::win32
