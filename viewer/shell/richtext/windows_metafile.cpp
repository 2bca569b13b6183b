/*
 * Reads a Windows metafile's records and either copies out the DIB of its first bitmap record or
 * replays its shape, line and text records onto a QImage. ForEachRecord walks the records after
 * the header and hands each to a callback as a Record, whose accessors read parameters with bounds
 * checks; both public functions are built on it. Player holds the current DeviceState, a stack of
 * saved states and a table of created objects indexed by slot. Create records fill a slot,
 * SelectObject copies a slot's pen, brush or font into the state, and drawing records use that
 * state. Records are played in file order, so each shape uses whatever was selected before it.
 */
#include "viewer/shell/richtext/windows_metafile.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "viewer/shell/richtext/code_pages.h"

namespace viewer::richtext {
namespace {

// Record functions (the low byte numbers the function, the high byte counts its parameters).
enum Function : uint16_t {
  kEof = 0x0000,
  kSaveDc = 0x001E,
  kSetPolyFillMode = 0x0106,
  kSelectObject = 0x012D,
  kSetTextAlign = 0x012E,
  kRestoreDc = 0x0127,
  kDeleteObject = 0x01F0,
  kSetTextColor = 0x0209,
  kSetWindowOrg = 0x020B,
  kSetWindowExt = 0x020C,
  kLineTo = 0x0213,
  kMoveTo = 0x0214,
  kPolygon = 0x0324,
  kPolyline = 0x0325,
  kEllipse = 0x0418,
  kRectangle = 0x041B,
  kTextOut = 0x0521,
  kPolyPolygon = 0x0538,
  kRoundRect = 0x061C,
  kPatBlt = 0x061D,
  kExtTextOut = 0x0A32,
  kCreatePenIndirect = 0x02FA,
  kCreateFontIndirect = 0x02FB,
  kCreateBrushIndirect = 0x02FC,
  // Other records that create an object: they take a slot of the object table.
  kCreatePalette = 0x00F7,
  kCreatePatternBrush = 0x01F9,
  kDibCreatePatternBrush = 0x0142,
  kCreateRegion = 0x06FF,
};

// Caps on the object table and the SaveDC stack: a create record beyond the first cap gets no
// slot, and a SaveDC beyond the second is dropped.
constexpr size_t kMaxObjects = 4096;
constexpr size_t kMaxSavedStates = 64;

// The bitmap-drawing functions; BitmapParameters gives where the DIB starts in each of them.
bool IsBitmapRecord(uint16_t function) {
  return function == 0x0B41 || function == 0x0F43 || function == 0x0940 || function == 0x0D33;
}

// Bytes of fixed parameters before the DIB of a bitmap record.
qsizetype BitmapParameters(uint16_t function) {
  switch (function) {
    case 0x0B41:
      return 20;  // DIBSTRETCHBLT
    case 0x0F43:
      return 22;  // STRETCHDIB
    case 0x0940:
      return 16;  // DIBBITBLT
    default:
      return 18;  // SETDIBTODEV
  }
}

// One record: its function and its parameters, read as 16-bit words with bounds checks.
struct Record {
  uint16_t function = 0;
  const char* parameters = nullptr;
  qsizetype size = 0;  // bytes of parameters

