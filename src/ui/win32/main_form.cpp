#include "ui/win32/main_form.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "platform/text_encoding.h"

namespace ravelin::ui::win32 {
namespace {

constexpr int kFirstControlId = 100;  // clear of IDOK and IDCANCEL, which Enter and Escape send
constexpr int kStatusBarId = 99;

std::wstring FromUtf8(std::string_view text) {
  return platform::WideText(text, CP_UTF8);
}

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// The folder fields are read as the ANSI application the original was: bytes of the system's
// code page, which CreateFileA and FindFirstFileA take back unchanged.
std::string WindowBytes(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

bool IsEdit(HWND window) {
  wchar_t name[16] = {};
  GetClassNameW(window, name, 16);
  return lstrcmpiW(name, L"Edit") == 0;
}

// Whether `font` has a picture for every character of `text`.
bool FontShows(HFONT font, const std::wstring& text) {
  HDC screen = GetDC(nullptr);
  HGDIOBJ previous = SelectObject(screen, font);
  bool shows = true;
  if (DWORD size = GetFontUnicodeRanges(screen, nullptr); size != 0) {
    std::vector<char> buffer(size);
    auto* glyphs = reinterpret_cast<GLYPHSET*>(buffer.data());
    glyphs->cbThis = size;
    GetFontUnicodeRanges(screen, glyphs);
    for (wchar_t c : text) {
      bool covered = false;
      for (DWORD i = 0; i < glyphs->cRanges && !covered; ++i) {
        const WCRANGE& range = glyphs->ranges[i];
        covered = c >= range.wcLow && c - range.wcLow < range.cGlyphs;
      }
      shows = shows && covered;
    }
  }
  SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
  return shows;
}

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW existing = {};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExW(instance, kWindowClass, &existing)) {
    return;
  }
  WNDCLASSEXW window_class = {};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = procedure;
  window_class.hInstance = instance;
  // The window has no icon of its own: it shows the program's.
  window_class.hIcon =
      static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                    GetSystemMetrics(SM_CYICON), 0));
  window_class.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), 0));
  window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1));
  window_class.lpszClassName = kWindowClass;
  if (!RegisterClassExW(&window_class)) {
    throw std::runtime_error("cannot register the window class");
  }
}

}  // namespace

int TForm1::ControlId(std::string_view name) {
  return kFirstControlId + static_cast<int>(&DesignOf(name) - kControls);
}

TForm1::TForm1(HINSTANCE instance)
    : instance_(instance),
      guard_([this](const std::string& text) { ShowFailureReport(text); },
             [] { PostQuitMessage(0); }) {
  INITCOMMONCONTROLSEX classes = {sizeof classes, ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
  InitCommonControlsEx(&classes);
  RegisterWindowClass(instance_, &TForm1::WindowProcedure);

  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  CreateFonts();

  // Placed where the design put it, at its outer size on any screen; only its contents scale.
  CreateWindowExW(0, kWindowClass, FromUtf8(kMainWindow.caption).c_str(),
                  WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, kMainWindow.left, kMainWindow.top,
                  kMainWindow.outer_width, kMainWindow.outer_height, nullptr, nullptr, instance_,
                  this);
  if (handle_ == nullptr) {
    throw std::runtime_error("cannot create the window");
  }

  for (const ControlDesign& design : kControls) {
    CreateControl(design);
  }
  StatusBar1 =
      CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0,
                      0, handle_, reinterpret_cast<HMENU>(kStatusBarId), instance_, nullptr);
  int parts[] = {-1};  // the one panel reaches the bar's right end
  SendMessageW(StatusBar1, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(parts));
  const std::wstring status = FromUtf8(kMainWindow.status_text);
  SendMessageW(StatusBar1, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(status.c_str()));  // lowered

  // Tab visits the controls in the order of the window's children: put them in tab order.
  HWND after = HWND_TOP;
  for (const ControlDesign* design : TabOrder()) {
    HWND control = GetDlgItem(handle_, ControlId(design->name));
    SetWindowPos(control, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    after = control;
  }
  focus_ = GetDlgItem(handle_, ControlId(TabOrder().front()->name));

  UpdateScrollBars();
}

TForm1::~TForm1() {
  if (handle_ != nullptr) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);  // messages of the teardown are the system's
    DestroyWindow(handle_);
  }
  if (font_ != nullptr) {
    DeleteObject(font_);
  }
}

int TForm1::Scale(int pixels) const {
  return MulDiv(pixels, dpi_, 96);
}

