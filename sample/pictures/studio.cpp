/*
 * Paints a photograph of a plaster cast into an RGB image, along with a seeded random source and a
 * few shape helpers. A Studio opens its painter in the constructor and closes it in Finish.
 * Between them, Ground paints the backdrop in pixels, Place sets the model-to-picture transform,
 * and the shading calls draw in model units. Every shading call tints the plaster colour through
 * Shade and offsets gradients and shadows according to view_.light. Soft shadows go through
 * SoftFill, which draws at an eighth of the resolution, box-blurs the result and scales it back.
 */
#include "sample/pictures/studio.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPathStroker>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <vector>

namespace sample {

double Random::Uniform(double low, double high) {
  // Each call steps state_ by a fixed amount and mixes it, so the sequence depends only on the
  // starting state.
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Shifting out 11 bits keeps 53, and dividing by 2^53 gives a fraction in [0, 1), so the result
  // lies in [low, high).
  return low + (high - low) * static_cast<double>(z >> 11) / 9007199254740992.0;
}

std::uint64_t SeedOf(const QString& text) {
  std::uint64_t hash = 1469598103934665603ull;  // FNV-1a
  // Hashes each UTF-16 unit, so equal strings always give equal seeds.
  for (QChar c : text) {
    hash = (hash ^ c.unicode()) * 1099511628211ull;
  }
  return hash;
}

namespace {

// Soft shadows are drawn at an eighth of the picture's resolution, blurred there and scaled
// up: a wide blur for the price of a small one.
constexpr int kShadowScale = 8;

// Three passes of a box blur of `radius` pixels over both directions of a premultiplied image
// come close to a Gaussian blur.
void BoxBlur(QImage& image, int radius) {
  // A radius below 1 leaves the image unchanged.
  if (radius < 1) return;
  const int width = image.width();
  const int height = image.height();
  std::vector<int> sums(4);
  std::vector<QRgb> line(std::max(width, height));
  auto blur_line = [&](auto get, auto set, int length) {
    // The line is copied first because `set` writes in place, and the running window still needs
    // the unblurred values ahead of it.
    for (int i = 0; i < length; ++i)
      line[i] = get(i);
    std::fill(sums.begin(), sums.end(), 0);
    const int window = 2 * radius + 1;
    auto add = [&](int index, int sign) {
      // Pixels beyond the ends count as transparent and the sum is still divided by the full
      // window, so edges fade out.
      const QRgb pixel = (index < 0 || index >= length) ? 0 : line[index];
      sums[0] += sign * qAlpha(pixel);
      sums[1] += sign * qRed(pixel);
      sums[2] += sign * qGreen(pixel);
      sums[3] += sign * qBlue(pixel);
    };
    // This primes the window for position 0, indices -radius through radius. Each step then drops
    // the oldest pixel and adds the next, e.g. with radius 2 the window holds 5 pixels.
    for (int i = -radius; i <= radius; ++i)
      add(i, 1);
    for (int i = 0; i < length; ++i) {
      set(i, qRgba(sums[1] / window, sums[2] / window, sums[3] / window, sums[0] / window));
      add(i - radius, -1);
      add(i + radius + 1, 1);
    }
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (int y = 0; y < height; ++y) {
      // Pixels are read as 32-bit QRgb, so the image must be a 32-bit format; SoftFill passes
      // ARGB32 premultiplied.
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      blur_line([&](int x) { return row[x]; }, [&](int x, QRgb value) { row[x] = value; }, width);
    }
    for (int x = 0; x < width; ++x) {
      blur_line([&](int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; },
                [&](int y, QRgb value) { reinterpret_cast<QRgb*>(image.scanLine(y))[x] = value; },
                height);
    }
  }
}

}  // namespace

// stage_ starts as the whole picture and is what Place fits the piece into.
Studio::Studio(QSize size, QColor plaster, const View& view)
    : image_(size, QImage::Format_RGB32), plaster_(plaster), view_(view), stage_(image_.rect()) {
  image_.fill(Qt::black);
  painter_.begin(&image_);
  painter_.setRenderHint(QPainter::Antialiasing);
  painter_.setRenderHint(QPainter::SmoothPixmapTransform);
}

QColor Studio::Shade(double factor, int alpha) const {
  auto channel = [factor](int value) {
    // Each channel is scaled, rounded and clamped: plaster (236, 231, 221) at 1.1 gives (255, 254,
    // 243).
    return std::clamp(static_cast<int>(std::lround(value * factor)), 0, 255);
  };
  return QColor(channel(plaster_.red()), channel(plaster_.green()), channel(plaster_.blue()),
                alpha);
}

void Studio::Ground(Setting setting) {
  const double width = image_.width();
  const double height = image_.height();
  // Saving, resetting and restoring lets Ground paint in pixels whatever transform is set, and
  // leaves the painter as it was.
  painter_.save();
  painter_.resetTransform();
  painter_.setPen(Qt::NoPen);
  if (setting == Setting::Table) {
    const double horizon = height * 0.74;
    QLinearGradient backdrop(0, 0, 0, horizon);
    backdrop.setColorAt(0, QColor(27, 26, 30));
    backdrop.setColorAt(1, QColor(50, 47, 47));
    painter_.fillRect(QRectF(0, 0, width, horizon), backdrop);
    QLinearGradient table(0, horizon, 0, height);
    table.setColorAt(0, QColor(74, 69, 64));
    table.setColorAt(0.04, QColor(60, 56, 52));
    table.setColorAt(1, QColor(22, 21, 22));
    painter_.fillRect(QRectF(0, horizon, width, height - horizon), table);
  } else {
    QLinearGradient wall(0, 0, width * 0.3, height);
    wall.setColorAt(0, QColor(46, 44, 47));
    wall.setColorAt(1, QColor(26, 25, 28));
    painter_.fillRect(image_.rect(), wall);
  }
  // The pool of the light on the ground, a little towards the lamp.
  const QPointF pool(width * (0.5 + view_.light.x() * 0.12),
                     height * (0.45 + view_.light.y() * 0.08));
  QRadialGradient glow(pool, std::max(width, height) * 0.55);
  glow.setColorAt(0, QColor(255, 238, 214, view_.raking ? 24 : 40));
  glow.setColorAt(1, QColor(255, 238, 214, 0));
  painter_.fillRect(image_.rect(), glow);
  painter_.restore();
}

// On a table the piece is centred across and stands with its base at 86% of the stage height. For
// a 200×400 piece on a 1000×1000 stage the scale is min(3.9, 1.975) = 1.975, giving a translation
// of (302.5, 70).
void Studio::Place(QSizeF size, Setting setting) {
  const double width = stage_.width();
  const double height = stage_.height();
  QTransform model;
  if (setting == Setting::Table) {
    const double foot = stage_.top() + height * 0.86;
    const double scale = std::min(width * 0.78 / size.width(), height * 0.79 / size.height());
    model.translate(stage_.center().x() - size.width() * scale / 2, foot - size.height() * scale);
    model.scale(scale, scale);
  } else {
    const double scale = std::min(width * 0.8 / size.width(), height * 0.8 / size.height());
    model.translate(stage_.center().x() - size.width() * scale / 2,
                    stage_.center().y() - size.height() * scale / 2);
    model.scale(scale, scale);
  }
  if (view_.zoom != 1) {
    const QPointF focus =
        model.map(QPointF(view_.focus.x() * size.width(), view_.focus.y() * size.height()));
    // Points go through the model first, then shift so the focus sits at the origin, are magnified
    // and move to the stage centre, so the focus lands mid-picture.
    model = model * QTransform::fromTranslate(-focus.x(), -focus.y()) *
            QTransform::fromScale(view_.zoom, view_.zoom) *
            QTransform::fromTranslate(stage_.center().x(), stage_.center().y());
  }
  painter_.setWorldTransform(model);
}

QPointF Studio::AwayFromLight(double distance) const {
  // The offset is meant in the picture's directions, whatever the model is turned by.
  const QTransform inverse = painter_.worldTransform().inverted();
  // The square root of the determinant is the model's mean linear scale, so `distance` is in model
  // units.
  const double scale = std::sqrt(std::abs(painter_.worldTransform().determinant()));
  const QPointF device(-view_.light.x() * distance * scale, -view_.light.y() * distance * scale);
  // Subtracting the mapped origin removes the translation and leaves a pure direction: light (0,
  // -1) from above gives an offset pointing down the picture.
  return inverse.map(device) - inverse.map(QPointF(0, 0));
}

void Studio::SoftFill(const QPainterPath& device_path, QColor colour, double blur) {
  // The bounds are grown by three blur widths to hold the blurred tails, then clipped to the
  // picture; an empty result draws nothing.
  const QRectF bounds = device_path.boundingRect()
                            .adjusted(-3 * blur, -3 * blur, 3 * blur, 3 * blur)
                            .intersected(QRectF(image_.rect()));
  if (bounds.isEmpty()) return;
  // Bounds of 400×240 pixels give a 51×31 small image; the extra pixel covers the rounding.
  const QSize small_size(static_cast<int>(std::ceil(bounds.width() / kShadowScale)) + 1,
                         static_cast<int>(std::ceil(bounds.height() / kShadowScale)) + 1);
  QImage small(small_size, QImage::Format_ARGB32_Premultiplied);
  small.fill(Qt::transparent);
  {
    // The inner painter must end, at the closing brace, before BoxBlur touches the image.
    QPainter painter(&small);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(1.0 / kShadowScale, 1.0 / kShadowScale);
    painter.translate(-bounds.topLeft());
    painter.fillPath(device_path, colour);
  }
  // A blur of 25 pixels becomes a radius of round(25 / 8 / 1.7) = 2 at the small scale.
  BoxBlur(small, static_cast<int>(std::lround(blur / kShadowScale / 1.7)));
  painter_.save();
  painter_.resetTransform();
  painter_.drawImage(QRectF(bounds.topLeft(), QSizeF(small_size) * kShadowScale), small);
  painter_.restore();
}

void Studio::CastShadow(const QPainterPath& outline, double distance) {
  // A raking light throws the shadow 2.4 times as far and makes it darker.
  const double reach = view_.raking ? distance * 2.4 : distance;
  const QPainterPath shifted = outline.translated(AwayFromLight(reach));
  SoftFill(painter_.worldTransform().map(shifted), QColor(0, 0, 0, view_.raking ? 190 : 150),
           image_.width() * 0.025);
}

void Studio::ContactShadow(QRectF foot) {
  QPainterPath patch;
  // The foot's ellipse is widened 8% to the left and 12% to the right, made taller by 30% of its
  // height at each end, and pushed half its height away from the light. It is blurred more tightly
  // than a cast shadow.
  patch.addEllipse(foot.adjusted(-foot.width() * 0.08, -foot.height() * 0.3, foot.width() * 0.12,
                                 foot.height() * 0.3)
                       .translated(AwayFromLight(foot.height() * 0.5)));
  SoftFill(painter_.worldTransform().map(patch), QColor(0, 0, 0, 200), image_.width() * 0.012);
}

void Studio::Rim(const QPainterPath& path) {
  QPen pen(QColor(30, 27, 25, 110), 1.3);
  // A cosmetic pen keeps the rim 1.3 pixels wide at any zoom.
  pen.setCosmetic(true);
  painter_.strokePath(path, pen);
}

void Studio::Rounded(const QPainterPath& path) {
  // In object mode these coordinates are fractions of the path's bounding box. The focal point
  // moves 0.3 of the light direction towards the lamp, and a radius of 0.78 reaches past the box's
  // corners.
  QRadialGradient gradient(QPointF(0.5, 0.5), 0.78,
                           QPointF(0.5 + view_.light.x() * 0.3, 0.5 + view_.light.y() * 0.3));
  gradient.setCoordinateMode(QGradient::ObjectMode);
  if (view_.raking) {
    gradient.setColorAt(0, Shade(1.1));
    gradient.setColorAt(0.3, Shade(0.95));
    gradient.setColorAt(0.6, Shade(0.55));
    gradient.setColorAt(1, Shade(0.25));
  } else {
    gradient.setColorAt(0, Shade(1.08));
    gradient.setColorAt(0.3, Shade(1.0));
    gradient.setColorAt(0.62, Shade(0.82));
    gradient.setColorAt(0.85, Shade(0.6));
    gradient.setColorAt(1, Shade(0.42));
  }
  painter_.fillPath(path, gradient);
  Rim(path);
}

void Studio::Lump(const QPainterPath& path) {
  QRadialGradient gradient(QPointF(0.5, 0.5), 0.72,
                           QPointF(0.5 + view_.light.x() * 0.3, 0.5 + view_.light.y() * 0.3));
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, Shade(1.07));
  gradient.setColorAt(0.45, Shade(view_.raking ? 0.85 : 0.95));
  gradient.setColorAt(1, Shade(view_.raking ? 0.4 : 0.66));
  painter_.fillPath(path, gradient);
}

