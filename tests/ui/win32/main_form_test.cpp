// The Win32 window, driven through window messages as the system and the user drive it.
#include "ui/win32/main_form.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/histories.h"
#include "support/temp_dir.h"

namespace ravelin::ui::win32 {
namespace {

using test::NamesIn;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

std::string History(const std::string& name) {
  return "1\r\n2\r\n3\r\n4\r\n5\r\n--->>>---\r\n#" + name + "%%24.12.2007 18:05:33%%\r\nHi\r\n";
}

std::wstring Text(HWND window) {
  std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

std::string Bytes(HWND window) {
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  text.resize(
      static_cast<std::size_t>(GetWindowTextA(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// A control's place relative to its parent's client area.
RECT PlaceOf(HWND control) {
  RECT rect = {};
  GetWindowRect(control, &rect);
  MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<int> Box(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::vector<std::string> Listed(HWND list) {
  std::vector<std::string> names;
  const int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string name(static_cast<std::size_t>(SendMessageA(list, LB_GETTEXTLEN, i, 0)), '\0');
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(name.data()));
    names.push_back(name);
  }
  return names;
}

// "position/minimum-maximum" of a progress bar.
std::string Bar(HWND bar) {
  PBRANGE range = {};
  SendMessageW(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  return std::to_string(SendMessageW(bar, PBM_GETPOS, 0, 0)) + "/" + std::to_string(range.iLow) +
         "-" + std::to_string(range.iHigh);
}

// Handles what is queued, as the message loop would.
void Pump(TForm1& form) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) {
      form.HandleMessage(message);
    }
  }
}

// Waits, handling messages, until `done` holds; false after five seconds.
bool PumpUntil(TForm1& form, const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) {
    Pump(form);
    Sleep(10);
  }
  return done();
}

// A key pressed and released on the focused control, through the loop's own handling.
void Key(TForm1& form, WPARAM key, bool shift = false) {
  BYTE state[256] = {};
  GetKeyboardState(state);
  state[VK_SHIFT] = shift ? 0x80 : 0;
  SetKeyboardState(state);
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  MSG down = {GetFocus(), WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)), 0, {}};
  form.HandleMessage(down);
  MSG up = {GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)), 0, {}};
  form.HandleMessage(up);
  Pump(form);
  state[VK_SHIFT] = 0;
  SetKeyboardState(state);
}

// The form shown and active, the focus given to its first control.
void ShowActive(TForm1& form) {
  ShowWindow(form.Handle(), SW_SHOW);
  SetForegroundWindow(form.Handle());
  SetActiveWindow(form.Handle());
  ASSERT_TRUE(PumpUntil(form, [&] { return GetActiveWindow() == form.Handle(); }));
}

void SetFolders(TForm1& form, const std::string& source, const std::string& destination) {
  SetWindowTextA(form.Edit1, source.c_str());
  SetWindowTextA(form.Edit2, destination.c_str());
}

// What a failure report showed, read off the message box while it is open.
struct ShownReport {
  std::wstring caption;
  std::wstring text;
  int buttons = 0;
  bool icon = false;
  bool owner_disabled = false;
};