void TForm1::CreateFonts() {
  LOGFONTW design = {};
  design.lfHeight = -MulDiv(kMainWindow.font_points, dpi_, 72);
  design.lfWeight = FW_NORMAL;
  design.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = FromUtf8(kMainWindow.font_name);
  lstrcpynW(design.lfFaceName, face.c_str(), LF_FACESIZE);
  font_ = CreateFontIndirectW(&design);

  // "MS Sans Serif" is a bitmap font made for one code page: where the system's has no
  // Cyrillic, its Cyrillic variant is asked for, and failing that the system's sans serif of
  // the same size stands in, so that the captions never show as boxes.
  std::wstring captions;
  for (const ControlDesign& control : kControls) {
    captions += FromUtf8(control.caption);
  }
  if (!FontShows(font_, captions)) {
    DeleteObject(font_);
    design.lfCharSet = RUSSIAN_CHARSET;
    font_ = CreateFontIndirectW(&design);
  }
  if (!FontShows(font_, captions)) {
    DeleteObject(font_);
    design.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(design.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE);
    font_ = CreateFontIndirectW(&design);
  }
}

HWND TForm1::CreateControl(const ControlDesign& design) {
  const wchar_t* window_class = L"Static";
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD extended = 0;
  switch (design.kind) {
    case ControlKind::kLabel:
      style |= SS_NOPREFIX | (design.alignment == TextAlignment::kRight ? SS_RIGHT : SS_LEFT);
      break;
    case ControlKind::kEdit:
      window_class = L"Edit";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      extended = WS_EX_CLIENTEDGE;
      break;
    case ControlKind::kListBox:
      window_class = L"ListBox";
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
  Placed placed = {nullptr,
                   &design,
                   Scale(design.left),
                   Scale(design.top),
                   Scale(design.width),
                   Scale(design.height)};
  placed.handle = CreateWindowExW(
      extended, window_class, FromUtf8(design.caption).c_str(), style, placed.left, placed.top,
      placed.width, placed.height, handle_,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(ControlId(design.name))), instance_, nullptr);
  if (placed.handle == nullptr) {
    throw std::runtime_error("cannot create " + std::string(design.name));
  }
  SendMessageW(placed.handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  placed_.push_back(placed);

  HWND* member = nullptr;
  switch (design.kind) {
    case ControlKind::kLabel: {
      HWND* labels[] = {&Label1, &Label2, &Label3, &Label4, &Label5, &Label6};
      member = labels[design.name.back() - '1'];
      FitLabel(placed_.back());
      break;
    }
    case ControlKind::kEdit:
      member = design.name == "Edit1" ? &Edit1 : &Edit2;
      SendMessageW(placed.handle, EM_SETLIMITTEXT, 0, 0);  // a folder field has no length limit
      break;
    case ControlKind::kListBox:
      member = &ListBox1;
      SendMessageW(placed.handle, LB_SETITEMHEIGHT, 0, Scale(kMainWindow.list_item_height));
      break;
    case ControlKind::kButton:
      member = design.name == "Button1" ? &Button1 : &Button2;
      break;
    case ControlKind::kProgressBar:
      member = &ProgressBar1;
      SendMessageW(placed.handle, PBM_SETRANGE32, 0, kMainWindow.progress_maximum);
      break;
  }
  *member = placed.handle;
  return placed.handle;
}

TForm1::Placed& TForm1::PlacedOf(HWND control) {
  for (Placed& placed : placed_) {
    if (placed.handle == control) {
      return placed;
    }
  }
  throw std::out_of_range("not a control of the window");
}

void TForm1::FitLabel(Placed& label) {
  const std::wstring text = WindowText(label.handle);
  HDC context = GetDC(label.handle);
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
  SetWindowPos(label.handle, nullptr, label.left - scroll_x_, label.top - scroll_y_, label.width,
               label.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::SetCaption(HWND label, const std::wstring& caption) {
  if (WindowText(label) != caption) {
    SetWindowTextW(label, caption.c_str());
    FitLabel(PlacedOf(label));
  }
}

void TForm1::UpdateScrollBars() {
  if (StatusBar1 == nullptr || updating_scroll_bars_) {
    return;  // still being built, or called back by the scroll bars it shows or hides
  }
  updating_scroll_bars_ = true;
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
  RECT client = {};
  GetClientRect(handle_, &client);
  RECT status = {};
  GetWindowRect(StatusBar1, &status);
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

void TForm1::LayOut() {
  // Controls keep their places on a page that scrolls; the status bar alone follows the
  // window's bottom edge.
  for (const Placed& placed : placed_) {
    SetWindowPos(placed.handle, nullptr, placed.left - scroll_x_, placed.top - scroll_y_,
                 placed.width, placed.height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  SendMessageW(StatusBar1, WM_SIZE, 0, 0);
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
          (control == Button1 || control == Button2)) {
        Press(control);
        return 0;
      }
      // Enter gives IDOK when no button is the default: it presses the focused button only.
      // Escape gives IDCANCEL, which does nothing.
      if (control == nullptr && LOWORD(wparam) == IDOK) {
        HWND focus = GetFocus();
        if (focus == Button1 || focus == Button2) {
          Press(focus);
        }
        return 0;
      }
      break;
    }
    case WM_NEXTDLGCTL:
      MoveFocus(lparam != 0 ? reinterpret_cast<HWND>(wparam)
                            : GetNextDlgTabItem(handle_, GetFocus(), wparam != 0));
      return 0;
    case WM_ACTIVATE:
      // The focus is kept while another window (the failure report, another program) is
      // active, and given back when this one is active again; at first it goes to the first
      // control in tab order.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(handle_, focus)) {
          focus_ = focus;
        }
      } else if (HIWORD(wparam) == 0 && focus_ != nullptr) {
        SetFocus(focus_);
      }
      return 0;
    case WM_SETFOCUS:
      if (focus_ != nullptr) {
        SetFocus(focus_);
      }
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      return 0;
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lparam == 0) {  // the window's own bars, not a control's
        Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wparam));
        return 0;
      }
      break;
    case WM_MOUSEWHEEL:
      if (GetWindowLongW(handle_, GWL_STYLE) & WS_VSCROLL) {
        const int notches = GET_WHEEL_DELTA_WPARAM(wparam) / WHEEL_DELTA;
        for (int i = 0; i < std::abs(notches) * 3; ++i) {
          Scroll(SB_VERT, notches > 0 ? SB_LINEUP : SB_LINEDOWN);
        }
        return 0;
      }
      break;
    case WM_CLOSE:
      // Closing asks the program to end and leaves the window on the screen; a run in progress
      // finishes all its files first.
      guard_.RequestClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(handle_, message, wparam, lparam);
}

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

