// catalogue_probe: the viewer's own code, started as yesaria's main() starts it, driven through
// its intro and a click on "Catálogo" as a visitor would. It prints the data folder it found and
// the catalogue tree it read, one node a line, and saves a picture of the catalogue screen.
// The portable-disc test runs it inside a root that holds nothing but the disc and the system
// libraries, with the environment the launcher gave the viewer.
//
//   catalogue_probe SCREENSHOT.png
#include <QApplication>
#include <QMouseEvent>
#include <cstdio>

#include "platform/qt/plugin_folder.h"
#include "platform/qt/qt_user_interface.h"
#include "viewer/screens/form1.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace {

void Click(QWidget& widget) {
  const QPointF centre = QRectF(widget.rect()).center();
  const QPointF global = widget.mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  QApplication::sendEvent(&widget, &release);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: catalogue_probe SCREENSHOT.png\n");
    return 2;
  }
  platform::UsePluginFolderFromEnvironment();
  QApplication application(argc, argv);
  QApplication::setApplicationName("yesaria");
  platform::DesktopUi message_boxes;
  viewer::forms::Runtime runtime;
  viewer::Program program(runtime);
  program.Start();
  std::printf("data folder: %s\n", program.module1.DataFolder.c_str());

  // The intro's five ticks bring up the menu.
  for (int tick = 0; tick < 5; ++tick)
    program.form1().Timer1.Elapse();
  Click(program.form1().Label2);
  QApplication::processEvents();

  viewer::Form2& catalogue = program.form2();
  for (int position = 1; position <= catalogue.TreeView1.Count(); ++position)
    std::printf("node: %s\n", catalogue.TreeView1.Node(position).Text().toStdString().c_str());
  if (!catalogue.grab().save(QString::fromLocal8Bit(argv[1]))) {
    std::fprintf(stderr, "catalogue_probe: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
