/*
 * Shows a picture in a frameless, topmost Qt window that is built on the first ShowPicture and
 * reused afterwards; later calls only swap the pixmap and centre the window again.
 */
#include "launcher/splash.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <optional>

#include "platform/paths.h"

namespace launcher {

std::unique_ptr<TSPlash> SPlash;

namespace {
constexpr int kClientWidth = 392;
constexpr int kClientHeight = 216;
}  // namespace

TSPlash::TSPlash() = default;
TSPlash::~TSPlash() = default;

bool TSPlash::Available() {
  // A QCoreApplication without widgets, or no application object at all, gives false.
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

void TSPlash::ShowPicture(const std::string& file_name) {
  QPixmap picture;
  std::optional<std::string> host = platform::HostPath(file_name);
  // The picture is loaded first, so a path with no host form or an unreadable image throws without
  // creating or changing the window.
  if (!host || !picture.load(QString::fromStdString(*host)))
    throw EInvalidGraphic("Bitmap image is not valid");
  if (!window_) {
    window_ =
        std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window_->setWindowTitle("SPlash");
    window_->setFixedSize(kClientWidth, kClientHeight);
    // The label is a child of the window, and Qt deletes it with its parent; that is why image_ is
    // a plain pointer.
    image_ = new QLabel(window_.get());
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    image_->setGeometry(0, 0, kClientWidth, kClientHeight);
  }
  image_->setPixmap(picture);
  // Example: a 1920x1080 screen at the origin has centre (959,539) and the window's rect centre is
  // (195,107), so the window moves to (764,432).
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window_->move(screen->geometry().center() - window_->rect().center());
  window_->show();
}

}  // namespace launcher
