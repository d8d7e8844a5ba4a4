#include "ui/design.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ravelin::ui {

const ControlDesign& DesignOf(std::string_view name) {
  for (const ControlDesign& control : kControls) {
    if (control.name == name) {
      return control;
    }
  }
  throw std::out_of_range("no control " + std::string(name) + " in the design");
}

std::vector<const ControlDesign*> TabOrder() {
  std::vector<const ControlDesign*> order;
  for (const ControlDesign& control : kControls) {
    if (control.tab_order > 0) {
      order.push_back(&control);
    }
  }
  std::sort(order.begin(), order.end(), [](const ControlDesign* a, const ControlDesign* b) {
    return a->tab_order < b->tab_order;
  });
  return order;
}

}  // namespace ravelin::ui
