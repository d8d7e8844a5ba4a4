// Unit Main on Windows: the main window TForm1, built with the Win32 API's own controls (the
// ones the original's toolkit wrapped), and the program's message loop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/command_guard.h"
#include "ui/deferred_progress.h"
#include "ui/design.h"
#include "ui/folder_memory.h"
#include "ui/form_commands.h"

namespace ravelin::ui::win32 {

// The window class, as the original's window was registered, so that tools find it by name.
inline constexpr wchar_t kWindowClass[] = L"TForm1";

// The system's folder dialog (IFileOpenDialog picking folders), COM initialised for the calling
// thread as a single-threaded apartment while it is open (folder_picking.cpp).
std::optional<std::string> ShowFolderDialog(HWND owner, const std::string& title,
                                            const std::string& start);

// The program's one window. Its controls hold all the state of the two commands, which reach
// them through FormControls. Folder texts and names are carried as WTF-8 and every text is set
// and read as wide text, so that any name, and the Cyrillic captions, read right on any system.
class TForm1 : public FormControls {
 public:
  // Creates the window, hidden, with every control of the design. `memory`, when given, fills
  // the folder fields at start and keeps them whenever a command starts; it must outlive the
  // window.
  explicit TForm1(HINSTANCE instance, FolderMemory* memory = nullptr);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return handle_; }
  // The dots an inch of the monitor the window is on, which its font and controls are scaled to.
  int Dpi() const { return dpi_; }

  // The controls of the design (design.h), and the status bar below them.
  HWND SourceLabel = nullptr;
  HWND DestinationLabel = nullptr;
  HWND FoundCaption = nullptr;
  HWND ConvertedCaption = nullptr;
  HWND FoundCounter = nullptr;
  HWND ConvertedCounter = nullptr;
  HWND FileList = nullptr;
  HWND ConvertButton = nullptr;
  HWND SourceField = nullptr;
  HWND DestinationField = nullptr;
  HWND ListButton = nullptr;
  HWND ProgressBar = nullptr;
  HWND SourcePicker = nullptr;
  HWND DestinationPicker = nullptr;
  HWND StatusBar = nullptr;

  // The window of a control of the design.
  HWND HandleOf(Control control) const;

  // The identifier of a control of the design, as GetDlgItem finds it, also from another
  // program.
  static int ControlId(Control control);

  // The handlers of the two buttons: the conversion run and the listing. Both ignore the
  // sender.
  void ConvertClick(HWND sender);
  void ListClick(HWND sender);

  bool CommandRunning() const { return guard_.Running(); }

  // folder_picking.cpp. A picker button's handler: the folder dialog, starting in the field's
  // folder when it exists; the folder chosen fills the field. Nothing while a run goes on.
  void PickFolder(Control picker);
  // The folder dialog, modal over `owner`: its title, the folder to start in ("" for the
  // dialog's own choice), WTF-8; the folder chosen, nothing when cancelled. ShowFolderDialog
  // unless replaced.
  std::function<std::optional<std::string>(HWND owner, const std::string& title,
                                           const std::string& start)>
      ChooseFolder = ShowFolderDialog;
  // A drop (WM_DROPFILES) on a folder field: one folder fills it, one file gives its folder;
  // nothing while a run goes on. Finishes the drop.
  void DropOnField(HWND field, HDROP drop);

  // Handles one message taken from the queue: keyboard navigation first, then translation and
  // dispatch to the window it is meant for (dialog_keys.cpp).
  void HandleMessage(MSG& message);

  // A quit message was taken while a run handled pending messages: the message loop ends as
  // soon as control is back in it.
  bool Quitting() const { return quitting_; }

  // The failure report: a message box with the application title, the error icon and one OK
  // button, modal over the window; returns when the user has dismissed it (form_controls.cpp).
  void ShowFailureReport(const std::string& text);

  // FormControls (form_controls.cpp).
  std::string SourceFolder() const override;
  void SetSourceFolder(const std::string& text) override;
  std::string DestinationFolder() const override;
  void SetDestinationFolder(const std::string& text) override;
  void ClearFileList() override;
  void AppendFile(const std::string& name) override;
  void AppendFiles(const std::vector<std::string>& names) override;
  int FileCount() const override;
  std::string FileAt(int index) const override;
  void SetFoundCount(int count) override;
  void SetConvertedCount(int count) override;
  void SetProgressMaximum(int maximum) override;
  void SetProgressPosition(int position) override;
  void ProcessPendingEvents() override;
  // Gives the converted counter and the bar the values a command set since they were last
  // shown (deferred_progress.h).
  void ShowProgress() { progress_.Show(); }
  // loss_question.cpp: the question before a run, and the status bar's line.
  LossAnswer AskAboutLosses(const std::string& question) override;
  void SetStatusText(const std::string& text) override;
  bool CloseRequested() const override { return guard_.CloseRequested(); }
  void SetFoldersEditable(bool editable) override;
  bool AskToGoOn(const std::string& report) override;

 private:
  // A control and its place in the design, in pixels of this screen.
  struct Placed {
    HWND handle;
    const ControlDesign* design;
    int left;
    int top;
    int width;
    int height;
  };

  // main_form.cpp: the window procedure, which hands each message to the part that handles it.
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Receive(UINT message, WPARAM wparam, LPARAM lparam);
  void Press(HWND button);
  int Scale(int pixels) const;  // design pixels to this screen's

  // build_controls.cpp: the controls made from the design; labels sized to their text.
  void BuildControls();
  void CreateControl(const ControlDesign& design);
  void BuildStatusBar();
  void PutInTabOrder();
  void SetCaption(HWND label, const std::wstring& caption);
  void FitLabel(Placed& label);
  Placed& PlacedOf(HWND control);
  void AcceptFolderDrops();  // folder_picking.cpp

  // scrolling.cpp: the window's own scroll bars over the controls' page.
  void UpdateScrollBars();
  void Scroll(int bar, int request);
  bool ScrollByWheel(WPARAM wparam);
  void LayOut();

  // screen_scale.cpp: the font, the controls and the window at the scale of the monitor.
  int DpiOfWindow() const;
  // At its start the window is also moved onto its monitor's work area, when it reaches past it.
  void SizeToContents(bool keep_on_screen);
  void ChangeDpi(int dpi, const RECT& suggested);  // on WM_DPICHANGED

  // dialog_keys.cpp: Tab, the arrows, Enter and Escape, and where the focus goes.
  bool MoveFocusByArrow(const MSG& message);
  void NextDialogControl(WPARAM wparam, LPARAM lparam);
  void MoveFocus(HWND target);
  void PressFocusedButton();
  void KeepFocus(WPARAM activation);  // on WM_ACTIVATE
  void RestoreFocus();                // on WM_SETFOCUS

  HINSTANCE instance_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  HFONT status_font_ = nullptr;  // the status bar's, once the window has moved to another DPI
  int dpi_ = 96;
  std::vector<Placed> placed_;
  std::vector<std::string> names_;  // the list's names as found, as WTF-8
  HWND focus_ = nullptr;            // the control that has the focus while the window has
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  bool updating_scroll_bars_ = false;
  bool quitting_ = false;
  CommandGuard guard_;
  FolderMemory* memory_;
  DeferredProgress progress_;
};

// Runs the message loop until the program is asked to end (form_controls.cpp).
void RunMessageLoop(TForm1& form);

}  // namespace ravelin::ui::win32
