// title_probe: starts the viewer as yesaria's main() does, on a display of the given size, and
// writes two lines to stdout: "drawn" once the title picture has been painted, then "peak_kb N"
// with the peak resident memory after the intro's five ticks (the menu on the second picture).
// viewer_bench runs it in a fresh process per measurement.
//
//   title_probe WIDTH_TWIPS HEIGHT_TWIPS
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/qt/qt_user_interface.h"
#include "viewer/screens/form1.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace {

// Ends `loop` just after the first paint of the watched widget has finished.
class FirstPaint : public QObject {
 public:
  explicit FirstPaint(QEventLoop& loop) : loop_(loop) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) QTimer::singleShot(0, &loop_, &QEventLoop::quit);
    return false;
  }

 private:
  QEventLoop& loop_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: title_probe WIDTH_TWIPS HEIGHT_TWIPS\n");
    return 2;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("yesaria");
  platform::DesktopUi message_boxes;
  viewer::forms::Runtime runtime;
  runtime.SetScreenSize(std::strtof(argv[1], nullptr), std::strtof(argv[2], nullptr));
  viewer::Program program(runtime);

  QEventLoop loop;
  FirstPaint first_paint(loop);
  viewer::Form1& title = program.form1();
  title.Image1.installEventFilter(&first_paint);
  program.Start();
  loop.exec();
  std::printf("drawn\n");
  std::fflush(stdout);

  for (int tick = 0; tick < 5; ++tick)
    title.Timer1.Elapse();
  title.repaint();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak_kb %ld\n", usage.ru_maxrss);
  return 0;
}
