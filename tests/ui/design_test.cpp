#include "ui/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ravelin::ui {
namespace {

TEST(DesignTest, TabVisitsTheOriginalsControlsInOrderThenThePickers) {
  std::vector<Control> order;
  for (const ControlDesign* design : TabOrder()) {
    order.push_back(design->control);
  }
  EXPECT_EQ(order, (std::vector<Control>{Control::kFileList, Control::kConvertButton,
                                         Control::kSourceField, Control::kDestinationField,
                                         Control::kListButton, Control::kSourcePicker,
                                         Control::kDestinationPicker}));
}

// Each folder field gave up its right end to its picker, a button that has no original name.
TEST(DesignTest, EachPickerEndsItsField) {
  for (Control picker : {Control::kSourcePicker, Control::kDestinationPicker}) {
    const ControlDesign& button = DesignOf(picker);
    const ControlDesign& field = DesignOf(FieldOfPicker(picker));
    EXPECT_EQ(PickerOfField(field.control), picker);
    EXPECT_EQ(button.kind, ControlKind::kButton);
    EXPECT_EQ(button.caption, "…");
    EXPECT_EQ(button.original_name, "");
    EXPECT_EQ(button.original_handler, "");
    EXPECT_EQ(button.left, field.Right());
    EXPECT_EQ(button.top, field.top);
    EXPECT_EQ(button.height, field.height);
    EXPECT_EQ(button.Right(), kMainWindow.extent_width);  // where the field ended before
    EXPECT_EQ(field.left, 48);
    EXPECT_FALSE(PickerTitle(picker).empty());
  }
  EXPECT_NE(PickerTitle(Control::kSourcePicker), PickerTitle(Control::kDestinationPicker));
  EXPECT_EQ(FieldOfPicker(Control::kListButton), Control::kListButton);
}

TEST(DesignTest, TheExtentIsWhatTheControlsReach) {
  // Both windows scroll from the extent: it must hold every control and the status bar.
  int right = 0;
  int bottom = 0;
  std::set<std::string_view> names;
  for (const ControlDesign& design : kControls) {
    right = std::max(right, design.Right());
    bottom = std::max(bottom, design.Bottom());
    if (!design.original_name.empty()) {
      EXPECT_TRUE(names.insert(design.original_name).second) << design.original_name;
    }
  }
  EXPECT_EQ(right, kMainWindow.extent_width);
  EXPECT_EQ(bottom + kMainWindow.status_bar_height, kMainWindow.extent_height);
  EXPECT_LE(kMainWindow.extent_width, kMainWindow.client_width);
  EXPECT_LE(kMainWindow.extent_height, kMainWindow.client_height);
}

// What each control is for, traced back to the original form's names.
TEST(DesignTest, ControlsKeepTheOriginalNames) {
  struct Case {
    Control control;
    std::string_view name;
    std::string_view handler;
  };
  const Case cases[] = {{Control::kSourceLabel, "Label1", ""},
                        {Control::kFoundCounter, "Label5", ""},
                        {Control::kConvertedCounter, "Label6", ""},
                        {Control::kFileList, "ListBox1", ""},
                        {Control::kSourceField, "Edit1", ""},
                        {Control::kDestinationField, "Edit2", ""},
                        {Control::kConvertButton, "Button1", "Button1Click"},
                        {Control::kListButton, "Button2", "Button2Click"}};
  for (const Case& c : cases) {
    EXPECT_EQ(DesignOf(c.control).original_name, c.name);
    EXPECT_EQ(DesignOf(c.control).original_handler, c.handler) << c.name;
  }
  EXPECT_EQ(DesignOf(Control::kSourceLabel).alignment, TextAlignment::kRight);
  EXPECT_EQ(DesignOf(Control::kDestinationField).caption.substr(0, 3), "C:\\");
}

// The original's folders are its author's: the fields start empty, for the window to fill with
// the folders last used.
TEST(DesignTest, FoldersStartEmpty) {
  for (Control field : {Control::kSourceField, Control::kDestinationField}) {
    EXPECT_EQ(StartText(DesignOf(field)), "");
  }
  EXPECT_EQ(StartText(DesignOf(Control::kSourcePicker)), "…");
  EXPECT_EQ(StartText(DesignOf(Control::kConvertButton)), "Преобразовать логи");
}

}  // namespace
}  // namespace ravelin::ui
