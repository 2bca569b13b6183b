#include "viewer/shell/forms/control.h"

#include <algorithm>

#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

Control::Control(QWidget* parent, Kind kind) : QWidget(parent), kind_(kind) {
  Layout();
}

void Control::SetLeft(float left) {
  left_ = left;
  Layout();
}

void Control::SetTop(float top) {
  top_ = top;
  Layout();
}

void Control::SetWidth(float width) {
  width_ = width;
  Layout();
}

void Control::SetHeight(float height) {
  height_ = height;
  Layout();
}

void Control::Place(float left, float top, float width, float height) {
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Layout();
}

// Both edges are rounded, not the size, so controls that meet in twips meet on screen.
void Control::Layout() {
  const int x = ToPixels(left_);
  const int y = ToPixels(top_);
  setGeometry(x, y, std::max(0, ToPixels(left_ + width_) - x),
              std::max(0, ToPixels(top_ + height_) - y));
}

void StackFrontToBack(const std::vector<Control*>& front_to_back) {
  for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it)
    (*it)->raise();
  for (auto it = front_to_back.rbegin(); it != front_to_back.rend(); ++it) {
    if ((*it)->ControlKind() == Control::Kind::Windowed) (*it)->raise();
  }
}

}  // namespace viewer::forms
