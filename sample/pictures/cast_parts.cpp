/*
 * Draws sculpted figures, heads, horses and ornaments for the sample pictures as Qt painter paths
 * handed to a Surface. Shape helpers (SmoothLoop, SmoothThrough, Lathe, Limb, Curve, Line,
 * Ellipse, Tapered, Spiral) build the paths. The drawing functions place those paths in their own
 * 100-unit coordinates through small mapping lambdas or HeadFrame, then pass them to Body or
 * Detail, or to Carve or Ridge with a width. Each call is drawn after the ones before it, so the
 * code lays down background shapes first. Jitter seeds its randomness from position alone, so a
 * picture comes out the same on every run.
 */
#include "sample/pictures/cast_parts.h"

#include <QPainterPathStroker>
#include <QRadialGradient>
#include <cmath>
#include <numbers>

namespace sample {

namespace {

// A smooth curve through `points` (Catmull-Rom as cubic Béziers), appended to `path`, which
// must already stand at the first point. A point given twice makes a corner.
void SmoothThrough(QPainterPath& path, const std::vector<QPointF>& points) {
  // Catmull-Rom: the segment from p1 to p2 gets control points p1 + (p2 - p0)/6 and p2 - (p3 -
  // p1)/6. At either end the missing neighbour is the end point itself. Fewer than two points draw
  // nothing.
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const QPointF p0 = points[i == 0 ? 0 : i - 1];
    const QPointF p1 = points[i];
    const QPointF p2 = points[i + 1];
    const QPointF p3 = points[i + 2 < points.size() ? i + 2 : i + 1];
    path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
  }
}

// A soft darkening inside `path`, strongest at its middle: eye sockets, the shade beside a
// nose, under a lip.
void Shadow(Studio& studio, const QPainterPath& path, int alpha) {
  // ObjectMode makes the centre and radius fractions of the path's bounding box, so the fade fits
  // any shape: full alpha at the middle, none at the box's edge.
  QRadialGradient gradient(QPointF(0.5, 0.5), 0.5);
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setColorAt(0, studio.Shade(0.35, alpha));
  gradient.setColorAt(1, studio.Shade(0.35, 0));
  studio.Painter().fillPath(path, gradient);
}

// Places head coordinates (100 units from crown to chin, origin in the middle, x mirrored for a
// head looking left) into the model.
struct HeadFrame {
  QPointF centre;
  double unit;
  double mirror;
  QPointF operator()(double x, double y) const {
    // Example: centre (200, 100), unit 1.5 and mirror -1 put head point (10, -50) at (185, 25).
    return centre + QPointF(mirror * x * unit, y * unit);
  }
};

// One lock of curly hair: a tapering comma, turned a little differently each time.
void Curl(const Surface& surface, QPointF at, double radius) {
  // Jitter depends only on the rounded position and salt, so a curl at a given spot always gets
  // the same size, within 15% either way, and the same angle, from 30 to 170 degrees.
  radius *= 1 + 0.15 * Jitter(at.x(), at.y(), 1);
  const double angle = (100 + 70 * Jitter(at.x(), at.y(), 4)) * std::numbers::pi / 180;
  const QPointF along(std::cos(angle) * radius, std::sin(angle) * radius);
  // across is along turned a quarter turn. The lock runs from head, half a radius back, to tail,
  // 0.9 radius forward, and is 1.5 radius wide at the head.
  const QPointF across(-along.y(), along.x());
  const QPointF head = at - along * 0.5;
  const QPointF tail = at + along * 0.9;
  QPainterPath lock(head + across * 0.75);
  lock.cubicTo(head + across * 0.75 + along * 0.9, tail + across * 0.5, tail);
  lock.cubicTo(tail - across * 0.2, head - across * 0.3 + along * 0.6, head - across * 0.75);
  lock.cubicTo(head - across * 0.75 - along * 0.9, head + across * 0.75 - along * 0.9,
               head + across * 0.75);
  lock.closeSubpath();
  surface.Detail(lock);
  // A groove down the length of the lock, 0.16 radius wide.
  surface.Carve(Curve(head + across * 0.2, head + across * 0.35 + along * 0.5,
                      tail + across * 0.1 - along * 0.4, tail),
                radius * 0.16);
}

// Curls on a grid over the part of `region` that lies inside `within`.
void CurlsOver(const Surface& surface, const QPainterPath& region, const QPainterPath& within,
               QRectF bounds, double step) {
  int row = 0;
  // Rows are 0.85 step apart and every other row shifts half a step, which gives a staggered grid.
  // Each point then moves up to 0.22 step on each axis. Only the curl's centre is tested against
  // the paths, so a curl may reach past them.
  for (double y = bounds.top(); y <= bounds.bottom(); y += step * 0.85, ++row) {
    for (double x = bounds.left() + (row % 2) * step / 2; x <= bounds.right(); x += step) {
      const QPointF at(x + step * 0.22 * Jitter(x, y, 2), y + step * 0.22 * Jitter(x, y, 3));
      if (region.contains(at) && within.contains(at)) Curl(surface, at, step * 0.62);
    }
  }
}

void DrawFrontHead(const Surface& surface, const HeadFrame& p, double t, const HeadStyle& style,
                   bool back) {
  Studio& studio = surface.studio();
  const double u = p.unit;
  auto outline_point = [&](double x, double y) {
    // Points lower than y = -10 slide sideways with the turn, in proportion to their depth, up to
    // 7t at the chin (y = 50). Example: t = 0.5 moves the chin 3.5 units while the crown stays
    // put.
    return p(x + t * 7 * std::max(0.0, (y + 10) / 60), y);
  };
  std::vector<QPointF> outline_points;
  for (auto [x, y] : std::vector<std::pair<double, double>>{{0, -50},
                                                            {30, -43},
                                                            {38, -18},
                                                            {37, 6},
                                                            {30, 30},
                                                            {17, 45},
                                                            {0, 50},
                                                            {-17, 45},
                                                            {-30, 30},
                                                            {-37, 6},
                                                            {-38, -18},
                                                            {-30, -43}}) {
    outline_points.push_back(outline_point(x, y));
  }
  const QPainterPath outline = SmoothLoop(outline_points);

  // From the front the bun is drawn before the ears and face, so the head covers its lower part;
  // from the back it is drawn later, over the hair.
  if (style.hair == Hair::Bun && !back) surface.Body(Ellipse(p(t * 6, -50), 17 * u, 11 * u));
  // Ears, the far one hidden once the head turns away from it.
  for (double side : {-1.0, 1.0}) {
    // The ear on the side the head turns toward is skipped once |t| passes 0.45. Example: t = 0.6
    // keeps only the ear at -37, widened to 7 × 1.24 = 8.68 units.
    if (side * t > 0.45) continue;
    const QPointF ear = p(side * 37 + 12 * t, 4);
    const double width = 7 * u * (1 - 0.4 * side * t);
    surface.Body(Ellipse(ear, width, 15 * u));
    surface.Carve(Curve(ear + QPointF(0, -9 * u), ear + QPointF(side * -width * 0.6, -4 * u),
                        ear + QPointF(side * -width * 0.6, 5 * u), ear + QPointF(0, 9 * u)),
                  1.4 * u);
  }
  // Drawn after the ears so the face covers their inner edges.
  surface.Body(outline);

  // From behind only hair is drawn, and the function returns before the face.
  if (back) {
    if (style.hair == Hair::Curls) {
      CurlsOver(surface, outline, outline, QRectF(p(-38, -50), p(38, 28)).normalized(), 7 * u);
    } else if (style.hair != Hair::Bald) {
      // Nine grooves fanning from the crown to the nape, 7k apart at mid-height.
      for (int k = -4; k <= 4; ++k) {
        surface.Carve(Curve(p(k * 2, -49), p(k * 7, -30), p(k * 9, -5), p(k * 8.5, 24)), 1.6 * u);
      }
      if (style.hair == Hair::Bun) {
        surface.Body(Ellipse(p(0, -18), 17 * u, 14 * u));
        Curl(surface, p(0, -18), 9 * u);
      }
    } else {
      // The bald back gets a fringe of curls low on the head, dipping 0.3 units per unit away from
      // the middle.
      for (double x = -28; x <= 28; x += 8)
        Curl(surface, p(x, 22 - std::abs(x) * 0.3), 5 * u);
    }
    return;
  }

  // Hair over the crown and the forehead: a cap, curled or combed.
  const double ax = 24 * t;  // the face's middle line
  // Example: t = 0.5 puts the face's middle line at x = 12.
  QPainterPath cap(p(-38, -6));
  // The outer edge over the crown and the inner hairline are two smoothed runs. The second starts
  // where the first ends, at (38, -6), and ends at (-38, -6), so together they close into a
  // crescent.
  SmoothThrough(cap, {p(-38, -6), p(-39, -36), p(-21, -55), p(ax * 0.3, -58), p(21, -55),
                      p(39, -36), p(38, -6)});
  SmoothThrough(cap, {p(38, -6), p(30, -24), p(12 + ax * 0.5, -32), p(ax * 0.6, -29),
                      p(-12 + ax * 0.5, -32), p(-30, -24), p(-38, -6)});
  cap.closeSubpath();
  switch (style.hair) {
    case Hair::Curls:
      surface.Body(cap);
      CurlsOver(surface, cap, cap, QRectF(p(-40, -58), p(40, -4)).normalized(), 7 * u);
      break;
    case Hair::Waves:
    case Hair::Bun: {
      surface.Body(cap);
      // Combed back: waves that follow the hairline over the crown.
      for (int k = 0; k < 6; ++k) {
        // The alternating sign bends each groove opposite to its neighbours, which gives the
        // waves.
        const double wave = (k % 2 ? 2.5 : -2.5);
        surface.Carve(Curve(p(-37, -10 - k * 5), p(-20 + ax * 0.3, -40 - k * 3 + wave),
                            p(20 + ax * 0.3, -40 - k * 3 - wave), p(37, -10 - k * 5)),
                      1.3 * u);
      }
      if (style.hair == Hair::Bun) {
        surface.Ridge(Curve(p(-33, -30), p(-16, -52), p(16, -52), p(33, -30)), 2.4 * u);
      }
      break;
    }
    case Hair::Bald:
      // Three creases across the forehead, centred on the face's middle line.
      for (double y : {-36.0, -31.0, -26.0}) {
        surface.Carve(
            Curve(p(ax - 16, y + 2), p(ax - 6, y - 1), p(ax + 6, y - 1), p(ax + 16, y + 2)),
            1.1 * u);
      }
      for (double side : {-1.0, 1.0}) {
        // Side tufts follow the same hiding rule as the ears.
        if (side * t > 0.45) continue;
        for (double y = -14; y <= 6; y += 8)
          Curl(surface, p(side * 34 + 10 * t, y), 4.5 * u);
      }
      break;
    case Hair::Helmet: {
      QPainterPath helmet(p(-39, -14));
      SmoothThrough(helmet, {p(-39, -14), p(-36, -42), p(0, -60), p(36, -42), p(39, -14)});
      helmet.lineTo(p(30, -26));
      SmoothThrough(helmet, {p(30, -26), p(ax, -34), p(-30, -26)});
      helmet.closeSubpath();
      surface.Body(helmet);
      // A tapering post rising from the crown, centred near the face's middle line.
      surface.Body(Limb(p(ax * 0.3, -58), p(ax * 0.3, -80), 9 * u, 6 * u));
      break;
    }
  }

  if (style.beard) {
    // An outer run round the jaw and an inner run round the mouth close into a ring, so the mouth
    // stays uncovered.
    QPainterPath beard(p(-36, -2));
    SmoothThrough(beard,
                  {p(-36, -2), p(-37, 22), p(-26, 50), p(ax, 66), p(26, 50), p(37, 22), p(36, -2)});
    SmoothThrough(beard, {p(36, -2), p(26, 10), p(ax + 15, 24), p(ax, 38), p(ax - 15, 24),
                          p(-26, 10), p(-36, -2)});
    beard.closeSubpath();
    surface.Body(beard);
    CurlsOver(surface, beard, beard, QRectF(p(-36, 0), p(36, 64)).normalized(), 7 * u);
    for (double side : {-1.0, 1.0}) {
      // Two strands angling down and outward from under the nose, drawn as Detail over the beard.
      surface.Detail(Limb(p(ax + side * 2, 21), p(ax + side * 14, 31), 6 * u, 3 * u));
    }
  }

  // The face: sockets, brows and eyes, nose, mouth.
  for (double side : {-1.0, 1.0}) {
    // Example: t = 0.4 gives the far eye (side +1) spacing 0.82 and width 0.8, and the near eye
    // (side -1) spacing 1.1 and width 1.08.
    const double toward = side * t;  // > 0: this eye turns away from the viewer
    const double spacing = 1 - (toward > 0 ? 0.45 : 0.25) * toward;
    const double width = 1 - (toward > 0 ? 0.5 : 0.2) * toward;
    const QPointF eye = p(ax + side * 15 * spacing, -5);
    // The socket shade sits one unit above the eye and is wider than the lids.
    Shadow(studio, Ellipse(eye + QPointF(0, -u), 11 * u * width, 7 * u), 110);
    QPainterPath lids(eye + QPointF(-7 * u * width, 0));
    lids.quadTo(eye + QPointF(0, -6 * u), eye + QPointF(7 * u * width, 0));
    lids.quadTo(eye + QPointF(0, 4 * u), eye + QPointF(-7 * u * width, 0));
    surface.Detail(lids);
    surface.Carve(Curve(eye + QPointF(-7 * u * width, 0), eye + QPointF(-3 * u * width, -4.5 * u),
                        eye + QPointF(3 * u * width, -4.5 * u), eye + QPointF(7 * u * width, 0)),
                  1.2 * u);
    surface.Carve(
        Curve(eye + QPointF(-9 * u * width, -7 * u), eye + QPointF(-4 * u * width, -11 * u),
              eye + QPointF(4 * u * width, -11 * u), eye + QPointF(10 * u * width, -6 * u)),
        1.8 * u);
  }
  // The nose tip leads the middle line by 5t in the direction of the turn.
  const double tip = ax + 5 * t;
  QPainterPath nose_shade;
  nose_shade.moveTo(p(ax + 1, -6));
  nose_shade.lineTo(p(ax + 7 + 3 * t, 13));
  nose_shade.lineTo(p(tip + 2, 18));
  nose_shade.lineTo(p(ax - 1, 8));
  nose_shade.closeSubpath();
  Shadow(studio, nose_shade, 150);
  for (double side : {-1.0, 1.0})
    surface.Detail(Ellipse(p(tip + side * 4.5, 15), 3.4 * u, 2.8 * u));
  surface.Detail(Ellipse(p(tip, 13.5), 4.5 * u, 4 * u));
  for (double side : {-1.0, 1.0}) {
    // Nostrils are painted straight onto the studio as flat shade, not as relief.
    studio.Painter().fillPath(Ellipse(p(tip + side * 3, 17.5), 1.5 * u, 0.7 * u),
                              studio.Shade(0.35, 120));
  }
  // The groove between the nose and the upper lip.
  surface.Carve(Line(p(ax, 19), p(ax, 23.5)), 0.8 * u);
  Shadow(studio, Ellipse(p(ax, 35), 9 * u, 3 * u), 120);
  surface.Detail(Ellipse(p(ax, 31.5), 8 * u, 3.2 * u));
  surface.Carve(Curve(p(ax - 10, 28), p(ax - 4, 29.6), p(ax + 4, 29.6), p(ax + 10, 28)), 1.3 * u);
  // Aged heads gain two forehead lines and a fold down each cheek.
  if (style.aged) {
    for (double y : {-38.0, -33.0}) {
      surface.Carve(Curve(p(ax - 15, y + 2), p(ax - 5, y - 1), p(ax + 5, y - 1), p(ax + 15, y + 2)),
                    1.0 * u);
    }
    for (double side : {-1.0, 1.0}) {
      surface.Carve(Curve(p(ax + side * 8, 17), p(ax + side * 12, 22), p(ax + side * 13, 27),
                          p(ax + side * 12, 32)),
                    1.1 * u);
    }
  }
}

// The profile faces +x in head coordinates; a mirror of -1 flips it for heads turned the other
// way.
void DrawProfileHead(const Surface& surface, const HeadFrame& p, const HeadStyle& style) {
  const double u = p.unit;
  QPainterPath outline(p(-24, 40));
  SmoothThrough(outline, {p(-24, 40), p(-40, 10), p(-42, -20), p(-28, -44), p(0, -52), p(24, -44),
                          p(33, -26), p(35, -12), p(33, -6)});
  // The straight run out to (45, 14) and the quad back to (38, 18) form the nose.
  outline.lineTo(p(45, 14));
  outline.quadTo(p(44, 18), p(38, 18));
  // Lips, chin and jaw, returning to the start at the neck.
  SmoothThrough(outline, {p(38, 18), p(38, 24), p(34, 28), p(36, 31), p(31, 36), p(34, 44),
                          p(26, 50), p(4, 46), p(-10, 40), p(-24, 40)});
  outline.closeSubpath();
  surface.Body(outline);

  // Everything behind the hairline.
  QPainterPath hair_region(p(32, -32));
  SmoothThrough(hair_region, {p(32, -32), p(14, -20), p(3, -10), p(-2, 6), p(-12, 24), p(-30, 38)});
  hair_region.lineTo(p(-60, 44));
  hair_region.lineTo(p(-60, -70));
  hair_region.lineTo(p(40, -70));
  hair_region.closeSubpath();

  switch (style.hair) {
    case Hair::Curls:
      surface.Body(hair_region.intersected(outline));
      // Curls are placed only where both the hair region and the head outline hold the point.
      CurlsOver(surface, hair_region, outline, QRectF(p(-44, -52), p(34, 34)).normalized(), 7 * u);
      break;
    case Hair::Waves:
    case Hair::Bun: {
      const QPainterPath cap = hair_region.intersected(outline);
      surface.Body(cap);
      for (int k = 0; k < 7; ++k) {
        surface.Carve(Curve(p(28 - k * 3, -36 + k * 2), p(4 - k * 4, -48 + k * 9),
                            p(-26 - k, -36 + k * 9), p(-38 + k, -6 + k * 6)),
                      1.3 * u);
      }
      if (style.hair == Hair::Bun) {
        surface.Body(Ellipse(p(-40, -16), 12 * u, 11 * u));
        Curl(surface, p(-40, -16), 6 * u);
        surface.Ridge(Curve(p(18, -44), p(0, -30), p(-16, -20), p(-30, -18)), 2.2 * u);
      }
      break;
    }
    case Hair::Bald:
      // On a bald profile, curls cover only a patch at the back, above the neck.
      CurlsOver(surface, hair_region, outline, QRectF(p(-40, -8), p(-10, 32)).normalized(), 7 * u);
      surface.Carve(Curve(p(30, -30), p(22, -34), p(12, -38), p(4, -40)), 1.0 * u);
      break;
    case Hair::Helmet: {
      QPainterPath helmet(p(38, -20));
      SmoothThrough(helmet, {p(38, -20), p(26, -48), p(-6, -58), p(-38, -38), p(-46, 4)});
      SmoothThrough(helmet, {p(-46, 4), p(-30, 6), p(-16, -14), p(10, -22), p(38, -20)});
      helmet.closeSubpath();
      surface.Body(helmet);
      surface.Ridge(Curve(p(36, -22), p(14, -28), p(-14, -22), p(-40, -4)), 2 * u);
      const QPainterPath crest_line = Curve(p(20, -52), p(4, -82), p(-34, -78), p(-46, -36));
      surface.Body(Tube(crest_line, 11 * u));
      // Eleven ticks, every 8% of the crest's length from 10% to 90%.
      for (double s = 0.1; s < 0.95; s += 0.08) {
        const QPointF at = crest_line.pointAtPercent(s);
        surface.Carve(Line(at + QPointF(0, -4 * u), at + QPointF(0, 4 * u)), 0.9 * u);
      }
      break;
    }
  }
  if (style.beard) {
    QPainterPath beard(p(-4, 4));
    SmoothThrough(beard, {p(-4, 4), p(8, 10), p(24, 20), p(30, 34), p(40, 46), p(34, 66), p(12, 62),
                          p(-6, 44), p(-10, 22), p(-4, 4)});
    beard.closeSubpath();
    surface.Body(beard);
    CurlsOver(surface, beard, beard, QRectF(p(-10, 4), p(42, 66)).normalized(), 6.5 * u);
    // A moustache from the upper lip back toward the cheek.
    surface.Body(Limb(p(35, 21), p(24, 29), 4.5 * u, 3 * u));
  }
  // The ear, with a carved rim along its front.
  surface.Body(Ellipse(p(-6, 4), 7 * u, 15 * u));
  surface.Carve(Curve(p(-4, -7), p(-10, -4), p(-10, 8), p(-4, 12)), 1.4 * u);
  surface.Detail(Ellipse(p(27, -4), 4 * u, 3 * u));
  surface.Carve(Curve(p(21, -6), p(24, -8), p(28, -8), p(31, -4)), 1.1 * u);
  surface.Carve(Curve(p(18, -13), p(24, -15), p(30, -14), p(35, -11)), 1.6 * u);
  surface.Carve(Curve(p(35, 14), p(37, 13), p(39, 15), p(40, 17)), 1.0 * u);
  surface.Carve(Line(p(34, 28), p(29, 28.5)), 1.1 * u);
  if (style.aged) {
    surface.Carve(Curve(p(32, 12), p(29, 18), p(29, 24), p(31, 30)), 1.0 * u);
  }
}

}  // namespace

