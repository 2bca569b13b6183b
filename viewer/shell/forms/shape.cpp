/*
 * Draws a rectangular outline in the palette's WindowText colour as four filled strips, each
 * border_width_ pixels thick, with the corners covered twice; mouse events pass through to what
 * lies beneath.
 */
#include "viewer/shell/forms/shape.h"

#include <QPainter>

namespace viewer::forms {

Shape::Shape(QWidget* parent) : Control(parent, Kind::LightWeight) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::SetBorderWidth(int pixels) {
  border_width_ = pixels;
  update();
}

void Shape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor colour = palette().color(QPalette::WindowText);
  const int w = border_width_;
  painter.fillRect(0, 0, width(), w, colour);
  painter.fillRect(0, height() - w, width(), w, colour);
  painter.fillRect(0, 0, w, height(), colour);
  painter.fillRect(width() - w, 0, w, height(), colour);
}

}  // namespace viewer::forms
