// yesaria, the catalogue viewer. It takes nothing from its command line: the title screen
// starts everything when it is loaded.
#include <QApplication>

#include "platform/qt/qt_user_interface.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setApplicationName("yesaria");
  platform::DesktopUi message_boxes;

  viewer::forms::Runtime runtime;
  viewer::Program program(runtime);
  program.Start();
  return runtime.Ended() ? 0 : QApplication::exec();
}
