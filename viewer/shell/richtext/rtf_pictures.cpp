#include "viewer/shell/richtext/rtf_pictures.h"

#include <QtEndian>
#include <algorithm>
#include <optional>

#include "viewer/shell/richtext/rtf_formats.h"

namespace viewer::richtext {
namespace {

constexpr double kMaxDisplayPixels = 10000;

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
  if (dib.size() < 12) return {};
  const uint32_t headerSize = Word32(dib, 0);
  qsizetype colorTable = 0;
  if (headerSize == 12) {
    // BITMAPCOREHEADER: 16-bit sizes, 3-byte colour entries.
    const uint16_t bitCount = Word16(dib, 10);
    if (bitCount <= 8) colorTable = qsizetype{3} << bitCount;
  } else if (headerSize >= 40 && headerSize <= 124 && dib.size() >= 40) {
    const uint16_t bitCount = Word16(dib, 14);
    const uint32_t compression = Word32(dib, 16);
    const uint32_t colorsUsed = Word32(dib, 32);
    if (bitCount <= 8) {
      const uint32_t entries = colorsUsed != 0 ? colorsUsed : (1u << bitCount);
      if (entries > 256) return {};
      colorTable = qsizetype{4} * entries;
    } else if (headerSize == 40 && compression == 3) {
      colorTable = 12;  // BI_BITFIELDS: three masks follow a bare BITMAPINFOHEADER
    }
  } else {
    return {};
  }
  const qsizetype pixelsAt = 14 + headerSize + colorTable;
  if (pixelsAt > 14 + dib.size()) return {};

  QByteArray file(14, '\0');
  file[0] = 'B';
  file[1] = 'M';
  qToLittleEndian<uint32_t>(static_cast<uint32_t>(14 + dib.size()), file.data() + 2);
  qToLittleEndian<uint32_t>(static_cast<uint32_t>(pixelsAt), file.data() + 10);
  file += dib;
  return QImage::fromData(file, "BMP");
}

// A Windows metafile is a header and a list of drawing records: a 32-bit size in 16-bit words,
// a 16-bit function number and the parameters. Pasted bitmaps are drawn by one record that
// carries a DIB after its fixed parameters; we take the first such bitmap.
std::optional<QByteArray> BitmapOfMetafile(const QByteArray& wmf) {
  qsizetype at = 0;
  // An optional "placeable" header (key 0x9AC6CDD7) of 22 bytes comes first.
  if (wmf.size() >= 22 && Word32(wmf, 0) == 0x9AC6CDD7u) at = 22;
  if (wmf.size() < at + 18) return std::nullopt;
  at += qsizetype{2} * Word16(wmf, at + 2);  // header size in words

  while (at + 6 <= wmf.size()) {
    const qsizetype recordSize = qsizetype{2} * Word32(wmf, at);
    const uint16_t function = Word16(wmf, at + 4);
    if (recordSize < 6 || recordSize > wmf.size() - at || function == 0) break;  // 0: end

    // Bytes of fixed parameters before the DIB, for each record that carries one.
    qsizetype parameters = -1;
    switch (function) {
      case 0x0B41:
        parameters = 20;
        break;  // DIBSTRETCHBLT
      case 0x0F43:
        parameters = 22;
        break;  // STRETCHDIB
      case 0x0940:
        parameters = 16;
        break;  // DIBBITBLT
      case 0x0D33:
        parameters = 18;
        break;  // SETDIBTODEV
      default:
        break;
    }
    const qsizetype dibAt = at + 6 + parameters;
    // The bitmap-less forms of these records are too short to hold a header.
    if (parameters >= 0 && recordSize - 6 - parameters >= 40) {
      return wmf.mid(dibAt, at + recordSize - dibAt);
    }
    at += recordSize;
  }
  return std::nullopt;
}

double ScaledLength(int goalTwips, int naturalPixels, int percent) {
  const double base = goalTwips > 0 ? goalTwips / kTwipsPerPixel : naturalPixels;
  const double scale = percent > 0 ? percent / 100.0 : 1.0;
  return std::clamp(base * scale, 1.0, kMaxDisplayPixels);
}

}  // namespace

QImage DecodePicture(PictureProperties::Kind kind, const QByteArray& data) {
  using Kind = PictureProperties::Kind;
  switch (kind) {
    case Kind::Png:
      return QImage::fromData(data, "PNG");
    case Kind::Jpeg:
      return QImage::fromData(data, "JPEG");
    case Kind::DeviceIndependentBitmap:
      return DecodeDib(data);
    case Kind::WindowsMetafile:
      if (const auto dib = BitmapOfMetafile(data)) return DecodeDib(*dib);
      return {};
    case Kind::Unknown:
      return {};
  }
  return {};
}

QSizeF DisplaySize(const PictureProperties& properties, const QImage& image) {
  return {ScaledLength(properties.goalWidth, image.width(), properties.scaleX),
          ScaledLength(properties.goalHeight, image.height(), properties.scaleY)};
}

}  // namespace viewer::richtext
