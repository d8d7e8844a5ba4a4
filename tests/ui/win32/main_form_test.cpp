// The Win32 window, driven through window messages as the system and the user drive it.
#include "ui/win32/main_form.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../design_places.h"
#include "../history_folder.h"
#include "platform/text_encoding.h"
#include "question_answerer.h"
#include "report_catcher.h"
#include "support/histories.h"
#include "support/temp_dir.h"
#include "window_reading.h"

namespace ravelin::ui::win32 {
namespace {

using test::AddHistories;
using test::Bar;
using test::Listed;
using test::NamesIn;
using test::PlaceOf;
using test::QuestionAnswerer;
using test::ReadBytes;
using test::ReportCatcher;
using test::ShownQuestion;
using test::ShownReport;
using test::StatusText;
using test::TempDir;
using test::Text;
using test::Utf8;
using test::WriteBytes;

std::vector<int> Box(const RECT& r) {
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::wstring Wide(std::string_view utf8) {
  return platform::WideText(utf8);
}

// The controls that are not where the design puts them (at 96 dpi), by their original names.
std::string Misplaced(const TForm1& form) {
  return test::Misplaced([&form](const ControlDesign& design) {
    const HWND control = form.HandleOf(design.control);
    const RECT place = PlaceOf(control);
    return test::ShownControl{place.left, place.top, place.right - place.left,
                              place.bottom - place.top, test::TextWidth(control)};
  });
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

// Types UTF-8 (WTF-8) into a field, as the user would type its characters.
void Type(HWND field, const std::string& text) {
  SetWindowTextW(field, Wide(text).c_str());
}

void SetFolders(TForm1& form, const std::string& source, const std::string& destination) {
  Type(form.SourceField, source);
  Type(form.DestinationField, destination);
}

// The window, recording what the counters and the bar show each time a run lets it take input.
class RecordingForm : public TForm1 {
 public:
  RecordingForm() : TForm1(GetModuleHandleW(nullptr)) {}
  void ProcessPendingEvents() override {
    ShowProgress();  // what the window shows when it takes input
    seen.push_back(Utf8(ConvertedCounter) + " " + Bar(ProgressBar));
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
  EXPECT_EQ(Box(outer), (std::vector<int>{kMainWindow.left, kMainWindow.top,
                                          kMainWindow.outer_width, kMainWindow.outer_height}));
  // The client area is what the system's frame leaves of the outer size.
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongW(form.Handle(), GWL_STYLE)), FALSE,
                     0);
  RECT client = {};
  GetClientRect(form.Handle(), &client);
  EXPECT_EQ(client.right, kMainWindow.outer_width - (frame.right - frame.left));
  EXPECT_EQ(client.bottom, kMainWindow.outer_height - (frame.bottom - frame.top));
  const LONG style = GetWindowLongW(form.Handle(), GWL_STYLE);
  EXPECT_EQ(style & WS_OVERLAPPEDWINDOW, WS_OVERLAPPEDWINDOW);  // sizeable, all title buttons
  EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL), 0);
  EXPECT_EQ(GetClassLongPtrW(form.Handle(), GCLP_HBRBACKGROUND), COLOR_BTNFACE + 1);
  EXPECT_NE(GetClassLongPtrW(form.Handle(), GCLP_HICON), 0);

  // Every control says what the design says and sits where it puts it; other programs find it
  // by its identifier.
  for (const ControlDesign& design : kControls) {
    const HWND control = form.HandleOf(design.control);
    EXPECT_EQ(Text(control), Wide(StartText(design))) << design.original_name;
    EXPECT_EQ(GetDlgItem(form.Handle(), TForm1::ControlId(design.control)), control)
        << design.original_name;
  }
  EXPECT_EQ(Text(form.ConvertButton), L"Преобразовать логи");
  EXPECT_EQ(Text(form.SourceField), L"");  // nothing kept: the very first start
  EXPECT_EQ(Misplaced(form), "");