void Surface::Body(const QPainterPath& path) const {
  // A positive depth raises the path to that depth; zero or less sends it to Rounded.
  if (relief_depth_ > 0) {
    studio_.Raised(path, relief_depth_);
  } else {
    studio_.Rounded(path);
  }
}

void Surface::Detail(const QPainterPath& path) const {
  // Details rise half as high as bodies; with no depth they go to Lump.
  if (relief_depth_ > 0) {
    studio_.Raised(path, relief_depth_ * 0.5);
  } else {
    studio_.Lump(path);
  }
}

double Jitter(double x, double y, int salt) {
  // Rounding to 1/16 makes nearby points share a value. The text key, e.g. "32 -16 4" for (2, -1)
  // with salt 4, seeds a new generator, so the result depends on position and salt alone.
  Random random(
      SeedOf(QString("%1 %2 %3").arg(std::lround(x * 16)).arg(std::lround(y * 16)).arg(salt)));
  return random.Uniform(-1, 1);
}

QPainterPath SmoothLoop(const std::vector<QPointF>& points) {
  std::vector<QPointF> loop(points);
  loop.push_back(points[0]);
  // points must not be empty, since its first element starts the path.
  QPainterPath path(points[0]);
  const std::size_t n = points.size();
  // Indices wrap modulo n, so the closing segment back to the first point is smooth too, unlike
  // SmoothThrough's ends.
  for (std::size_t i = 0; i < n; ++i) {
    const QPointF p0 = points[(i + n - 1) % n];
    const QPointF p1 = points[i];
    const QPointF p2 = points[(i + 1) % n];
    const QPointF p3 = points[(i + 2) % n];
    path.cubicTo(p1 + (p2 - p0) / 6, p2 - (p3 - p1) / 6, p2);
  }
  path.closeSubpath();
  return path;
}

