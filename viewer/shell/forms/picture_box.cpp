/*
 * A windowed box that fills its background from its palette and whose size follows a picture's
 * natural size in pixels, converted to twips; the picture is drawn stretched into that
 * natural-size rectangle at the top left.
 */
#include "viewer/shell/forms/picture_box.h"

#include <QPainter>

#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

PictureBox::PictureBox(QWidget* parent) : Control(parent, Kind::Windowed) {
  setAutoFillBackground(true);
  SetBackColor(FaceColour());
}

void PictureBox::SetPicture(const QImage& picture) {
  // An empty picture only clears the drawing; the box keeps its size and natural_size_.
  if (picture.isNull()) {
    picture_ = picture;
    update();
  } else {
    SetPicture(picture, picture.size());
  }
}

void PictureBox::SetPicture(const QImage& picture, QSize natural_size) {
  picture_ = picture;
  natural_size_ = natural_size;
  SetWidth(ToTwips(natural_size.width()));
  SetHeight(ToTwips(natural_size.height()));
  update();
}

void PictureBox::SetBackColor(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour);
  setPalette(palette);
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (!picture_.isNull()) QPainter(this).drawImage(QRect(QPoint(), natural_size_), picture_);
}

}  // namespace viewer::forms