  // 8 points at 96 dpi; "MS Sans Serif" or, where it has no Cyrillic, a sans serif stand-in.
  LOGFONTW font = {};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(form.SourceField, WM_GETFONT, 0, 0)), sizeof font,
             &font);
  EXPECT_EQ(font.lfHeight, -MulDiv(kMainWindow.font_points, 96, 72));
  EXPECT_TRUE(std::wstring(font.lfFaceName).find(L"Sans Serif") != std::wstring::npos);

  EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(SendMessageW(form.FileList, LB_GETITEMHEIGHT, 0, 0), kMainWindow.list_item_height);
  EXPECT_EQ(GetWindowLongW(form.FileList, GWL_STYLE) & LBS_SORT, 0);
  EXPECT_EQ(Bar(form.ProgressBar), "0/0-" + std::to_string(kMainWindow.progress_maximum));
  EXPECT_TRUE(GetWindowLongW(form.ProgressBar, GWL_STYLE) & PBS_SMOOTH);
  for (HWND field : {form.SourceField, form.DestinationField}) {
    EXPECT_GE(static_cast<unsigned>(SendMessageW(field, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu);
  }
  for (HWND button : {form.ConvertButton, form.ListButton}) {
    EXPECT_EQ(GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
  }

  // The status bar: one lowered panel reaching the right end, a size grip, across the bottom.
  int parts[4] = {};
  EXPECT_EQ(SendMessageW(form.StatusBar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(parts)), 1);
  EXPECT_EQ(parts[0], -1);
  wchar_t status[64] = {};
  const LRESULT status_info =
      SendMessageW(form.StatusBar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(status));
  EXPECT_STREQ(status, L"ver 1.0 by Tamrisk");
  EXPECT_EQ(HIWORD(status_info) & (SBT_NOBORDERS | SBT_POPOUT), 0);
  EXPECT_TRUE(GetWindowLongW(form.StatusBar, GWL_STYLE) & SBARS_SIZEGRIP);
  const RECT bar = PlaceOf(form.StatusBar);
  EXPECT_EQ(bar.left, 0);
  EXPECT_GE(bar.bottom - bar.top, kMainWindow.status_bar_height);  // as the system's font needs
  EXPECT_EQ(bar.right, client.right);
  EXPECT_EQ(bar.bottom, client.bottom);

  EXPECT_EQ(GetFocus(), form.HandleOf(TabOrder().front()->control));
}

TEST(Win32FormTest, TabCyclesThroughTheFiveControls) {
  RecordingForm form;
  ShowActive(form);
  std::vector<HWND> order;  // around once, back to the first
  for (const ControlDesign* design : TabOrder()) {
    order.push_back(form.HandleOf(design->control));
  }
  order.push_back(order.front());
  ASSERT_EQ(GetFocus(), order.front());
  for (std::size_t i = 1; i < order.size(); ++i) {
    Key(form, VK_TAB);
    EXPECT_EQ(GetFocus(), order[i]) << i;
  }
  for (std::size_t i = order.size() - 1; i-- > 0;) {
    Key(form, VK_TAB, true);
    EXPECT_EQ(GetFocus(), order[i]) << i;
  }
  // A field entered by keyboard selects its whole text.
  SetFocus(form.FileList);
  Key(form, VK_TAB);
  Key(form, VK_TAB);
  ASSERT_EQ(GetFocus(), form.SourceField);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(form.SourceField, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
               reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(form.SourceField)));
}

TEST(Win32FormTest, EnterAndSpacePressOnlyTheFocusedButton) {
  TempDir source;
  AddHistories(source, {"a.txt"});
  RecordingForm form;
  ShowActive(form);
  SetFolders(form, source.Path(), source.Path());

  // Enter in the list or a field and Escape anywhere run nothing: the fields stay unnormalised.
  for (const ControlDesign* design : TabOrder()) {
    SetFocus(form.HandleOf(design->control));
    if (design->kind != ControlKind::kButton) {
      Key(form, VK_RETURN);
    }
    Key(form, VK_ESCAPE);
  }
  EXPECT_EQ(Utf8(form.SourceField), source.Path());
  EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 0);

  SetFocus(form.ListButton);
  Key(form, VK_RETURN);
  EXPECT_EQ(Utf8(form.SourceField), source.Path() + "\\");
  EXPECT_EQ(Utf8(form.FoundCounter), "1");
  EXPECT_EQ(GetFocus(), form.ListButton);

  SendMessageW(form.FileList, LB_RESETCONTENT, 0, 0);
  Key(form, VK_SPACE);
  EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 1);
  EXPECT_TRUE(form.seen.empty());  // only listings: no run
}