// Mirrors a profile of (offset, y) points about the vertical line x = axis. Example: axis 50 and
// profile point (10, 0) give (60, 0) on the right and (40, 0) on the left. The right side is
// traced in order and the left in reverse, joined by straight lines.
QPainterPath Lathe(double axis, const std::vector<QPointF>& profile) {
  std::vector<QPointF> right;
  std::vector<QPointF> left;
  for (const QPointF& point : profile)
    right.emplace_back(axis + point.x(), point.y());
  for (auto it = profile.rbegin(); it != profile.rend(); ++it) {
    left.emplace_back(axis - it->x(), it->y());
  }
  QPainterPath path(right.front());
  SmoothThrough(path, right);
  path.lineTo(left.front());
  SmoothThrough(path, left);
  path.closeSubpath();
  return path;
}

QPainterPath Limb(QPointF from, QPointF to, double from_width, double to_width) {
  const QPointF d = to - from;
  const double length = std::hypot(d.x(), d.y());
  // A limb of zero length becomes a disc of the starting width.
  if (length < 1e-9) return Ellipse(from, from_width / 2, from_width / 2);
  // A unit normal, d turned a quarter turn; the two sides lie at ±n times each end's half-width.
  const QPointF n(-d.y() / length, d.x() / length);
  // Angles as arcTo counts them: degrees, counter-clockwise on the screen.
  const double along = std::atan2(-d.y(), d.x()) * 180 / std::numbers::pi;
  const double side = std::atan2(-n.y(), n.x()) * 180 / std::numbers::pi;
  // Example: a limb pointing right (d = (1, 0)) has along 0° and side -90°, so turn is 90 and each
  // cap sweeps 180° counter-clockwise, round the limb's end.
  double turn = along - side;
  while (turn > 180)
    turn -= 360;
  while (turn <= -180)
    turn += 360;
  const double sweep = turn > 0 ? 180 : -180;
  const double r0 = from_width / 2;
  const double r1 = to_width / 2;
  // Runs out along the +n side, caps the far end, returns along the -n side and caps the near end
  // from side + 180 degrees.
  QPainterPath path(from + n * r0);
  path.lineTo(to + n * r1);
  path.arcTo(QRectF(to.x() - r1, to.y() - r1, 2 * r1, 2 * r1), side, sweep);
  path.lineTo(from - n * r0);
  path.arcTo(QRectF(from.x() - r0, from.y() - r0, 2 * r0, 2 * r0), side + 180, sweep);
  path.closeSubpath();
  return path;
}

