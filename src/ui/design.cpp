/*
 * Answers what the table alone does not: which controls Tab visits and in what order, a control's
 * first text, and a folder dialog's title.
 */
#include "ui/design.h"

#include <algorithm>

namespace ravelin::ui {

std::vector<const ControlDesign*> TabOrder() {
  std::vector<const ControlDesign*> order;
  for (const ControlDesign& control : kControls) {
    if (control.tab_order > 0) {
      // Points into kControls, which lasts as long as the program, so callers may keep it.
      order.push_back(&control);
    }
  }
  std::sort(order.begin(), order.end(), [](const ControlDesign* a, const ControlDesign* b) {
    return a->tab_order < b->tab_order;
  });
  return order;
}

std::string_view StartText(const ControlDesign& design) {
  if (design.kind == ControlKind::kEdit) {
    return {};
  }
  return design.caption;
}

std::string_view PickerTitle(Control picker) {
  return FieldOfPicker(picker) == Control::kDestinationField ? "Куда: папка для историй QIP"
                                                             : "Откуда: папка с историями DiChat";
}

}  // namespace ravelin::ui