TEST(Win32FormTest, ListingAndRunFollowTheFolders) {
  TempDir source;
  TempDir destination;
  AddHistories(source, {"c.txt", "a.txt", "b.txt"});
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);

  EXPECT_EQ(Listed(form.FileList),
            (std::vector<std::string>{"D[i]Chat_hist_a.txt", "D[i]Chat_hist_b.txt",
                                      "D[i]Chat_hist_c.txt"}));
  EXPECT_EQ(Utf8(form.FoundCounter), "3");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "3");
  EXPECT_EQ(Bar(form.ProgressBar), "3/0-3");
  // Input is taken after the first file and the last, and in between at the screen's refresh
  // rate (also while the outputs are looked at, the counter at 0): the counter follows the
  // files in order.
  ASSERT_GE(form.seen.size(), 3u);
  const auto first_file = std::find_if(form.seen.begin(), form.seen.end(),
                                       [](const std::string& s) { return s[0] != '0'; });
  ASSERT_NE(first_file, form.seen.end());
  EXPECT_EQ(*first_file, "1 1/0-3");
  EXPECT_TRUE(std::is_sorted(first_file, form.seen.end()));
  EXPECT_TRUE(
      std::is_sorted(form.seen.begin(), form.seen.end(),
                     [](const std::string& a, const std::string& b) { return a[0] < b[0]; }));
  EXPECT_EQ(form.seen.back(), "3 3/0-3");
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
  EXPECT_EQ(ReadBytes(destination / "b.txt"), test::Converted("b.txt"));
  EXPECT_EQ(StatusText(form.StatusBar), "Готово: 3 из 3; новых 3");

  // A later listing of a folder without histories empties the list and says so; the counter
  // grows to the right.
  TempDir empty;
  const std::wstring no_histories =
      Wide("Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).\n" + empty.Path() + "\\");
  Type(form.SourceField, empty.Path());
  {
    ReportCatcher catcher(form.Handle());
    SendMessageW(form.ListButton, BM_CLICK, 0, 0);
    ASSERT_EQ(catcher.reports.size(), 1u);
    EXPECT_EQ(catcher.reports.front().text, no_histories);
  }
  EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 0);
  EXPECT_EQ(Utf8(form.FoundCounter), "0");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "3");
  const int narrow = PlaceOf(form.FoundCounter).right;
  form.SetFoundCount(123456);
  EXPECT_EQ(PlaceOf(form.FoundCounter).left, DesignOf(Control::kFoundCounter).left);
  EXPECT_GT(PlaceOf(form.FoundCounter).right, narrow);

  // A run over it says so too, before any work: the converted counter and the bar stay.
  {
    ReportCatcher catcher(form.Handle());
    SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
    ASSERT_EQ(catcher.reports.size(), 1u);
    EXPECT_EQ(catcher.reports.front().text, no_histories);
  }
  EXPECT_EQ(Utf8(form.FoundCounter), "0");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "3");
  EXPECT_EQ(Bar(form.ProgressBar), "3/0-3");
}

// Folders and names in any script, whatever the ANSI code page: listed readably in NTFS's
// order, converted into files of the same names, the fields keeping every character.
TEST(Win32FormTest, ListsAndConvertsNamesOfAnyScript) {
  TempDir base;
  // Typed with backslashes, as on Windows: each field ends with one.
  const std::string source = base.Path() + "\\Откуда Ελ 日本";
  const std::string destination = base.Path() + "\\Куда \xF0\x9F\x98\x80";
  test::MakeFolder(source);
  test::MakeFolder(destination);
  const std::vector<std::string> names = {"Вика", "Ελένη", "日本語", "\xF0\x9F\x98\x80 ok", "ёлка"};
  for (const std::string& name : names) {
    WriteBytes(source + "\\" + test::kHistoryPrefix + name + ".txt", test::History(name));
  }
  RecordingForm form;
  SetFolders(form, source, destination);
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);

  EXPECT_EQ(Text(form.SourceField), Wide(source + "\\"));
  EXPECT_EQ(Text(form.DestinationField), Wide(destination + "\\"));
  EXPECT_EQ(Listed(form.FileList),
            (std::vector<std::string>{"D[i]Chat_hist_Ελένη.txt", "D[i]Chat_hist_ёлка.txt",
                                      "D[i]Chat_hist_Вика.txt", "D[i]Chat_hist_日本語.txt",
                                      "D[i]Chat_hist_\xF0\x9F\x98\x80 ok.txt"}));
  EXPECT_EQ(Utf8(form.ConvertedCounter), "5");
  for (const std::string& name : names) {
    EXPECT_EQ(ReadBytes(destination + "\\" + name + ".txt"), test::Converted(name)) << name;
  }
  EXPECT_EQ(NamesIn(destination).size(), names.size());
}