QPainterPath Curve(QPointF from, QPointF control1, QPointF control2, QPointF to) {
  QPainterPath path(from);
  path.cubicTo(control1, control2, to);
  return path;
}

QPainterPath Line(QPointF from, QPointF to) {
  QPainterPath path(from);
  path.lineTo(to);
  return path;
}

QPainterPath Ellipse(QPointF centre, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(centre, rx, ry);
  return path;
}

void DrawHead(const Surface& surface, QPointF centre, double size, double turn,
              const HeadStyle& style, bool back) {
  // size is the crown-to-chin length. A turn of 0.8 or more either way switches to the profile,
  // mirrored to match the turn's sign. A back view always uses the front drawing with zero turn.
  const double unit = size / 100;
  if (!back && std::abs(turn) >= 0.8) {
    DrawProfileHead(surface, HeadFrame{centre, unit, turn > 0 ? 1.0 : -1.0}, style);
  } else {
    DrawFrontHead(surface, HeadFrame{centre, unit, 1.0}, back ? 0 : turn, style, back);
  }
}

void DrawFigure(const Surface& surface, double x, double foot, double height, double turn,
                const FigureStyle& style, bool back) {
  // Figure coordinates: 100 units from the crown to the soles, x from the middle line.
  const double v = height / 100;
  // Turning narrows the figure without shortening it; turn ±1 leaves 65% of its width.
  const double squeeze = 1 - 0.35 * std::abs(turn);
  auto f = [&](double fx, double fy) {
    return QPointF(x + fx * v * squeeze, foot - height + fy * v);
  };
  const bool seated = style.pose == Pose::Seated;
  const double drop = seated ? 12 : 0;  // a seated figure's body sits lower
  const double shoulder = style.female ? 9 : 10.5;
  const double hip = style.female ? 10 : 8.5;

  struct Arm {
    QPointF elbow, wrist;
  };
  Arm left{f(-12, 36 + drop), f(-12.5, 50 + drop)};
  Arm right{f(12, 36 + drop), f(12.5, 50 + drop)};
  struct Leg {
    QPointF hip, knee, ankle;
  };
  Leg left_leg{f(-4.2, 50 + drop), f(-4.5, 72), f(-4, 93)};
  Leg right_leg{f(4.5, 50 + drop), f(6.5, 72), f(8, 92)};
  // Each pose replaces only the joints it lists; the rest keep the standing defaults.
  switch (style.pose) {
    case Pose::Standing:
      break;
    case Pose::Striding:
      // The raised right wrist sits at y -2, above the crown.
      right = {f(17, 10), f(20, -2)};
      left_leg = {f(-4.2, 50), f(-6, 72), f(-10, 92)};
      right_leg = {f(4.5, 50), f(6, 71), f(9, 93)};
      break;
    case Pose::Dancing:
      left = {f(-18, 12), f(-16, -3)};
      right = {f(18, 14), f(23, 2)};
      right_leg = {f(4.5, 50), f(10, 64), f(9, 80)};
      break;
    case Pose::Seated:
      left = {f(-11, 46), f(-5, 58)};
      right = {f(11, 46), f(5, 60)};
      left_leg = {f(-4.5, 62), f(-6.5, 70), f(-7, 93)};
      right_leg = {f(4.5, 62), f(6.5, 70), f(7, 93)};
      break;
  }

  if (seated) {
    // The rock is drawn first so that the legs and robe sit over it.
    QPainterPath rock =
        SmoothLoop({f(-17, 70), f(-6, 64), f(10, 66), f(18, 74), f(20, 100), f(-19, 100)});
    surface.Body(rock);
  }
  // Wings come before the body, so the torso and arms cover their roots.
  if (style.wings) {
    for (double side : {-1.0, 1.0}) {
      QPainterPath wing =
          SmoothLoop({f(side * 4, 24), f(side * 22, 2), f(side * 34, -8), f(side * 38, 6),
                      f(side * 30, 30), f(side * 20, 44), f(side * 8, 36)});
      surface.Body(wing);
      for (int row = 1; row <= 4; ++row) {
        surface.Carve(
            Curve(f(side * (6 + row), 26 + row * 2), f(side * (16 + row * 3), 8 + row * 6),
                  f(side * (28 + row), 2 + row * 6), f(side * (34 - row), 8 + row * 7)),
            0.7 * v);
      }
    }
  }
  auto draw_leg = [&](const Leg& leg) {
    // The shin goes first so the thigh covers the knee joint; the foot comes last, narrowed by the
    // turn.
    surface.Body(Limb(leg.knee, leg.ankle, 7 * v, 4.2 * v));
    surface.Body(Limb(leg.hip, leg.knee, 11 * v, 7.2 * v));
    surface.Body(Ellipse(leg.ankle + QPointF(0, 2 * v), 3.2 * v * squeeze, 2 * v));
  };
  // Legs are skipped under a drape or a robe, which covers them.
  if (!style.draped && !style.robed) {
    draw_leg(left_leg);
    draw_leg(right_leg);
  }

  const double d = drop;
  // Shoulder and hip widths depend on style.female; a seated figure's whole torso moves down by
  // drop.
  QPainterPath torso = SmoothLoop({f(-shoulder, 18 + d), f(0, 16.5 + d), f(shoulder, 18 + d),
                                   f(9, 27 + d), f(7, 40 + d), f(hip, 50 + d), f(0, 54 + d),
                                   f(-hip, 50 + d), f(-7, 40 + d), f(-9, 27 + d)});
  if (!style.robed) surface.Body(torso);
  if (!back && !style.robed) {
    if (style.female) {
      for (double side : {-1.0, 1.0})
        surface.Body(Ellipse(f(side * 4.5, 28 + d), 3.6 * v, 3.2 * v));
    } else {
      surface.Carve(Curve(f(-7, 25 + d), f(-3, 28 + d), f(3, 28 + d), f(7, 25 + d)), 0.7 * v);
      surface.Carve(Line(f(0, 30 + d), f(0, 45 + d)), 0.6 * v);
      for (double side : {-1.0, 1.0}) {
        surface.Carve(Curve(f(side * 7, 44 + d), f(side * 5, 48 + d), f(side * 3, 51 + d),
                            f(side * 1, 52 + d)),
                      0.6 * v);
      }
    }
  } else if (back && !style.robed) {
    surface.Carve(Line(f(0, 20 + d), f(0, 46 + d)), 0.8 * v);
    surface.Carve(Line(f(0, 50 + d), f(0, 55 + d)), 0.8 * v);
  }
  if (style.draped || style.robed) {
    // A robe starts at the neck (17) and a drape at the waist (43), both reaching the feet.
    const double top = style.robed ? 17 + d : 43 + d;
    const double width = style.robed ? 11 : 9;
    QPainterPath robe = SmoothLoop({f(-width, top), f(width, top), f(13, 70), f(14, 96), f(5, 97.5),
                                    f(-4, 96.5), f(-14, 97), f(-13, 70)});
    surface.Body(robe);
    for (int k = -3; k <= 3; ++k) {
      surface.Carve(
          Curve(f(k * 2.2, top + 3), f(k * 3 + 2, 62), f(k * 3.6 - 1, 80), f(k * 3.8, 96)),
          0.8 * v);
    }
    if (style.robed)
      surface.Ridge(Curve(f(-9, 32 + d), f(-3, 34 + d), f(3, 34 + d), f(9, 32 + d)), 1.6 * v);
  }
  if (!style.armless) {
    // Each arm hangs from just inside its shoulder; the hand is an ellipse set 18% of the forearm
    // beyond the wrist.
    for (auto [shoulder_point, arm] : {std::pair{f(-shoulder + 0.5, 20 + d), left},
                                       std::pair{f(shoulder - 0.5, 20 + d), right}}) {
      surface.Body(Limb(shoulder_point, arm.elbow, 6.6 * v, 5 * v));
      surface.Body(Limb(arm.elbow, arm.wrist, 5 * v, 3.6 * v));
      surface.Body(Ellipse(arm.wrist + (arm.wrist - arm.elbow) * 0.18, 2.2 * v, 2.6 * v));
    }
  } else {
    // Without arms, short stumps angle out from the shoulders.
    for (double side : {-1.0, 1.0}) {
      surface.Body(
          Limb(f(side * (shoulder - 0.5), 20 + d), f(side * 11.5, 26 + d), 5.8 * v, 5 * v));
    }
  }
  if (!style.headless) {
    // Example: the head's centre at 7 with size 13 spans y 0.5 to 13.5, so the neck, from 12 to
    // 18, starts under the chin.
    surface.Body(Limb(f(0, 12 + d), f(0, 18 + d), 4.6 * v, 5.2 * v));
    DrawHead(surface, f(0, 7 + d), 13 * v, turn, style.head, back);
  }
}

