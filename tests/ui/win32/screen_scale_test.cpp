// The Win32 window at the scale of its screen: whole at the DPI it opens at, and again after
// each move to a monitor of another scale. CTest runs this once for each of 96, 120, 144 and
// 192 dpi, which the Wine prefix is set to for the run and which RAVELIN_EXPECTED_DPI names.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../design_places.h"
#include "ui/win32/main_form.h"
#include "window_reading.h"

namespace ravelin::ui::win32 {
namespace {

using test::PlaceOf;
using test::Text;
using test::TextWidth;

// Handles what is queued, as the message loop would.
void Pump(TForm1& form) {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message != WM_QUIT) {
      form.HandleMessage(message);
    }
  }
}

std::string Describe(const RECT& r) {
  std::string text;
  for (LONG value : {r.left, r.top, r.right, r.bottom}) {
    text += text.empty() ? "(" : ",";
    text += std::to_string(value);
  }
  return text + ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const RECT& a, const RECT& b) {
  RECT common = {};
  return IntersectRect(&common, &a, &b) != 0;
}

// The height of a line of text in a window's own font.
int LineHeight(HWND window) {
  HDC context = GetDC(window);
  HGDIOBJ previous =
      SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  TEXTMETRICW metrics = {};
  GetTextMetricsW(context, &metrics);
  SelectObject(context, previous);
  ReleaseDC(window, context);
  return metrics.tmHeight;
}

// Whether the window shows every control whole at `dpi`: no scroll bar, every control inside
// the client area above the status bar, no two overlapping that the design keeps apart, each
// where the design puts it at that scale and its caption fitting it, in the design's font at
// that scale.
void ExpectWhole(const TForm1& form, int dpi) {
  EXPECT_EQ(form.Dpi(), dpi);
  EXPECT_EQ(GetWindowLongW(form.Handle(), GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL), 0)
      << "scroll bars at " << dpi << " dpi";
  RECT client = {};
  GetClientRect(form.Handle(), &client);
  const RECT status = PlaceOf(form.StatusBar);
  EXPECT_EQ(status.bottom, client.bottom);
  RECT page = client;
  page.bottom = status.top;
  const auto scale = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };

  std::vector<RECT> places;
  for (const ControlDesign& design : kControls) {
    SCOPED_TRACE(std::string(design.original_name) + " at " + std::to_string(dpi) + " dpi");
    const HWND control = form.HandleOf(design.control);
    const RECT place = PlaceOf(control);
    // A label sized to its text is as wide as its font makes the caption, which depends on the
    // font the system has (a stand-in for "MS Sans Serif" can be a few pixels wider even at 96
    // dpi): it is checked where the design puts it, at this scale.
    const RECT box = design.kind == ControlKind::kLabel
                         ? RECT{scale(design.left), scale(design.top), scale(design.Right()),
                                scale(design.Bottom())}
                         : place;
    EXPECT_TRUE(Inside(box, page)) << Describe(box) << " outside " << Describe(page);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_EQ(place.top, scale(design.top));
    EXPECT_EQ(place.bottom - place.top, scale(design.height));
    if (design.kind == ControlKind::kLabel) {
      EXPECT_EQ(place.right - place.left, TextWidth(control));
      EXPECT_EQ(design.alignment == TextAlignment::kRight ? place.right : place.left,
                scale(design.alignment == TextAlignment::kRight ? design.Right() : design.left));
    } else {
      EXPECT_EQ(place.left, scale(design.left));
      EXPECT_EQ(place.right - place.left, scale(design.width));
    }
    if (design.kind == ControlKind::kLabel || design.kind == ControlKind::kButton) {
      EXPECT_LE(LineHeight(control), place.bottom - place.top);
    }
    if (design.kind == ControlKind::kButton) {
      EXPECT_LT(TextWidth(control), place.right - place.left) << "caption wider than the button";
    }
    LOGFONTW font = {};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    EXPECT_EQ(font.lfHeight, -MulDiv(kMainWindow.font_points, dpi, 72));
    for (std::size_t i = 0; i < places.size(); ++i) {
      EXPECT_FALSE(Overlap(box, places[i]) && !test::OverlapInDesign(design, kControls[i]))
          << "overlaps " << kControls[i].original_name << ": " << Describe(box) << " and "
          << Describe(places[i]);
    }
    places.push_back(box);
  }
}

