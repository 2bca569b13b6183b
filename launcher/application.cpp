/*
 * Implements the launcher's application object: CreateForm and Run wrap each form handler in
 * Guarded, so an exception reaches HandleException, which prefers OnException and otherwise shows
 * the standard error box; Terminate sets a flag that Run checks and posts a Quit event that ends a
 * running Qt loop.
 */
#include "launcher/application.h"

#include <QCoreApplication>

#include "platform/user_interface.h"

namespace launcher {

TApplication Application;

std::string ErrorBoxText(const std::string& message) {
  // A message that already ends in a full stop is kept as it is; "Disk full" becomes "Disk full.",
  // and an empty message becomes ".".
  if (!message.empty() && message.back() == '.') return message;
  return message + ".";
}

void TApplication::Run() {
  if (main_form_ != nullptr) Guarded([this] { main_form_->DoShow(); });
  // Only a Qt event loop has windows to serve; the launcher's own form shows none.
  if (!terminated_ && QCoreApplication::instance() != nullptr) QCoreApplication::exec();
}

void TApplication::Terminate() {
  // The flag is set before anything else, so a Terminate called from the main form's OnShow keeps
  // Run from entering the loop at all.
  terminated_ = true;
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
}

void TApplication::ProcessMessages() {
  platform::Ui().ProcessMessages();
}

void TApplication::HandleException(const std::exception& e) {
  if (OnException) {
    OnException(e);
  } else {
    ShowException(e);
  }
}

void TApplication::ShowException(const std::exception& e) {
  platform::Ui().ShowMessage(ErrorBoxText(e.what()), Title, platform::MessageIcon::Error);
}

}  // namespace launcher