QPointF Polar(QPointF centre, double radius, double degrees) {
  // Degrees count from +x toward +y; with y down on screen, 90 lies below the centre.
  const double a = degrees * std::numbers::pi / 180;
  return centre + QPointF(radius * std::cos(a), radius * std::sin(a));
}

QPainterPath Spiral(QPointF centre, double outer, double inner, double turns, double start,
                    bool clockwise) {
  QPainterPath path;
  // 48 straight segments per turn; the radius shrinks linearly from outer to inner.
  const int steps = static_cast<int>(turns * 48);
  for (int i = 0; i <= steps; ++i) {
    const double f = static_cast<double>(i) / steps;
    // clockwise adds angle, which turns clockwise on a y-down screen.
    const double angle = start + (clockwise ? 1 : -1) * f * turns * 360;
    const QPointF at = Polar(centre, outer + (inner - outer) * f, angle);
    i == 0 ? path.moveTo(at) : path.lineTo(at);
  }
  return path;
}

void Volute(const Surface& surface, QPointF centre, double radius, bool clockwise) {
  surface.Body(Ellipse(centre, radius, radius));
  // 2.2 turns starting straight up (-90), carved a tenth of the radius wide, with a boss at the
  // eye.
  surface.Carve(Spiral(centre, radius * 0.85, radius * 0.22, 2.2, -90, clockwise), radius * 0.1);
  surface.Detail(Ellipse(centre, radius * 0.22, radius * 0.22));
}

