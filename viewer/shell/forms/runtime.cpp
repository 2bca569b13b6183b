/*
 * Holds the program's display size, pointer, end flag and active screen. Form calls BringToFront
 * and Forget as screens show and hide, and shown_ keeps the front screen last, so Forget can hand
 * activation to the one behind. An application-wide event filter, installed at construction, turns
 * mouse presses into activations.
 */
#include "viewer/shell/forms/runtime.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "platform/user_interface.h"
#include "viewer/shell/forms/form.h"
#include "viewer/shell/forms/mouse_pointer.h"
#include "viewer/shell/forms/twips.h"

namespace viewer::forms {

Runtime::Runtime() {
  QCoreApplication::instance()->installEventFilter(this);
}

Runtime::~Runtime() {
  // Resetting to the default pops any hourglass override still pushed.
  SetMousePointer(kDefaultPointer);
}

float Runtime::ScreenWidth() const {
  if (screen_size_) return screen_size_->first;
  return ToTwips(QGuiApplication::primaryScreen()->geometry().width());
}

float Runtime::ScreenHeight() const {
  if (screen_size_) return screen_size_->second;
  return ToTwips(QGuiApplication::primaryScreen()->geometry().height());
}

void Runtime::SetScreenSize(float width, float height) {
  screen_size_ = {width, height};
}

// The hourglass is one override cursor for the whole application, set once and removed once.
void Runtime::SetMousePointer(int pointer) {
  // Only changes into and out of the hourglass touch the override cursor, so setting 11 twice
  // pushes it once and a single later change pops it.
  const bool was_busy = pointer_ == kHourglass;
  const bool busy = pointer == kHourglass;
  pointer_ = pointer;
  if (busy && !was_busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  if (!busy && was_busy) QGuiApplication::restoreOverrideCursor();
}

void Runtime::MsgBox(const QString& text) {
  platform::Ui().ShowMessage(text.toStdString(), QCoreApplication::applicationName().toStdString(),
                             platform::MessageIcon::None);
}

void Runtime::End() {
  ended_ = true;
  QCoreApplication::exit(0);
}

void Runtime::BringToFront(Form& form) {
  // Erasing first keeps each form in shown_ only once, moved to the back.
  std::erase(shown_, &form);
  shown_.push_back(&form);
  form.raise();
  form.activateWindow();
  // Activate is raised only when the active screen actually changes.
  if (active_ == &form) return;
  active_ = &form;
  emit form.Activate();
}

void Runtime::Forget(Form& form) {
  std::erase(shown_, &form);
  if (active_ != &form) return;
  active_ = nullptr;
  if (!shown_.empty()) BringToFront(*shown_.back());
}

// A press of a mouse button inside a screen that is not the active one activates it, before the
// control under the pointer sees the press.
bool Runtime::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* form = dynamic_cast<Form*>(static_cast<QWidget*>(watched)->window());
    if (form && form != active_ && std::ranges::find(shown_, form) != shown_.end()) {
      BringToFront(*form);
    }
  }
  // Returning false lets the press go on to the control under the pointer.
  return false;
}

}  // namespace viewer::forms
