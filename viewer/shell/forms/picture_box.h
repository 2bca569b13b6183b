// A picture box: a windowed box with a background colour that may hold other controls, and
// that takes the natural size of a picture given to it (drawn at its top left, unscaled).
#pragma once

#include <QColor>
#include <QImage>

#include "viewer/shell/forms/control.h"

namespace viewer::forms {

class PictureBox : public Control {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent);

  const QImage& Picture() const { return picture_; }
  // A picture with content resizes the box to its natural size; an empty one leaves the size.
  void SetPicture(const QImage& picture);
  void SetBackColor(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
};

}  // namespace viewer::forms