void AcanthusLeaf(const Surface& surface, double x, double foot, double height, double width,
                  double squeeze) {
  auto at = [&](double fx, double fy) {
    // fx runs from -1 to 1 across the leaf and fy from 0 at the foot to 1 at the tip; y grows
    // upward here, against the screen.
    return QPointF(x + fx * width / 2 * squeeze, foot - fy * height);
  };
  QPainterPath leaf(at(-0.35, 0));
  // Lobes along each side, each ending in a point.
  for (int k = 0; k < 4; ++k) {
    const double y = 0.15 + k * 0.2;
    leaf.quadTo(at(-1.05 + k * 0.12, y - 0.02), at(-0.95 + k * 0.14, y + 0.1));
    leaf.lineTo(at(-0.7 + k * 0.12, y + 0.06));
  }
  leaf.quadTo(at(-0.3, 1.0), at(0, 1.02));
  leaf.quadTo(at(0.3, 1.0), at(0.42, 0.96));
  for (int k = 3; k >= 0; --k) {
    const double y = 0.15 + k * 0.2;
    leaf.lineTo(at(0.7 - k * 0.12, y + 0.06));
    leaf.quadTo(at(0.95 - k * 0.14, y + 0.1), at(1.05 - k * 0.12, y - 0.02));
  }
  leaf.lineTo(at(0.35, 0));
  leaf.closeSubpath();
  surface.Body(leaf);
  surface.Carve(Curve(at(0, 0.02), at(0, 0.35), at(0, 0.65), at(0, 0.88)), width * 0.03);
  for (double side : {-1.0, 1.0}) {
    for (int k = 0; k < 3; ++k) {
      const double y = 0.2 + k * 0.2;
      surface.Carve(Curve(at(0, y), at(side * 0.3, y + 0.02), at(side * 0.55, y + 0.05),
                          at(side * 0.75, y + 0.08)),
                    width * 0.02);
    }
  }
  // The curled tip drawn as a small raised bud.
  surface.Detail(Ellipse(at(0, 0.97), width * 0.18 * squeeze, height * 0.07));
}