// The original's Cyrillic folders are written back whole when the list button normalises them,
// and named whole in the report that the source folder is missing, on a system whose code page
// has no Cyrillic too.
TEST(Win32FormTest, TheOriginalsFoldersSurviveAListing) {
  RecordingForm form;
  SetFolders(form, std::string(DesignOf(Control::kSourceField).caption),
             std::string(DesignOf(Control::kDestinationField).caption));
  {
    ReportCatcher catcher(form.Handle());
    SendMessageW(form.ListButton, BM_CLICK, 0, 0);
    ASSERT_EQ(catcher.reports.size(), 1u);
    EXPECT_EQ(catcher.reports.front().text,
              Wide("Откуда: нет такой папки.\n" +
                   std::string(DesignOf(Control::kSourceField).caption) + "\\"));
  }
  for (Control field : {Control::kSourceField, Control::kDestinationField}) {
    EXPECT_EQ(Text(form.HandleOf(field)), Wide(std::string(DesignOf(field).caption) + "\\"));
  }
  EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 0);
}

// A failure at the last file ends the run with the failure report.
TEST(Win32FormTest, AFailedRunIsReportedAndLeavesItsState) {
  TempDir source;
  TempDir destination;
  AddHistories(source, {"a.txt", "b.txt"});
  test::MakeFolder(source / "D[i]Chat_hist_c.txt");
  RecordingForm form;
  ShowActive(form);
  SetFolders(form, source.Path(), destination.Path());
  SetFocus(form.ConvertButton);
  {
    ReportCatcher catcher(form.Handle());
    Key(form, VK_SPACE);
    ASSERT_EQ(catcher.reports.size(), 1u);
    const ShownReport& report = catcher.reports.front();
    // The text, and on the next line the file it concerns.
    const std::string path = source.Path() + "\\D[i]Chat_hist_c.txt";
    EXPECT_EQ(report.text, L"File access denied.\n" + std::wstring(path.begin(), path.end()));
    EXPECT_EQ(report.caption, L"Ravelin");
    EXPECT_EQ(report.buttons, 1);
    EXPECT_TRUE(report.icon);
    EXPECT_TRUE(report.owner_disabled);
  }
  EXPECT_EQ(Utf8(form.FoundCounter), "3");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "2");
  EXPECT_EQ(Bar(form.ProgressBar), "2/0-3");
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(StatusText(form.StatusBar), "Остановлено на файле 3 из 3; готово 2");
  EXPECT_TRUE(IsWindowEnabled(form.Handle()));
  EXPECT_TRUE(PumpUntil(form, [&] { return GetFocus() == form.ConvertButton; }));
  EXPECT_FALSE(form.CommandRunning());

  // The window is usable again: a listing runs as usual.
  test::Remove(source / "D[i]Chat_hist_c.txt");
  AddHistories(source, {"d.txt"});
  SendMessageW(form.ListButton, BM_CLICK, 0, 0);
  EXPECT_EQ(Utf8(form.FoundCounter), "3");
}

TEST(Win32FormTest, PressesDuringARunAreIgnored) {
  TempDir source;
  TempDir destination;
  AddHistories(source, {"a.txt", "b.txt"});
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  bool pressed_during_run = false;
  form.between_files = [&] {
    if (pressed_during_run) {
      return;
    }
    pressed_during_run = form.CommandRunning();
    AddHistories(source, {"new.txt"});
    // Both as a mouse would press them, and the same presses queued for the run to handle.
    PostMessageW(form.ListButton, BM_CLICK, 0, 0);
    PostMessageW(form.ConvertButton, BM_CLICK, 0, 0);
    SendMessageW(form.ListButton, BM_CLICK, 0, 0);
    SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  };
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  form.between_files = nullptr;
  EXPECT_TRUE(pressed_during_run);
  EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 2);
  EXPECT_EQ(Utf8(form.FoundCounter), "2");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "2");
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_FALSE(form.CommandRunning());
}

