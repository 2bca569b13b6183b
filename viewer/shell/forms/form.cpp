/*
 * Loads a screen on its first Show, hides it instead of closing it, and lays its window out from
 * twips. The frame is dropped when the screen covers the display. The runtime is told of each
 * screen brought to the front and of each screen hidden or destroyed.
 */
#include "viewer/shell/forms/form.h"

#include <QCloseEvent>

#include "viewer/shell/forms/mouse_pointer.h"
#include "viewer/shell/forms/runtime.h"
#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

Form::Form(Runtime& runtime) : QWidget(nullptr), runtime_(runtime) {
  // Needed so the Window colour that Design sets is painted as the background.
  setAutoFillBackground(true);
}

Form::~Form() {
  // The runtime keeps no reference to a screen that is gone.
  runtime_.Forget(*this);
}

void Form::Show() {
  if (!loaded_) {
    loaded_ = true;
    emit Load();
    // When a Load handler ended the program, the screen stays hidden.
    if (runtime_.Ended()) return;
  }
  show();
  runtime_.BringToFront(*this);
}

void Form::Hide() {
  hide();
  runtime_.Forget(*this);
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
  // For example, a 15360-twip display and a 9600-twip width give a Left of 2880.
  Place((runtime_.ScreenWidth() - width) / 2, (runtime_.ScreenHeight() - height) / 2, width,
        height);
}

void Form::closeEvent(QCloseEvent* event) {
  // Ignoring the event keeps Qt from closing the window; Hide keeps every state.
  event->ignore();
  Hide();
}

void Form::Layout() {
  const QRect area(ToPixels(Left()), ToPixels(Top()), ToPixels(Width()), ToPixels(Height()));
  const bool covers_display = Left() <= 0 && Top() <= 0 && Width() >= runtime_.ScreenWidth() &&
                              Height() >= runtime_.ScreenHeight();
  if (covers_display != windowFlags().testFlag(Qt::FramelessWindowHint)) {
    // Changing the frame re-creates the window, which hides it.
    const bool shown = isVisible();
    setWindowFlag(Qt::FramelessWindowHint, covers_display);
    if (shown) show();
  }
  if (covers_display) {
    setGeometry(area);
  } else {
    // For a framed window, move places the frame's corner and resize sizes the inner area.
    move(area.topLeft());
    resize(area.size());
  }
}

}  // namespace viewer::forms
