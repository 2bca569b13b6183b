// extractor: the program the disc starts.
#include <QApplication>
#include <optional>
#include <string>

#include "launcher/application.h"
#include "launcher/class_library.h"
#include "launcher/main_form.h"
#include "launcher/splash.h"
#include "platform/process.h"
#include "platform/qt/qt_user_interface.h"
#include "platform/user_interface.h"

int main(int argc, char** argv) {
  using launcher::Application;
  // Message boxes and the splash need a display; without one, messages go to stderr.
  std::optional<QApplication> qt;
  std::optional<platform::DesktopUi> message_boxes;
  if (platform::DisplayPresent()) {
    qt.emplace(argc, argv);
    message_boxes.emplace();
  }
  const std::string name = launcher::ExtractFileName(platform::ParamStr(0));
  Application.Title = name.substr(0, name.rfind('.'));
  Application.CreateForm(launcher::Form1);
  Application.CreateForm(launcher::SPlash);
  Application.Run();
  const bool failed = launcher::Form1->Failed();
  launcher::SPlash.reset();
  launcher::Form1.reset();
  return failed ? 1 : 0;
}
