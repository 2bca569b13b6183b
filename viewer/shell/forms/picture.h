// Loading pictures from DOS paths. A picture is a QImage; an empty one shows nothing.
#pragma once

#include <QImage>
#include <QSize>
#include <memory>
#include <string>

class QImageReader;

namespace viewer::forms {

// The picture in the file `dos_path` (JPEG, or any format Qt reads), turned upright as the
// camera's orientation tag says. An empty path gives an empty picture, and so does a file that
// is missing or cannot be decoded: the screens go on without the picture. A picture whose
// header claims more than 100 million pixels, or whose decoding would take more than 192 MB,
// counts as one that cannot be decoded.
QImage LoadPicture(const std::string& dos_path);

// A picture file measured before it is decoded: its natural size comes from its header alone,
// and its pixels are decoded at about the size they are shown. A large JPEG shown small is
// decoded straight at 1/2, 1/4 or 1/8 of its size by libjpeg, far faster than whole.
class PictureFile {
 public:
  explicit PictureFile(const std::string& dos_path);
  ~PictureFile();
  PictureFile(const PictureFile&) = delete;
  PictureFile& operator=(const PictureFile&) = delete;

  // The natural size in pixels, upright (a portrait photograph that the camera stored on its
  // side is taller than wide); empty for a path that is empty, missing or no picture, and for
  // the rare format whose header does not tell the size.
  QSize NaturalSize() const { return natural_size_; }

  // The picture, upright, decoded at `size` pixels (at its natural size when `size` is empty
  // or not smaller). Empty when the file cannot be decoded. Reads the file once.
  QImage Read(QSize size);

 private:
  std::unique_ptr<QImageReader> reader_;  // until read
  QSize natural_size_{0, 0};
  bool turned_ = false;  // stored a quarter turn away from upright
};

}  // namespace viewer::forms