void MedallionHead(Studio& studio, QPointF centre, double radius, const HeadStyle& style) {
  // The relief depth scales with the medallion. Example: radius 40 gives depth 2, so Body raises
  // at 2 and Detail at 1.
  const Surface relief(studio, radius * 0.05);
  const double size = radius * 1.2;
  relief.Body(Limb(centre + QPointF(-radius * 0.1, radius * 0.25),
                   centre + QPointF(-radius * 0.02, radius * 0.7), size * 0.3, size * 0.42));
  // Turn 1 always selects the profile drawing, facing +x.
  DrawHead(relief, centre + QPointF(0, -radius * 0.05), size, 1, style, false);
}

QPainterPath Tapered(const QPainterPath& line, double from_width, double to_width) {
  constexpr int kSteps = 32;
  std::vector<QPointF> left;
  std::vector<QPointF> right;
  for (int i = 0; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const QPointF at = line.pointAtPercent(t);
    // angleAtPercent counts degrees counter-clockwise with y up, so the angle is negated for
    // y-down coordinates. A line heading right gets normal (0, 1).
    const double angle = -line.angleAtPercent(t) * std::numbers::pi / 180;
    const QPointF normal(-std::sin(angle), std::cos(angle));
    // Half-width moves linearly from the start width to the end width over 33 samples.
    const double half = (from_width + (to_width - from_width) * t) / 2;
    left.push_back(at + normal * half);
    right.push_back(at - normal * half);
  }
  QPainterPath path(left.front());
  for (std::size_t i = 1; i < left.size(); ++i)
    path.lineTo(left[i]);
  for (auto it = right.rbegin(); it != right.rend(); ++it)
    path.lineTo(*it);
  path.closeSubpath();
  return path;
}