void TForm1::Press(HWND button) {
  guard_.Run([this, button] {
    if (button == Button1) {
      Button1Click(button);
    } else {
      Button2Click(button);
    }
  });
}

void TForm1::ShowFailureReport(const std::string& text) {
  // Modal over the window, which is disabled meanwhile; the focus returns where it was.
  MessageBoxW(handle_, platform::WideText(text, CP_ACP).c_str(),
              FromUtf8(kApplicationTitle).c_str(), MB_OK | MB_ICONERROR | MB_APPLMODAL);
}

void TForm1::Button2Click(HWND /*sender*/) {
  Listing(*this);
}

void TForm1::Button1Click(HWND /*sender*/) {
  ConversionRun(*this);
}

std::string TForm1::SourceFolder() const {
  return WindowBytes(Edit1);
}

void TForm1::SetSourceFolder(const std::string& text) {
  SetWindowTextA(Edit1, text.c_str());
}

std::string TForm1::DestinationFolder() const {
  return WindowBytes(Edit2);
}

void TForm1::SetDestinationFolder(const std::string& text) {
  SetWindowTextA(Edit2, text.c_str());
}

void TForm1::ClearFileList() {
  SendMessageW(ListBox1, LB_RESETCONTENT, 0, 0);
  names_.clear();
}

void TForm1::AppendFile(const std::string& name) {
  CheckListRoom(FileCount());
  // Shown as the system shows the name in its code page; the bytes found are what the run
  // opens, so a name converts whatever the list makes of it.
  const LRESULT index =
      SendMessageA(ListBox1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  if (index == LB_ERR || index == LB_ERRSPACE) {
    throw EListError("Unable to insert a line");
  }
  names_.push_back(name);
}

int TForm1::FileCount() const {
  return static_cast<int>(SendMessageW(ListBox1, LB_GETCOUNT, 0, 0));
}

std::string TForm1::FileAt(int index) const {
  CheckListIndex(index, FileCount());
  return names_.at(static_cast<std::size_t>(index));
}

void TForm1::SetFoundCount(int count) {
  SetCaption(Label5, std::to_wstring(count));
}

void TForm1::SetConvertedCount(int count) {
  SetCaption(Label6, std::to_wstring(count));
}

void TForm1::SetProgressMaximum(int maximum) {
  SendMessageW(ProgressBar1, PBM_SETRANGE32, 0, maximum);
}

void TForm1::SetProgressPosition(int position) {
  SendMessageW(ProgressBar1, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void TForm1::ProcessPendingEvents() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      quitting_ = true;  // the run goes on; the loop stops once it is back in control
      continue;
    }
    HandleMessage(message);
  }
}

void RunMessageLoop(TForm1& form) {
  MSG message;
  while (!form.Quitting() && GetMessageW(&message, nullptr, 0, 0) > 0) {
    try {
      form.HandleMessage(message);
    } catch (...) {
      form.ShowFailureReport(FailureText(std::current_exception()));
    }
  }
}

}  // namespace ravelin::ui::win32
