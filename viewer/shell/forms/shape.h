// A rectangle outline drawn inside the control's bounds; the inside stays transparent.
#pragma once

#include "viewer/shell/forms/control.h"

namespace viewer::forms {

class Shape : public Control {
  Q_OBJECT

 public:
  explicit Shape(QWidget* parent);

  // The width of the outline in pixels.
  void SetBorderWidth(int pixels);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int border_width_ = 1;
};

}  // namespace viewer::forms
