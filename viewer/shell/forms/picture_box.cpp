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
  picture_ = picture;
  if (!picture_.isNull()) {
    SetWidth(ToTwips(picture_.width()));
    SetHeight(ToTwips(picture_.height()));
  }
  update();
}

void PictureBox::SetBackColor(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour);
  setPalette(palette);
}

void PictureBox::paintEvent(QPaintEvent*) {
  if (!picture_.isNull()) QPainter(this).drawImage(0, 0, picture_);
}

}  // namespace viewer::forms
