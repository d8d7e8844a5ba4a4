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
// Every control of the original form traces back to it by a name its designer would have given:
// the kind's name and a number, no two alike; only buttons have a click handler, named after
// the button. Controls the original lacked have neither.
TEST(DesignTest, OriginalNamesTraceEveryOriginalControl) {
  const auto kind_name = [](ControlKind kind) -> std::string {
    switch (kind) {
      case ControlKind::kLabel:
        return "Label";
      case ControlKind::kEdit:
        return "Edit";
      case ControlKind::kListBox:
        return "ListBox";
      case ControlKind::kButton:
        return "Button";
      case ControlKind::kProgressBar:
        return "ProgressBar";
    }
    return "";
  };
  std::set<std::string_view> names;
  for (const ControlDesign& design : kControls) {
    const std::string name(design.original_name);
    if (design.control == Control::kSourcePicker || design.control == Control::kDestinationPicker) {
      EXPECT_EQ(name, "");
      EXPECT_EQ(design.original_handler, "");
      continue;
    }
    const std::string kind = kind_name(design.kind);
    EXPECT_EQ(name.substr(0, kind.size()), kind);
    EXPECT_TRUE(name.size() > kind.size() &&
                std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kind.size()), name.end(),
                            [](char c) { return c >= '0' && c <= '9'; }))
        << name;
    EXPECT_TRUE(names.insert(design.original_name).second) << name << " twice";
    EXPECT_EQ(design.original_handler, design.kind == ControlKind::kButton ? name + "Click" : "")
        << name;
  }
  // The two handlers the original's behaviour is described by: the run and the listing.
  EXPECT_EQ(DesignOf(Control::kConvertButton).original_handler, "Button1Click");
  EXPECT_EQ(DesignOf(Control::kListButton).original_handler, "Button2Click");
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
