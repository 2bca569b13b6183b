#include "viewer/shell/forms/form.h"

#include <QCloseEvent>

#include "viewer/shell/forms/mouse_pointer.h"
#include "viewer/shell/forms/runtime.h"
#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

Form::Form(Runtime& runtime) : QWidget(nullptr), runtime_(runtime) {
  setAutoFillBackground(true);
}

Form::~Form() {
  runtime_.Forget(*this);
}

void Form::Show() {
  if (!loaded_) {
    loaded_ = true;
    emit Load();
    if (runtime_.Ended()) return;
  }
  show();
  runtime_.BringToFront(*this);
}

void Form::Hide() {
  hide();
  runtime_.Forget(*this);
}

void Form::SetLeft(float left) {
  left_ = left;
  Layout();
}

void Form::SetTop(float top) {
  top_ = top;
  Layout();
}

void Form::SetWidth(float width) {
  width_ = width;
  Layout();
}

void Form::SetHeight(float height) {
  height_ = height;
  Layout();
}

void Form::SetMousePointer(int pointer) {
  pointer_ = pointer;
  ShowPointer(*this, pointer);
}

void Form::Design(const QString& caption, const QColor& background, float width, float height) {
  setWindowTitle(caption);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, background);
  setPalette(palette);
  width_ = width;
  height_ = height;
  left_ = (runtime_.ScreenWidth() - width) / 2;
  top_ = (runtime_.ScreenHeight() - height) / 2;
  Layout();
}

void Form::closeEvent(QCloseEvent* event) {
  event->ignore();
  Hide();
}

void Form::Layout() {
  const QRect area(ToPixels(left_), ToPixels(top_), ToPixels(width_), ToPixels(height_));
  const bool covers_display = left_ <= 0 && top_ <= 0 && width_ >= runtime_.ScreenWidth() &&
                              height_ >= runtime_.ScreenHeight();
  if (covers_display != windowFlags().testFlag(Qt::FramelessWindowHint)) {
    // Changing the frame re-creates the window, which hides it.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, covers_display);
    if (shown) show();
  }
  if (covers_display) {
    setGeometry(area);
  } else {
    move(area.topLeft());
    resize(area.size());
  }
}

}  // namespace viewer::forms
