#include "ui/design.h"

#include <algorithm>

namespace ravelin::ui {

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

std::string_view StartText(const ControlDesign& design) {
#ifndef _WIN32
  if (design.kind == ControlKind::kEdit) {
    return {};
  }
#endif
  return design.caption;
}

}  // namespace ravelin::ui
