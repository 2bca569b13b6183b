/*
 * Turns the bytes of an RTF picture into an image and the pixel size to show it at. DecodePicture
 * picks a decoder by kind. PNG and JPEG go to Qt's loaders, and a packed bitmap gets a BMP file
 * header put in front. A metafile is decoded as that kind of bitmap when BitmapOfMetafile finds
 * one in it; otherwise it is drawn at its shown size, capped at 2048 pixels a side. Every path
 * sizes the picture through ScaledLength.
 */
#include "viewer/shell/richtext/rtf_pictures.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

#include "viewer/shell/richtext/rtf_formats.h"
#include "viewer/shell/richtext/windows_metafile.h"

namespace viewer::richtext {
namespace {

constexpr double kMaxDisplayPixels = 10000;
// Metafiles are drawn at the size they are shown at, within this many pixels a side.
constexpr double kMaxDrawnPixels = 2048;
// Hundredths of a millimetre per pixel: 2540 per inch over 96 pixels per inch, about 26.46.
constexpr double kHimetricPerPixel = 2540.0 / 96.0;

// No bounds check here; DecodeDib checks the buffer size before each read.
uint16_t Word16(const QByteArray& data, qsizetype at) {
  return qFromLittleEndian<uint16_t>(data.constData() + at);
}
uint32_t Word32(const QByteArray& data, qsizetype at) {
  return qFromLittleEndian<uint32_t>(data.constData() + at);
}

// A packed device-independent bitmap (a BITMAPINFOHEADER or BITMAPCOREHEADER, its colour
// table and its pixels) becomes a BMP file by putting the 14-byte file header in front, which
// says where the pixels start.
QImage DecodeDib(const QByteArray& dib) {
  // Twelve bytes hold a whole BITMAPCOREHEADER, so the header size and the core bit count at
  // offset 10 can be read safely.
  if (dib.size() < 12) return {};
  const uint32_t headerSize = Word32(dib, 0);
  qsizetype colorTable = 0;
  if (headerSize == 12) {
    // BITMAPCOREHEADER: 16-bit sizes, 3-byte colour entries.
    const uint16_t bitCount = Word16(dib, 10);
    // Only palettised bitmaps carry a table: 8 bits gives 3 << 8 = 768 bytes, and more than 8 bits
    // gives none.
    if (bitCount <= 8) colorTable = qsizetype{3} << bitCount;
  } else if (headerSize >= 40 && headerSize <= 124 && dib.size() >= 40) {
    const uint16_t bitCount = Word16(dib, 14);
    const uint32_t compression = Word32(dib, 16);
    const uint32_t colorsUsed = Word32(dib, 32);
    if (bitCount <= 8) {
      // A zero colour count means a full table, so 4 bits gives 16 entries, which is 64 bytes.
      const uint32_t entries = colorsUsed != 0 ? colorsUsed : (1u << bitCount);
      if (entries > 256) return {};
      colorTable = qsizetype{4} * entries;
    } else if (headerSize == 40 && compression == 3) {
      colorTable = 12;  // BI_BITFIELDS: three masks follow a bare BITMAPINFOHEADER
    }
  } else {
    return {};
  }
  // The offset is counted from the start of the BMP file. For example, a 40-byte header with 256
  // entries gives 14 + 40 + 1024 = 1078.
  const qsizetype pixelsAt = 14 + headerSize + colorTable;
  // The pixels must start inside the file, which is 14 bytes longer than the DIB.
  if (pixelsAt > 14 + dib.size()) return {};

  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  // File size at offset 2, pixel offset at 10.
  qToLittleEndian<uint32_t>(static_cast<uint32_t>(14 + dib.size()), file.data() + 2);
  qToLittleEndian<uint32_t>(static_cast<uint32_t>(pixelsAt), file.data() + 10);
  file += dib;
  return QImage::fromData(file, "BMP");
}

// A positive goal is converted from twips; otherwise the natural pixels are used. A percent of
// zero or less counts as 100. For example, a natural 200 px at 50% gives 100 px, and the result is
// clamped to 1..10000.
double ScaledLength(int goalTwips, double naturalPixels, int percent) {
  const double base = goalTwips > 0 ? goalTwips / kTwipsPerPixel : naturalPixels;
  const double scale = percent > 0 ? percent / 100.0 : 1.0;
  return std::clamp(base * scale, 1.0, kMaxDisplayPixels);
}

QSizeF DisplaySize(const PictureProperties& properties, QSizeF natural) {
  return {ScaledLength(properties.goalWidth, natural.width(), properties.scaleX),
          ScaledLength(properties.goalHeight, natural.height(), properties.scaleY)};
}

DecodedPicture Bitmap(const PictureProperties& properties, const QImage& image) {
  if (image.isNull()) return {};
  return {image, DisplaySize(properties, image.size())};
}

DecodedPicture Metafile(const PictureProperties& properties, const QByteArray& data) {
  // The bitmap's own pixels then give the natural size, and \picw and \pich are not used.
  if (const auto dib = BitmapOfMetafile(data)) return Bitmap(properties, DecodeDib(*dib));
  // Negative sizes count as zero; with no goal size the clamp then makes the side 1 pixel.
  const QSizeF natural(std::max(properties.width, 0) / kHimetricPerPixel,
                       std::max(properties.height, 0) / kHimetricPerPixel);
  const QSizeF size = DisplaySize(properties, natural);
  // Both sides within 2048 keep the shown size. Otherwise, for example, 4000x1000 is drawn at
  // 2048x512, while the returned size stays 4000x1000.
  const QSizeF drawn = size.boundedTo(QSizeF(kMaxDrawnPixels, kMaxDrawnPixels)) == size
                           ? size
                           : size.scaled(kMaxDrawnPixels, kMaxDrawnPixels, Qt::KeepAspectRatio);
  // Rounding up makes the drawn image cover a fractional size.
  const QImage image = DrawMetafile(data, QSize(static_cast<int>(std::ceil(drawn.width())),
                                                static_cast<int>(std::ceil(drawn.height()))));
  if (image.isNull()) return {};
  return {image, size};
}

}  // namespace

DecodedPicture DecodePicture(const PictureProperties& properties, const QByteArray& data) {
  using Kind = PictureProperties::Kind;
  switch (properties.kind) {
    case Kind::Png:
      return Bitmap(properties, QImage::fromData(data, "PNG"));
    case Kind::Jpeg:
      return Bitmap(properties, QImage::fromData(data, "JPEG"));
    case Kind::DeviceIndependentBitmap:
      return Bitmap(properties, DecodeDib(data));
    case Kind::WindowsMetafile:
      return Metafile(properties, data);
    case Kind::Unknown:
      return {};
  }
  // Reached only for a value outside the listed enumerators.
  return {};
}

}  // namespace viewer::richtext