  qsizetype words() const { return size / 2; }
  // Reads outside the parameters give 0, so short records read as zeros; with 3 bytes of
  // parameters words() is 1 and Word(1) returns 0.
  int16_t Word(qsizetype i) const {
    return i >= 0 && i < words() ? qFromLittleEndian<int16_t>(parameters + 2 * i) : 0;
  }
  uint8_t Byte(qsizetype i) const {
    return i >= 0 && i < size ? static_cast<uint8_t>(parameters[i]) : 0;
  }
  // Red, green and blue come from three consecutive bytes starting at the given word; the byte
  // after blue is not read.
  QColor Color(qsizetype firstWord) const {
    return QColor(Byte(2 * firstWord), Byte(2 * firstWord + 1), Byte(2 * firstWord + 2));
  }
  QPointF Point(qsizetype firstWord) const { return QPointF(Word(firstWord), Word(firstWord + 1)); }
  // A point written y first, as most records write their coordinates.
  QPointF PointYX(qsizetype firstWord) const {
    return QPointF(Word(firstWord + 1), Word(firstWord));
  }
  // Left, top, right, bottom written in reverse.
  QRectF Box(qsizetype firstWord) const {
    // The words hold bottom, right, top, left, so firstWord+3 is left and firstWord+2 is top;
    // normalized() makes width and height non-negative when edges come in the wrong order.
    return QRectF(QPointF(Word(firstWord + 3), Word(firstWord + 2)),
                  QPointF(Word(firstWord + 1), Word(firstWord)))
        .normalized();
  }
};

// Walks the records after the header; `visit` returns false to stop.
template <typename Visit>
void ForEachRecord(const QByteArray& wmf, Visit visit) {
  qsizetype at = 0;
  // An optional "placeable" header (key 0x9AC6CDD7) of 22 bytes comes first.
  if (wmf.size() >= 22 && qFromLittleEndian<uint32_t>(wmf.constData()) == 0x9AC6CDD7u) at = 22;
  // The standard header is at least 18 bytes, and its second word gives its own length in words; a
  // value of 9 skips 18 bytes.
  if (wmf.size() < at + 18) return;
  at += qsizetype{2} * qFromLittleEndian<uint16_t>(wmf.constData() + at + 2);
  while (at + 6 <= wmf.size()) {
    // The size field counts 16-bit words and includes the 6 bytes of size and function, hence the
    // doubling and the `size - 6` below.
    const qsizetype size = qsizetype{2} * qFromLittleEndian<uint32_t>(wmf.constData() + at);
    const uint16_t function = qFromLittleEndian<uint16_t>(wmf.constData() + at + 4);
    // A size under 6 would leave `at` unmoved or walk backwards, and one past the remaining bytes
    // would read beyond the buffer, so both end the walk, as does the EOF record.
    if (size < 6 || size > wmf.size() - at || function == kEof) return;
    if (!visit(Record{function, wmf.constData() + at + 6, size - 6})) return;
    at += size;
  }
}

// What a device context holds between records, saved by SaveDC.
struct DeviceState {
  // Starts with a zero-width black pen, which CosmeticIfThin draws as a one-pixel line, and a
  // solid white brush.
  QPen pen{QBrush(Qt::black), 0};
  QBrush brush{Qt::white};
  QFont font;
  Encoding fontEncoding = kDefaultCodePage;
  QColor textColor = Qt::black;
  int textAlign = 0;
  Qt::FillRule fillRule = Qt::OddEvenFill;
  QPointF position;
  QPointF windowOrigin;
  QSizeF windowExtent;
};

// `kind` tells which of pen, brush or font holds the value; Other only keeps a slot taken so later
// slot numbers line up.
struct GdiObject {
  enum class Kind { Pen, Brush, Font, Other };
  Kind kind = Kind::Other;
  QPen pen;
  QBrush brush;
  QFont font;
  Encoding fontEncoding = kDefaultCodePage;
};

class Player {
 public:
  explicit Player(QImage& image) : image_(image), painter_(&image) {
    painter_.setRenderHint(QPainter::Antialiasing);
    painter_.setRenderHint(QPainter::TextAntialiasing);
  }

  bool drewSomething() const { return drew_; }

