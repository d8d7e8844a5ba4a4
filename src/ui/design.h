// The main window's design, shared by every window toolkit: where each control sits, what it
// says, the tab order, the window's own settings and the status bar. Plain data, so that the Qt
// window and the Win32 window are built from the same table and cannot drift apart.
#pragma once

#include <string_view>
#include <vector>

namespace ravelin::ui {

// The application title: the window caption and the caption of the failure report.
inline constexpr char kApplicationTitle[] = "Ravelin";

// The window's controls by what they are for, in the order the window creates them (the order
// of kControls).
enum class Control {
  kSourceLabel,       // names the source field
  kDestinationLabel,  // names the destination field
  kFoundCaption,      // names the found counter
  kConvertedCaption,  // names the converted counter
  kFoundCounter,      // how many histories the listing found
  kConvertedCounter,  // how many of them the run has converted
  kFileList,          // the histories found: the run's work list
  kConvertButton,     // lists and converts
  kSourceField,       // the folder the histories are read from
  kDestinationField,  // the folder the converted files go to
  kListButton,        // lists without converting
  kProgressBar,       // the run's progress, a step for each file
  // Added to the original: the buttons that choose the source folder and the destination folder
  // in the system's folder dialog.
  kSourcePicker,
  kDestinationPicker,
};

enum class ControlKind { kLabel, kEdit, kListBox, kButton, kProgressBar };
enum class TextAlignment { kLeft, kRight };

// One control. Places and sizes are pixels at 96 dpi relative to the client area; captions
// are UTF-8.
struct ControlDesign {
  Control control;
  ControlKind kind;
  // The names the original form designer gave the control and, for a button, its click
  // handler: kept to trace a control back to the original window, never to look one up.
  std::string_view original_name;
  std::string_view original_handler;
  int left;
  int top;
  int width;
  int height;
  // A label's or button's caption; for a folder field, the original's default text (kept for
  // tracing: the fields start with the folders last used, StartText).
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

// In the order the window creates them, which is Control's order.
inline constexpr ControlDesign kControls[] = {
    {Control::kSourceLabel, ControlKind::kLabel, "Label1", "", 8, 8, 39, 13, "Откуда:", 0,
     TextAlignment::kRight},
    {Control::kDestinationLabel, ControlKind::kLabel, "Label2", "", 22, 32, 27, 13, "Куда:", 0,
     TextAlignment::kRight},
    {Control::kFoundCaption, ControlKind::kLabel, "Label3", "", 224, 56, 50, 13, "Найдено: ", 0,
     TextAlignment::kLeft},
    {Control::kConvertedCaption, ControlKind::kLabel, "Label4", "", 192, 80, 86, 13,
     "Преобразовано: ", 0, TextAlignment::kLeft},
    {Control::kFoundCounter, ControlKind::kLabel, "Label5", "", 288, 56, 41, 13, "0", 0,
     TextAlignment::kLeft},
    {Control::kConvertedCounter, ControlKind::kLabel, "Label6", "", 288, 80, 41, 13, "0", 0,
     TextAlignment::kLeft},
    {Control::kFileList, ControlKind::kListBox, "ListBox1", "", 8, 56, 177, 217, "", 1,
     TextAlignment::kLeft},
    {Control::kConvertButton, ControlKind::kButton, "Button1", "Button1Click", 472, 224, 129, 25,
     "Преобразовать логи", 2, TextAlignment::kLeft},
    {Control::kSourceField, ControlKind::kEdit, "Edit1", "", 48, 8, 530, 21,
     "C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
     "папка (2)",
     3, TextAlignment::kLeft},
    {Control::kDestinationField, ControlKind::kEdit, "Edit2", "", 48, 32, 530, 21,
     "C:\\Documents and Settings\\Администратор\\Рабочий стол\\Тарвик\\Новая папка (9)\\Новая "
     "папка (3)",
     4, TextAlignment::kLeft},
    {Control::kListButton, ControlKind::kButton, "Button2", "Button2Click", 336, 224, 129, 25,
     "Просмотртеть список", 5, TextAlignment::kLeft},
    {Control::kProgressBar, ControlKind::kProgressBar, "ProgressBar1", "", 192, 256, 409, 15, "", 0,
     TextAlignment::kLeft},
    // Added to the original: each folder field gives up its right end to a button that opens
    // the system's folder dialog. Tab reaches them after the original's controls.
    {Control::kSourcePicker, ControlKind::kButton, "", "", 578, 8, 23, 21, "…", 6,
     TextAlignment::kLeft},
    {Control::kDestinationPicker, ControlKind::kButton, "", "", 578, 32, 23, 21, "…", 7,
     TextAlignment::kLeft},
};

// Whether each control's place in kControls is its value in Control, as DesignOf needs.
constexpr bool TableFollowsControlOrder() {
  int index = 0;
  for (const ControlDesign& design : kControls) {
    if (static_cast<int>(design.control) != index++) {
      return false;
    }
  }
  return index == static_cast<int>(Control::kDestinationPicker) + 1;
}
static_assert(TableFollowsControlOrder(), "kControls lists every Control once, in order");

// The design of a control.
constexpr const ControlDesign& DesignOf(Control control) {
  return kControls[static_cast<int>(control)];
}

// The controls that take the focus from the keyboard, in the order Tab visits them.
std::vector<const ControlDesign*> TabOrder();

// What a control shows when the window opens: its caption; nothing for a folder field, which
// the window fills with the folders last used (folder_memory.h), if any.
std::string_view StartText(const ControlDesign& design);

// The folder field a picker button fills, and the picker button of a folder field; a control
// that is neither gives itself.
constexpr Control FieldOfPicker(Control picker) {
  switch (picker) {
    case Control::kSourcePicker:
      return Control::kSourceField;
    case Control::kDestinationPicker:
      return Control::kDestinationField;
    default:
      return picker;
  }
}
constexpr Control PickerOfField(Control field) {
  switch (field) {
    case Control::kSourceField:
      return Control::kSourcePicker;
    case Control::kDestinationField:
      return Control::kDestinationPicker;
    default:
      return field;
  }
}

// The title of the folder dialog a picker opens (UTF-8).
std::string_view PickerTitle(Control picker);

}  // namespace ravelin::ui
