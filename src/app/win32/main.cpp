// ravelin.exe: the window program on Windows. Reads no command line or environment, and of its
// settings only the folders last used (ui/folder_memory.h); ends with 0 once its window has been
// closed.
#include <windows.h>

#include <memory>

#include "ui/command_guard.h"
#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*command_line*/,
                   int show_command) {
  try {
    const std::unique_ptr<ravelin::ui::FolderMemory> folders = ravelin::ui::SystemFolderMemory();
    ravelin::ui::win32::TForm1 form1(instance, folders.get());
    ShowWindow(form1.Handle(), show_command);  // as the program was started: normal by default
    UpdateWindow(form1.Handle());
    ravelin::ui::win32::RunMessageLoop(form1);
  } catch (...) {
    // Only a window that cannot be made at all ends up here.
    using ravelin::ui::win32::FromUtf8;
    MessageBoxW(nullptr, FromUtf8(ravelin::FailureText(std::current_exception())).c_str(),
                FromUtf8(ravelin::ui::kApplicationTitle).c_str(), MB_OK | MB_ICONERROR);
  }
  return 0;
}
