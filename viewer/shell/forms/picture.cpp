#include "viewer/shell/forms/picture.h"

#include <QImageReader>

#include "platform/paths.h"

namespace viewer::forms {

QImage LoadPicture(const std::string& dos_path) {
  return PictureFile(dos_path).Read(QSize());
}

PictureFile::PictureFile(const std::string& dos_path) {
  const std::optional<std::string> host =
      dos_path.empty() ? std::nullopt : platform::HostPath(dos_path);
  if (!host) return;
  reader_ = std::make_unique<QImageReader>(QString::fromStdString(*host));
  reader_->setAutoTransform(true);
  // The header gives the size as stored; a quarter turn makes it upright.
  const QSize stored = reader_->size();
  if (stored.isEmpty()) return;
  turned_ = reader_->transformation() & QImageIOHandler::TransformationRotate90;
  natural_size_ = turned_ ? stored.transposed() : stored;
}

PictureFile::~PictureFile() = default;

QImage PictureFile::Read(QSize size) {
  if (!reader_) return {};
  const bool smaller = !size.isEmpty() && size.width() <= natural_size_.width() &&
                       size.height() <= natural_size_.height() && size != natural_size_;
  if (smaller) {
    // The decoder scales the picture as stored, before it is turned upright.
    reader_->setScaledSize(turned_ ? size.transposed() : size);
  }
  QImage picture = reader_->read();
  reader_.reset();
  return picture;
}

}  // namespace viewer::forms
