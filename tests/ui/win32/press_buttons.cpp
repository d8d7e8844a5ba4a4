// Converts a folder with ravelin.exe as a user would: starts the program, types the two
// folders into its fields, presses "Преобразовать логи", waits for the run to end, reads the
// counters, and closes the window. Prints "found converted" and ends with the program's exit
// code, or with 1 when something went wrong.
//   ravelin_press_buttons RAVELIN.EXE SOURCE DESTINATION
#include <windows.h>

#include <cstdio>
#include <string>

#include "ui/win32/main_form.h"
#include "window_reading.h"

namespace {

using ravelin::ui::Control;
using ravelin::ui::win32::TForm1;

int Fail(const char* what) {
  std::fprintf(stderr, "press_buttons: %s\n", what);
  return 1;
}

}  // namespace

// The arguments as UTF-16, so that folders of any name are typed whole.
int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    return Fail("usage: ravelin_press_buttons RAVELIN.EXE SOURCE DESTINATION");
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  std::wstring command = std::wstring(L"\"") + argv[1] + L"\"";
  if (!CreateProcessW(argv[1], command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return Fail("cannot start the program");
  }
  WaitForInputIdle(process.hProcess, 30000);
  HWND form = nullptr;
  for (int i = 0; i < 300 && form == nullptr; ++i) {
    form = FindWindowW(ravelin::ui::win32::kWindowClass, L"Ravelin");
    if (form == nullptr) {
      Sleep(100);
    }
  }
  if (form == nullptr) {
    return Fail("no window");
  }
  auto control = [form](Control which) { return GetDlgItem(form, TForm1::ControlId(which)); };
  SendMessageW(control(Control::kSourceField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
  SendMessageW(control(Control::kDestinationField), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(argv[3]));
  // The press returns when the handler has, that is when the run is over.
  DWORD_PTR ignored = 0;
  if (!SendMessageTimeoutW(control(Control::kConvertButton), BM_CLICK, 0, 0, SMTO_NORMAL, 120000,
                           &ignored)) {
    return Fail("the run did not end");
  }
  const std::string found = ravelin::test::Utf8(control(Control::kFoundCounter));
  const std::string converted = ravelin::test::Utf8(control(Control::kConvertedCounter));
  std::printf("%s %s\n", found.c_str(), converted.c_str());
  PostMessageW(form, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
    return Fail("the program did not end");
  }
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  if (found != converted) {
    return Fail("not every history was converted");
  }
  return static_cast<int>(code);
}
