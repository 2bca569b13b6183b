// Animals: beasts lying, standing and sitting, birds, and the heads of a horse and a bull.
#include <QPainterPath>
#include <cmath>

#include "sample/pictures/cast_parts.h"
#include "sample/pictures/casts.h"

namespace sample {

namespace {

// The rectangular base an animal stands on, with its shadows; gives its top.
double Base(Studio& studio, const QPainterPath& animal, QRectF base) {
  QPainterPath block;
  block.addRect(base);
  // The cast shadow is taken from the animal and its block together, so the two throw one shape.
  // Its offset is 0.8 of the block's height, for example 14.4 for the Lion's 18-high block.
  studio.CastShadow(animal.united(block), base.height() * 0.8);
  // The contact shadow is a strip 4 high that runs from 3 above the block's bottom edge to 1 below
  // it. For the Lion's block, which ends at y 88, that is y 85 to 89.
  studio.ContactShadow(QRectF(base.left(), base.bottom() - 3, base.width(), 4));
  studio.Flat(block);
  // The block's top is returned so that callers can end legs and feet on it, as Bird does with its
  // `top`.
  return base.top();
}

void Lion(Studio& studio) {
  // The Lion lies lengthwise in a 170×90 model space on the table setting.
  studio.Place(QSizeF(170, 90), Setting::Table);
  const Surface round(studio);
  const QPainterPath body = SmoothLoop(
      {{22, 44}, {40, 30}, {80, 34}, {112, 30}, {120, 50}, {112, 68}, {60, 70}, {26, 68}});
  // Only the torso and the head's ellipse make the shadow shape. The legs, the tail and the mane
  // tufts add nothing to it.
  Base(studio, body.united(Ellipse(QPointF(120, 34), 26, 28)), QRectF(6, 70, 158, 18));
  // The far hind leg, the tail and the tail's tuft are drawn before the body, so the body is
  // painted over them. The near legs and the paws come after it.
  round.Body(Limb(QPointF(108, 56), QPointF(146, 62), 12, 9));
  round.Body(Tube(Curve(QPointF(22, 46), QPointF(8, 54), QPointF(14, 68), QPointF(40, 68)), 5));
  round.Detail(Ellipse(QPointF(42, 67), 5, 3.5));
  round.Body(body);
  round.Body(Ellipse(QPointF(40, 52), 22, 17));
  round.Body(Limb(QPointF(50, 62), QPointF(74, 66), 10, 8));
  // The near foreleg ends at x 150, and the far one, drawn just before it, ends at 146. The two
  // paw ellipses below sit 4 to the right of each end, at x 154 and 150.
  round.Body(Limb(QPointF(112, 58), QPointF(150, 66), 13, 10));
  for (double x : {150.0, 146.0})
    round.Detail(Ellipse(QPointF(x + 4, 66), 7, 4.5));
  // The mane, then the face in profile.
  for (int k = 0; k < 14; ++k) {
    // Fourteen tufts fan out from the head's centre in 17° steps, from 100° to 321°, an arc of
    // 221°. Each tuft runs from radius 12 to radius 30 with widths 10 and 4.
    const double a = 100 + k * 17;
    round.Body(Limb(Polar(QPointF(118, 34), 12, a), Polar(QPointF(118, 34), 30, a), 10, 4));
  }
  // The head's ellipse comes after the tufts, so it covers their inner ends and leaves only the
  // outer fringe of the mane showing.
  round.Body(Ellipse(QPointF(118, 34), 22, 24));
  round.Body(Limb(QPointF(124, 30), QPointF(142, 40), 20, 14));
  round.Detail(Ellipse(QPointF(144, 37), 4, 3.5));
  round.Detail(Ellipse(QPointF(114, 16), 4, 5));
  round.Carve(Curve(QPointF(126, 26), QPointF(129, 24), QPointF(132, 24), QPointF(134, 26)), 1.2);
  round.Carve(Curve(QPointF(148, 44), QPointF(142, 47), QPointF(136, 47), QPointF(130, 45)), 1.0);
  round.Ridge(Curve(QPointF(128, 22), QPointF(132, 21), QPointF(136, 22), QPointF(140, 26)), 1.4);
}

void HorseHead(Studio& studio) {
  // The horse's head and neck stand on the table in a 150×110 space.
  studio.Place(QSizeF(150, 110), Setting::Table);
  const Surface round(studio);
  const QPainterPath neck = Limb(QPointF(34, 96), QPointF(62, 40), 54, 38);
  const QPainterPath head = Limb(QPointF(64, 38), QPointF(122, 80), 34, 20);
  // The neck and head limbs together make the shadow shape. The block is only 66 wide and lies
  // under the neck, so the head reaches out to the right beyond it.
  Base(studio, neck.united(head), QRectF(8, 92, 66, 16));
  round.Body(neck);
  round.Body(
      Tapered(Curve(QPointF(20, 80), QPointF(26, 50), QPointF(40, 30), QPointF(58, 18)), 10, 6));
  // Eight short strokes mark the mane's hair. They step 4.5 right and 8 up, from (22,78) to
  // (53.5,22), and each runs 5 left and 2 up from its start.
  for (int k = 0; k < 8; ++k) {
    const QPointF from(22 + k * 4.5, 78 - k * 8);
    round.Carve(Line(from, from + QPointF(-5, -2)), 1.0);
  }
  // The two ears stand 8 apart and rise from y 24 to y 6, with widths 8 and 1.
  for (double dx : {0.0, 8.0})
    round.Body(Tapered(Line(QPointF(58 + dx, 24), QPointF(60 + dx, 6)), 8, 1));
  round.Body(head);
  round.Detail(Ellipse(QPointF(74, 52), 18, 16));
  round.Detail(Ellipse(QPointF(118, 78), 11, 10));
  // The nostril and the mouth are hollowed after the muzzle's detail ellipse, so they cut into it.
  studio.Hollow(Ellipse(QPointF(121, 73), 2.6, 4));
  studio.Hollow(Curve(QPointF(106, 88), QPointF(112, 92), QPointF(120, 92), QPointF(124, 88)));
  round.Detail(Ellipse(QPointF(80, 40), 5, 4));
  round.Carve(Curve(QPointF(74, 38), QPointF(78, 35), QPointF(83, 35), QPointF(86, 38)), 1.2);
  // Four ridges fan across the cheek. Each start moves 3 right and 3 down per step, but the ends
  // move only 1 per step, so the lines converge toward the muzzle.
  for (int k = 0; k < 4; ++k) {
    round.Ridge(Curve(QPointF(86 + k * 3, 46 + k * 3), QPointF(96 + k * 3, 52 + k * 3),
                      QPointF(104 + k * 2, 60 + k * 2), QPointF(110 + k, 66 + k)),
                1.2);
  }
}

void Boar(Studio& studio) {
  studio.Place(QSizeF(160, 96), Setting::Table);
  const Surface round(studio);
  const QPainterPath body = SmoothLoop(
      {{20, 50}, {40, 24}, {90, 20}, {122, 30}, {130, 56}, {110, 72}, {40, 72}, {22, 64}});
  // The body ends near y 72 and the block begins at 84. The legs, which reach y 84, bridge that
  // gap.
  Base(studio, body, QRectF(10, 84, 140, 12));
  // The far legs, 6 to the right of the near ones and splayed outward by `dx`, are drawn before
  // the body. The near legs are drawn after it.
  for (auto [x, dx] : {std::pair{46.0, -2.0}, std::pair{106.0, 2.0}}) {
    round.Body(Limb(QPointF(x + 6, 64), QPointF(x + 6 + dx, 84), 9, 6));
  }
  round.Body(body);
  for (auto [x, dx] : {std::pair{36.0, -3.0}, std::pair{98.0, 3.0}}) {
    round.Body(Limb(QPointF(x, 62), QPointF(x + dx, 84), 12, 7));
  }
  round.Body(SmoothLoop({{116, 28}, {146, 48}, {152, 60}, {140, 64}, {118, 58}}));
  round.Detail(Ellipse(QPointF(150, 58), 4, 5));
  round.Body(
      Tapered(Curve(QPointF(140, 60), QPointF(144, 58), QPointF(146, 52), QPointF(144, 48)), 3, 1));
  round.Detail(SmoothLoop({{118, 26}, {124, 16}, {128, 28}}));
  round.Carve(Curve(QPointF(128, 38), QPointF(130, 36), QPointF(133, 36), QPointF(135, 38)), 1.2);
  // A crest of 20 bristles runs from x 40 to 116, with 120 past the limit. Each starts at y = 22 +
  // ((x-84)/40)²·6, which gives 22 at x 84, 29.26 at x 40 and 25.84 at x 116, so the crest follows
  // the back's curve.
  for (double x = 40; x <= 118; x += 4) {
    const double y = 22 + std::pow((x - 84) / 40, 2) * 6;
    round.Carve(Line(QPointF(x, y), QPointF(x - 3, y + 7)), 1.0);
  }
  // The tail is drawn last, over the body's rear end.
  round.Body(Tube(Curve(QPointF(22, 46), QPointF(14, 44), QPointF(14, 52), QPointF(10, 54)), 2.5));
}

void Turtle(Studio& studio) {
  studio.Place(QSizeF(150, 70), Setting::Table);
  const Surface round(studio);
  // The shell is a single cubic arch closed by the straight chord along y 52.
  QPainterPath shell(QPointF(22, 52));
  shell.cubicTo(QPointF(24, 10), QPointF(110, 6), QPointF(122, 52));
  shell.closeSubpath();
  // The shell's flat edge is at y 52 and the block's top at 58. The feet ellipses, centred at y
  // 56, fill the space between them.
  Base(studio, shell, QRectF(10, 58, 130, 10));
  // The feet come before the shell, so the shell is painted over their upper halves.
  for (double x : {32.0, 104.0})
    round.Detail(Ellipse(QPointF(x, 56), 10, 4));
  round.Body(Limb(QPointF(116, 48), QPointF(138, 42), 12, 10));
  round.Detail(Ellipse(QPointF(134, 40), 1.6, 1.6));
  round.Body(shell);
  // A ridge along the closing chord forms the shell's rim.
  round.Ridge(Line(QPointF(22, 52), QPointF(122, 52)), 3);
  // For the plates at x 48 and 96 the arc's ends drop by |x-72|·0.2 = 4.8, to y 28.8. The middle
  // plate's ends stay at 24, which follows the dome falling away to the sides.
  for (double x : {48.0, 72.0, 96.0}) {
    round.Carve(Curve(QPointF(x - 10, 24 + std::abs(x - 72) * 0.2), QPointF(x - 4, 18),
                      QPointF(x + 4, 18), QPointF(x + 10, 24 + std::abs(x - 72) * 0.2)),
                1.2);
    round.Carve(Line(QPointF(x - 10, 26), QPointF(x - 12, 50)), 1.2);
  }
  round.Carve(Curve(QPointF(30, 38), QPointF(60, 32), QPointF(86, 32), QPointF(114, 38)), 1.2);
}

void Dolphin(Studio& studio) {
  // Diving onto a rock: the head low on the right, the body arched, the tail high on the left.
  studio.Place(QSizeF(150, 110), Setting::Table);
  const Surface round(studio);
  // The spine starts at the head, low on the right at (104,80), and ends at the tail at (34,34).
  // So pointAtPercent(0) is the head and pointAtPercent(1) is the root of the flukes.
  const QPainterPath spine =
      Curve(QPointF(104, 80), QPointF(120, 30), QPointF(60, 4), QPointF(34, 34));
  const QPainterPath body = Tapered(spine, 30, 7);
  const QPainterPath rock = SmoothLoop({{58, 100}, {70, 84}, {104, 86}, {122, 100}});
  // The body and the rock together make the shadow shape over a block 90 wide.
  Base(studio, body.united(rock), QRectF(44, 98, 90, 10));
  round.Body(rock);
  // The two tail flukes both start at the spine's end, (34,34); one sweeps left and one sweeps
  // down.
  round.Body(
      Tapered(Curve(QPointF(34, 34), QPointF(24, 30), QPointF(14, 34), QPointF(8, 42)), 7, 2));
  round.Body(
      Tapered(Curve(QPointF(34, 34), QPointF(30, 44), QPointF(30, 52), QPointF(34, 60)), 7, 2));
  round.Body(Tapered(Line(QPointF(86, 20), QPointF(94, 6)), 12, 2));
  round.Body(body);
  round.Body(Tapered(Line(QPointF(98, 62), QPointF(82, 70)), 8, 2));
  round.Body(Limb(QPointF(104, 84), QPointF(110, 94), 12, 7));
  round.Detail(Ellipse(QPointF(112, 70), 3, 2.4));
  round.Carve(Line(QPointF(102, 84), QPointF(109, 95)), 1);
  // Six marks are laid at s = 0.2, 0.32, 0.44, 0.56, 0.68 and 0.80; at 0.92 the < 0.85 test stops
  // the loop. Each mark spans 5% of the spine, tracing lines along the skin.
  for (double s = 0.2; s < 0.85; s += 0.12) {
    round.Carve(Line(spine.pointAtPercent(s), spine.pointAtPercent(s + 0.05)), 0.8);
  }
}

void Dog(Studio& studio) {
  // The dog sits upright in a narrow 90×140 space.
  studio.Place(QSizeF(90, 140), Setting::Table);
  const Surface round(studio);
  const QPainterPath body =
      SmoothLoop({{45, 38}, {64, 56}, {70, 100}, {62, 124}, {28, 124}, {20, 100}, {26, 56}});
  Base(studio, body.united(Ellipse(QPointF(45, 32), 18, 18)), QRectF(8, 124, 74, 14));
  // The haunches sit at x 23 and 67 and are drawn before the body so that they show behind its
  // sides.
  for (double side : {-1.0, 1.0})
    round.Body(Ellipse(QPointF(45 + side * 22, 108), 13, 18));
  round.Body(body);
  // For each side it draws a foreleg running from 9 to 10 off the middle, a paw at its foot, and
  // an ear curving out and down from the top of the head.
  for (double side : {-1.0, 1.0}) {
    round.Body(Limb(QPointF(45 + side * 9, 74), QPointF(45 + side * 10, 120), 11, 8));
    round.Detail(Ellipse(QPointF(45 + side * 10, 122), 7, 4));
    round.Body(Tapered(Curve(QPointF(45 + side * 13, 24), QPointF(45 + side * 22, 26),
                             QPointF(45 + side * 24, 36), QPointF(45 + side * 21, 46)),
                       9, 5));
  }
  // The head is drawn after the ears, so it covers their roots.
  round.Body(Ellipse(QPointF(45, 32), 15, 16));
  round.Detail(Ellipse(QPointF(45, 44), 9, 8));
  round.Detail(Ellipse(QPointF(45, 40), 4, 3));
  for (double side : {-1.0, 1.0}) {
    round.Carve(Curve(QPointF(45 + side * 4, 30), QPointF(45 + side * 6, 28),
                      QPointF(45 + side * 9, 28), QPointF(45 + side * 11, 30)),
                1.2);
  }
  round.Carve(Curve(QPointF(38, 48), QPointF(42, 51), QPointF(48, 51), QPointF(52, 48)), 1);
  // The ridge across the chest under the muzzle reads as a collar.
  round.Ridge(Curve(QPointF(32, 56), QPointF(40, 62), QPointF(50, 62), QPointF(58, 56)), 2.2);
}

void Cat(Studio& studio) {
  // The cat sits upright in a 70×140 space, narrower than the dog's.
  studio.Place(QSizeF(70, 140), Setting::Table);
  const Surface round(studio);
  const QPainterPath body =
      SmoothLoop({{35, 36}, {48, 54}, {52, 100}, {50, 126}, {20, 126}, {18, 100}, {22, 54}});
  Base(studio, body.united(Ellipse(QPointF(35, 28), 13, 14)), QRectF(8, 126, 54, 12));
  round.Body(body);
  // Here the forelegs come after the body, so they lie over its front.
  for (double side : {-1.0, 1.0})
    round.Body(Limb(QPointF(35 + side * 5, 70), QPointF(35 + side * 5, 124), 8, 6));
  // The tail wraps around the front of the feet, from x 50 over to 18, and dips to y 130 below the
  // body's 126.
  round.Body(
      Tapered(Curve(QPointF(50, 122), QPointF(44, 130), QPointF(24, 130), QPointF(18, 122)), 6, 3));
  for (double side : {-1.0, 1.0}) {
    // Each ear is a small smooth triangle rising to a point 11 off the middle at y 4.
    round.Body(SmoothLoop({{35 + side * 4, 18}, {35 + side * 11, 4}, {35 + side * 13, 22}}));
  }
  round.Body(Ellipse(QPointF(35, 28), 12, 12));
  for (double side : {-1.0, 1.0}) {
    round.Carve(Curve(QPointF(35 + side * 3, 26), QPointF(35 + side * 5, 24),
                      QPointF(35 + side * 8, 24), QPointF(35 + side * 9, 26)),
                1);
  }
  round.Detail(Ellipse(QPointF(35, 33), 2.5, 2));
  round.Ridge(Curve(QPointF(25, 44), QPointF(30, 48), QPointF(40, 48), QPointF(45, 44)), 1.8);
}

void Bird(Studio& studio, const QString& variant) {
  studio.Place(QSizeF(100, 140), Setting::Table);
  const Surface round(studio);
  // Every bird uses the same ellipse as its shadow shape, whatever its outline. `top` is the
  // block's top, 126, and the legs and feet of each variant are placed from it.
  const double top = Base(studio, Ellipse(QPointF(50, 70), 36, 52), QRectF(20, 126, 60, 12));
  // For the eagle, the spread wings are drawn before the body so the body covers their roots. Each
  // wing gets five feather lines stepping down its length.
  if (variant == "eagle") {
    const QPainterPath body =
        SmoothLoop({{50, 30}, {64, 50}, {62, 100}, {50, 116}, {38, 100}, {36, 50}});
    for (double side : {-1.0, 1.0}) {
      const QPainterPath wing = SmoothLoop({{50 + side * 10, 44},
                                            {50 + side * 36, 18},
                                            {50 + side * 46, 30},
                                            {50 + side * 40, 70},
                                            {50 + side * 18, 96}});
      round.Body(wing);
      for (int k = 0; k < 5; ++k) {
        round.Carve(
            Curve(QPointF(50 + side * 14, 52 + k * 8), QPointF(50 + side * 24, 42 + k * 10),
                  QPointF(50 + side * 34, 36 + k * 10), QPointF(50 + side * 42, 34 + k * 9)),
            0.9);
      }
    }
    // The tail runs from the body's lower end down to 2 above the block, that is y 124.
    round.Body(Tapered(Line(QPointF(50, 108), QPointF(50, top - 2)), 16, 10));
    round.Body(body);
    // The breast is covered in 6 rows of 3 scallops, spaced 8 apart and running from y 56 to 96.
    // Odd rows are shifted 3.5 so the feathers stagger.
    for (int row = 0; row < 6; ++row) {
      for (int k = -1; k <= 1; ++k) {
        const QPointF at(50 + k * 7 + (row % 2) * 3.5, 56 + row * 8);
        round.Carve(
            Curve(at + QPointF(-4, 0), at + QPointF(-3, 4), at + QPointF(3, 4), at + QPointF(4, 0)),
            0.8);
      }
    }
    round.Body(Ellipse(QPointF(52, 28), 9, 9));
    QPainterPath beak(QPointF(58, 24));
    beak.cubicTo(QPointF(68, 24), QPointF(70, 30), QPointF(66, 36));
    beak.cubicTo(QPointF(64, 32), QPointF(62, 31), QPointF(58, 32));
    beak.closeSubpath();
    round.Detail(beak);
    round.Detail(Ellipse(QPointF(55, 25), 1.8, 1.6));
    // The talons sit 1 above the block's top, just overlapping the body's lower tip.
    for (double side : {-1.0, 1.0})
      round.Detail(Ellipse(QPointF(50 + side * 7, top - 1), 6, 3));
  } else if (variant == "owl") {
    const QPainterPath body =
        SmoothLoop({{50, 26}, {74, 50}, {72, 104}, {50, 124}, {28, 104}, {26, 50}});
    round.Body(body);
    // The owl has 6 rows of 5 staggered scallops, from y 76 to 116, over the lower belly.
    for (int row = 0; row < 6; ++row) {
      for (int k = -2; k <= 2; ++k) {
        const QPointF at(50 + k * 7 + (row % 2) * 3.5, 76 + row * 8);
        round.Carve(
            Curve(at + QPointF(-4, 0), at + QPointF(-3, 4), at + QPointF(3, 4), at + QPointF(4, 0)),
            0.8);
      }
    }
    // For each side it draws an ear tuft and then an eye. The eye is a disc, a carved ring of
    // radius 6 and a pupil, centred 11 from the middle.
    for (double side : {-1.0, 1.0}) {
      round.Body(Tapered(Line(QPointF(50 + side * 14, 34), QPointF(50 + side * 20, 18)), 8, 2));
      round.Detail(Ellipse(QPointF(50 + side * 11, 50), 11, 11));
      round.Carve(Ellipse(QPointF(50 + side * 11, 50), 6, 6), 1.2);
      round.Detail(Ellipse(QPointF(50 + side * 11, 50), 3, 3));
    }
    QPainterPath beak(QPointF(46, 56));
    beak.lineTo(QPointF(54, 56));
    beak.lineTo(QPointF(50, 66));
    beak.closeSubpath();
    round.Detail(beak);
    for (double side : {-1.0, 1.0})
      round.Detail(Ellipse(QPointF(50 + side * 8, 124), 6, 3));
  } else if (variant == "rooster") {
    // Five tail feathers arch out behind the rooster. With each k the bend moves 2 further left
    // and the end 6 lower, so they fan out.
    for (int k = 0; k < 5; ++k) {
      round.Body(Tapered(Curve(QPointF(34, 62), QPointF(20 - k * 2, 30 + k * 6),
                               QPointF(6, 44 + k * 8), QPointF(10 + k * 2, 80 + k * 6)),
                         8, 2));
    }
    round.Body(SmoothLoop({{36, 58}, {58, 50}, {72, 64}, {66, 90}, {42, 94}, {30, 78}}));
    round.Body(
        Tapered(Curve(QPointF(60, 64), QPointF(64, 50), QPointF(64, 38), QPointF(66, 30)), 18, 12));
    round.Body(Ellipse(QPointF(68, 26), 8, 8));
    // The four comb lobes alternate between y 17 and 15 along the top of the head.
    for (int k = 0; k < 4; ++k)
      round.Detail(Ellipse(QPointF(62 + k * 4, 17 - (k % 2) * 2), 3, 4));
    round.Detail(Ellipse(QPointF(70, 37), 3, 5));
    QPainterPath beak(QPointF(75, 24));
    beak.lineTo(QPointF(82, 27));
    beak.lineTo(QPointF(75, 29));
    beak.closeSubpath();
    round.Detail(beak);
    // The two legs run from the body down to the block's top.
    for (double x : {46.0, 56.0})
      round.Body(Limb(QPointF(x, 90), QPointF(x + 2, top), 4, 3));
    for (int k = 0; k < 4; ++k) {
      round.Carve(Curve(QPointF(40 + k * 5, 64), QPointF(46 + k * 5, 72), QPointF(50 + k * 4, 80),
                        QPointF(54 + k * 3, 86)),
                  0.9);
    }
  } else if (variant == "dove") {
    // The dove's tail points back to the left, so it is drawn before the body, which covers its
    // base.
    round.Body(Tapered(Line(QPointF(30, 92), QPointF(6, 104)), 12, 18));
    const QPainterPath body =
        SmoothLoop({{30, 90}, {50, 76}, {74, 80}, {80, 96}, {62, 110}, {36, 104}});
    round.Body(body);
    round.Body(Ellipse(QPointF(80, 74), 9, 9));
    QPainterPath beak(QPointF(88, 72));
    beak.lineTo(QPointF(96, 75));
    beak.lineTo(QPointF(88, 77));
    beak.closeSubpath();
    round.Detail(beak);
    round.Detail(Ellipse(QPointF(83, 72), 1.6, 1.6));
    const QPainterPath wing = SmoothLoop({{40, 86}, {62, 82}, {70, 92}, {54, 100}, {28, 96}});
    round.Detail(wing);
    for (int k = 0; k < 3; ++k)
      round.Carve(Line(QPointF(36 + k * 8, 92 + k), QPointF(52 + k * 6, 90)), 0.8);
    // The two short legs run from the body's underside at y 106 down to the block's top.
    for (double x : {52.0, 60.0})
      round.Body(Limb(QPointF(x, 106), QPointF(x + 1, top), 3, 2));
  }
}

void BullHead(Studio& studio) {
  // The bull's head hangs on a wall, so it gets no block or contact shadow. Its shadow shape is
  // the head together with a wide ellipse that spans the horns.
  studio.Place(QSizeF(140, 120), Setting::Wall);
  const Surface round(studio);
  const QPainterPath head = SmoothLoop(
      {{70, 20}, {92, 30}, {90, 70}, {84, 100}, {70, 110}, {56, 100}, {50, 70}, {48, 30}});
  studio.CastShadow(head.united(Ellipse(QPointF(70, 30), 66, 20)), 5);
  // The horns and ears of both sides are drawn before the head, so the head covers their roots.
  for (double side : {-1.0, 1.0}) {
    round.Body(Tapered(Curve(QPointF(70 + side * 16, 28), QPointF(70 + side * 44, 32),
                             QPointF(70 + side * 60, 20), QPointF(70 + side * 58, 2)),
                       12, 3));
    round.Body(Tapered(Line(QPointF(70 + side * 18, 40), QPointF(70 + side * 38, 46)), 12, 5));
  }
  round.Body(head);
  // Five curls sit across the brow at x 58 to 82, 1.5 lower for each step from the middle: y 28,
  // 29.5 and 31.
  for (int k = -2; k <= 2; ++k)
    round.Detail(Ellipse(QPointF(70 + k * 6, 28 + std::abs(k) * 1.5), 4, 4));
  for (double side : {-1.0, 1.0}) {
    round.Detail(Ellipse(QPointF(70 + side * 17, 52), 5, 4));
    round.Carve(Curve(QPointF(70 + side * 11, 49), QPointF(70 + side * 15, 46),
                      QPointF(70 + side * 20, 46), QPointF(70 + side * 23, 50)),
                1.2);
  }
  round.Detail(Ellipse(QPointF(70, 96), 17, 12));
  // The two nostrils are hollowed into the muzzle ellipse drawn just before them.
  for (double side : {-1.0, 1.0})
    studio.Hollow(Ellipse(QPointF(70 + side * 7, 96), 3, 4));
}

}  // namespace

// The function dispatches on the variant's name. An unknown name returns false before anything,
// including Place, is done; each known name draws its animal and returns true.
bool DrawAnimal(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  if (variant == "lion") {
    Lion(studio);
  } else if (variant == "horse") {
    HorseHead(studio);
  } else if (variant == "boar") {
    Boar(studio);
  } else if (variant == "turtle") {
    Turtle(studio);
  } else if (variant == "dolphin") {
    Dolphin(studio);
  } else if (variant == "dog") {
    Dog(studio);
  } else if (variant == "cat") {
    Cat(studio);
  } else if (variant == "bull") {
    BullHead(studio);
  } else if (variant == "eagle" || variant == "owl" || variant == "rooster" || variant == "dove") {
    Bird(studio, variant);
  } else {
    return false;
  }
  return true;
}

}  // namespace sample
