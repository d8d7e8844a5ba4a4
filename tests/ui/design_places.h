// Whether a window's controls are where the design table puts them, for the window tests of
// every toolkit.
#pragma once

#include <string>

#include "ui/design.h"

namespace ravelin::test {

// A control as a window shows it: its place in pixels relative to the page of controls, and the
// width its text takes in its font.
struct ShownControl {
  int left;
  int top;
  int width;
  int height;
  int text_width;
};

// Whether a control is where the design puts it. A label is as wide as its text and keeps its
// right edge when aligned right, its left edge otherwise.
inline bool PlacedAsDesigned(const ui::ControlDesign& design, const ShownControl& shown) {
  if (design.kind != ui::ControlKind::kLabel) {
    return shown.left == design.left && shown.top == design.top && shown.width == design.width &&
           shown.height == design.height;
  }
  const bool keeps_edge = design.alignment == ui::TextAlignment::kRight
                              ? shown.left + shown.width == design.Right()
                              : shown.left == design.left;
  return keeps_edge && shown.top == design.top && shown.height == design.height &&
         shown.width == shown.text_width;
}

// Whether the design itself lets two controls overlap, as its label "Куда:" ends a pixel into
// the destination field: only such two may overlap in a window.
inline bool OverlapInDesign(const ui::ControlDesign& a, const ui::ControlDesign& b) {
  return a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() && b.top < a.Bottom();
}

// The original names of the controls that are not where the design puts them ("#" and its
// place in the table for a control the original lacked), "" when all are; `show(design)` tells
// how the window shows a control.
template <typename Show>
std::string Misplaced(const Show& show) {
  std::string misplaced;
  for (const ui::ControlDesign& design : ui::kControls) {
    if (!PlacedAsDesigned(design, show(design))) {
      misplaced += misplaced.empty() ? "" : ", ";
      if (design.original_name.empty()) {
        misplaced += '#';
        misplaced += std::to_string(static_cast<int>(design.control));
      } else {
        misplaced += design.original_name;
      }
    }
  }
  return misplaced;
}

}  // namespace ravelin::test
