#include "ui/win32/window_class.h"

#include <stdexcept>
#include <string>
#include <vector>

#include "ui/design.h"
#include "ui/win32/main_form.h"
#include "ui/win32/window_text.h"

namespace ravelin::ui::win32 {
namespace {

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

}  // namespace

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

HFONT CreateDesignFont(int dpi) {
  LOGFONTW design = {};
  design.lfHeight = -MulDiv(kMainWindow.font_points, dpi, 72);
  design.lfWeight = FW_NORMAL;
  design.lfCharSet = DEFAULT_CHARSET;
  const std::wstring face = FromUtf8(kMainWindow.font_name);
  lstrcpynW(design.lfFaceName, face.c_str(), LF_FACESIZE);
  HFONT font = CreateFontIndirectW(&design);

  // "MS Sans Serif" is a bitmap font made for one code page: where the system's has no
  // Cyrillic, its Cyrillic variant is asked for, and failing that the system's sans serif of
  // the same size stands in, so that the captions never show as boxes.
  std::wstring captions;
  for (const ControlDesign& control : kControls) {
    captions += FromUtf8(control.caption);
  }
  if (!FontShows(font, captions)) {
    DeleteObject(font);
    design.lfCharSet = RUSSIAN_CHARSET;
    font = CreateFontIndirectW(&design);
  }
  if (!FontShows(font, captions)) {
    DeleteObject(font);
    design.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(design.lfFaceName, L"Microsoft Sans Serif", LF_FACESIZE);
    font = CreateFontIndirectW(&design);
  }
  return font;
}

}  // namespace ravelin::ui::win32