// While it lives, every message box of this thread is read and closed with its OK button.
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
    if (reports_ == nullptr || !IsWindowVisible(window) || lstrcmpW(name, L"#32770") != 0) {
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

// The window, recording what the counters and the bar show each time a run lets it take input.
class RecordingForm : public TForm1 {
 public:
  RecordingForm() : TForm1(GetModuleHandleW(nullptr)) {}
  void ProcessPendingEvents() override {
    seen.push_back(Bytes(Label6) + " " + Bar(ProgressBar1));
    if (between_files) {
      between_files();
    }
    TForm1::ProcessPendingEvents();
  }
  std::vector<std::string> seen;
  std::function<void()> between_files;
};

TEST(Win32FormTest, StartsInTheDesignedState) {
  RecordingForm form;
  ShowActive(form);
  wchar_t class_name[32] = {};
  GetClassNameW(form.Handle(), class_name, 32);
  EXPECT_STREQ(class_name, L"TForm1");
  EXPECT_EQ(Text(form.Handle()), L"Ravelin");
  RECT outer = {};
  GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(Box(outer), (std::vector<int>{192, 111, 617, 335}));
  // The client area is what the system's frame leaves of the outer size.
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(form.Handle(), GWL_STYLE)), FALSE,
                     0);
  RECT client = {};
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, 617 - (frame.right - frame.left));
  EXPECT_EQ(client.bottom, 335 - (frame.bottom - frame.top));
  const LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);  // sizeable, all title buttons
  EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_EQ(GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_NE(GetClassLongPtrW(form.Handle(), GCLP_HICON), 0);

  struct Expected {
    HWND control;
    std::wstring text;
    std::vector<int> box;  // left, top, width, height; labels: see below
  };
  const Expected controls[] = {
      {form.ListBox1, L"", {8, 56, 177, 217}},
      {form.Button1, L"Преобразовать логи", {472, 224, 129, 25}},
      {form.Button2, L"Просмотртеть список", {336, 224, 129, 25}},
      {form.Edit1,
       L"C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
       L"папка (2)",
       {48, 8, 553, 21}},
      {form.Edit2,
       L"C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
       L"папка (3)",
       {48, 32, 553, 21}},
      {form.ProgressBar1, L"", {192, 256, 409, 15}},
  };
  for (const Expected& c : controls) {
    EXPECT_EQ(Text(c.control), c.text);
    EXPECT_EQ(Box(PlaceOf(c.control)), c.box) << GetDlgCtrlID(c.control);
  }
  // Labels are as wide as their text; Label1 and Label2 keep their right edges.
  HDC context = GetDC(form.Label1);
  HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(form.Label1, WM_GETFONT, 0, 0)));
  struct Label {
    HWND control;
    std::wstring text;
    int left;  // or, aligned right, minus the right edge
    int top;
  };
  const Label labels[] = {
      {form.Label1, L"Откуда:", -47, 8},    {form.Label2, L"Куда:", -49, 32},
      {form.Label3, L"Найдено: ", 224, 56}, {form.Label4, L"Преобразовано: ", 192, 80},
      {form.Label5, L"0", 288, 56},         {form.Label6, L"0", 288, 80}};
  for (const Label& l : labels) {
    SIZE size = {};
    GetTextExtentPoint32W(context, l.text.c_str(), static_cast<int>(l.text.size()), &size);
    const RECT place = PlaceOf(l.control);
    EXPECT_EQ(Text(l.control), l.text);
    EXPECT_EQ(place.right - place.left, size.cx);
    EXPECT_EQ(l.left < 0 ? -place.right : place.left, l.left);
    EXPECT_EQ(place.top, l.top);
    EXPECT_EQ(place.bottom - place.top, 13);
  }
  SelectObject(context, previous);
  ReleaseDC(form.Label1, context);

  // 8 points at 96 dpi; "MS Sans Serif" or, where it has no Cyrillic, a sans serif stand-in.
  LOGFONTW font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.Edit1, WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(font.lfHeight, -11);
  EXPECT_TRUE(std::wstring(font.lfFaceName).find(L"Sans Serif") != std::wstring::npos);

  EXPECT_EQ(SendMessageW(form.ListBox1, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(form.ListBox1, LB_GETITEMHEIGHT, 0, 0), 13);
  EXPECT_EQ(GetWindowLongW(form.ListBox1, GWL_STYLE) & LBS_SORT, 0);
  EXPECT_EQ(Bar(form.ProgressBar1), "0/0-100");
  EXPECT_TRUE(GetWindowLongW(form.ProgressBar1, GWL_STYLE) & PBS_SMOOTH);
  EXPECT_GE(static_cast<unsigned>(SendMessageW(form.Edit1, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
  EXPECT_GE(static_cast<unsigned>(SendMessageW(form.Edit2, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
  for (HWND button : {form.Button1, form.Button2}) {
    EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  }

  // The status bar: one lowered panel reaching the right end, a size grip, across the bottom.
  int parts[4] = {};
  EXPECT_EQ(SendMessageW(form.StatusBar1, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 1);
  EXPECT_EQ(parts[0], -1);
  wchar_t status[64] = {};
  const LRESULT status_info =
      SendMessageW(form.StatusBar1, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_STREQ(status, L"ver 1.0 by Tamrisk");
  EXPECT_EQ(HIWORD(status_info) & (SBT_NOBORDERS | SBT_POPOUT), 0);
  EXPECT_TRUE(GetWindowLongW(form.StatusBar1, GWL_STYLE) & SBARS_SIZEGRIP);
  const RECT bar = PlaceOf(form.StatusBar1);
  EXPECT_EQ(bar.left, 0);
  EXPECT_GE(bar.bottom - bar.top, 19);  // as the system's status font needs
  EXPECT_EQ(bar.right, client.right);
  EXPECT_EQ(bar.bottom, client.bottom);

  EXPECT_EQ(GetFocus(), form.ListBox1);
}

TEST(Win32FormTest, TabCyclesThroughTheFiveControls) {
  RecordingForm form;
  ShowActive(form);
  ASSERT_EQ(GetFocus(), form.ListBox1);
  const HWND order[] = {form.ListBox1, form.Button1, form.Edit1,
                        form.Edit2,    form.Button2, form.ListBox1};
  for (int i = 1; i < 6; ++i) {
    Key(form, VK_TAB);
    EXPECT_EQ(GetFocus(), order[i]) << i;
  }
  for (int i = 4; i >= 0; --i) {
    Key(form, VK_TAB, true);
    EXPECT_EQ(GetFocus(), order[i]) << i;
  }
  // A field entered by keyboard selects its whole text.
  SetFocus(form.ListBox1);
  Key(form, VK_TAB);
  Key(form, VK_TAB);
  ASSERT_EQ(GetFocus(), form.Edit1);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(form.Edit1, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(form.Edit1)));
}

TEST(Win32FormTest, EnterAndSpacePressOnlyTheFocusedButton) {
  TempDir source;
  WriteBytes(source / "D[i]Chat_hist_a.txt", History("a"));
  RecordingForm form;
  ShowActive(form);
  SetFolders(form, source.Path(), source.Path());

  // Enter in the list or a field and Escape anywhere run nothing: the fields stay unnormalised.
  for (HWND control : {form.ListBox1, form.Edit1, form.Edit2, form.Button1, form.Button2}) {
    SetFocus(control);
    if (control != form.Button1 && control != form.Button2) {
      Key(form, VK_RETURN);
    }
    Key(form, VK_ESCAPE);
  }
  EXPECT_EQ(Bytes(form.Edit1), source.Path());
  EXPECT_EQ(SendMessageW(form.ListBox1, LB_GETCOUNT, 0, 0), 0);

  SetFocus(form.Button2);
  Key(form, VK_RETURN);
  EXPECT_EQ(Bytes(form.Edit1), source.Path() + "\\");
  EXPECT_EQ(Bytes(form.Label5), "1");
  EXPECT_EQ(GetFocus(), form.Button2);

  SendMessageW(form.ListBox1, LB_RESETCONTENT, 0, 0);
  Key(form, VK_SPACE);
  EXPECT_EQ(SendMessageW(form.ListBox1, LB_GETCOUNT, 0, 0), 1);
  EXPECT_TRUE(form.seen.empty());  // only listings: no run
}

TEST(Win32FormTest, ListingAndRunFollowTheFolders) {
  TempDir source;
  TempDir destination;
  for (const char* name : {"c.txt", "a.txt", "b.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  SendMessageW(form.Button1, BM_CLICK, 0, 0);

  EXPECT_EQ(Listed(form.ListBox1),
            (std::vector<std::string>{"D[i]Chat_hist_a.txt", "D[i]Chat_hist_b.txt",
                                      "D[i]Chat_hist_c.txt"}));
  EXPECT_EQ(Bytes(form.Label5), "3");
  EXPECT_EQ(Bytes(form.Label6), "3");
  EXPECT_EQ(Bar(form.ProgressBar1), "3/0-3");
  // Input is taken after the first file and the last, and in between at the screen's refresh
  // rate: what was seen follows the files in order.
  ASSERT_GE(form.seen.size(), 3u);
  EXPECT_EQ(form.seen.front(), "1 1/0-3");
  EXPECT_TRUE(std::is_sorted(form.seen.begin(), form.seen.end()));
  EXPECT_EQ(form.seen.back(), "3 3/0-3");
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ReadBytes(destination / "b.txt"),
            "-------------------------------------->-\r\nb.txt (18:05:33 24/12/2007)\r\nHi\r\n");

  // A later listing of an empty folder empties the list; the counter grows to the right.
  TempDir empty;
  SetWindowTextA(form.Edit1, empty.Path().c_str());
  SendMessageW(form.Button2, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessageW(form.ListBox1, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Bytes(form.Label5), "0");
  EXPECT_EQ(Bytes(form.Label6), "3");
  const int narrow = PlaceOf(form.Label5).right;
  form.SetFoundCount(123456);
  EXPECT_EQ(PlaceOf(form.Label5).left, 288);
  EXPECT_GT(PlaceOf(form.Label5).right, narrow);

  // A run over an empty folder: nothing converted, the bar's range 0 to 0.
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  EXPECT_EQ(Bytes(form.Label6), "0");
  EXPECT_EQ(Bar(form.ProgressBar1), "0/0-0");
}

TEST(Win32FormTest, AFailedRunIsReportedAndLeavesItsState) {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt", "d.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  test::MakeFolder(source / "D[i]Chat_hist_c.txt");
  RecordingForm form;
  ShowActive(form);
  SetFolders(form, source.Path(), destination.Path());
  SetFocus(form.Button1);
  {
    ReportCatcher catcher(form.Handle());
    Key(form, VK_SPACE);
    ASSERT_EQ(catcher.reports.size(), 1u);
    const ShownReport& report = catcher.reports.front();
    EXPECT_EQ(report.text, L"File access denied.");
    EXPECT_EQ(report.caption, L"Ravelin");
    EXPECT_EQ(report.buttons, 1);
    EXPECT_TRUE(report.icon);
    EXPECT_TRUE(report.owner_disabled);
  }
  EXPECT_EQ(Bytes(form.Label5), "4");
  EXPECT_EQ(Bytes(form.Label6), "2");
  EXPECT_EQ(Bar(form.ProgressBar1), "2/0-4");
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_TRUE(PumpUntil(form, [&] { return GetFocus() == form.Button1; }));
  EXPECT_FALSE(form.CommandRunning());

  // The window is usable again: a listing runs as usual.
  test::Remove(source / "D[i]Chat_hist_c.txt");
  SendMessageW(form.Button2, BM_CLICK, 0, 0);
  EXPECT_EQ(Bytes(form.Label5), "3");
}

TEST(Win32FormTest, PressesDuringARunAreIgnored) {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), History(name));
  }
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  bool pressed_during_run = false;
  form.between_files = [&] {
    if (pressed_during_run) {
      return;
    }
    pressed_during_run = form.CommandRunning();
    WriteBytes(source / "D[i]Chat_hist_new.txt", History("new"));
    // Both as a mouse would press them, and the same presses queued for the run to handle.
    PostMessageW(form.Button2, BM_CLICK, 0, 0);
    PostMessageW(form.Button1, BM_CLICK, 0, 0);
    SendMessageW(form.Button2, BM_CLICK, 0, 0);
    SendMessageW(form.Button1, BM_CLICK, 0, 0);
  };
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  form.between_files = nullptr;
  EXPECT_TRUE(pressed_during_run);
  EXPECT_EQ(SendMessageW(form.ListBox1, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Bytes(form.Label5), "2");
  EXPECT_EQ(Bytes(form.Label6), "2");
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(form.CommandRunning());
}

TEST(Win32FormTest, ACloseDuringARunLetsItFinishThenQuits) {
  TempDir source;
  TempDir destination;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    WriteBytes(source / (std::string("D[i]Chat_hist_") + name), "\r\n");
  }
  RecordingForm form;
  ShowActive(form);
  SetFolders(form, source.Path(), destination.Path());
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);  // handled after the first file
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  EXPECT_EQ(Bytes(form.Label6), "3");
  EXPECT_EQ(NamesIn(destination.Path()).size(), 3u);
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  MSG quit = {};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);

  // With nothing running, a close ends the program at once.
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// During a large history the window takes input between blocks, without waiting for the file's
// end: a timer that wants to run all the time gets its turns while the first file is converted.
TEST(Win32FormTest, ALongFileLetsTheWindowTakeInput) {
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_big.txt", test::LongHistory(64 << 20));
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  static const RecordingForm* running;
  static bool ticked_during_run;
  running = &form;
  ticked_during_run = false;
  const UINT_PTR timer = SetTimer(nullptr, 0, 1, [](HWND, UINT, UINT_PTR, DWORD) {
    ticked_during_run = ticked_during_run || running->CommandRunning();
  });
  SendMessageW(form.Button1, BM_CLICK, 0, 0);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ticked_during_run);
  EXPECT_EQ(Bytes(form.Label6), "1");
}

TEST(Win32FormTest, ScrollsInsteadOfMovingControls) {
  RecordingForm form;
  ShowActive(form);
  const int bar_width = GetSystemMetrics(SM_CXVSCROLL);
  // The controls reach 601 x 273; the status bar is docked below them.
  const RECT docked = PlaceOf(form.StatusBar1);
  const int extent_height = 273 + (docked.bottom - docked.top);
  struct Case {
    int width;  // of the client area with no scroll bar
    int height;
    bool horizontal;
    bool vertical;
  };
  const Case cases[] = {{609, 304, false, false},
                        {600, 400, true, false},
                        {700, 291, false, true},
                        {500, 200, true, true},
                        {1000, 700, false, false},
                        {601, extent_height, false, false},
                        {601, extent_height - 1, true, true},
                        {601 + bar_width, extent_height - 1, false, true}};
  for (const Case& c : cases) {
    RECT outer = {0, 0, c.width, c.height};
    AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
    SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump(form);
    const LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
    EXPECT_EQ((style & WS_HSCROLL) != 0, c.horizontal) << c.width << "x" << c.height;
    EXPECT_EQ((style & WS_VSCROLL) != 0, c.vertical) << c.width << "x" << c.height;
    RECT client = {};
    GetClientRect(form.Handle(), &client);
    EXPECT_EQ(client.right, c.width - (c.vertical ? bar_width : 0));
    EXPECT_EQ(Box(PlaceOf(form.Edit1)), (std::vector<int>{48, 8, 553, 21}));
    EXPECT_EQ(Box(PlaceOf(form.ListBox1)), (std::vector<int>{8, 56, 177, 217}));
    const RECT status = PlaceOf(form.StatusBar1);
    EXPECT_EQ(status.right - status.left, client.right);
    EXPECT_EQ(status.bottom, client.bottom);
  }
  // Scrolled to the end, the list's bottom edge meets the status bar.
  RECT outer = {0, 0, 400, 200};
  AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, FALSE, 0);
  SetWindowPos(form.Handle(), nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
               SWP_NOMOVE | SWP_NOZORDER);
  SendMessageW(form.Handle(), WM_VSCROLL, SB_BOTTOM, 0);
  SendMessageW(form.Handle(), WM_HSCROLL, SB_BOTTOM, 0);
  RECT client = {};
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(PlaceOf(form.ListBox1).bottom, PlaceOf(form.StatusBar1).top);
  EXPECT_EQ(PlaceOf(form.Edit1).right, client.right);
  SendMessageW(form.Handle(), WM_VSCROLL, SB_TOP, 0);
  SendMessageW(form.Handle(), WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(Box(PlaceOf(form.ListBox1)), (std::vector<int>{8, 56, 177, 217}));
}

// The resources of both programs, read from the files themselves.
std::wstring BuiltProgram(const wchar_t* name) {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring self(path);
  return self.substr(0, self.find_last_of(L"\\/")) + L"\\..\\src\\" + name;
}

// A fixed version (two double words of two 16-bit numbers each) as text, "1.2.3.4".
std::string Dotted(DWORD most, DWORD least) {
  return std::to_string(HIWORD(most)) + "." + std::to_string(LOWORD(most)) + "." +
         std::to_string(HIWORD(least)) + "." + std::to_string(LOWORD(least));
}

// The version being built (RAVELIN_VERSION, from project()) with all four numbers: 1.2 is 1.2.0.0.
std::string BuiltVersionOfFourNumbers() {
  std::string version = RAVELIN_VERSION;
  while (std::count(version.begin(), version.end(), '.') < 3) {
    version += ".0";
  }
  return version;
}

TEST(Win32ResourcesTest, BothProgramsCarryTheIconAndVersionInformation) {
  for (const wchar_t* program : {L"ravelin.exe", L"ravelin-convert.exe"}) {
    const std::wstring path = BuiltProgram(program);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << "cannot load " << std::string(path.begin(), path.end());
    // The icon group: 16, 32 and 48 pixels, each at 32 bits a pixel.
    HRSRC group = FindResourceW(module, L"MAINICON", MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr);
    const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(module, group)));
    const int count = directory[4] | directory[5] << 8;
    std::vector<std::string> pictures;
    for (int i = 0; i < count; ++i) {
      const BYTE* entry = directory + 6 + 14 * i;
      pictures.push_back(std::to_string(entry[0]) + "x" + std::to_string(entry[1]) + "@" +
                         std::to_string(entry[6] | entry[7] << 8));
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"16x16@32", "32x32@32", "48x48@32"}));
    FreeLibrary(module);

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    EXPECT_EQ(Dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), BuiltVersionOfFourNumbers());
    EXPECT_EQ(Dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS),
              BuiltVersionOfFourNumbers());
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    EXPECT_EQ(translation[0], 0x0419);  // Russian
    EXPECT_EQ(translation[1], 1251);
    const std::pair<const wchar_t*, const wchar_t*> texts[] = {
        {L"CompanyName", L"Tamrisk"},
        {L"FileDescription", L"Ravelin"},
        {L"ProductName", L"Ravelin"},
        {L"FileVersion", L"" RAVELIN_VERSION},
        {L"ProductVersion", L"" RAVELIN_VERSION},
        {L"LegalCopyright", L""},
        {L"OriginalFilename", L""},
        {L"InternalName", L""}};
    for (const auto& [key, value] : texts) {
      wchar_t* text = nullptr;
      const std::wstring query = std::wstring(L"\\StringFileInfo\\041904E3\\") + key;
      ASSERT_TRUE(
          VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
          << std::string(query.begin(), query.end());
      EXPECT_EQ(std::wstring(text), value);
    }
  }
}

TEST(Win32ResourcesTest, TheWindowProgramsManifestNamesTheVersion) {
  const std::wstring path = BuiltProgram(L"ravelin.exe");
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
  ASSERT_NE(found, nullptr);
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, found))),
                             SizeofResource(module, found));
  FreeLibrary(module);
  EXPECT_NE(
      manifest.find("name=\"Tamrisk.Ravelin\" version=\"" + BuiltVersionOfFourNumbers() + "\""),
      std::string::npos)
      << manifest;
}

}  // namespace
}  // namespace ravelin::ui::win32