TEST(Win32FormTest, ACloseDuringARunLetsItFinishThenQuits) {
  TempDir source;
  TempDir destination;
  AddHistories(source, {"a.txt", "b.txt", "c.txt"}, "\r\n");
  RecordingForm form;
  ShowActive(form);
  SetFolders(form, source.Path(), destination.Path());
  std::string status_after_close;  // where the run next takes input
  form.between_files = [&] {
    if (form.CloseRequested() && status_after_close.empty()) {
      status_after_close = StatusText(form.StatusBar);
    }
  };
  PostMessageW(form.Handle(), WM_CLOSE, 0, 0);  // handled after the first file
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  form.between_files = nullptr;
  EXPECT_EQ(status_after_close, kClosingAfterRun);
  EXPECT_EQ(Utf8(form.ConvertedCounter), "3");
  EXPECT_EQ(NamesIn(destination.Path()).size(), 3u);
  EXPECT_TRUE(IsWindowVisible(form.Handle()));
  MSG quit = {};
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(quit.wParam, 0u);

  // With nothing running, a close ends the program at once.
  SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Messages of a DiChat history, and what QIP holds of them: the history's two, converted, and
// one written in QIP itself between them, which no history holds.
const std::string kHistoryOfTwo = test::kLeadingLines +
                                  "--->>>---\r\n#Fox%%24.12.2007 18:05:33%%\r\nHello!\r\n"
                                  "---<<<---\r\n#Me%%24.12.2007 18:06:10%%\r\nHi\r\n";
const std::string kQipHello = test::Converted("Fox");
const std::string kQipHi =
    "--------------------------------------<-\r\nMe (18:06:10 24/12/2007)\r\nHi\r\n";
const std::string kQipOwn =
    "--------------------------------------<-\r\nMe (18:05:40 24/12/2007)\r\nwritten in QIP\r\n";

// An output holding a message that QIP wrote itself: the question before the run, and what
// each way of answering it does to the files and the status bar.
TEST(Win32FormTest, EachAnswerToTheQuestion) {
  const std::string merged_status = "Готово: 2 из 2; новых 1, объединено 1 (+1 сообщение)";
  const std::string cancelled = "Отменено: ничего не записано";
  struct Case {
    std::wstring answer;
    std::string own;  // own.txt after the run
    bool new_written;
    std::string status;
  };
  const Case cases[] = {
      {L"Объединить", kQipHello + kQipOwn + kQipHi, true, merged_status},
      {L"Enter", kQipHello + kQipOwn + kQipHi, true, merged_status},
      {L"Заменить", kQipHello + kQipHi, true, "Готово: 2 из 2; новых 1, заменено 1"},
      {L"Отмена", kQipHello + kQipOwn, false, cancelled},
      {L"Escape", kQipHello + kQipOwn, false, cancelled},
      {L"close", kQipHello + kQipOwn, false, cancelled},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Wtf8Text(c.answer));
    TempDir source;
    TempDir destination;
    WriteBytes(source / "D[i]Chat_hist_own.txt", kHistoryOfTwo);
    WriteBytes(source / "D[i]Chat_hist_new.txt", kHistoryOfTwo);
    WriteBytes(destination / "own.txt", kQipHello + kQipOwn);
    RecordingForm form;
    ShowActive(form);
    SetFolders(form, source.Path(), destination.Path());
    SetFocus(form.ConvertButton);
    std::vector<ShownQuestion> questions;
    {
      QuestionAnswerer answerer(form.Handle(), c.answer);
      Key(form, VK_SPACE);
      questions = answerer.questions;
    }
    ASSERT_EQ(questions.size(), 1u);
    const ShownQuestion& question = questions.front();
    EXPECT_EQ(question.caption, L"Ravelin");
    EXPECT_EQ(question.text, Wide(LossQuestion(1, 1, 0)));
    // A task dialog, its buttons in the order they are read; Enter presses the focused one.
    EXPECT_EQ(question.buttons,
              (std::vector<std::pair<int, std::wstring>>{
                  {1001, L"Объединить"}, {1002, L"Заменить"}, {IDCANCEL, L"Отмена"}}));
    EXPECT_EQ(question.focused, L"Объединить");
    EXPECT_TRUE(question.owner_disabled);

    EXPECT_EQ(ReadBytes(destination / "own.txt"), c.own);
    EXPECT_EQ(NamesIn(destination.Path()), c.new_written
                                               ? (std::vector<std::string>{"new.txt", "own.txt"})
                                               : (std::vector<std::string>{"own.txt"}));
    if (c.new_written) {
      EXPECT_EQ(ReadBytes(destination / "new.txt"), kQipHello + kQipHi);
    }
    EXPECT_EQ(StatusText(form.StatusBar), c.status);
    EXPECT_EQ(Utf8(form.ConvertedCounter), c.new_written ? "2" : "0");
    EXPECT_EQ(Bar(form.ProgressBar), c.new_written ? "2/0-2" : "0/0-2");
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    EXPECT_FALSE(form.CommandRunning());
    EXPECT_TRUE(PumpUntil(form, [&] { return GetFocus() == form.ConvertButton; }));
  }
}