void Studio::Turned(const QPainterPath& path) {
  // For the light straight above, the highlight sits at 0.5 with stops at 0.3 and 0.75. For the
  // raking light it sits near 0.21, and the clamps keep the neighbouring stops at 0.02 and 0.46.
  const double highlight = 0.5 + view_.light.x() * 0.3;
  QLinearGradient gradient(QPointF(0, 0.5), QPointF(1, 0.5));
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, Shade(view_.raking ? 0.8 : 0.55));
  gradient.setColorAt(std::max(highlight - 0.2, 0.02), Shade(0.88));
  gradient.setColorAt(highlight, Shade(1.06));
  gradient.setColorAt(std::min(highlight + 0.25, 0.8), Shade(0.9));
  gradient.setColorAt(0.9, Shade(view_.raking ? 0.35 : 0.62));
  gradient.setColorAt(1, Shade(view_.raking ? 0.22 : 0.45));
  painter_.fillPath(path, gradient);
  Rim(path);
}

// A gradient across the filled shape, from its side towards the light to the far side.
QLinearGradient Studio::AcrossFromLight() const {
  // Light (0, -1) runs the gradient from the top edge (0.5, 0) to the bottom edge (0.5, 1).
  const QPointF towards(0.5 + view_.light.x() * 0.5, 0.5 + view_.light.y() * 0.5);
  QLinearGradient gradient(towards, QPointF(1, 1) - towards);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  return gradient;
}

