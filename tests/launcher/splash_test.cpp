// The splash form, offscreen: "wait.bmp" at the top left of a borderless window that stays on
// top, centred on the screen; a file that is no picture is refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QScreen>

#include "launcher/splash.h"
#include "tests/temp_tree.h"

namespace {

TEST(Splash, ShowsThePictureInACentredBorderlessWindow) {
  EXPECT_FALSE(launcher::TSPlash::Available());  // no display: no splash
  int argc = 1;
  char name[] = "launcher_tests";
  char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  ASSERT_TRUE(launcher::TSPlash::Available());

  tests::TempTree tree;
  tests::ScopedEnv drives("YESARIA_DRIVES", "C=" + tree.root());
  QImage picture(100, 50, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(tree.Path("wait.bmp")), "BMP"));
  tree.File("broken.bmp", "BM but nothing else");

  launcher::TSPlash splash;
  EXPECT_THROW(
      {
        try {
          splash.ShowPicture(R"(C:\broken.bmp)");
        } catch (const launcher::EInvalidGraphic& e) {
          EXPECT_EQ(e.Message(), "Bitmap image is not valid");
          throw;
        }
      },
      launcher::EInvalidGraphic);

  splash.ShowPicture(R"(C:\WAIT.BMP)");
  QWidget* window = splash.Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->size(), QSize(392, 216));
  EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_EQ(window->geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
  EXPECT_EQ(splash.Image1()->pos(), QPoint(0, 0));
  const QImage shown = splash.Image1()->pixmap().toImage();
  EXPECT_EQ(shown.size(), QSize(100, 50));
  EXPECT_EQ(shown.pixelColor(10, 10), QColor(Qt::red));
}

}  // namespace
