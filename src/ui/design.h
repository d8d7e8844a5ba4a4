// The main window's design, shared by every window toolkit: where each control sits, what it
// says, the tab order, the window's own settings and the status bar. Plain data, so that the Qt
// window and the Win32 window are built from the same table and cannot drift apart.
#pragma once

#include <string_view>
#include <vector>

namespace ravelin::ui {

// The application title: the window caption and the caption of the failure report.
inline constexpr char kApplicationTitle[] = "Ravelin";

enum class ControlKind { kLabel, kEdit, kListBox, kButton, kProgressBar };
enum class TextAlignment { kLeft, kRight };

// One control. Places and sizes are pixels at 96 dpi relative to the client area; captions
// are UTF-8.
struct ControlDesign {
  ControlKind kind;
  std::string_view name;
  int left;
  int top;
  int width;
  int height;
  // A label's or button's caption; a folder field's default text.
  std::string_view caption;
  // 1 for the control Tab reaches first from the window's start, 0 for one Tab never reaches.
  int tab_order;
  // Labels only: a label aligned right keeps its right edge when it sizes itself to its text.
  TextAlignment alignment;

  constexpr int Right() const { return left + width; }
  constexpr int Bottom() const { return top + height; }
};

struct WindowDesign {
  std::string_view caption;
  // The window's place on the screen and its outer size, frame and title bar included.
  int left;
  int top;
  int outer_width;
  int outer_height;
  // The client area those give with the frame of the system it was designed on.
  int client_width;
  int client_height;
  // The area the controls need: below that, the window scrolls. The status bar counts in the
  // height, since it is docked below the controls.
  int extent_width;
  int extent_height;
  int status_bar_height;
  std::string_view status_text;
  int status_panel_width;  // the least width of the one panel, which reaches the bar's end
  std::string_view font_name;
  int font_points;
  int list_item_height;
  int progress_maximum;  // the progress bar's range at start is 0 to this
};

inline constexpr WindowDesign kMainWindow = {
    .caption = kApplicationTitle,
    .left = 192,
    .top = 111,
    .outer_width = 617,
    .outer_height = 335,
    .client_width = 609,
    .client_height = 304,
    .extent_width = 601,
    .extent_height = 292,
    .status_bar_height = 19,
    .status_text = "ver 1.0 by Tamrisk",
    .status_panel_width = 50,
    .font_name = "MS Sans Serif",
    .font_points = 8,
    .list_item_height = 13,
    .progress_maximum = 100,
};

// In the order the window creates them.
inline constexpr ControlDesign kControls[] = {
    {ControlKind::kLabel, "Label1", 8, 8, 39, 13, "Откуда:", 0, TextAlignment::kRight},
    {ControlKind::kLabel, "Label2", 22, 32, 27, 13, "Куда:", 0, TextAlignment::kRight},
    {ControlKind::kLabel, "Label3", 224, 56, 50, 13, "Найдено: ", 0, TextAlignment::kLeft},
    {ControlKind::kLabel, "Label4", 192, 80, 86, 13, "Преобразовано: ", 0, TextAlignment::kLeft},
    {ControlKind::kLabel, "Label5", 288, 56, 41, 13, "0", 0, TextAlignment::kLeft},
    {ControlKind::kLabel, "Label6", 288, 80, 41, 13, "0", 0, TextAlignment::kLeft},
    {ControlKind::kListBox, "ListBox1", 8, 56, 177, 217, "", 1, TextAlignment::kLeft},
    {ControlKind::kButton, "Button1", 472, 224, 129, 25, "Преобразовать логи", 2,
     TextAlignment::kLeft},
    {ControlKind::kEdit, "Edit1", 48, 8, 553, 21,
     "C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
     "папка (2)",
     3, TextAlignment::kLeft},
    {ControlKind::kEdit, "Edit2", 48, 32, 553, 21,
     "C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
     "папка (3)",
     4, TextAlignment::kLeft},
    {ControlKind::kButton, "Button2", 336, 224, 129, 25, "Просмотртеть список", 5,
     TextAlignment::kLeft},
    {ControlKind::kProgressBar, "ProgressBar1", 192, 256, 409, 15, "", 0, TextAlignment::kLeft},
};

// The control of that name; std::out_of_range for a name the design does not have.
const ControlDesign& DesignOf(std::string_view name);

// The controls that take the focus from the keyboard, in the order Tab visits them.
std::vector<const ControlDesign*> TabOrder();

}  // namespace ravelin::ui
