// Casts of the human figure: busts, heads, statues, masks and the studies of the drawing class.
#include <QPainterPath>
#include <cmath>
#include <map>

#include "sample/pictures/cast_parts.h"
#include "sample/pictures/casts.h"

namespace sample {

namespace {

// The round foot that busts and heads stand on: its top at `top`, its base at `bottom`.
QPainterPath Socle(double axis, double top, double bottom, double radius) {
  // The profile's heights are fractions of h, so any socle height keeps the same shape; the points
  // run from top to bottom as (radius, y) pairs. The collar is 0.78 of the radius and the waist
  // narrows to half the radius at a quarter of the height. The full radius is reached at 0.72 of
  // the height. For DrawBust's Socle(50, 117, 140, 25), h is 23, the waist is 12.5 wide at y
  // 122.75, and the full radius of 25 runs from y 133.56 to 140.
  const double h = bottom - top;
  return Lathe(axis, {{radius * 0.78, top},
                      {radius * 0.78, top + h * 0.14},
                      {radius * 0.5, top + h * 0.25},
                      {radius * 0.52, top + h * 0.42},
                      {radius * 0.86, top + h * 0.6},
                      {radius * 0.86, top + h * 0.72},
                      {radius, top + h * 0.72},
                      {radius, bottom}});
}

// A cast's shadows: on the backdrop behind it and on the table under its foot.
void StandingShadows(Studio& studio, const QPainterPath& outline, QRectF foot) {
  // simplified() merges the overlapping parts of the outline into a single shape before it is
  // handed on. The second argument is a fifth of the foot's width, so the 52-wide foot of a bust
  // gives 10.4.
  studio.CastShadow(outline.simplified(), foot.width() * 0.2);
  studio.ContactShadow(foot);
}

// The head style is passed unchanged to DrawHead. draped chooses carved folds over a bare chest.
// child, then female, narrows the chest, and child also makes the head larger and sets it lower.
struct BustStyle {
  HeadStyle head;
  bool draped = true;
  bool female = false;
  bool child = false;
};

}  // namespace

// Returns false and draws nothing when the variant is not in the table. Otherwise it places a 100
// × 140 table setting and draws the socle, neck, chest and then the head.
bool DrawBust(Studio& studio, const Commission& commission) {
  static const std::map<QString, BustStyle> styles{
      {"homer", {{Hair::Curls, true, true}, true, false, false}},
      {"socrates", {{Hair::Bald, true, true}, true, false, false}},
      {"antinous", {{Hair::Curls, false, false}, false, false, false}},
      {"aurelius", {{Hair::Curls, true, false}, true, false, false}},
      {"child", {{Hair::Curls, false, false}, false, false, true}},
      {"diana", {{Hair::Bun, false, false}, true, true, false}},
      {"seneca", {{Hair::Bald, false, true}, true, false, false}},
      {"lady", {{Hair::Waves, false, false}, true, true, false}},
  };
  const auto found = styles.find(commission.variant);
  if (found == styles.end()) return false;
  const BustStyle& style = found->second;
  const View& view = studio.ShotView();
  // A back view uses a turn of 0, so the chest is not squeezed and the neck does not lean away
  // from the axis.
  const double t = view.back ? 0 : view.turn;
  studio.Place(QSizeF(100, 140), Setting::Table);
  const Surface round(studio);

  // The squeeze narrows the chest as the cast turns: a turn of 0.5 gives 1 − 0.21 = 0.79, so a
  // male chest is 45 × 0.79 = 35.55; a full turn of ±1 gives 0.58.
  const double squeeze = 1 - 0.42 * std::abs(t);
  // child is tested first, so a style with both child and female set takes the child width of 34.
  const double width = (style.child ? 34 : style.female ? 40 : 45) * squeeze;
  const double head_size = style.child ? 62 : 56;
  const QPointF head(50, style.child ? 34 : 28);
  // The chest, cut off in the curve of a herm bust: (fraction of the half width, y), and the
  // neck and the middle of the cut in model units.
  auto at = [&](double fraction, double y) { return QPointF(50 + fraction * width, y); };
  // Only the shoulder and arm points go through at() and follow the squeezed width. The neck
  // points (38 and 62 at y 70) and the cut across the bottom (y 117–119) stay fixed.
  const std::vector<QPointF> points{
      {38, 70},  at(-0.66, 76), at(-0.98, 86), at(-1.0, 97), at(-0.75, 108), {34, 119}, {50, 117},
      {66, 119}, at(0.75, 108), at(1.0, 97),   at(0.98, 86), at(0.66, 76),   {62, 70}};
  QPainterPath chest(points.front());
  // Each point is used as a control point, and the curve ends at the midpoint between it and the
  // next point. The outline therefore passes smoothly through the midpoints rather than through
  // the points themselves. The first step has its control on the start point, so it runs straight
  // to the first midpoint.
  for (std::size_t i = 1; i < points.size(); ++i) {
    const QPointF mid = (points[i - 1] + points[i]) / 2;
    chest.quadTo(points[i - 1], mid);
  }
  // The loop stops at the midpoint of the last two points, so this line reaches the last neck
  // point before closing across the top of the neck.
  chest.lineTo(points.back());
  chest.closeSubpath();
  // The socle's top at y 117 meets the lowest middle point of the chest's cut, so the chest
  // appears to rest on it.
  const QPainterPath socle = Socle(50, 117, 140, 25);
  // The top of the neck moves by 5 × t and the bottom by only 2 × t, so the neck leans with the
  // turn.
  const QPainterPath neck = Limb(QPointF(50 - 5 * t, 44), QPointF(50 - 2 * t, 80), 22, 25);

  // The shadow outline unions every part with an ellipse in place of the head, which DrawHead
  // draws later. The foot rectangle spans x 24–76 around the socle's 50-unit diameter, near its
  // base at y 140.
  StandingShadows(
      studio,
      chest.united(socle).united(neck).united(Ellipse(head, head_size * 0.4, head_size * 0.5)),
      QRectF(24, 137, 52, 5));
  // The parts are drawn from the foot upward, and the head comes last.
  studio.Turned(socle);
  round.Body(neck);
  round.Body(chest);
  if (!view.back) {
    if (style.draped) {
      for (int k = 0; k < 4; ++k) {
        // Each successive fold starts 5 units lower on the left and ends 1 unit higher on the
        // right, so the four folds fan together. For k = 3 the fold starts at y 101 and ends at y
        // 113.
        round.Carve(Curve(QPointF(50 - width * 0.9, 86 + k * 5), QPointF(40, 96 + k * 5),
                          QPointF(52, 104 + k * 4), QPointF(50 + width * 0.5, 116 - k)),
                    1.2);
      }
      // One raised band crosses over the carved folds, running from the left shoulder down toward
      // the right.
      round.Ridge(Curve(QPointF(50 - width * 0.7, 78), QPointF(44, 88), QPointF(54, 100),
                        QPointF(50 + width * 0.45, 113)),
                  2.6);
    } else {
      for (double side : {-1.0, 1.0}) {
        // Only the outer control points are scaled by the squeeze. Because the squeeze uses the
        // absolute turn, both sides of the chest shorten equally.
        round.Carve(
            Curve(QPointF(50 + side * 7, 80), QPointF(50 + side * 16, 78),
                  QPointF(50 + side * 26 * squeeze, 77), QPointF(50 + side * 34 * squeeze, 80)),
            1.0);
        round.Carve(
            Curve(QPointF(50 + side * 4, 100), QPointF(50 + side * 14, 104),
                  QPointF(50 + side * 24 * squeeze, 102), QPointF(50 + side * 30 * squeeze, 94)),
            1.0);
      }
    }
  } else {
    // In a back view the chest gets a single vertical groove down the middle instead of folds or
    // muscles.
    round.Carve(Line(QPointF(50, 84), QPointF(50, 114)), 1.2);
  }
  DrawHead(round, head, head_size, t, style.head, view.back);
  return true;
}

// Follows the same steps as DrawBust with a fixed head of size 80 at (45, 41). It returns false
// for variants that are not in its table.
bool DrawHeadCast(Studio& studio, const Commission& commission) {
  static const std::map<QString, HeadStyle> styles{
      {"apollo", {Hair::Curls, false, false}}, {"niobe", {Hair::Bun, false, false}},
      {"venus", {Hair::Bun, false, false}},    {"laocoon", {Hair::Curls, true, true}},
      {"hermes", {Hair::Curls, false, false}}, {"alexander", {Hair::Waves, false, false}},
  };
  const auto found = styles.find(commission.variant);
  if (found == styles.end()) return false;
  const View& view = studio.ShotView();
  const double t = view.back ? 0 : view.turn;
  studio.Place(QSizeF(90, 130), Setting::Table);
  const Surface round(studio);
  const QPainterPath socle = Socle(45, 100, 130, 27);
  // The top of the neck shifts by 7 × t, so it leans further with the turn than a bust's neck
  // does.
  const QPainterPath neck = Limb(QPointF(45 - 7 * t, 72), QPointF(45, 102), 28, 32);
  // The 30 × 40 ellipse stands in for the head in the shadow outline, because the head itself is
  // drawn afterward.
  StandingShadows(studio, socle.united(neck).united(Ellipse(QPointF(45, 41), 30, 40)),
                  QRectF(17, 127, 56, 5));
  studio.Turned(socle);
  round.Body(neck);
  DrawHead(round, QPointF(45, 41), 80, t, found->second, view.back);
  return true;
}

bool DrawStatue(Studio& studio, const Commission& commission) {
  struct StatueStyle {
    FigureStyle figure;
    bool trunk = false;
  };
  // These local styles are read only while the static map is built, which happens on the first
  // call.
  const HeadStyle curls{Hair::Curls, false, false};
  const HeadStyle bun{Hair::Bun, false, false};
  static const std::map<QString, StatueStyle> styles{
      {"venus", {{Pose::Standing, true, false, true, false, false, true, bun}}},
      {"athlete", {{Pose::Striding, false, false, false, false, false, false, curls}}},
      {"apollo", {{Pose::Standing, false, false, false, false, false, false, curls}, true}},
      {"victory", {{Pose::Standing, false, true, true, true, true, true, bun}}},
      {"gladiator", {{Pose::Striding, false, false, false, false, false, false, curls}}},
      {"seated", {{Pose::Seated, false, false, false, false, false, false, curls}}},
      {"faun", {{Pose::Dancing, false, false, false, false, false, false, curls}}},
      {"crouching", {{Pose::Seated, false, false, false, false, false, true, bun}}},
      {"doryphoros", {{Pose::Standing, false, false, false, false, false, false, curls}, true}},
      {"nymph", {{Pose::Standing, false, true, false, false, false, true, bun}}},
      {"fisherman",
       {{Pose::Seated, false, false, false, false, false, false, {Hair::Bald, true, true}}}},
  };
  const auto found = styles.find(commission.variant);
  if (found == styles.end()) return false;
  const StatueStyle& style = found->second;
  const View& view = studio.ShotView();
  // Winged figures get a 120-wide setting and dancing poses 80, while the rest get 64. The axis is
  // half the width, so every figure is centred.
  const double width = style.figure.wings ? 120 : style.figure.pose == Pose::Dancing ? 80 : 64;
  studio.Place(QSizeF(width, 176), Setting::Table);
  const Surface round(studio);
  const double axis = width / 2;
  // The plinth's profile widens from radius 26 at its top (y 160) to 28 from y 165 down to the
  // base at 176.
  const QPainterPath plinth = Lathe(axis, {{26, 160}, {26, 163}, {28, 165}, {28, 176}});
  QPainterPath outline = plinth;
  // A 28-wide upright rectangle from y 20 to 160 stands in for the figure in the shadow outline.
  outline.addRect(QRectF(axis - 14, 20, 28, 140));
  StandingShadows(studio, outline, QRectF(axis - 28, 172, 56, 5));
  if (style.trunk) {
    // The trunk moves to the other side of the axis in a back view, so it appears mirrored when
    // the statue is seen from behind.
    const double side = view.back ? -1 : 1;
    round.Body(Limb(QPointF(axis + side * 17, 161), QPointF(axis + side * 19, 96), 10, 7));
  }
  studio.Turned(plinth);
  // The figure is drawn on the axis from y 160, where the plinth's profile begins, with the turn
  // set to 0 in a back view.
  DrawFigure(round, axis, 160, 148, view.back ? 0 : view.turn, style.figure, view.back);
  return true;
}

namespace {

struct MaskFace {
  double brow_tilt = 0;  // > 0: the inner ends raised (grief)
  bool eyes_open = true;
  // The mouth kinds are drawn in the switch at the end of DrawMaskFace. Closed draws nothing
  // there.
  enum class Mouth { Closed, Grief, Laugh, Spout } mouth = Mouth::Closed;
  HeadStyle head;
  bool snakes = false;
  bool horns = false;
  bool star = false;
};

// A face cast hung on the wall: hollow eyes and mouth where the face is open.
void DrawMaskFace(Studio& studio, const Surface& round, QPointF centre, double size,
                  const MaskFace& face) {
  // Every coordinate given to p() is in hundredths of size, measured from the centre. A size of
  // 100 gives u = 1, and the pair of masks uses that size.
  const double u = size / 100;
  auto p = [&](double x, double y) { return centre + QPointF(x * u, y * u); };
  if (face.snakes) {
    for (int k = 0; k < 14; ++k) {
      // The 14 snakes are spread over 200°, from −190° to 10° in steps of 200/13 ≈ 15.4°. With y
      // pointing down, most of them sit over the top of the face.
      const double a = (-190 + k * 200.0 / 13) * std::numbers::pi / 180;
      // The roots lie on an ellipse 30 wide and 40 tall, centred 6 units above the face's centre.
      const QPointF root = p(30 * std::cos(a), -6 + 40 * std::sin(a));
      const QPointF dir(std::cos(a), std::sin(a));
      const QPointF normal(-dir.y(), dir.x());
      const QPointF end = root + dir * 26 * u;
      // Each snake runs 26u outward from its root. Its two inner control points are pushed 6u to
      // either side along the normal, so the body bends one way and then the other, with widths of
      // 3u and 7u.
      round.Body(Tapered(Curve(end, root + dir * 17 * u - normal * 6 * u,
                               root + dir * 9 * u + normal * 6 * u, root),
                         3 * u, 7 * u));
      // The snake's head is an ellipse placed 2u beyond the end of the body.
      round.Detail(Ellipse(end + dir * 2 * u, 4.2 * u, 3.4 * u));
    }
  }
  if (face.horns) {
    for (double side : {-1.0, 1.0}) {
      // Each horn rises from the forehead at x ±14, y −40 and curls up and outward to x ±40, y
      // −58.
      round.Body(
          Tube(Curve(p(side * 14, -40), p(side * 20, -60), p(side * 34, -66), p(side * 40, -58)),
               7 * u));
    }
  }
  // The face is drawn unturned and from the front. It comes after the snakes and horns and before
  // the star, eyes and mouth.
  DrawHead(round, centre, size, 0, face.head, false);
  if (face.star) {
    QPainterPath star;
    // There are ten vertices, one every 36°, starting straight up. Even steps use the outer radius
    // 8u and odd steps the inner radius 3.2u, which gives a five-pointed star centred 40 units
    // above the face's centre.
    for (int k = 0; k < 10; ++k) {
      const double a = (-90 + k * 36) * std::numbers::pi / 180;
      const double r = (k % 2 ? 3.2 : 8) * u;
      const QPointF at = p(0, -40) + QPointF(r * std::cos(a), r * std::sin(a));
      k == 0 ? star.moveTo(at) : star.lineTo(at);
    }
    star.closeSubpath();
    studio.Raised(star, 1.5 * u);
  }
  for (double side : {-1.0, 1.0}) {
    const QPointF eye = p(side * 15, -5);
    if (face.eyes_open) {
      // The almond-shaped eye hole runs between corners 6u to either side of the eye. Its upper
      // curve pulls 5u up and its lower curve 3.5u down.
      QPainterPath hole(eye + QPointF(-6 * u, 0));
      hole.quadTo(eye + QPointF(0, -5 * u), eye + QPointF(6 * u, 0));
      hole.quadTo(eye + QPointF(0, 3.5 * u), eye + QPointF(-6 * u, 0));
      studio.Hollow(hole);
    }
    if (face.brow_tilt != 0) {
      // Six units of shift per unit of tilt: the tragic mask's 0.8 shifts the y of the first point
      // by 4.8 units and the second point by 2.4.
      const double lift = face.brow_tilt * 6;
      round.Ridge(Curve(eye + QPointF(-side * -10 * u, (-11 + lift) * u),
                        eye + QPointF(-side * -4 * u, (-14 + lift * 0.5) * u),
                        eye + QPointF(side * 4 * u, -13 * u), eye + QPointF(side * 10 * u, -9 * u)),
                  2.4 * u);
    }
  }
  switch (face.mouth) {
    case MaskFace::Mouth::Closed:
      break;
    case MaskFace::Mouth::Grief: {
      // In the grief mouth both curves span corners at y 33. The upper curve arches up to controls
      // at y 22 and the lower one to y 30, giving a downturned opening.
      QPainterPath mouth(p(-13, 33));
      mouth.cubicTo(p(-8, 22), p(8, 22), p(13, 33));
      mouth.cubicTo(p(6, 30), p(-6, 30), p(-13, 33));
      studio.Hollow(mouth);
      break;
    }
    case MaskFace::Mouth::Laugh: {
      // The laughing mouth has its corners at y 24 and a lower edge pulled down to controls at y
      // 40. Cheek bulges are added at x ±22, y 16.
      QPainterPath mouth(p(-17, 24));
      mouth.cubicTo(p(-8, 29), p(8, 29), p(17, 24));
      mouth.cubicTo(p(12, 40), p(-12, 40), p(-17, 24));
      studio.Hollow(mouth);
      for (double side : {-1.0, 1.0})
        round.Body(Ellipse(p(side * 22, 16), 8 * u, 6 * u));
      break;
    }
    case MaskFace::Mouth::Spout:
      // The spout is a raised ring: a body ellipse of 9 × 7 units with a 4.5 × 3.5 hollow in its
      // middle.
      round.Body(Ellipse(p(0, 31), 9 * u, 7 * u));
      studio.Hollow(Ellipse(p(0, 31), 4.5 * u, 3.5 * u));
      break;
  }
}

// The lion's face of a fountain: a mane of locks about a broad muzzle.
void DrawLionFace(Studio& studio, const Surface& round, QPointF centre, double size) {
  const double u = size / 100;
  auto p = [&](double x, double y) { return centre + QPointF(x * u, y * u); };
  // The mane has two rings of locks: 22 locks at radius 46, then 16 at radius 36. The second ring
  // is turned by half a step so its locks fall between those of the first.
  for (int ring = 0; ring < 2; ++ring) {
    const int locks = ring == 0 ? 22 : 16;
    const double radius = ring == 0 ? 46 : 36;
    for (int k = 0; k < locks; ++k) {
      const double a = (k + 0.5 * ring) * 2 * std::numbers::pi / locks;
      const QPointF dir(std::cos(a), std::sin(a));
      // A lock runs from 18 units inside its ring radius to 6 units beyond it. In the first ring
      // that is from 28 to 52 units out from the muzzle centre at p(0, 4).
      const QPointF root = p(0, 4) + dir * (radius - 18) * u;
      const QPointF tip = p(0, 4) + dir * (radius + 6) * u;
      round.Body(Limb(root, tip, 15 * u, 4 * u));
      // A groove runs along each lock, stopping 4u short of both ends.
      round.Carve(Line(root + dir * 4 * u, tip - dir * 4 * u), 1.0 * u);
    }
  }
  // The face ellipse comes after the mane and covers the roots of the locks. Even the first ring's
  // roots, at 28 units out, fall inside the 31 × 33 face's lower half.
  round.Body(Ellipse(p(0, 4), 31 * u, 33 * u));
  for (double side : {-1.0, 1.0}) {
    // On each side there is an ear, a hollow eye, a brow ridge and a cheek pad of the muzzle.
    round.Body(Ellipse(p(side * 24, -24), 7 * u, 8 * u));
    studio.Hollow(Ellipse(p(side * 12, -6), 5 * u, 3.2 * u));
    round.Ridge(Curve(p(side * 20, -14), p(side * 14, -18), p(side * 8, -16), p(side * 4, -10)),
                2.2 * u);
    round.Body(Ellipse(p(side * 9, 18), 11 * u, 9 * u));
  }
  // The nose bridge runs from y −8 to 12 and widens from 10u to 14u. Below it are the nose tip and
  // a spout mouth like the mask's.
  round.Body(Limb(p(0, -8), p(0, 12), 10 * u, 14 * u));
  round.Body(Ellipse(p(0, 13), 8 * u, 5 * u));
  round.Body(Ellipse(p(0, 31), 9 * u, 6 * u));
  studio.Hollow(Ellipse(p(0, 31), 5 * u, 3.4 * u));
}

}  // namespace

// "pair" and "lion" are matched by name before the table is consulted. Any other variant has to be
// a key of faces, or the function returns false without placing anything.
bool DrawMask(Studio& studio, const Commission& commission) {
  using Mouth = MaskFace::Mouth;
  // The fields are filled in declaration order: brow_tilt, eyes_open, mouth, head, then snakes,
  // horns and star. Only medusa, satyr and night set any of the last three.
  static const std::map<QString, MaskFace> faces{
      {"tragic", {0.8, true, Mouth::Grief, {Hair::Curls, false, false}}},
      {"comic", {-0.5, true, Mouth::Laugh, {Hair::Curls, true, false}}},
      {"medusa", {0.3, true, Mouth::Closed, {Hair::Waves, false, false}, true}},
      {"satyr", {-0.3, true, Mouth::Laugh, {Hair::Curls, true, false}, false, true}},
      {"lady", {0, false, Mouth::Closed, {Hair::Waves, false, false}}},
      {"neptune", {0.2, true, Mouth::Spout, {Hair::Waves, true, true}}},
      {"old", {0, false, Mouth::Closed, {Hair::Bald, false, true}}},
      {"night", {0, false, Mouth::Closed, {Hair::Bun, false, false}, false, false, true}},
  };
  const Surface round(studio);
  const bool pair = commission.variant == "pair";
  const bool lion = commission.variant == "lion";
  const auto found = faces.find(commission.variant);
  if (!pair && !lion && found == faces.end()) return false;
  // The pair is a 200 × 120 wall piece with one shadow made from both outlines merged. The tragic
  // mask hangs on the left and the comic mask on the right, 4 units lower.
  if (pair) {
    studio.Place(QSizeF(200, 120), Setting::Wall);
    QPainterPath outline = Ellipse(QPointF(55, 58), 44, 56);
    outline.addEllipse(QPointF(145, 62), 44, 56);
    studio.CastShadow(outline.simplified(), 5);
    DrawMaskFace(studio, round, QPointF(55, 58), 100, faces.at("tragic"));
    DrawMaskFace(studio, round, QPointF(145, 62), 100, faces.at("comic"));
    return true;
  }
  // A single mask or lion takes a 110 × 130 wall setting. The lion is drawn larger (110) and
  // higher (63) than a mask face (104 at 68).
  studio.Place(QSizeF(110, 130), Setting::Wall);
  studio.CastShadow(Ellipse(QPointF(55, 63), 46, 58), 5);
  if (lion) {
    DrawLionFace(studio, round, QPointF(55, 63), 110);
  } else {
    DrawMaskFace(studio, round, QPointF(55, 68), 104, found->second);
  }
  return true;
}

// Chooses one study by comparing the variant in turn and returns false if none matches.
bool DrawAnatomy(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  const View& view = studio.ShotView();
  const Surface round(studio);
  if (variant == "hand" || variant == "fist") {
    studio.Place(QSizeF(70, 130), Setting::Table);
    // Hand and fist share this socle, the wrist and the palm outline.
    const QPainterPath socle = Lathe(35, {{16, 112}, {16, 116}, {20, 118}, {20, 130}});
    StandingShadows(studio, socle.united(Ellipse(QPointF(35, 60), 24, 48)), QRectF(14, 127, 42, 4));
    studio.Turned(socle);
    round.Body(Limb(QPointF(35, 114), QPointF(35, 78), 20, 22));
    // A full turn halves every width that is passed through h(), so the hand looks seen edge-on.
    const double squeeze = 1 - 0.5 * std::abs(view.turn);
    auto h = [&](double x, double y) { return QPointF(35 + x * squeeze, y); };
    QPainterPath palm(h(-13, 82));
    palm.cubicTo(h(-16, 66), h(-15, 52), h(-12, 44));
    palm.lineTo(h(13, 44));
    palm.cubicTo(h(15, 54), h(15, 68), h(12, 82));
    palm.closeSubpath();
    if (variant == "hand") {
      // Each pair gives a finger's x and its tip's y. The second finger reaches highest, to y 6.
      const double tips[4][2] = {{-9, 12}, {-3, 6}, {3, 7}, {9, 14}};
      for (const auto& tip : tips) {
        // Each finger is made of two segments. The base sits at y 46, spread slightly wider than
        // the tip, and the joint sits 2 units below the halfway point. For {−9, 12} the base is
        // h(−9.45, 46) and the joint is h(−9.18, 31).
        const QPointF base = h(tip[0] * 1.05, 46);
        const QPointF joint = h(tip[0] * 1.02, (46 + tip[1]) / 2 + 2);
        // The +1 and +0.8 keep fingers visible when the squeeze is smallest: at 0.5 the tip width
        // becomes 3.8.
        round.Body(Limb(joint, h(tip[0], tip[1]), 5.6 * squeeze + 1, 4.6 * squeeze + 0.8));
        round.Body(Limb(base, joint, 6.4 * squeeze + 1, 5.6 * squeeze + 1));
      }
      // The palm comes after the fingers, so it covers their bases.
      round.Body(palm);
      // The thumb's two segments reach out to h(−27, 44) and keep fixed widths; only their
      // positions follow the squeeze.
      round.Body(Limb(h(-12, 74), h(-24, 56), 10, 7));
      round.Body(Limb(h(-24, 56), h(-27, 44), 7, 5.5));
      round.Carve(Curve(h(-10, 70), h(-2, 62), h(6, 58), h(12, 56)), 0.9);
      round.Carve(Curve(h(-12, 60), h(-4, 54), h(4, 52), h(10, 50)), 0.9);
    } else {
      round.Body(palm);
      // The knuckles sit at x −9, −3, 3 and 9 along y 44, and each finger is folded down across
      // the palm to y 60.
      for (int k = 0; k < 4; ++k) {
        const double x = -9 + k * 6;
        round.Body(Ellipse(h(x, 44), 4 * squeeze + 0.6, 6));
        round.Body(Limb(h(x, 48), h(x + 1, 60), 5 * squeeze + 1, 5 * squeeze + 1));
      }
      round.Body(Limb(h(-14, 74), h(-6, 58), 9, 6));
      round.Body(Limb(h(-6, 58), h(4, 56), 6, 5));
    }
    return true;
  }
  if (variant == "foot") {
    studio.Place(QSizeF(130, 70), Setting::Table);
    // The outline starts at the heel, runs along the sole at y 66 to the toes near x 120, and
    // returns over the instep to the ankle, cut straight across at y 10.
    QPainterPath foot(QPointF(16, 44));
    foot.cubicTo(QPointF(12, 56), QPointF(20, 66), QPointF(34, 66));
    foot.lineTo(QPointF(96, 66));
    foot.cubicTo(QPointF(114, 66), QPointF(122, 62), QPointF(120, 56));
    foot.cubicTo(QPointF(118, 50), QPointF(96, 46), QPointF(80, 42));
    foot.cubicTo(QPointF(62, 36), QPointF(48, 26), QPointF(44, 10));
    foot.lineTo(QPointF(20, 10));
    foot.cubicTo(QPointF(20, 24), QPointF(19, 36), QPointF(16, 44));
    foot.closeSubpath();
    StandingShadows(studio, foot, QRectF(14, 63, 110, 5));
    round.Body(foot);
    // The flat ellipse closes the top of the ankle where it is cut off.
    studio.Flat(Ellipse(QPointF(32, 10), 12, 3));
    for (int k = 0; k < 4; ++k) {
      // Each toe moves 6 units left and 1.5 units up from the last and shrinks. The fourth toe
      // sits at (94, 53.5) with radii 4.2 and 4.
      round.Body(Ellipse(QPointF(112 - k * 6, 58 - k * 1.5), 6 - k * 0.6, 5.5 - k * 0.5));
    }
    round.Carve(Curve(QPointF(30, 36), QPointF(28, 44), QPointF(30, 50), QPointF(36, 52)), 1.2);
    round.Carve(Curve(QPointF(60, 46), QPointF(74, 52), QPointF(88, 54), QPointF(100, 54)), 1.0);
    return true;
  }
  if (variant == "male" || variant == "female") {
    const bool female = variant == "female";
    studio.Place(QSizeF(100, 130), Setting::Table);
    // The torso turns less than the hand does: a full turn narrows it to 0.7.
    const double squeeze = 1 - 0.3 * std::abs(view.turn);
    auto b = [&](double x, double y) { return QPointF(50 + x * squeeze, y); };
    const double shoulders = female ? 24 : 32;
    // The outline runs from the left shoulder down through the waist at ±22, y 64, to the hips at
    // ±32, y 104. A curve over the neck closes it back at the left shoulder.
    QPainterPath torso(b(-shoulders, 14));
    torso.cubicTo(b(-shoulders - 4, 30), b(-26, 50), b(-22, 64));
    torso.cubicTo(b(-24, 78), b(-30, 92), b(-32, 104));
    torso.lineTo(b(32, 104));
    torso.cubicTo(b(30, 92), b(24, 78), b(22, 64));
    torso.cubicTo(b(26, 50), b(shoulders + 4, 30), b(shoulders, 14));
    torso.cubicTo(b(16, 6), b(-16, 6), b(-shoulders, 14));
    torso.closeSubpath();
    const QPainterPath block = Lathe(50, {{40, 102}, {40, 106}, {44, 108}, {44, 130}});
    StandingShadows(studio, torso.united(block), QRectF(6, 127, 88, 5));
    studio.Turned(block);
    round.Body(torso);
    // The neck broken off, and the shoulders' rounds.
    for (double side : {-1.0, 1.0})
      round.Detail(Ellipse(b(side * (shoulders - 5), 19), 8, 6));
    // The neck stump runs from y 8 to 16, and the flat ellipse at y 7 is its broken top, narrowed
    // by the squeeze.
    round.Body(Limb(b(0, 8), b(0, 16), 20, 22));
    studio.Flat(Ellipse(b(0, 7), 10 * squeeze, 3));
    if (view.back) {
      round.Carve(Curve(b(0, 16), b(-1, 44), b(1, 70), b(0, 96)), 1.6);
      for (double side : {-1.0, 1.0}) {
        round.Carve(Curve(b(side * 6, 22), b(side * 18, 28), b(side * 20, 40), b(side * 12, 50)),
                    1.2);
      }
    } else if (female) {
      for (double side : {-1.0, 1.0})
        round.Body(Ellipse(b(side * 11, 38), 9, 8));
      round.Carve(Curve(b(0, 58), b(0, 66), b(0, 72), b(0, 76)), 1.0);
    } else {
      for (double side : {-1.0, 1.0}) {
        round.Carve(Curve(b(side * 2, 24), b(side * 12, 30), b(side * 22, 28), b(side * 26, 22)),
                    1.4);
        round.Carve(Curve(b(side * 20, 60), b(side * 16, 76), b(side * 10, 88), b(side * 4, 96)),
                    1.3);
        for (int k = 0; k < 3; ++k) {
          // The three abdominal lines on each side sit at y 52, 63 and 74 and rise 2 units toward
          // their outer ends.
          round.Carve(Line(b(side * 2, 52 + k * 11), b(side * 13, 50 + k * 11)), 1.0);
        }
      }
      round.Carve(Line(b(0, 34), b(0, 86)), 1.2);
    }
    return true;
  }
  if (variant == "ear" || variant == "eye" || variant == "nose" || variant == "mouth") {
    studio.Place(QSizeF(100, 100), Setting::Wall);
    QPainterPath plaque;
    plaque.addRoundedRect(QRectF(4, 4, 92, 92), 10, 10);
    studio.CastShadow(plaque, 3);
    studio.Flat(plaque);
    // The head is drawn large behind the plaque's opening, the study's feature in the middle.
    struct Study {
      double turn;
      QPointF feature;  // in head units
    };
    // turn is the head's turn for each study. feature is where the chosen feature lies on the
    // head, in hundredths of the head size from its centre.
    static const std::map<QString, Study> studies{{"ear", {1, {-6, 4}}},
                                                  {"eye", {0.2, {-12, -5}}},
                                                  {"nose", {0.35, {10, 8}}},
                                                  {"mouth", {0.15, {4, 29}}}};
    // at() always finds the key here, because the enclosing test admits only these four variants.
    const Study& study = studies.at(variant);
    const double size = variant == "ear" || variant == "eye" ? 240 : 200;
    // The head is shifted so the feature lands at the plaque's centre (50, 50). For the eye, (−12,
    // −5) × 2.4 = (−28.8, −12), so the centre is at (78.8, 62).
    const QPointF centre = QPointF(50, 50) - study.feature * size / 100;
    QPainter& painter = studio.Painter();
    // The clip to the window holds only until restore(). Without restore() the frame drawn next
    // would be clipped away too.
    painter.save();
    QPainterPath window;
    window.addRoundedRect(QRectF(12, 12, 76, 76), 6, 6);
    painter.setClipPath(window);
    studio.Flat(window);
    DrawHead(round, centre, size, study.turn, {Hair::Bald, false, false}, false);
    painter.restore();
    // The frame is drawn last, as the plaque minus the window, so it borders the clipped head.
    QPainterPath frame = plaque.subtracted(window);
    studio.Flat(frame);
    return true;
  }
  if (variant == "skull") {
    studio.Place(QSizeF(110, 100), Setting::Table);
    const QPainterPath cranium = Ellipse(QPointF(55, 40), 36, 38);
    // The jaw is closed straight across y 60, where the cranium ellipse covers the join.
    QPainterPath jaw(QPointF(31, 60));
    jaw.cubicTo(QPointF(32, 84), QPointF(42, 96), QPointF(55, 96));
    jaw.cubicTo(QPointF(68, 96), QPointF(78, 84), QPointF(79, 60));
    jaw.closeSubpath();
    StandingShadows(studio, cranium.united(jaw), QRectF(28, 93, 60, 5));
    round.Body(jaw);
    round.Body(cranium);
    for (double side : {-1.0, 1.0}) {
      studio.Hollow(Ellipse(QPointF(55 + side * 15, 46), 11, 10));
      round.Detail(Ellipse(QPointF(55 + side * 25, 60), 6, 4));
    }
    QPainterPath nose(QPointF(55, 56));
    nose.cubicTo(QPointF(49, 62), QPointF(49, 70), QPointF(55, 70));
    nose.cubicTo(QPointF(61, 70), QPointF(61, 62), QPointF(55, 56));
    studio.Hollow(nose);
    // Nine teeth, for k from −4 to 4, are spaced 4.2 apart and span 55 ± 16.8 along y 80.
    for (int k = -4; k <= 4; ++k)
      round.Body(Ellipse(QPointF(55 + k * 4.2, 80), 2, 3.4));
    return true;
  }
  // No study matched the variant, so nothing has been placed or drawn.
  return false;
}

}  // namespace sample
