#include "viewer/shell/forms/picture.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <vector>

#include "platform/paths.h"

namespace viewer::forms {

namespace {

// A picture is outside input: one whose header claims more than a camera makes, or whose
// decoding would take more memory than the budget, is treated as a file that cannot be decoded.
constexpr qint64 kMaxPixels = 100'000'000;
constexpr qint64 kMemoryBudget = 192LL << 20;

// The memory libjpeg takes for a whole-image buffer of coefficients (two bytes for each of 64
// per 8x8 block of every component), which it keeps when the file is progressive or its first
// scan leaves components out; 0 for a JPEG it decodes as it reads, and for any other file.
// Only the markers up to the first scan are read.
qint64 JpegBufferBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return 0;
  const auto byte = [&]() -> int {
    char c;
    return file.getChar(&c) ? static_cast<unsigned char>(c) : -1;
  };
  if (byte() != 0xFF || byte() != 0xD8) return 0;
  struct Component {
    int horizontal, vertical;
  };
  std::vector<Component> components;
  qint64 width = 0, height = 0;
  bool progressive = false;
  for (;;) {
    int marker = byte();
    if (marker != 0xFF) return 0;
    while (marker == 0xFF)
      marker = byte();
    if (marker < 0) return 0;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;  // no length
    if (marker == 0xD9) return 0;
    const int high = byte(), low = byte();
    if (low < 0 || (high << 8 | low) < 2) return 0;
    const QByteArray segment = file.read((high << 8 | low) - 2);
    const auto at = [&](int i) {
      return i < segment.size() ? static_cast<unsigned char>(segment[i]) : 0;
    };
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
      height = at(1) << 8 | at(2);
      width = at(3) << 8 | at(4);
      components.clear();
      for (int i = 0; i < at(5); ++i) {
        components.push_back({std::max(at(7 + 3 * i) >> 4, 1), std::max(at(7 + 3 * i) & 15, 1)});
      }
    } else if (marker == 0xDA) {
      if (!progressive && at(0) >= static_cast<int>(components.size())) return 0;
      int most_horizontal = 1, most_vertical = 1;
      for (const Component& c : components) {
        most_horizontal = std::max(most_horizontal, c.horizontal);
        most_vertical = std::max(most_vertical, c.vertical);
      }
      qint64 bytes = 0;
      for (const Component& c : components) {
        const qint64 blocks_across = (width * c.horizontal / most_horizontal + 7) / 8 + 1;
        const qint64 blocks_down = (height * c.vertical / most_vertical + 7) / 8 + 1;
        bytes += blocks_across * blocks_down * 128;
      }
      return bytes;
    }
  }
}

}  // namespace

QImage LoadPicture(const std::string& dos_path) {
  return PictureFile(dos_path).Read(QSize());
}

PictureFile::PictureFile(const std::string& dos_path) {
  const std::optional<std::string> host =
      dos_path.empty() ? std::nullopt : platform::HostPath(dos_path);
  if (!host) return;
  reader_ = std::make_unique<QImageReader>(QString::fromStdString(*host));
  reader_->setAutoTransform(true);
  reader_->setAllocationLimit(static_cast<int>(kMemoryBudget >> 20));
  // The header gives the size as stored; a quarter turn makes it upright.
  const QSize stored = reader_->size();
  if (stored.isEmpty()) return;
  // Decoding keeps the picture at its full size unless libjpeg scales it while reading, and
  // some JPEGs need a buffer of their whole size besides.
  const qint64 pixels = qint64(stored.width()) * stored.height();
  const qint64 whole_image = reader_->format() == "jpeg" ? 0 : pixels * 4;
  if (pixels > kMaxPixels || whole_image + JpegBufferBytes(reader_->fileName()) > kMemoryBudget) {
    reader_.reset();
    return;
  }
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
  const QSize result = smaller ? size : natural_size_;
  if (qint64(result.width()) * result.height() * 4 > kMemoryBudget) {
    reader_.reset();
    return {};
  }
  QImage picture = reader_->read();
  reader_.reset();
  return picture;
}

}  // namespace viewer::forms
