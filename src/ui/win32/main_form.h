// Unit Main on Windows: the main window TForm1, built with the Win32 API's own controls (the
// ones the original's toolkit wrapped), and the program's message loop.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/command_guard.h"
#include "ui/design.h"
#include "ui/form_commands.h"

namespace ravelin::ui::win32 {

// The window class, as the original's window was registered, so that tools find it by name.
inline constexpr wchar_t kWindowClass[] = L"TForm1";

// The program's one window. Its controls hold all the state of the two commands, which reach
// them through FormControls. Folder texts and names are bytes of the ANSI code page, as
// DiChat wrote them; captions are set as wide text, so they read right on any system.
class TForm1 : public FormControls {
 public:
  // Creates the window, hidden, with every control of the design.
  explicit TForm1(HINSTANCE instance);
  ~TForm1() override;
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const { return handle_; }

  // Controls, in declaration order of the design.
  HWND StatusBar1 = nullptr;
  HWND ListBox1 = nullptr;
  HWND Button1 = nullptr;
  HWND Label1 = nullptr;
  HWND Label2 = nullptr;
  HWND Edit1 = nullptr;
  HWND Edit2 = nullptr;
  HWND Button2 = nullptr;
  HWND Label3 = nullptr;
  HWND Label4 = nullptr;
  HWND Label5 = nullptr;
  HWND Label6 = nullptr;
  HWND ProgressBar1 = nullptr;

  // The handlers: the conversion run and the listing. Both ignore the sender.
  void Button2Click(HWND sender);
  void Button1Click(HWND sender);

  bool CommandRunning() const { return guard_.Running(); }

  // Handles one message taken from the queue: keyboard navigation first, then translation and
  // dispatch to the window it is meant for.
  void HandleMessage(MSG& message);

  // A quit message was taken while a run handled pending messages: the message loop ends as
  // soon as control is back in it.
  bool Quitting() const { return quitting_; }

  // The failure report: a message box with the application title, the error icon and one OK
  // button, modal over the window; returns when the user has dismissed it.
  void ShowFailureReport(const std::string& text);

  // The identifier of a control of the design, as GetDlgItem finds it.
  static int ControlId(std::string_view name);

  // FormControls.
  std::string SourceFolder() const override;
  void SetSourceFolder(const std::string& text) override;
  std::string DestinationFolder() const override;
  void SetDestinationFolder(const std::string& text) override;
  void ClearFileList() override;
  void AppendFile(const std::string& name) override;
  int FileCount() const override;
  std::string FileAt(int index) const override;
  void SetFoundCount(int count) override;
  void SetConvertedCount(int count) override;
  void SetProgressMaximum(int maximum) override;
  void SetProgressPosition(int position) override;
  void ProcessPendingEvents() override;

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

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT Receive(UINT message, WPARAM wparam, LPARAM lparam);

  HWND CreateControl(const ControlDesign& design);
  void CreateFonts();
  int Scale(int pixels) const;
  void SetCaption(HWND label, const std::wstring& caption);
  void FitLabel(Placed& label);
  Placed& PlacedOf(HWND control);

  void UpdateScrollBars();
  void Scroll(int bar, int request);
  void LayOut();

  void Press(HWND button);
  void MoveFocus(HWND target);
  bool MoveFocusByArrow(const MSG& message);

  HINSTANCE instance_;
  HWND handle_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  std::vector<Placed> placed_;
  std::vector<std::string> names_;  // the list's names as found, byte for byte
  HWND focus_ = nullptr;            // the control that has the focus while the window has
  int scroll_x_ = 0;
  int scroll_y_ = 0;
  bool updating_scroll_bars_ = false;
  bool quitting_ = false;
  CommandGuard guard_;
};

// Runs the message loop until the program is asked to end.
void RunMessageLoop(TForm1& form);

}  // namespace ravelin::ui::win32
