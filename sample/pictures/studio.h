// The photographer's studio: a picture with a dark ground, one light, and the ways a white
// plaster surface takes that light. The casts (casts.h) are drawn with these calls in a model
// space of their own, which Place() maps into the picture.
#pragma once

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSizeF>
#include <QString>
#include <cstdint>

namespace sample {

// Small deterministic random numbers (splitmix64), the same on every machine and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  // A number in [low, high).
  double Uniform(double low, double high);

 private:
  std::uint64_t state_;
};

// A seed made from a text, so each picture gets its own.
std::uint64_t SeedOf(const QString& text);

// Where a cast stands for its photograph: on a table before a dark backdrop, or hung on a dark
// wall (reliefs, masks, ornaments).
enum class Setting { Table, Wall };

// How the cast is shown: turned (-1 left profile, 0 front, 1 right profile), from the back,
// and zoomed on a point of its model box (0..1 in each direction).
struct View {
  double turn = 0;
  bool back = false;
  double zoom = 1;
  QPointF focus{0.5, 0.5};
  // The direction towards the light, in picture coordinates (y down); upper left by default.
  QPointF light{-0.6, -0.8};
  // Raking light: low and hard, long shadows.
  bool raking = false;
};

class Studio {
 public:
  // A picture of `size` pixels; `plaster` is the cast's colour in full light.
  Studio(QSize size, QColor plaster, const View& view);

  QPainter& Painter() { return painter_; }
  const View& ShotView() const { return view_; }
  QImage Finish(const QString& stamp);

  // The ground: backdrop and table top, or a wall; the light's pool on it.
  void Ground(Setting setting);
  // Limits the room Place() fits casts into to `stage` (pixels); the whole picture at first.
  void SetStage(QRectF stage) { stage_ = stage; }
  // Maps the model box (0,0)-(size) into the stage: standing on the table's front part or
  // centred on the wall, as large as the stage allows, then zoomed on the view's focus.
  void Place(QSizeF size, Setting setting);

  // Soft shadows of a model-space outline: the shadow it casts on the backdrop or the wall
  // behind it (away from the light), and the dark contact patch under a standing cast.
  void CastShadow(const QPainterPath& outline, double distance);
  void ContactShadow(QRectF foot);

  // Plaster surfaces, filled in model space and each given a fine dark rim.
  void Rounded(const QPainterPath& path);  // a rounded body: bright where it faces the light
  void Lump(const QPainterPath& path);     // a small rounded form on a larger one, no rim
  void Turned(const QPainterPath& path);   // a turned body (vase, column): shaded across
  void Flat(const QPainterPath& path);     // a flat face (a plaque's field)
  void Hollow(const QPainterPath& path);   // an opening into the dark inside of a cast
  // A form standing out of a flat face by `depth` model units: its shadow on the face, its lit
  // edge, then its rounded surface.
  void Raised(const QPainterPath& path, double depth);
  // A groove cut along `line`, `width` model units wide.
  void Carve(const QPainterPath& line, double width);
  // A raised ridge along `line` (hair, feathers, veins).
  void Ridge(const QPainterPath& line, double width);
  // A painted mask (the emblem): its shadow and lit edge, then the plaster, as Raised() does.
  void RaisedImage(const QImage& mask, QRectF target, double depth);

  QColor Shade(double factor, int alpha = 255) const;

 private:
  void SoftFill(const QPainterPath& device_path, QColor colour, double blur);
  QPointF AwayFromLight(double distance) const;
  QLinearGradient AcrossFromLight() const;
  void Rim(const QPainterPath& path);

  QImage image_;
  QPainter painter_;
  QColor plaster_;
  View view_;
  QRectF stage_;
};

// A tube of `width` along `line`, as an outline (for arms, snakes, stems, handles).
QPainterPath Tube(const QPainterPath& line, double width);
// `mask`'s shape (its opaque part) filled with `brush`.
QImage Tinted(const QImage& mask, const QBrush& brush);
// A closed outline mirrored about the vertical line x = `axis`.
QPainterPath Mirrored(const QPainterPath& path, double axis);

}  // namespace sample