void Studio::Flat(const QPainterPath& path) {
  QLinearGradient gradient = AcrossFromLight();
  gradient.setColorAt(0, Shade(view_.raking ? 1.0 : 1.02));
  gradient.setColorAt(1, Shade(view_.raking ? 0.62 : 0.82));
  painter_.fillPath(path, gradient);
  Rim(path);
}

void Studio::Hollow(const QPainterPath& path) {
  QLinearGradient gradient = AcrossFromLight();
  // These colours are fixed, not taken from the plaster, and are brightest on the side away from
  // the light.
  gradient.setColorAt(0, QColor(14, 12, 12));
  gradient.setColorAt(0.6, QColor(34, 31, 29));
  gradient.setColorAt(1, QColor(88, 82, 76));
  painter_.fillPath(path, gradient);
}

void Studio::Raised(const QPainterPath& path, double depth) {
  const double scale = std::sqrt(std::abs(painter_.worldTransform().determinant()));
  // The order matters: the shadow goes first, then a bright copy nudged towards the lamp, then the
  // face over it, leaving a lit edge. The blur never drops below 3 pixels.
  SoftFill(painter_.worldTransform().map(path.translated(AwayFromLight(depth * 1.3))),
           QColor(0, 0, 0, view_.raking ? 200 : 140), std::max(depth * scale * 0.9, 3.0));
  painter_.fillPath(path.translated(-AwayFromLight(depth * 0.3)), Shade(1.12));
  QRadialGradient gradient(QPointF(0.5, 0.5), 0.8,
                           QPointF(0.5 + view_.light.x() * 0.35, 0.5 + view_.light.y() * 0.35));
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, Shade(1.05));
  gradient.setColorAt(0.5, Shade(view_.raking ? 0.85 : 0.95));
  gradient.setColorAt(1, Shade(view_.raking ? 0.5 : 0.74));
  painter_.fillPath(path, gradient);
}

