// A picture control that stretches its picture to its own size. It draws nothing where it has
// no picture, so whatever lies behind it shows through.
#pragma once

#include <QImage>
#include <QPixmap>

#include "viewer/shell/forms/control.h"

namespace viewer::forms {

class Image : public Control {
  Q_OBJECT

 public:
  explicit Image(QWidget* parent);

  const QImage& Picture() const { return picture_; }
  void SetPicture(const QImage& picture);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  QPixmap scaled_;  // the picture at the control's current pixel size, made when first drawn
};

}  // namespace viewer::forms