// An earlier conversion of a shorter copy of the history loses nothing when replaced: it is
// replaced without a question, as the original did.
TEST(Win32FormTest, NothingToLoseAsksNothing) {
  TempDir source;
  TempDir destination;
  WriteBytes(source / "D[i]Chat_hist_fox.txt", kHistoryOfTwo);
  WriteBytes(destination / "fox.txt", kQipHello);
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  QuestionAnswerer answerer(form.Handle(), L"Отмена");
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  EXPECT_TRUE(answerer.questions.empty());
  EXPECT_EQ(ReadBytes(destination / "fox.txt"), kQipHello + kQipHi);
  EXPECT_EQ(StatusText(form.StatusBar), "Готово: 1 из 1; заменено 1");
}

// A close while the outputs are looked at ends the command there: nothing is asked and nothing
// written; then the program ends.
TEST(Win32FormTest, ACloseDuringTheLookWritesNothing) {
  TempDir source;
  TempDir destination;
  AddHistories(source, {"a.txt"});
  WriteBytes(source / "D[i]Chat_hist_big.txt", test::LongHistory(64 << 20));
  WriteBytes(destination / "big.txt", "notes\r\n");  // a look that went to its end would ask
  RecordingForm form;
  SetFolders(form, source.Path(), destination.Path());
  bool closed_during_command = false;
  form.between_files = [&] {
    if (!closed_during_command) {
      closed_during_command = form.CommandRunning();
      SendMessageW(form.Handle(), WM_CLOSE, 0, 0);
    }
  };
  QuestionAnswerer answerer(form.Handle(), L"Отмена");
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  form.between_files = nullptr;
  EXPECT_TRUE(closed_during_command);
  EXPECT_TRUE(answerer.questions.empty());
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"big.txt"}));
  EXPECT_EQ(ReadBytes(destination / "big.txt"), "notes\r\n");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "0");
  EXPECT_EQ(StatusText(form.StatusBar), "Закрыто до начала: ничего не записано");
  MSG quit = {};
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
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  KillTimer(nullptr, timer);
  EXPECT_TRUE(ticked_during_run);
  EXPECT_EQ(Utf8(form.ConvertedCounter), "1");
}

