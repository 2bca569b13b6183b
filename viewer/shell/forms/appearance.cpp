/*
 * Builds the screen colours and fonts from the platform palette and point sizes.
 */
#include "viewer/shell/forms/appearance.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>

namespace viewer::forms {

QColor FaceColour() {
  return QGuiApplication::palette().color(QPalette::Button);
}

QFont ScreenFont(const QString& name, double points, int style) {
  QFont font(name);
  // 12 points gives 12 × 96 / 72 = 16 pixels; 10 points gives 13.33, rounded to 13.
  font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
  font.setWeight((style & kBold) ? QFont::Bold : QFont::Normal);
  font.setItalic(style & kItalic);
  font.setUnderline(style & kUnderline);
  return font;
}

}  // namespace viewer::forms