  // Every case returns true, so playing never stops the walk early.
  bool Play(const Record& r) {
    switch (r.function) {
      case kSaveDc:
        if (saved_.size() < kMaxSavedStates) saved_.push_back(state_);
        return true;
      case kRestoreDc: {
        // The parameter counts back from the newest saved state (-1 is the newest).
        const qsizetype back = std::max<qsizetype>(1, -r.Word(0));
        if (back > static_cast<qsizetype>(saved_.size())) return true;
        state_ = saved_[saved_.size() - back];
        saved_.resize(saved_.size() - back);
        // The restored state may hold another window, so the painter's transform is rebuilt.
        UpdateWindow();
        return true;
      }
      case kSetPolyFillMode:
        // The value 2 selects winding; any other value selects alternate (odd-even).
        state_.fillRule = r.Word(0) == 2 ? Qt::WindingFill : Qt::OddEvenFill;
        return true;
      case kSetTextAlign:
        state_.textAlign = r.Word(0);
        return true;
      case kSetTextColor:
        state_.textColor = r.Color(0);
        return true;
      case kSetWindowOrg:
        state_.windowOrigin = r.PointYX(0);
        UpdateWindow();
        return true;
      case kSetWindowExt:
        // Like the points, the extent is written y first.
        state_.windowExtent = QSizeF(r.Word(1), r.Word(0));
        UpdateWindow();
        return true;
      case kCreatePenIndirect:
        return AddObject(PenOf(r));
      case kCreateBrushIndirect:
        return AddObject(BrushOf(r));
      case kCreateFontIndirect:
        return AddObject(FontOf(r));
      case kCreatePalette:
      case kCreatePatternBrush:
      case kDibCreatePatternBrush:
      case kCreateRegion:
        return AddObject(GdiObject{});
      case kSelectObject:
        Select(r.Word(0));
        return true;
      case kDeleteObject:
        // Clearing the slot lets the next create record reuse it.
        if (r.Word(0) >= 0 && r.Word(0) < static_cast<int>(objects_.size())) {
          objects_[r.Word(0)].reset();
        }
        return true;
      case kMoveTo:
        state_.position = r.PointYX(0);
        return true;
      case kLineTo: {
        const QPointF to = r.PointYX(0);
        // The line starts at the current position, which then moves to its end, so consecutive
        // LineTo records draw a connected path.
        Stroke([&] { painter_.drawLine(state_.position, to); });
        state_.position = to;
        return true;
      }
      case kRectangle:
        Fill([&] { painter_.drawRect(r.Box(0)); });
        return true;
      case kRoundRect: {
        // Word 1 and word 0 give the corner ellipse's width and height; halving them gives radii.
        // The box follows from word 2.
        const QSizeF corner(r.Word(1) / 2.0, r.Word(0) / 2.0);
        Fill([&] {
          painter_.drawRoundedRect(r.Box(2), corner.width(), corner.height(), Qt::AbsoluteSize);
        });
        return true;
      }
      case kEllipse:
        Fill([&] { painter_.drawEllipse(r.Box(0)); });
        return true;
      case kPolygon:
      case kPolyline: {
        // Word 0 counts the points; unlike most records, these are written x first, starting at
        // word 1.
        const QPolygonF points = PointsOf(r, 1, r.Word(0));
        if (r.function == kPolygon) {
          Fill([&] { painter_.drawPolygon(points, state_.fillRule); });
        } else {
          Stroke([&] { painter_.drawPolyline(points); });
        }
        return true;
      }
      case kPolyPolygon:
        return PlayPolyPolygon(r);
      case kPatBlt: {
        // Fills a rectangle with the brush: rop(2 words), height, width, y, x.
        const QRectF box(r.Word(5), r.Word(4), r.Word(3), r.Word(2));
        painter_.fillRect(box.normalized(), state_.brush);
        drew_ = true;
        return true;
      }
      case kTextOut: {
        // The text is padded to whole words, and y and x follow it: with length 5 the text fills
        // words 1 to 3, so afterText is 4, giving y at word 4 and x at word 5.
        const int length = std::max<int>(0, r.Word(0));
        const qsizetype afterText = 1 + (length + 1) / 2;
        DrawText(r.PointYX(afterText),
                 std::string_view(r.parameters + 2, TextLength(r, 2, length)));
        return true;
      }
      case kExtTextOut: {
        // y, x, length, options, an optional rectangle, then the text.
        const int length = std::max<int>(0, r.Word(2));
        // Either of these option bits means a four-word rectangle sits before the text, moving it
        // from byte 8 to byte 16; the min keeps the start inside the record.
        const bool hasRectangle = (r.Word(3) & 0x0006) != 0;
        const qsizetype textAt = hasRectangle ? 16 : 8;
        DrawText(r.PointYX(0), std::string_view(r.parameters + std::min(textAt, r.size),
                                                TextLength(r, textAt, length)));
        return true;
      }
      default:
        return true;
    }
  }

 private:
  // Maps the logical window onto the whole picture.
  void UpdateWindow() {
    // The scale maps the extent onto the image, and the translate moves the origin to the corner.
    // With origin (100,50), extent (1000,500) and a 200x100 image, (600,300) maps to
    // ((600-100)*0.2, (300-50)*0.2) = (100,50). A zero extent leaves only the translation.
    const QSizeF extent = state_.windowExtent;
    QTransform transform;
    if (extent.width() != 0 && extent.height() != 0) {
      transform.scale(image_.width() / extent.width(), image_.height() / extent.height());
    }
    transform.translate(-state_.windowOrigin.x(), -state_.windowOrigin.y());
    painter_.setTransform(transform);
  }