TEST(Win32FormTest, ScrollsInsteadOfMovingControls) {
  RecordingForm form;
  ShowActive(form);
  const int bar_width = GetSystemMetrics(SM_CXVSCROLL);
  // The controls reach the design's extent; the status bar is docked below them.
  const RECT docked = PlaceOf(form.StatusBar);
  const int extent_width = kMainWindow.extent_width;
  const int extent_height =
      kMainWindow.extent_height - kMainWindow.status_bar_height + (docked.bottom - docked.top);
  struct Case {
    int width;  // of the client area with no scroll bar
    int height;
    bool horizontal;
    bool vertical;
  };
  const Case cases[] = {{kMainWindow.client_width, kMainWindow.client_height, false, false},
                        {extent_width - 1, 400, true, false},
                        {700, extent_height - 1, false, true},
                        {500, 200, true, true},
                        {1000, 700, false, false},
                        {extent_width, extent_height, false, false},
                        {extent_width, extent_height - 1, true, true},
                        {extent_width + bar_width, extent_height - 1, false, true}};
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
    EXPECT_EQ(Misplaced(form), "");
    const RECT status = PlaceOf(form.StatusBar);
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
  EXPECT_EQ(PlaceOf(form.FileList).bottom, PlaceOf(form.StatusBar).top);
  EXPECT_EQ(PlaceOf(form.SourcePicker).right, client.right);  // at the field's right end
  SendMessageW(form.Handle(), WM_VSCROLL, SB_TOP, 0);
  SendMessageW(form.Handle(), WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(Misplaced(form), "");
}

// A file that fails before the last (a folder named like a history cannot be read) is shown in
// a task dialog that offers to go on with the next history or to stop; stopping is the default,
// and shows no failure report after it.
TEST(Win32FormTest, EachAnswerToAFailureBeforeTheLast) {
  struct Case {
    std::wstring answer;
    bool go_on;
  };
  const Case cases[] = {{L"Продолжить", true},
                        {L"Остановить", false},
                        {L"Enter", false},
                        {L"Escape", false},
                        {L"close", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(platform::Wtf8Text(c.answer));
    TempDir source;
    TempDir destination;
    AddHistories(source, {"a.txt", "c.txt"});
    test::MakeFolder(source / "D[i]Chat_hist_b.txt");
    RecordingForm form;
    ShowActive(form);
    SetFolders(form, source.Path(), destination.Path());
    SetFocus(form.ConvertButton);
    std::vector<ShownQuestion> questions;
    std::vector<ShownReport> reports;
    {
      QuestionAnswerer answerer(form.Handle(), c.answer);
      ReportCatcher catcher(form.Handle());
      Key(form, VK_SPACE);
      questions = answerer.questions;
      reports = catcher.reports;
    }
    ASSERT_EQ(questions.size(), 1u);
    const ShownQuestion& question = questions.front();
    EXPECT_EQ(question.caption, L"Ravelin");
    EXPECT_EQ(question.text, Wide(GoOnQuestion("File access denied.\n" + source.Path() +
                                               "\\D[i]Chat_hist_b.txt")));
    EXPECT_EQ(question.buttons, (std::vector<std::pair<int, std::wstring>>{
                                    {1001, L"Продолжить"}, {IDCANCEL, L"Остановить"}}));
    EXPECT_EQ(question.focused, L"Остановить");
    EXPECT_TRUE(question.owner_disabled);
    EXPECT_TRUE(reports.empty());

    EXPECT_EQ(Utf8(form.FoundCounter), "3");
    if (c.go_on) {
      EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "c.txt"}));
      EXPECT_EQ(ReadBytes(destination / "c.txt"), test::Converted("c.txt"));
      EXPECT_EQ(Utf8(form.ConvertedCounter), "2");
      EXPECT_EQ(Bar(form.ProgressBar), "3/0-3");
      EXPECT_EQ(StatusText(form.StatusBar), "Готово: 2 из 3, ошибок: 1; новых 2");
    } else {
      EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt"}));
      EXPECT_EQ(Utf8(form.ConvertedCounter), "1");
      EXPECT_EQ(Bar(form.ProgressBar), "1/0-3");
      EXPECT_EQ(StatusText(form.StatusBar), "Остановлено на файле 2 из 3; готово 1");
    }
    EXPECT_FALSE(form.CommandRunning());
    EXPECT_TRUE(IsWindowEnabled(form.Handle()));
    for (HWND field : {form.SourceField, form.DestinationField}) {
      EXPECT_EQ(GetWindowLongW(field, GWL_STYLE) & ES_READONLY, 0);
    }
  }
}

