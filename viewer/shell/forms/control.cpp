#include "viewer/shell/forms/control.h"

#include <algorithm>

#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

Control::Control(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind) {
  Layout();
}

// Both edges are rounded, not the size, so controls that meet in twips meet on screen.
void Control::Layout() {
  const int x = ToPixels(Left());
  const int y = ToPixels(Top());
  setGeometry(x, y, std::max(0, ToPixels(Left() + Width()) - x),
              std::max(0, ToPixels(Top() + Height()) - y));
}

void StackFrontToBack(const std::vector<Control*>& front_to_back) {
  for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it)
    (*it)->raise();
  for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it) {
    if ((*it)->ControlKind() == Control::Kind::Windowed) (*it)->raise();
  }
}

}  // namespace viewer::forms
