// A text label. It may be clear (the screen or picture behind it shows between the letters),
// may fit its text (its size follows the text in its font whenever the text or font changes),
// and raises Click when the visitor clicks it, unless it is disabled: a disabled label is drawn
// greyed and raises nothing.
#pragma once

#include <QColor>
#include <QString>

#include "viewer/shell/forms/control.h"

namespace viewer::forms {

class Label : public Control {
  Q_OBJECT

 public:
  explicit Label(QWidget* parent);

  const QString& Caption() const { return caption_; }
  void SetCaption(const QString& caption);

  void SetForeColor(const QColor& colour);
  void SetBackColor(const QColor& colour);
  void SetClear(bool clear);
  void SetFits(bool fits);
  // Centred text that wraps within the label's rectangle (for a paragraph).
  void SetCentredParagraph(bool paragraph);

 signals:
  void Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void FitText();

  QString caption_;
  bool clear_ = false;
  bool fits_ = false;
  bool paragraph_ = false;
  bool pressed_ = false;
};

}  // namespace viewer::forms
