// Parts that several casts share: turned profiles, limbs, heads and whole figures. A part is
// modelled either in the round or as a low relief on a plaque; Surface chooses how its forms
// are filled.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <vector>

#include "sample/pictures/studio.h"

namespace sample {

class Surface {
 public:
  // `relief_depth` 0: the forms stand free and are shaded round; otherwise they rise that many
  // model units out of a plaque.
  explicit Surface(Studio& studio, double relief_depth = 0)
      : studio_(studio), relief_depth_(relief_depth) {}

  Studio& studio() const { return studio_; }
  bool InRelief() const { return relief_depth_ > 0; }
  void Body(const QPainterPath& path) const;
  // A small form on a body: a curl, a lip, the wing of a nose.
  void Detail(const QPainterPath& path) const;
  void Carve(const QPainterPath& line, double width) const { studio_.Carve(line, width); }
  void Ridge(const QPainterPath& line, double width) const { studio_.Ridge(line, width); }

 private:
  Studio& studio_;
  double relief_depth_;
};

// The outline of a turned body about the vertical line x = `axis`: `profile` holds
// (radius, y) points from top to bottom.
QPainterPath Lathe(double axis, const std::vector<QPointF>& profile);
// A closed smooth outline through `points`.
QPainterPath SmoothLoop(const std::vector<QPointF>& points);
// A rounded limb from `from` to `to`, `from_width` wide at its start and `to_width` at its end.
QPainterPath Limb(QPointF from, QPointF to, double from_width, double to_width);
// A cubic curve as a path, for grooves and ridges.
QPainterPath Curve(QPointF from, QPointF control1, QPointF control2, QPointF to);
QPainterPath Line(QPointF from, QPointF to);
QPainterPath Ellipse(QPointF centre, double rx, double ry);
// A number in [-1, 1] that depends only on the place (x, y) and `salt`: irregularity that stays
// the same from one run to the next.
double Jitter(double x, double y, int salt);

enum class Hair { Curls, Waves, Bald, Bun, Helmet };

struct HeadStyle {
  Hair hair = Hair::Curls;
  bool beard = false;
  // Lines on the forehead and beside the mouth.
  bool aged = false;
};

// A head `size` model units from crown to chin, centred on `centre`, turned by `turn` (-1..1:
// from the left profile through the front to the right profile), or seen from the back.
void DrawHead(const Surface& surface, QPointF centre, double size, double turn,
              const HeadStyle& style, bool back);

enum class Pose {
  Standing,  // weight on one leg, arms down
  Striding,  // one arm raised, one leg forward
  Dancing,   // both arms raised, one leg lifted
  Seated,    // on a rock, bent forward a little
};

struct FigureStyle {
  Pose pose = Pose::Standing;
  bool draped = false;  // a robe from the hips (or the shoulders, with `robed`) down
  bool robed = false;
  bool armless = false;
  bool headless = false;
  bool wings = false;
  bool female = false;
  HeadStyle head;
};

// A whole figure standing on (x, foot) with the given height, in the round or in relief,
// facing the front or turned (only the head turns; the body is foreshortened).
void DrawFigure(const Surface& surface, double x, double foot, double height, double turn,
                const FigureStyle& style, bool back);

// The point `radius` from `centre` in the direction `degrees` (clockwise on the screen from
// the right).
QPointF Polar(QPointF centre, double radius, double degrees);
// A spiral of `turns` turns from radius `outer` in to radius `inner`, starting at `start`
// degrees, turning clockwise on the screen when `clockwise`.
QPainterPath Spiral(QPointF centre, double outer, double inner, double turns, double start,
                    bool clockwise);
// The outline of a body along `line` whose width goes from `from_width` to `to_width`: a
// dolphin, a horn, a feather.
QPainterPath Tapered(const QPainterPath& line, double from_width, double to_width);
// A volute: the rolled band, its groove, and its eye.
void Volute(const Surface& surface, QPointF centre, double radius, bool clockwise);
// An acanthus leaf standing on (x, foot), `height` tall and `width` wide, its tip curling
// towards the viewer; narrowed by `squeeze` when seen on the turn of a round body.
void AcanthusLeaf(const Surface& surface, double x, double foot, double height, double width,
                  double squeeze);

// A walking horse seen from its left side, facing right, its hooves on (x, ground) and
// `length` model units from tail to nose; with a rider on its back when asked.
void DrawHorse(const Surface& surface, double x, double ground, double length, bool rider);

}  // namespace sample