  bool AddObject(GdiObject object) {
    // An object takes the lowest free slot of the table.
    auto free = std::find_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o; });
    if (free != objects_.end()) {
      *free = std::move(object);
    } else if (objects_.size() < kMaxObjects) {
      objects_.emplace_back(std::move(object));
    }
    return true;
  }

  void Select(int index) {
    // Bad or deleted indices leave the current state as it was.
    if (index < 0 || index >= static_cast<int>(objects_.size()) || !objects_[index]) return;
    const GdiObject& object = *objects_[index];
    switch (object.kind) {
      case GdiObject::Kind::Pen:
        state_.pen = object.pen;
        break;
      case GdiObject::Kind::Brush:
        state_.brush = object.brush;
        break;
      case GdiObject::Kind::Font:
        state_.font = object.font;
        state_.fontEncoding = object.fontEncoding;
        break;
      case GdiObject::Kind::Other:
        break;
    }
  }

  static GdiObject PenOf(const Record& r) {
    // style, width (x, y), colour.
    GdiObject object;
    object.kind = GdiObject::Kind::Pen;
    QPen pen(r.Color(3));
    // Word 1 is the pen's x width; negatives become 0. The low four bits of the style pick the
    // dash pattern, and other values stay solid.
    pen.setWidthF(std::max<int>(0, r.Word(1)));  // 0: one pixel, whatever the scale
    switch (r.Word(0) & 0x0F) {
      case 1:
        pen.setStyle(Qt::DashLine);
        break;
      case 2:
        pen.setStyle(Qt::DotLine);
        break;
      case 3:
        pen.setStyle(Qt::DashDotLine);
        break;
      case 4:
        pen.setStyle(Qt::DashDotDotLine);
        break;
      case 5:
        pen.setStyle(Qt::NoPen);
        break;
      default:
        break;
    }
    object.pen = pen;
    return object;
  }

  static GdiObject BrushOf(const Record& r) {
    // style, colour, hatch.
    GdiObject object;
    object.kind = GdiObject::Kind::Brush;
    const QColor color = r.Color(1);
    // Style 1 is no brush and style 2 is hatched; any other style is a solid brush of the colour.
    switch (r.Word(0)) {
      case 1:
        object.brush = Qt::NoBrush;
        break;
      case 2: {
        static constexpr Qt::BrushStyle kHatches[] = {Qt::HorPattern,   Qt::VerPattern,
                                                      Qt::FDiagPattern, Qt::BDiagPattern,
                                                      Qt::CrossPattern, Qt::DiagCrossPattern};
        // Out-of-range hatch numbers are clamped to the nearest valid entry.
        const int hatch = std::clamp<int>(r.Word(3), 0, 5);
        object.brush = QBrush(color, kHatches[hatch]);
        break;
      }
      default:
        object.brush = QBrush(color);
        break;
    }
    return object;
  }

  static GdiObject FontOf(const Record& r) {
    // height, width, escapement, orientation, weight, italic/underline/strike/charset bytes,
    // four more bytes, then the face name (up to 32 bytes, zero-terminated).
    GdiObject object;
    object.kind = GdiObject::Kind::Font;
    QString face;
    // The face name runs from byte 18 up to the first zero or byte 50, each byte taken as one
    // Latin-1 character.
    for (qsizetype i = 18; i < std::min<qsizetype>(r.size, 50) && r.Byte(i) != 0; ++i) {
      face += QChar(r.Byte(i));
    }
    QFont font(face);
    // The height may be negative; only its size is used, at least 1 pixel, so -12 gives 12.
    font.setPixelSize(std::max(1, std::abs(static_cast<int>(r.Word(0)))));
    font.setWeight(r.Word(4) >= 600 ? QFont::Bold : QFont::Normal);
    font.setItalic(r.Byte(10) != 0);
    font.setUnderline(r.Byte(11) != 0);
    font.setStrikeOut(r.Byte(12) != 0);
    const int charset = r.Byte(13);
    // Charset 2 is mapped by the face name, other charsets by number; a result of 0 falls back to
    // the default code page.
    object.fontEncoding = charset == 2 ? SymbolEncodingOfFont(face) : CodePageOfCharset(charset);
    if (object.fontEncoding == 0) object.fontEncoding = kDefaultCodePage;
    object.font = font;
    return object;
  }

  static QPolygonF PointsOf(const Record& r, qsizetype firstWord, int count) {
    QPolygonF points;
    // The count is clamped to the whole point pairs after firstWord; with 7 words and firstWord 1
    // at most 3 points are read.
    count = std::clamp<int>(count, 0, static_cast<int>((r.words() - firstWord) / 2));
    for (int i = 0; i < count; ++i)
      points.append(r.Point(firstWord + 2 * i));
    return points;
  }

