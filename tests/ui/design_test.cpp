#include "ui/design.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>

namespace ravelin::ui {
namespace {

TEST(DesignTest, TabVisitsTheFiveControlsInOrder) {
  std::vector<std::string> names;
  for (const ControlDesign* control : TabOrder()) {
    names.emplace_back(control->name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ListBox1", "Button1", "Edit1", "Edit2", "Button2"}));
}

TEST(DesignTest, TheExtentIsWhatTheControlsReach) {
  // Both windows scroll from the extent: it must hold every control and the status bar.
  int right = 0;
  int bottom = 0;
  std::set<std::string_view> names;
  for (const ControlDesign& control : kControls) {
    right = std::max(right, control.Right());
    bottom = std::max(bottom, control.Bottom());
    EXPECT_TRUE(names.insert(control.name).second) << control.name;
  }
  EXPECT_EQ(right, kMainWindow.extent_width);
  EXPECT_EQ(bottom + kMainWindow.status_bar_height, kMainWindow.extent_height);
  EXPECT_LE(kMainWindow.extent_width, kMainWindow.client_width);
  EXPECT_LE(kMainWindow.extent_height, kMainWindow.client_height);
}

TEST(DesignTest, ControlsAreFoundByName) {
  EXPECT_EQ(DesignOf("Label1").alignment, TextAlignment::kRight);
  EXPECT_EQ(DesignOf("Edit2").caption.substr(0, 3), "C:\\");
  EXPECT_THROW(DesignOf("Memo1"), std::out_of_range);
}

}  // namespace
}  // namespace ravelin::ui
