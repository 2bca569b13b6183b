// Casts taken from nature (leaves, shells, fruit) and the leaves of ornament.
#include <QPainterPath>
#include <cmath>

#include "sample/pictures/cast_parts.h"
#include "sample/pictures/casts.h"

namespace sample {

namespace {

// A palmate leaf of `lobes` pointed lobes spread over `spread` degrees from its stalk at
// `base`, with a vein along each lobe; serrated edges when `teeth`.
void PalmateLeaf(const Surface& surface, QPointF base, double size, int lobes, double spread,
                 bool teeth) {
  // The outline is built lobe by lobe, from the first lobe's angle to the last, then closed by two
  // points below the stalk.
  std::vector<QPointF> outline;
  for (int k = 0; k < lobes; ++k) {
    // Lobe k points at -90 - spread/2 + k·spread/(lobes-1) degrees. For the fig, with 5 lobes over
    // 190°, the angles are -185, -137.5, -90, -42.5 and 5.
    const double angle = -90 - spread / 2 + k * spread / (lobes - 1);
    // The middle lobe is the longest, and each step away from it shortens a lobe by 0.088 of size
    // (0.22·2/5 for five lobes). The fig's size of 70 gives lengths of 70, 63.84 and 57.68.
    const double length = size * (1 - 0.22 * std::abs(k - (lobes - 1) / 2.0) / lobes * 2);
    const double gap = spread / (lobes - 1) / 2;
    // Between lobes the outline dips to 0.42 of the length; the first lobe has no dip before it.
    // The shoulders sit at 0.8, the optional teeth at 0.9 and the tip at the full length.
    if (k > 0) outline.push_back(Polar(base, length * 0.42, angle - gap));
    outline.push_back(Polar(base, length * 0.8, angle - gap * 0.7));
    if (teeth) outline.push_back(Polar(base, length * 0.9, angle - gap * 0.25));
    outline.push_back(Polar(base, length, angle));
    if (teeth) outline.push_back(Polar(base, length * 0.9, angle + gap * 0.25));
    outline.push_back(Polar(base, length * 0.8, angle + gap * 0.7));
  }
  // These two points, just below the stalk, close the loop between the last lobe and the first.
  outline.push_back(base + QPointF(size * 0.1, size * 0.05));
  outline.push_back(base + QPointF(-size * 0.1, size * 0.05));
  const QPainterPath leaf = SmoothLoop(outline);
  surface.studio().CastShadow(leaf, size * 0.04);
  surface.Body(Tube(Line(base, base + QPointF(-size * 0.05, size * 0.3)), size * 0.05));
  surface.Body(leaf);
  for (int k = 0; k < lobes; ++k) {
    // The veins repeat the outline's formulas for angle and length. If one of these changes and
    // the other does not, the veins leave their lobes.
    const double angle = -90 - spread / 2 + k * spread / (lobes - 1);
    const double length = size * (1 - 0.22 * std::abs(k - (lobes - 1) / 2.0) / lobes * 2);
    surface.Ridge(Line(base, Polar(base, length * 0.85, angle)), size * 0.018);
    for (double s : {0.35, 0.6}) {
      const QPointF from = Polar(base, length * s, angle);
      for (double side : {-1.0, 1.0}) {
        // Each main vein gets two pairs of side veins, at 0.35 and 0.6 of its length, angled 40°
        // to either side.
        surface.Carve(Line(from, Polar(from, length * 0.16, angle + side * 40)), size * 0.008);
      }
    }
  }
}

void Laurel(const Surface& surface) {
  const QPainterPath stem =
      Curve(QPointF(10, 58), QPointF(50, 30), QPointF(110, 30), QPointF(150, 40));
  surface.studio().CastShadow(Tube(stem, 22), 3);
  surface.Body(Tube(stem, 3));
  // Eleven pairs of leaves sit at s = 1/12 to 11/12, so none lies on the stem's ends. The leaf
  // length falls from 17.4 to 11.4 along the stem.
  for (int k = 1; k < 12; ++k) {
    const double s = k / 12.0;
    const QPointF at = stem.pointAtPercent(s);
    // Qt gives the path's angle at s; it is negated here before being passed to Polar.
    const double angle = -stem.angleAtPercent(s);
    for (double side : {-1.0, 1.0}) {
      const QPointF tip = Polar(at, 18 - k * 0.6, angle + side * 42);
      const QPainterPath leaf = Tapered(
          Curve(at, (at * 2 + tip) / 3 + QPointF(0, -side * 2), (at + tip * 2) / 3, tip), 2, 0.5);
      QPainterPath blade = SmoothLoop({at, Polar((at + tip) / 2, 3.6, angle + side * 42 - 90), tip,
                                       Polar((at + tip) / 2, 3.6, angle + side * 42 + 90)});
      surface.Body(blade);
      surface.Carve(leaf, 0.5);
    }
    // A berry is added at k = 1, 4, 7 and 10, on the side at +90° from the stem.
    if (k % 3 == 1) surface.Detail(Ellipse(Polar(at, 5, angle + 90), 2.6, 2.6));
  }
}

void Palmette(Studio& studio) {
  QPainterPath slab(QPointF(20, 96));
  slab.lineTo(QPointF(20, 40));
  slab.cubicTo(QPointF(20, 6), QPointF(80, 6), QPointF(80, 40));
  slab.lineTo(QPointF(80, 96));
  slab.closeSubpath();
  studio.CastShadow(slab, 3);
  studio.Flat(slab);
  const Surface relief(studio, 1.8);
  // Nine leaves fan out at -90 + 16k degrees, from -154 to -26. Their lengths fall from 48 at the
  // middle to 36 at the ends.
  for (int k = -4; k <= 4; ++k) {
    relief.Body(
        Limb(QPointF(50, 78), Polar(QPointF(50, 78), 48 - std::abs(k) * 3, -90 + k * 16), 4, 9));
  }
  for (double side : {-1.0, 1.0})
    Volute(relief, QPointF(50 + side * 14, 84), 7, side > 0);
  relief.Detail(Ellipse(QPointF(50, 80), 6, 5));
}

void Scallop(const Surface& surface) {
  const QPointF hinge(50, 84);
  std::vector<QPointF> edge;
  // There are 17 rim points from -160° to -20° in steps of 8.75°. They alternate between radius 66
  // (even k) and 70 (odd k), which scallops the rim.
  for (int k = 0; k <= 16; ++k) {
    const double angle = -160 + k * 140.0 / 16;
    edge.push_back(Polar(hinge, k % 2 ? 70 : 66, angle));
  }
  QPainterPath shell(hinge);
  for (const QPointF& point : edge)
    shell.lineTo(point);
  shell.closeSubpath();
  // The smooth loop through the rim is joined with the straight fan from the hinge, so the shape
  // reaches down to the hinge.
  const QPainterPath rounded = SmoothLoop(edge).united(shell);
  surface.studio().CastShadow(rounded, 4);
  surface.studio().ContactShadow(QRectF(24, 84, 52, 5));
  for (double side : {-1.0, 1.0}) {
    surface.Body(
        SmoothLoop({hinge, hinge + QPointF(side * 18, -12), hinge + QPointF(side * 20, 2)}));
  }
  surface.Body(rounded);
  // Ridges run from the hinge to the 8 outer, odd points. Grooves start 6 above the hinge and run
  // to the 7 inner, even points from 2 to 14.
  for (int k = 1; k < 16; k += 2)
    surface.Ridge(Line(hinge, edge[k]), 3.2);
  for (int k = 2; k < 16; k += 2)
    surface.Carve(Line(hinge + QPointF(0, -6), edge[k]), 1.0);
}

void Conch(const Surface& surface) {
  const QPainterPath body =
      SmoothLoop({{20, 60}, {40, 36}, {70, 30}, {94, 44}, {86, 70}, {50, 82}});
  surface.studio().CastShadow(body, 4);
  surface.studio().ContactShadow(QRectF(24, 78, 60, 5));
  // The four coils of the spire shrink and move up and to the left, and are drawn before the body
  // so it covers them.
  for (int k = 0; k < 4; ++k) {
    surface.Detail(Ellipse(QPointF(26 - k * 5, 52 - k * 4), 11 - k * 2.2, 9 - k * 1.8));
  }
  surface.Body(body);
  surface.studio().Hollow(SmoothLoop({{46, 70}, {70, 46}, {86, 52}, {74, 72}}));
  for (int k = 0; k < 4; ++k) {
    surface.Ridge(Curve(QPointF(34 + k * 8, 42 - k), QPointF(44 + k * 8, 56),
                        QPointF(46 + k * 6, 68), QPointF(44 + k * 4, 80)),
                  2);
  }
}

void Fruit(const Surface& surface, const QString& variant) {
  Studio& studio = surface.studio();
  if (variant == "pomegranate") {
    const QPainterPath fruit = Ellipse(QPointF(50, 56), 32, 30);
    studio.CastShadow(fruit, 4);
    studio.ContactShadow(QRectF(26, 82, 48, 5));
    surface.Body(fruit);
    for (int k = -2; k <= 2; ++k) {
      surface.Detail(Tapered(Line(QPointF(50 + k * 3, 28), QPointF(50 + k * 5, 16)), 5, 1));
    }
    const QPainterPath split = SmoothLoop({{60, 40}, {78, 50}, {74, 72}, {58, 62}});
    studio.Hollow(split);
    // The twelve seeds lie in 4 columns 4 apart and 3 rows 7 apart. Seeds with an odd k sit 2
    // lower.
    for (int k = 0; k < 12; ++k) {
      surface.Detail(Ellipse(QPointF(62 + (k % 4) * 4, 48 + (k / 4) * 7 + (k % 2) * 2), 2, 2.6));
    }
  } else if (variant == "pinecone") {
    const QPainterPath cone =
        SmoothLoop({{50, 10}, {70, 40}, {66, 76}, {50, 88}, {34, 76}, {30, 40}});
    studio.CastShadow(cone, 4);
    studio.ContactShadow(QRectF(30, 84, 40, 5));
    surface.Body(cone);
    for (int row = 0; row < 10; ++row) {
      const double y = 20 + row * 7;
      // Each row's half-width follows a sine over the cone's height from 10 to 88, plus 2. Row 0,
      // at y 20, gets about 9.8.
      const double half = 20 * std::sin((y - 10) / 78 * std::numbers::pi) + 2;
      for (double x = -half + (row % 2) * 4; x <= half; x += 8) {
        surface.Detail(
            SmoothLoop({{50 + x - 4, y}, {50 + x, y - 3}, {50 + x + 4, y}, {50 + x, y + 5}}));
      }
    }
  } else if (variant == "grapes") {
    PalmateLeaf(surface, QPointF(40, 34), 34, 5, 160, true);
    surface.Body(Tube(Curve(QPointF(52, 8), QPointF(56, 14), QPointF(52, 20), QPointF(54, 26)), 3));
    for (int row = 0; row < 6; ++row) {
      // Integer division gives rows of 5, 5, 4, 3, 2 and 1 berries, 20 in all, narrowing toward
      // the bottom.
      const int count = 5 - row * 4 / 5;
      for (int k = 0; k < count; ++k) {
        const QPointF at(54 + (k - (count - 1) / 2.0) * 9 + (row % 2) * 2, 30 + row * 9);
        surface.Body(Ellipse(at, 5.2, 5.4));
      }
    }
  } else if (variant == "pumpkin") {
    studio.CastShadow(Ellipse(QPointF(50, 58), 40, 26), 4);
    studio.ContactShadow(QRectF(14, 80, 72, 5));
    // The outer ribs are drawn first and the middle one last, so each rib nearer the middle covers
    // the ones beside it.
    for (int k : {-3, 3, -2, 2, -1, 1, 0}) {
      surface.Body(
          Ellipse(QPointF(50 + k * 10, 58), 14 - std::abs(k) * 1.2, 25 - std::abs(k) * 1.5));
    }
    surface.Body(
        Tapered(Curve(QPointF(50, 36), QPointF(50, 28), QPointF(54, 24), QPointF(58, 22)), 7, 5));
  }
}

}  // namespace

bool DrawLeaf(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  const Surface round(studio);
  if (variant == "laurel") {
    // The laurel alone uses a wider 160×80 space and returns before the others.
    studio.Place(QSizeF(160, 80), Setting::Wall);
    Laurel(round);
    return true;
  }
  // Every other name shares a 100×100 wall placing, which is made before the name is checked. An
  // unknown name therefore returns false after Place has been called.
  studio.Place(QSizeF(100, 100), Setting::Wall);
  if (variant == "acanthus") {
    studio.CastShadow(SmoothLoop({{50, 6}, {86, 40}, {76, 92}, {24, 92}, {14, 40}}), 3);
    AcanthusLeaf(round, 50, 94, 86, 66, 1);
  } else if (variant == "fig") {
    PalmateLeaf(round, QPointF(50, 80), 70, 5, 190, false);
  } else if (variant == "vine") {
    PalmateLeaf(round, QPointF(50, 78), 66, 5, 170, true);
  } else if (variant == "palmette") {
    Palmette(studio);
  } else {
    return false;
  }
  return true;
}

bool DrawNature(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  // Place is called for every name, known or not, before the dispatch below.
  studio.Place(QSizeF(100, 96), Setting::Table);
  const Surface round(studio);
  if (variant == "scallop") {
    Scallop(round);
  } else if (variant == "conch") {
    Conch(round);
  } else if (variant == "pomegranate" || variant == "pinecone" || variant == "grapes" ||
             variant == "pumpkin") {
    Fruit(round, variant);
  } else {
    return false;
  }
  return true;
}

}  // namespace sample