void Studio::Carve(const QPainterPath& line, double width) {
  painter_.save();
  painter_.setBrush(Qt::NoBrush);
  // A dark stroke nudged towards the lamp is overlaid by a thinner light stroke nudged away from
  // it.
  painter_.setPen(QPen(Shade(0.42, 150), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.drawPath(line.translated(-AwayFromLight(width * 0.2)));
  painter_.setPen(QPen(Shade(1.1, 110), width * 0.45, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.drawPath(line.translated(AwayFromLight(width * 0.4)));
  painter_.restore();
}

void Studio::Ridge(const QPainterPath& line, double width) {
  painter_.save();
  painter_.setBrush(Qt::NoBrush);
  // Dark away from the lamp, bright towards it, then a middle tone on the line itself, each stroke
  // over the last.
  painter_.setPen(QPen(Shade(0.45, 140), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.drawPath(line.translated(AwayFromLight(width * 0.35)));
  painter_.setPen(QPen(Shade(1.1, 220), width * 0.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.drawPath(line.translated(-AwayFromLight(width * 0.2)));
  painter_.setPen(QPen(Shade(0.92), width * 0.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter_.drawPath(line);
  painter_.restore();
}

void Studio::RaisedImage(const QImage& mask, QRectF target, double depth) {
  const QPointF away = AwayFromLight(depth);
  // Only the mask's alpha matters: two fading shadow copies go first, then a highlight towards the
  // lamp, then the face with a diagonal gradient.
  painter_.drawImage(target.translated(away * 0.6), Tinted(mask, QColor(0, 0, 0, 70)));
  painter_.drawImage(target.translated(away * 1.2), Tinted(mask, QColor(0, 0, 0, 60)));
  painter_.drawImage(target.translated(-away * 0.35), Tinted(mask, Shade(1.12)));
  QLinearGradient gradient(QPointF(0, 0), QPointF(1, 1));
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, Shade(1.02));
  gradient.setColorAt(1, Shade(0.8));
  painter_.drawImage(target, Tinted(mask, gradient));
}

QImage Studio::Finish(const QString& stamp) {
  // The vignette and stamp are drawn in pixels, whatever transform the drawing left.
  painter_.resetTransform();
  QRadialGradient vignette(QPointF(0.5, 0.5), 0.75);
  vignette.setCoordinateMode(QGradient::ObjectMode);
  vignette.setColorAt(0.55, QColor(0, 0, 0, 0));
  vignette.setColorAt(1, QColor(0, 0, 0, 150));
  painter_.fillRect(image_.rect(), vignette);
  if (!stamp.isEmpty()) {
    QFont font("Liberation Sans");
    // A 1200-pixel-high picture gets an 18-pixel stamp; the size is never below 12.
    font.setPixelSize(std::max(12, image_.height() / 64));
    painter_.setFont(font);
    painter_.setPen(QColor(196, 190, 180, 210));
    const int margin = image_.width() / 40;
    painter_.drawText(image_.rect().adjusted(margin, margin, -margin, -margin),
                      Qt::AlignRight | Qt::AlignBottom, stamp);
  }
  // Ending the painter here makes Finish the last call on a Studio.
  painter_.end();
  return image_;
}

QImage Tinted(const QImage& mask, const QBrush& brush) {
  QImage layer(mask.size(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  QPainter painter(&layer);
  painter.drawImage(0, 0, mask);
  // SourceIn keeps the brush only where the mask has coverage, at the mask's alpha.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(layer.rect(), brush);
  return layer;
}

QPainterPath Tube(const QPainterPath& line, double width) {
  QPainterPathStroker stroker;
  stroker.setWidth(width);
  stroker.setCapStyle(Qt::RoundCap);
  stroker.setJoinStyle(Qt::RoundJoin);
  QPainterPath tube = stroker.createStroke(line);
  // Winding fill keeps places where the stroke crosses itself solid instead of leaving holes.
  tube.setFillRule(Qt::WindingFill);
  return tube;
}

QPainterPath Mirrored(const QPainterPath& path, double axis) {
  // Maps x to 2·axis − x: with axis 50, x = 30 goes to 70.
  return QTransform(-1, 0, 0, 1, 2 * axis, 0).map(path);
}

}  // namespace sample
