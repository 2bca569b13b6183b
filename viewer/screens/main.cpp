// yesaria, the catalogue viewer. It takes nothing from its command line: the title screen
// starts everything when it is loaded.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/folders.h"
#include "platform/qt/plugin_folder.h"
#include "platform/qt/qt_user_interface.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace {

// Whether Qt has somewhere to show the windows: a display, or a platform named in
// QT_QPA_PLATFORM that needs none (offscreen, vnc, ...).
bool WindowsCanShow() {
  if (platform::DisplayPresent()) return true;
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  return qpa != nullptr && qpa[0] != '\0' && std::strncmp(qpa, "xcb", 3) != 0 &&
         std::strncmp(qpa, "wayland", 7) != 0;
}

}  // namespace

int main(int, char** argv) {
  if (!WindowsCanShow()) {
    std::fputs("yesaria: no display: set DISPLAY, or run it under xvfb-run\n", stderr);
    return 1;
  }
  platform::SetRuntimeFolderIfMissing();
  platform::UsePluginFolderFromEnvironment();
  // The arguments are not the viewer's business, nor Qt's: Qt would read options such as
  // -reverse or -platform from them. It gets the program's name alone.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication application(qt_argc, qt_argv);
  QApplication::setApplicationName("yesaria");
  platform::DesktopUi message_boxes;

  viewer::forms::Runtime runtime;
  viewer::Program program(runtime);
  program.Start();
  return runtime.Ended() ? 0 : QApplication::exec();
}