// The DPI this run's screen has: the one CTest set, else the system's.
int ScreenDpi() {
  if (const char* expected = std::getenv("RAVELIN_EXPECTED_DPI")) {
    return std::atoi(expected);
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return dpi;
}

TEST(Win32ScreenScaleTest, OpensWholeAtTheScreensDpi) {
  TForm1 form(GetModuleHandleW(nullptr));
  ShowWindow(form.Handle(), SW_SHOW);
  Pump(form);
  ExpectWhole(form, ScreenDpi());
  // It grows with its contents, from the design's place, never smaller than the design's size.
  RECT outer = {};
  GetWindowRect(form.Handle(), &outer);
  EXPECT_EQ(outer.left, kMainWindow.left);
  EXPECT_EQ(outer.top, kMainWindow.top);
  EXPECT_GE(outer.right - outer.left, kMainWindow.outer_width);
  EXPECT_GE(outer.bottom - outer.top, kMainWindow.outer_height);
  // And lies on its monitor, whose work area the tests' screen leaves large enough.
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  ASSERT_TRUE(
      GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &monitor));
  EXPECT_TRUE(Inside(outer, monitor.rcWork))
      << Describe(outer) << " beyond the work area " << Describe(monitor.rcWork);
  EXPECT_EQ(Text(form.Handle()), L"Ravelin");
}

// As a system of per-monitor DPI moves the window to a monitor of `dpi`: the rectangle it
// suggests keeps the client area's size in the window's pixels at the new scale.
RECT SuggestedRect(const TForm1& form, int dpi) {
  RECT client = {};
  GetClientRect(form.Handle(), &client);
  RECT outer = {};
  GetWindowRect(form.Handle(), &outer);
  RECT suggested = {0, 0, MulDiv(client.right, dpi, form.Dpi()),
                    MulDiv(client.bottom, dpi, form.Dpi())};
  AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongW(form.Handle(), GWL_STYLE)),
                           FALSE, static_cast<DWORD>(GetWindowLongW(form.Handle(), GWL_EXSTYLE)),
                           static_cast<UINT>(dpi));
  OffsetRect(&suggested, outer.left - suggested.left, outer.top - suggested.top);
  return suggested;
}

TEST(Win32ScreenScaleTest, RescalesOnAMoveToAnotherMonitor) {
  TForm1 form(GetModuleHandleW(nullptr));
  ShowWindow(form.Handle(), SW_SHOW);
  Pump(form);
  // Each move from the monitor before it, up and down the usual scales.
  for (int dpi : {144, 96, 192, 120, 96, 120, 192}) {
    SCOPED_TRACE("moved to a monitor of " + std::to_string(dpi) + " dpi");
    RECT suggested = SuggestedRect(form, dpi);
    SendMessageW(form.Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                 reinterpret_cast<LPARAM>(&suggested));
    Pump(form);
    // Where the system suggests, as large or, where the frame did not scale (Wine), larger.
    RECT outer = {};
    GetWindowRect(form.Handle(), &outer);
    EXPECT_EQ(outer.left, suggested.left);
    EXPECT_EQ(outer.top, suggested.top);
    EXPECT_GE(outer.right, suggested.right) << Describe(outer) << " in " << Describe(suggested);
    EXPECT_GE(outer.bottom, suggested.bottom) << Describe(outer) << " in " << Describe(suggested);
    ExpectWhole(form, dpi);
  }
}

}  // namespace
}  // namespace ravelin::ui::win32