void DrawHorse(const Surface& surface, double x, double ground, double length, bool rider) {
  // x runs forward from the tail (0) to the nose (about 100); negative y rises above the ground
  // line.
  const double w = length / 100;
  auto h = [&](double hx, double hy) { return QPointF(x + hx * w, ground + hy * w); };
  auto leg = [&](QPointF top, QPointF knee, QPointF hoof) {
    surface.Body(Limb(knee, hoof, 5 * w, 3.6 * w));
    surface.Body(Limb(top, knee, 9 * w, 5 * w));
    surface.Detail(Ellipse(hoof + QPointF(w, -w), 3.2 * w, 2 * w));
  };
  // The far legs first, then the body, the near legs, neck and head.
  leg(h(74, -44), h(80, -22), h(84, -1));
  leg(h(30, -46), h(34, -24), h(30, -1));
  surface.Body(Tube(Curve(h(16, -60), h(6, -56), h(6, -40), h(10, -26)), 6 * w));
  surface.Body(SmoothLoop({h(16, -58), h(30, -68), h(62, -68), h(76, -60), h(74, -42), h(56, -38),
                           h(30, -40), h(18, -46)}));
  leg(h(66, -44), h(66, -22), h(68, -1));
  leg(h(22, -48), h(18, -26), h(22, -1));
  // The neck rises from the shoulders to the poll, and the head drops from there to the muzzle.
  surface.Body(Limb(h(68, -58), h(84, -86), 20 * w, 11 * w));
  surface.Body(Limb(h(84, -88), h(98, -68), 12 * w, 7 * w));
  surface.Detail(Limb(h(82, -90), h(79, -99), 4 * w, 1.5 * w));
  surface.Ridge(Curve(h(66, -66), h(72, -78), h(78, -88), h(82, -92)), 3 * w);
  surface.Carve(Curve(h(95, -70), h(96, -68), h(97, -66), h(97, -65)), 1.2 * w);
  surface.Detail(Ellipse(h(88, -83), 2 * w, 1.4 * w));
  if (rider) {
    surface.Body(Limb(h(48, -68), h(57, -58), 9 * w, 7 * w));
    surface.Body(Limb(h(57, -58), h(55, -40), 7 * w, 4 * w));
    surface.Body(Limb(h(47, -66), h(50, -96), 12 * w, 10 * w));
    surface.Body(Limb(h(51, -92), h(62, -80), 5 * w, 4 * w));
    surface.Body(Limb(h(62, -80), h(74, -78), 4 * w, 3 * w));
    // Turn 1 draws the rider's head in profile facing +x, the same way as the horse.
    DrawHead(surface, h(52, -104), 13 * w, 1, {Hair::Curls, false, false}, false);
  }
}

}  // namespace sample
