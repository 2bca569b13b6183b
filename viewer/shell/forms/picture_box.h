// A picture box: a windowed box with a background colour that may hold other controls, and
// that takes the natural size of a picture given to it (drawn at its top left, at that size).
#pragma once

#include <QColor>
#include <QImage>
#include <QSize>

#include "viewer/shell/forms/control.h"

namespace viewer::forms {

class PictureBox : public Control {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent);

  const QImage& Picture() const { return picture_; }
  // A picture with content resizes the box to its natural size; an empty one leaves the size.
  void SetPicture(const QImage& picture);
  // A picture decoded at another size than its natural one (see PictureFile), or not yet
  // decoded (empty): the box takes `natural_size` in pixels, even an empty one, and draws the
  // picture stretched to it.
  void SetPicture(const QImage& picture, QSize natural_size);
  void SetBackColor(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QSize natural_size_;  // in pixels
};

}  // namespace viewer::forms
