// The Win32 window's code path, for timing against ravelin-convert.exe under Wine: the form
// made in this process, its fields filled, one button pressed, the time from the press until
// the handler has returned and the window is repainted.
//
//   window_run_win32 run SOURCE DESTINATION   the conversion run, in ms
//   window_run_win32 list SOURCE              the listing, in ms
#include <windows.h>

#include <cstdio>
#include <string>

#include "ui/win32/main_form.h"

namespace {

using ravelin::ui::win32::TForm1;

void Pump(TForm1& form) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    form.HandleMessage(message);
  }
}

double Milliseconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(to.QuadPart - from.QuadPart) * 1000.0 /
         static_cast<double>(frequency.QuadPart);
}

std::wstring Text(HWND control) {
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
  return text;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const std::wstring mode = argc > 1 ? argv[1] : L"";
  if (!((mode == L"run" && argc == 4) || (mode == L"list" && argc == 3))) {
    std::fprintf(stderr, "usage: window_run_win32 run SOURCE DESTINATION | list SOURCE\n");
    return 2;
  }
  TForm1 form(GetModuleHandleW(nullptr));
  SetWindowTextW(form.SourceField, argv[2]);
  SetWindowTextW(form.DestinationField, mode == L"run" ? argv[3] : L"");
  ShowWindow(form.Handle(), SW_SHOWNORMAL);
  UpdateWindow(form.Handle());
  Pump(form);

  LARGE_INTEGER start;
  QueryPerformanceCounter(&start);
  // The press returns when the handler has: the run or the listing is over.
  SendMessageW(mode == L"run" ? form.ConvertButton : form.ListButton, BM_CLICK, 0, 0);
  RedrawWindow(form.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  LARGE_INTEGER end;
  QueryPerformanceCounter(&end);
  std::printf("%.1f\n", Milliseconds(start, end));

  const std::wstring found = Text(form.FoundCounter);
  const bool whole = mode == L"list" ? found != L"0" : found == Text(form.ConvertedCounter);
  return whole ? 0 : 1;
}