  bool PlayPolyPolygon(const Record& r) {
    // The number of polygons, the number of points of each, then all the points.
    const int polygons = std::clamp<int>(r.Word(0), 0, static_cast<int>(r.words()));
    QPainterPath path;
    path.setFillRule(state_.fillRule);
    qsizetype at = 1 + polygons;
    for (int i = 0; i < polygons; ++i) {
      const int count = std::max<int>(0, r.Word(1 + i));
      const QPolygonF points = PointsOf(r, at, count);
      path.addPolygon(points);
      path.closeSubpath();
      at += 2 * qsizetype{count};
    }
    Fill([&] { painter_.drawPath(path); });
    return true;
  }

  static qsizetype TextLength(const Record& r, qsizetype at, int length) {
    // The bytes left after `at`, capped at `length`, and never negative when `at` is past the end.
    return std::clamp<qsizetype>(r.size - at, 0, length);
  }

  void DrawText(QPointF at, std::string_view bytes) {
    if (bytes.empty()) return;
    QString text;
    decoder_.Decode(state_.fontEncoding, bytes, text);
    painter_.setFont(state_.font);
    painter_.setPen(state_.textColor);
    const QFontMetricsF metrics(state_.font);
    // Alignment: horizontal in bits 1-2 (left, right, centre), vertical in bits 3-4 (top,
    // bottom, baseline).
    const double width = metrics.horizontalAdvance(text);
    // Both bits set means centred text, and bit 1 alone means right-aligned text, so the point
    // moves back by half or all of the width.
    if ((state_.textAlign & 0x06) == 0x06) {
      at.rx() -= width / 2;
    } else if (state_.textAlign & 0x02) {
      at.rx() -= width;
    }
    // QPainter draws at the baseline: top alignment adds the ascent, bottom alignment subtracts
    // the descent, and baseline alignment leaves the point alone.
    if ((state_.textAlign & 0x18) == 0) {
      at.ry() += metrics.ascent();
    } else if ((state_.textAlign & 0x18) == 0x08) {
      at.ry() -= metrics.descent();
    }
    painter_.drawText(at, text);
    drew_ = true;
  }

  template <typename Draw>
  void Stroke(Draw draw) {
    painter_.setPen(CosmeticIfThin(state_.pen));
    draw();
    drew_ = true;
  }

  template <typename Draw>
  void Fill(Draw draw) {
    // Filled shapes are also outlined with the current pen.
    painter_.setBrush(state_.brush);
    Stroke(draw);
  }

  static QPen CosmeticIfThin(QPen pen) {
    // Pens of width 1 or less become cosmetic one-pixel pens, so the window scale cannot thin them
    // away or widen them.
    if (pen.widthF() <= 1) {
      pen.setCosmetic(true);
      pen.setWidthF(1);
    }
    return pen;
  }

  QImage& image_;
  QPainter painter_;
  DeviceState state_;
  std::vector<DeviceState> saved_;
  std::vector<std::optional<GdiObject>> objects_;
  TextDecoder decoder_;
  bool drew_ = false;
};

}  // namespace

// The walk stops at the first bitmap record whose bytes after its fixed parameters can hold a
// 40-byte DIB header, and the DIB is copied from there to the record's end.
std::optional<QByteArray> BitmapOfMetafile(const QByteArray& wmf) {
  std::optional<QByteArray> dib;
  ForEachRecord(wmf, [&](const Record& r) {
    if (!IsBitmapRecord(r.function)) return true;
    // The bitmap-less forms of these records are too short to hold a DIB header.
    const qsizetype parameters = BitmapParameters(r.function);
    if (r.size - parameters < 40) return true;
    dib = QByteArray(r.parameters + parameters, r.size - parameters);
    return false;
  });
  return dib;
}

QImage DrawMetafile(const QByteArray& wmf, QSize size) {
  // An empty size gives a null image.
  if (size.isEmpty()) return {};
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  bool drew = false;
  {
    Player player(image);
    ForEachRecord(wmf, [&](const Record& r) { return player.Play(r); });
    drew = player.drewSomething();
  }
  // A metafile that drew nothing gives a null image, not a transparent one.
  return drew ? image : QImage();
}

}  // namespace viewer::richtext
