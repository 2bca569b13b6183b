/*
 * Stretches the set picture over the control, rebuilding the cached pixmap only when the control's
 * pixel size differs from it; setting a picture drops the cache.
 */
#include "viewer/shell/forms/image.h"

#include <QPainter>

namespace viewer::forms {

Image::Image(QWidget* parent) : Control(parent, Kind::LightWeight) {}

void Image::SetPicture(const QImage& picture) {
  picture_ = picture;
  scaled_ = QPixmap();
  update();
}

void Image::paintEvent(QPaintEvent*) {
  if (picture_.isNull() || size().isEmpty()) return;
  if (scaled_.size() != size()) {
    scaled_ = QPixmap::fromImage(
        picture_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  }
  QPainter(this).drawPixmap(0, 0, scaled_);
}

}  // namespace viewer::forms
