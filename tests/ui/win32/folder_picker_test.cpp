// The Win32 window's folder pickers, folders dropped on its fields, and the folders kept in the
// registry between two starts.
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../history_folder.h"
#include "platform/text_encoding.h"
#include "support/temp_dir.h"
#include "ui/folder_memory.h"
#include "ui/win32/main_form.h"
#include "window_reading.h"

namespace ravelin::ui::win32 {
namespace {

using test::AddHistories;
using test::PlaceOf;
using test::TempDir;
using test::Text;
using test::Utf8;

// The registry test deletes and reads this key under HKEY_CURRENT_USER, so it has to name the
// place where SystemFolderMemory keeps the folders. If the two part, that test looks at an empty
// place and fails at the "Source" value.
constexpr wchar_t kMemoryKey[] = L"Software\\Ravelin";

std::wstring Wide(std::string_view utf8) {
  return platform::WideText(utf8);
}

// Takes messages for any window of the thread until the queue is empty. WM_QUIT is removed but not
// handled, so one left behind cannot reach a later loop.
void Pump(TForm1& form) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) {
      form.HandleMessage(message);
    }
  }
}

// A key pressed and released on the focused control, through the loop's own handling.
void Key(TForm1& form, WPARAM key) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  // The low word is the repeat count 1 and the scan code starts at bit 16. Enter, with scan code
  // 0x1C, gives 0x001C0001 here and 0xC01C0001 on release, where bits 30 and 31 say that the key
  // was down and is going up.
  MSG down = {GetFocus(), WM_KEYDOWN, key, static_cast<LPARAM>(1 | (scan << 16)), 0, {}};
  form.HandleMessage(down);
  // The focus is asked for again because handling the press may have moved it.
  MSG up = {GetFocus(), WM_KEYUP, key, static_cast<LPARAM>(1 | (scan << 16) | (3u << 30)), 0, {}};
  form.HandleMessage(up);
  Pump(form);
}

