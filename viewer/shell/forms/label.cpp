#include "viewer/shell/forms/label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

Label::Label(QWidget* parent) : Control(parent, Kind::LightWeight) {
  SetBackColor(FaceColour());
}

void Label::SetCaption(const QString& caption) {
  caption_ = caption;
  FitText();
  update();
}

// The colour holds while the label is enabled; a disabled label keeps the palette's grey.
void Label::SetForeColor(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Active, QPalette::WindowText, colour);
  palette.setColor(QPalette::Inactive, QPalette::WindowText, colour);
  setPalette(palette);
}

void Label::SetBackColor(const QColor& colour) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, colour);
  setPalette(palette);
}

void Label::SetClear(bool clear) {
  clear_ = clear;
  update();
}

void Label::SetFits(bool fits) {
  fits_ = fits;
  FitText();
}

void Label::SetCentredParagraph(bool paragraph) {
  paragraph_ = paragraph;
  update();
}

// A fitting label is exactly as wide as its text and one line high; no text has no width.
void Label::FitText() {
  if (!fits_) return;
  const QFontMetrics metrics(font());
  SetWidth(ToTwips(metrics.horizontalAdvance(caption_)));
  SetHeight(ToTwips(metrics.height()));
}

void Label::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!clear_) painter.fillRect(rect(), palette().color(QPalette::Window));
  const int flags = paragraph_ ? Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap
                               : Qt::AlignLeft | Qt::AlignTop;
  if (!isEnabled()) {
    // Greyed as an engraving: a light copy one pixel down and right, the grey text on top.
    painter.setPen(palette().color(QPalette::Light));
    painter.drawText(rect().translated(1, 1), flags, caption_);
  }
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(rect(), flags, caption_);
}

void Label::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
}

// A click is a press and a release of the left button, both on the label.
void Label::mouseReleaseEvent(QMouseEvent* event) {
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (click && isEnabled()) emit Click();
}

void Label::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) FitText();
  Control::changeEvent(event);
}

}  // namespace viewer::forms