// A wrong folder is told in the failure report, naming it on the next line, before any work:
// nothing is written.
TEST(Win32FormTest, WrongFoldersAreReported) {
  // Folders by name in a folder of the test: "histories" holds one, "empty" none, "file" is a
  // file and "missing" is not there. The report names the folder given as the source, or as
  // the destination when it says "Куда".
  struct Case {
    bool convert;  // the convert button, or else the list button
    std::string source;
    std::string destination;
    std::string message;
  };
  const std::string none = "Откуда: в папке нет историй DiChat (D[i]Chat_hist_*.txt).";
  const Case cases[] = {
      {false, "missing", "out", "Откуда: нет такой папки."},
      {false, "file", "out", "Откуда: это файл, а не папка."},
      {false, "empty", "out", none},
      {true, "missing", "out", "Откуда: нет такой папки."},
      {true, "empty", "out", none},
      {true, "histories", "missing", "Куда: нет такой папки."},
      {true, "histories", "file", "Куда: это файл, а не папка."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.convert ? "convert " : "list ") + c.source + " " + c.destination);
    TempDir base;
    const std::string folder = base.Path() + "\\";
    test::MakeFolder(folder + "histories");
    WriteBytes(folder + "histories\\D[i]Chat_hist_a.txt", test::History("a.txt"));
    test::MakeFolder(folder + "empty");
    test::MakeFolder(folder + "out");
    WriteBytes(folder + "file", "not a folder");
    RecordingForm form;
    SetFolders(form, folder + c.source, folder + c.destination);
    std::vector<ShownReport> reports;
    {
      ReportCatcher catcher(form.Handle());
      SendMessageW(c.convert ? form.ConvertButton : form.ListButton, BM_CLICK, 0, 0);
      reports = catcher.reports;
    }
    ASSERT_EQ(reports.size(), 1u);
    const std::string& named = c.message.rfind("Куда", 0) == 0 ? c.destination : c.source;
    EXPECT_EQ(reports.front().text, Wide(c.message + "\n" + folder + named + "\\"));
    EXPECT_TRUE(reports.front().icon);
    EXPECT_EQ(SendMessageW(form.FileList, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Utf8(form.ConvertedCounter), "0");
    EXPECT_TRUE(form.seen.empty());  // no run began
    EXPECT_EQ(NamesIn(folder + "out"), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(folder + "empty"), std::vector<std::string>{});
    EXPECT_EQ(NamesIn(base.Path()),
              (std::vector<std::string>{"empty", "file", "histories", "out"}));
    EXPECT_EQ(ReadBytes(folder + "file"), "not a folder");
  }
}

// While a run goes on the folder fields take no typing, and the run writes where the fields
// pointed when it began, whatever they show meanwhile; afterwards they take typing again. A
// folder pasted with the quotes Explorer's Copy as path puts around it, and spaces, is the
// folder.
TEST(Win32FormTest, FoldersAreReadOnlyDuringARun) {
  TempDir source;
  TempDir destination;
  TempDir elsewhere;
  AddHistories(source, {"a.txt", "b.txt"});
  RecordingForm form;
  SetFolders(form, "  \"" + source.Path() + "\" ", "\"" + destination.Path() + "\"");
  const std::wstring source_shown = Wide(source.Path() + "\\");
  const std::wstring destination_shown = Wide(destination.Path() + "\\");
  bool looked = false;
  form.between_files = [&] {
    if (looked) {
      return;
    }
    looked = true;
    for (HWND field : {form.SourceField, form.DestinationField}) {
      EXPECT_NE(GetWindowLongW(field, GWL_STYLE) & ES_READONLY, 0);
      SendMessageW(field, WM_CHAR, L'x', 1);
      SendMessageW(field, WM_PASTE, 0, 0);
    }
    EXPECT_EQ(Text(form.SourceField), source_shown);
    EXPECT_EQ(Text(form.DestinationField), destination_shown);
    // Set by a program, the field changes; the run does not follow it.
    Type(form.DestinationField, elsewhere.Path());
  };
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  form.between_files = nullptr;
  EXPECT_TRUE(looked);
  EXPECT_EQ(NamesIn(destination.Path()), (std::vector<std::string>{"a.txt", "b.txt"}));
  EXPECT_EQ(NamesIn(elsewhere.Path()), std::vector<std::string>{});
  EXPECT_EQ(Utf8(form.ConvertedCounter), "2");

  for (HWND field : {form.SourceField, form.DestinationField}) {
    EXPECT_EQ(GetWindowLongW(field, GWL_STYLE) & ES_READONLY, 0);
    const int length = GetWindowTextLengthW(field);
    SendMessageW(field, EM_SETSEL, length, length);
    SendMessageW(field, WM_CHAR, L'x', 1);
    EXPECT_EQ(Text(field).back(), L'x');
  }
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