// A drop from Explorer, as the shell hands it over: a DROPFILES block in global memory, which
// the window that takes it frees. Whether the field's text changed.
void Drop(HWND field, const std::vector<std::string>& paths) {
  // Each path ends with a null and one more null ends the list: "C:\a" and "C:\b" give 5 + 5 + 1 =
  // 11 characters. The nulls count in names.size(), so the byte count and the copy below include
  // them.
  std::wstring names;
  for (const std::string& path : paths) {
    names += Wide(path) + L'\0';
  }
  names += L'\0';
  const std::size_t bytes = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  // GHND zeroes the block, so the drop point and the other fields not set below are 0. pFiles is
  // the distance in bytes from the block's start to the names, and fWide marks them as UTF-16.
  HGLOBAL memory = GlobalAlloc(GHND, bytes);
  auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
  block->pFiles = sizeof(DROPFILES);
  block->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(block) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  GlobalUnlock(memory);
  SendMessageW(field, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

// A folder dialog that records what it was asked and answers `answer`.
struct DialogStandIn {
  // An empty optional plays the user cancelling. It is read when the dialog opens, so a test can
  // change it between two openings.
  std::optional<std::string> answer;
  std::vector<std::string> titles;
  std::vector<std::string> starts;
  std::vector<HWND> owners;

  // The hook holds a pointer to this object, which must therefore stay in place and alive for as
  // long as a picker may open. The three lists grow together: the same index in each belongs to
  // the same opening.
  void Serve(TForm1& form) {
    form.ChooseFolder = [this](HWND owner, const std::string& title, const std::string& start) {
      owners.push_back(owner);
      titles.push_back(title);
      starts.push_back(start);
      return answer;
    };
  }
};

// The window, with a hook where a run takes input.
class HookedForm : public TForm1 {
 public:
  // The form gets a plain pointer, so whoever passes a memory keeps it alive longer than the form.
  // Tests that pass nothing run without kept folders.
  explicit HookedForm(FolderMemory* memory = nullptr) : TForm1(GetModuleHandleW(nullptr), memory) {}
  void ProcessPendingEvents() override {
    // The hook goes before the base class, so what it posts is already queued when the base takes
    // its turn.
    if (between_files) {
      between_files();
    }
    TForm1::ProcessPendingEvents();
  }
  std::function<void()> between_files;
};

TEST(Win32FolderPickerTest, PickersSitAtTheFieldsEndsAndComeLastInTabOrder) {
  HookedForm form;
  ShowWindow(form.Handle(), SW_SHOW);
  for (Control picker : {Control::kSourcePicker, Control::kDestinationPicker}) {
    const HWND button = form.HandleOf(picker);
    const RECT place = PlaceOf(button);
    const RECT field = PlaceOf(form.HandleOf(FieldOfPicker(picker)));
    EXPECT_EQ(Text(button), L"…");
    EXPECT_EQ(GetDlgItem(form.Handle(), TForm1::ControlId(picker)), button);
    EXPECT_TRUE(IsWindowVisible(button) && IsWindowEnabled(button));
    EXPECT_EQ(place.left, field.right);
    EXPECT_EQ(place.top, field.top);
    EXPECT_EQ(place.bottom, field.bottom);
    RECT client = {};
    GetClientRect(form.Handle(), &client);
    EXPECT_LE(place.right, client.right);
    EXPECT_LE(place.bottom, client.bottom);
  }
  // Tab reaches them after the list button, and wraps round to the list.
  SetFocus(form.ListButton);
  // The focus moves to the stop actually found, so each step is measured from the one before it.
  const std::vector<HWND> next = {form.SourcePicker, form.DestinationPicker, form.FileList};
  for (HWND expected : next) {
    EXPECT_EQ(GetNextDlgTabItem(form.Handle(), GetFocus(), FALSE), expected);
    SetFocus(GetNextDlgTabItem(form.Handle(), GetFocus(), FALSE));
  }
}

TEST(Win32FolderPickerTest, APickerStartsInTheFieldsFolderAndFillsIt) {
  TempDir folder;
  TempDir chosen;
  struct Case {
    Control picker;
    std::string field;  // "<folder>" stands for an existing folder
    bool starts_there;
    bool cancelled;
  };
  // Quotes and spaces around an existing folder are stripped for the dialog's start, while a
  // missing folder or an empty field gives an empty start.
  const Case cases[] = {
      {Control::kSourcePicker, "<folder>", true, false},
      {Control::kDestinationPicker, "<folder>", true, false},
      {Control::kSourcePicker, "  \"<folder>\" ", true, false},
      {Control::kDestinationPicker, "<folder>\\missing", false, false},
      {Control::kSourcePicker, "", false, false},
      {Control::kDestinationPicker, "<folder>", true, true},
  };
  for (const Case& c : cases) {
    HookedForm form;
    const HWND field = form.HandleOf(FieldOfPicker(c.picker));
    const HWND other = field == form.SourceField ? form.DestinationField : form.SourceField;
    std::string typed = c.field;
    if (std::size_t at = typed.find("<folder>"); at != std::string::npos) {
      typed.replace(at, 8, folder.Path());
    }
    SetWindowTextW(field, Wide(typed).c_str());
    SetWindowTextW(other, L"untouched");
    DialogStandIn dialog;
    if (!c.cancelled) {
      // This folder is never created: the field must show the dialog's answer as given, with the
      // Cyrillic and the emoji intact.
      dialog.answer = chosen.Path() + "\\Новая папка 😀";
    }
    dialog.Serve(form);

    // Sent, not posted, so the dialog has been answered by the next line. The ASSERT there guards
    // the [0] lookups that follow.
    SendMessageW(form.HandleOf(c.picker), BM_CLICK, 0, 0);
    ASSERT_EQ(dialog.starts.size(), 1u) << typed;
    EXPECT_EQ(dialog.starts[0], c.starts_there ? folder.Path() : "") << typed;
    EXPECT_EQ(dialog.titles[0], PickerTitle(c.picker));
    EXPECT_EQ(dialog.owners[0], form.Handle());
    EXPECT_EQ(Utf8(field), c.cancelled ? typed : *dialog.answer) << typed;
    EXPECT_EQ(Text(other), L"untouched");

    // Enter on the focused picker opens it too.
    dialog.answer = folder.Path();
    SetFocus(form.HandleOf(c.picker));
    Key(form, VK_RETURN);
    EXPECT_EQ(Utf8(field), folder.Path());
    EXPECT_EQ(dialog.starts.size(), 2u);
  }
}

// The system's own dialog, as Wine has it: opened over the window with the picker's title, then
// cancelled (from a timer of the thread, which the dialog's modal loop runs).
HWND g_dialog_owner = nullptr;
// The callbacks share these globals with the test. An empty title also means "not found yet", so a
// dialog without a title would end in the skip below.
std::wstring g_dialog_title;

BOOL CALLBACK CancelDialog(HWND window, LPARAM /*unused*/) {
  if (window != g_dialog_owner && IsWindowVisible(window) &&
      GetWindow(window, GW_OWNER) == g_dialog_owner) {
    g_dialog_title = Text(window);
    // Posted, so that the dialog's own loop handles them after this callback has returned.
    // WM_CLOSE follows for a dialog that does not act on the cancel command.
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    PostMessageW(window, WM_CLOSE, 0, 0);
    return FALSE;
  }
  return TRUE;
}

void CALLBACK LookForDialog(HWND /*window*/, UINT /*message*/, UINT_PTR /*id*/, DWORD /*time*/) {
  if (g_dialog_title.empty()) {
    EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
  }
}

TEST(Win32FolderPickerTest, ThePickerOpensTheSystemsFolderDialog) {
  TempDir folder;
  HookedForm form;
  ShowWindow(form.Handle(), SW_SHOW);
  SetWindowTextW(form.DestinationField, Wide(folder.Path()).c_str());
  g_dialog_owner = form.Handle();
  g_dialog_title.clear();
  // With no window the id passed in is ignored, and the returned one is needed to stop the timer.
  // The owner and the empty title must be set before the first tick.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, LookForDialog);
  SendMessageW(form.DestinationPicker, BM_CLICK, 0, 0);  // returns once the dialog is gone
  KillTimer(nullptr, timer);
  if (g_dialog_title.empty()) {
    GTEST_SKIP() << "no folder dialog could be shown here";
  }
  EXPECT_EQ(g_dialog_title, Wide(PickerTitle(Control::kDestinationPicker)));
  EXPECT_EQ(Utf8(form.DestinationField), folder.Path());  // cancelled: as it was
}

TEST(Win32FolderPickerTest, ADroppedFolderFillsTheFieldAndAFileGivesItsFolder) {
  TempDir base;
  const std::string folder = base / "Папка Ελ 😀";
  test::MakeFolder(folder);
  test::WriteBytes(folder + "\\D[i]Chat_hist_a.txt", "");
  HookedForm form;
  // Explorer offers a drop only to a window with this style. Drop() sends its message directly and
  // would work without it, so the style is checked separately.
  EXPECT_TRUE(GetWindowLongW(form.SourceField, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(GetWindowLongW(form.DestinationField, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);

  Drop(form.DestinationField, {folder});
  EXPECT_EQ(Utf8(form.DestinationField), folder);
  Drop(form.SourceField, {folder + "\\D[i]Chat_hist_a.txt"});
  EXPECT_EQ(Utf8(form.SourceField), folder);

  // Nothing that exists, or more than one thing: the field stays as it was.
  SetWindowTextW(form.SourceField, L"as typed");
  Drop(form.SourceField, {folder + "\\missing.txt"});
  // Both folders exist, so it is their number that makes the field refuse them.
  Drop(form.SourceField, {folder, base.Path()});
  EXPECT_EQ(Text(form.SourceField), L"as typed");
}

TEST(Win32FolderPickerTest, NothingChangesTheFoldersDuringARun) {
  TempDir source;
  TempDir destination;
  TempDir elsewhere;
  AddHistories(source, {"a.txt", "b.txt", "c.txt"});
  HookedForm form;
  SetWindowTextW(form.SourceField, Wide(source.Path()).c_str());
  SetWindowTextW(form.DestinationField, Wide(destination.Path()).c_str());
  DialogStandIn dialog;
  dialog.answer = elsewhere.Path();
  dialog.Serve(form);
  bool tried = false;
  // Starts as true so that the check after the run fails if the hook never got its turn.
  bool pickers_enabled = true;
  form.between_files = [&] {
    if (tried || !form.CommandRunning()) {
      return;
    }
    // Set before the attempts, so that a turn taken while they are handled does not start them
    // again.
    tried = true;
    pickers_enabled = IsWindowEnabled(form.SourcePicker) || IsWindowEnabled(form.DestinationPicker);
    SendMessageW(form.SourcePicker, BM_CLICK, 0, 0);
    PostMessageW(form.DestinationPicker, BM_CLICK, 0, 0);
    // This goes straight to the window, past the button and its disabled state, so the form itself
    // has to refuse it.
    SendMessageW(form.Handle(), WM_COMMAND,
                 MAKEWPARAM(TForm1::ControlId(Control::kSourcePicker), BN_CLICKED),
                 reinterpret_cast<LPARAM>(form.SourcePicker));
    form.PickFolder(Control::kDestinationPicker);
    Drop(form.SourceField, {elsewhere.Path()});
    Drop(form.DestinationField, {elsewhere.Path()});
  };
  SendMessageW(form.ConvertButton, BM_CLICK, 0, 0);
  // The hook refers to locals declared after the form, which are destroyed before it.
  form.between_files = nullptr;

  EXPECT_TRUE(tried);
  EXPECT_FALSE(pickers_enabled);
  EXPECT_TRUE(dialog.starts.empty());
  // The closing backslash comes from the command, which normalises the fields when it starts. A
  // picked or dropped folder, as below, is shown without one.
  EXPECT_EQ(Utf8(form.SourceField), source.Path() + "\\");
  EXPECT_EQ(Utf8(form.DestinationField), destination.Path() + "\\");
  EXPECT_EQ(Utf8(form.ConvertedCounter), "3");
  // Once it is over, both work again.
  EXPECT_TRUE(IsWindowEnabled(form.SourcePicker) && IsWindowEnabled(form.DestinationPicker));
  SendMessageW(form.SourcePicker, BM_CLICK, 0, 0);
  EXPECT_EQ(Utf8(form.SourceField), elsewhere.Path());
  Drop(form.DestinationField, {elsewhere.Path()});
  EXPECT_EQ(Utf8(form.DestinationField), elsewhere.Path());
}

TEST(Win32FolderPickerTest, TheFoldersLastUsedFillTheFieldsAtTheNextStart) {
  RegDeleteTreeW(HKEY_CURRENT_USER, kMemoryKey);
  // A destructor also runs when a failed ASSERT leaves the test early, so the key does not outlast
  // it.
  struct CleanUp {
    ~CleanUp() { RegDeleteTreeW(HKEY_CURRENT_USER, kMemoryKey); }
  } clean_up;
  TempDir base;
  const std::string source = base / "Откуда Ελ 日本";
  // ED A0 80 encodes U+D800, which Windows accepts in a name but strict UTF-8 does not. The folder
  // is not created: listing needs the source alone, yet both fields are kept.
  const std::string destination = base / "Куда \xF0\x9F\x98\x80 \xED\xA0\x80";  // a lone surrogate
  test::MakeFolder(source);
  test::WriteBytes(source + "\\" + test::kHistoryPrefix + "a.txt", test::History("a"));
  {
    // The very first start: empty fields, and nothing in the registry until a command starts.
    const std::unique_ptr<FolderMemory> memory = SystemFolderMemory();
    HookedForm form(memory.get());
    EXPECT_EQ(Text(form.SourceField), L"");
    EXPECT_EQ(Text(form.DestinationField), L"");
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, kMemoryKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    SetWindowTextW(form.SourceField, Wide(source).c_str());
    SetWindowTextW(form.DestinationField, Wide(destination).c_str());
    SendMessageW(form.ListButton, BM_CLICK, 0, 0);
    EXPECT_EQ(Utf8(form.FoundCounter), "1");
  }
  // As UTF-16 REG_SZ values.
  wchar_t value[512] = {};
  // The size goes in as bytes, 1024 for 512 characters. A value of a type other than REG_SZ makes
  // the call fail.
  DWORD bytes = sizeof value;
  ASSERT_EQ(
      RegGetValueW(HKEY_CURRENT_USER, kMemoryKey, L"Source", RRF_RT_REG_SZ, nullptr, value, &bytes),
      ERROR_SUCCESS);
  // Kept without the backslash that the listing added to the field.
  EXPECT_EQ(std::wstring(value), Wide(source));
  {
    // A new memory and a new form, so the folders can have come only from the registry.
    const std::unique_ptr<FolderMemory> memory = SystemFolderMemory();
    HookedForm form(memory.get());
    EXPECT_EQ(Utf8(form.SourceField), source);
    EXPECT_EQ(Utf8(form.DestinationField), destination);
    // A command started with other folders keeps those.
    SetWindowTextW(form.DestinationField, L"");
    SendMessageW(form.ListButton, BM_CLICK, 0, 0);
  }
  {
    const std::unique_ptr<FolderMemory> memory = SystemFolderMemory();
    HookedForm form(memory.get());
    EXPECT_EQ(Utf8(form.SourceField), source);
    // The emptied field was kept as empty: it replaced the earlier folder instead of being passed
    // over.
    EXPECT_EQ(Text(form.DestinationField), L"");
  }
}

}  // namespace
}  // namespace ravelin::ui::win32
