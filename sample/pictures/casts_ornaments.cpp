// Reliefs and the ornaments of architecture: medallions, panels, capitals, turned pieces,
// rosettes, friezes and mouldings.
#include <QPainterPath>
#include <cmath>
#include <map>
#include <numbers>

#include "sample/pictures/cast_parts.h"
#include "sample/pictures/casts.h"

namespace sample {

namespace {

constexpr double kPi = std::numbers::pi;

// A round plaque with a moulded rim; gives its field, the part inside the rim.
QPainterPath RoundPlaque(Studio& studio, QPointF centre, double radius) {
  const QPainterPath plaque = Ellipse(centre, radius, radius);
  studio.CastShadow(plaque, radius * 0.08);
  studio.Flat(plaque);
  const QPainterPath field = Ellipse(centre, radius * 0.86, radius * 0.86);
  // The rim is the ring between the full radius and 0.86 of it. For radius 48 the field's radius
  // is 41.28 and the groove's circle is 44.64.
  studio.Raised(plaque.subtracted(field), radius * 0.04);
  studio.Carve(Ellipse(centre, radius * 0.93, radius * 0.93), radius * 0.02);
  return field;
}

// A rectangular plaque with a moulded frame; gives its field.
QPainterPath Panel(Studio& studio, QRectF area, double frame) {
  QPainterPath plaque;
  plaque.addRect(area);
  studio.CastShadow(plaque, frame * 0.6);
  studio.Flat(plaque);
  QPainterPath field;
  // With a frame of 7 the field is inset 7 on each side and the groove 3.15. For the 160×100 panel
  // the field runs from (7,7) to (153,93).
  field.addRect(area.adjusted(frame, frame, -frame, -frame));
  studio.Raised(plaque.subtracted(field), frame * 0.3);
  QPainterPath groove;
  groove.addRect(area.adjusted(frame * 0.45, frame * 0.45, -frame * 0.45, -frame * 0.45));
  studio.Carve(groove, frame * 0.12);
  return field;
}

// A head in profile rising out of a medallion's field, with its neck.
void MedallionHead(Studio& studio, QPointF centre, double radius, const HeadStyle& style) {
  // `size` is 1.2 times the radius, and `at` expresses points in units of the radius measured from
  // the centre, with y growing downward.
  const Surface relief(studio, radius * 0.05);
  const double size = radius * 1.2;
  // The neck and the shoulder, cut off in a curve below.
  auto at = [&](double x, double y) { return centre + QPointF(x * radius, y * radius); };
  // The neck and shoulder loop lies below the centre and is drawn before the head, which overlaps
  // its top.
  relief.Body(SmoothLoop({at(-0.24, 0.18), at(-0.3, 0.5), at(-0.5, 0.72), at(0.05, 0.78),
                          at(0.22, 0.66), at(0.14, 0.42), at(0.08, 0.2)}));
  DrawHead(relief, centre + QPointF(0, -radius * 0.05), size, 1, style, false);
}

}  // namespace

bool DrawMedallion(Studio& studio, const Commission& commission) {
  // This table serves only the single-head medallions; it is consulted last, after the names
  // handled separately below.
  static const std::map<QString, HeadStyle> heads{
      {"minerva", {Hair::Helmet, false, false}},
      {"portrait", {Hair::Waves, false, false}},
      {"hippocrates", {Hair::Bald, true, true}},
  };
  const QString& variant = commission.variant;
  if (variant == "seasons") {
    studio.Place(QSizeF(240, 70), Setting::Wall);
    const HeadStyle seasons[] = {{Hair::Bun, false, false},
                                 {Hair::Waves, false, false},
                                 {Hair::Curls, true, false},
                                 {Hair::Bald, true, true}};
    for (int k = 0; k < 4; ++k) {
      // Four plaques 60 apart, at x 30, 90, 150 and 210, fill the 240-wide strip. A head radius of
      // 22 stays inside each field of 28·0.86 = 24.08.
      const QPointF centre(30 + k * 60, 35);
      RoundPlaque(studio, centre, 28);
      MedallionHead(studio, centre, 22, seasons[k]);
    }
    return true;
  }
  // Every later name shares this placing, so an unknown name returns false only after Place.
  studio.Place(QSizeF(100, 100), Setting::Wall);
  const QPointF centre(50, 50);
  if (variant == "shield" || variant == "cartouche") {
    // A shield with scrolled corners, the emblem or a shell on it.
    QPainterPath shield(QPointF(14, 10));
    shield.lineTo(QPointF(86, 10));
    shield.cubicTo(QPointF(88, 50), QPointF(80, 80), QPointF(50, 94));
    shield.cubicTo(QPointF(20, 80), QPointF(12, 50), QPointF(14, 10));
    shield.closeSubpath();
    studio.CastShadow(shield, 4);
    const Surface round(studio);
    for (double side : {-1.0, 1.0}) {
      // There are two volutes on each side: one at the shield's top corner, 38 off the middle, and
      // one lower at 30 off it. The lower one is mirrored against the upper.
      Volute(round, QPointF(50 + side * 38, 12), 8, side > 0);
      Volute(round, QPointF(50 + side * 30, 74), 6, side < 0);
    }
    studio.Flat(shield);
    // Subtracting a central 32×38 ellipse leaves a raised border around a flat oval field.
    studio.Raised(shield.subtracted(Ellipse(QPointF(50, 48), 32, 38)).intersected(shield), 1.5);
    if (variant == "shield") {
      const QImage& emblem = commission.emblem;
      // The emblem is scaled to 62 high, whatever its size, keeping its aspect. It is centred on x
      // 50 with its top at 17.
      const double scale = 62.0 / emblem.height();
      const QSizeF size(emblem.width() * scale, emblem.height() * scale);
      studio.RaisedImage(emblem, QRectF(QPointF(50 - size.width() / 2, 17), size), 1.2);
    } else {
      const Surface relief(studio, 1.5);
      for (int k = 0; k < 9; ++k) {
        // The shell's nine ribs fan from 200° to 340° in steps of 17.5° around the point (50,62).
        const double a = 200 + k * 17.5;
        relief.Body(Limb(QPointF(50, 62), Polar(QPointF(50, 62), 26, a), 3, 8));
      }
      relief.Detail(Ellipse(QPointF(50, 62), 5, 4));
    }
    return true;
  }
  if (variant == "madonna") {
    RoundPlaque(studio, centre, 48);
    const Surface relief(studio, 2.2);
    relief.Body(Ellipse(QPointF(44, 74), 30, 22));
    // The mother's head and the child's smaller head are turned toward each other, with turns of
    // 0.35 and -0.3, over a shared body ellipse.
    DrawHead(relief, QPointF(42, 40), 34, 0.35, {Hair::Waves, false, false}, false);
    DrawHead(relief, QPointF(62, 62), 22, -0.3, {Hair::Curls, false, false}, false);
    return true;
  }
  const auto found = heads.find(variant);
  if (found == heads.end()) return false;
  RoundPlaque(studio, centre, 48);
  MedallionHead(studio, centre, 40, found->second);
  return true;
}

bool DrawReliefPanel(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  const bool square = variant == "biblical";
  const bool long_panel = variant == "putti";
  // Only "biblical" gets a square 100×100 panel and only "putti" the long 200×76 one. Every other
  // name, known or not, gets 160×100.
  const QSizeF size = square ? QSizeF(100, 100) : long_panel ? QSizeF(200, 76) : QSizeF(160, 100);
  studio.Place(size, Setting::Wall);
  const QRectF field = Panel(studio, QRectF(QPointF(0, 0), size), 7).boundingRect();
  const Surface relief(studio, 2.4);
  // Only the field's bounding box is kept, and the ground line is 3 above its bottom. That puts it
  // at y 90 for the 100-high panels and at 66 for the putti.
  const double ground = field.bottom() - 3;
  const HeadStyle curls{Hair::Curls, false, false};
  const HeadStyle bun{Hair::Bun, false, false};
  // Every figure shares this ground line; only its x, height, turn and style differ.
  auto figure = [&](double x, double height, double turn, FigureStyle style) {
    DrawFigure(relief, x, ground, height, turn, style, false);
  };
  if (variant == "procession") {
    DrawHorse(relief, 10, ground, 62, true);
    DrawHorse(relief, 70, ground, 62, true);
    figure(140, 76, 1, {Pose::Standing, false, true, false, false, false, false, curls});
  } else if (variant == "annunciation") {
    figure(40, 82, 1, {Pose::Standing, false, true, false, false, true, true, curls});
    relief.Body(
        Tube(Curve(QPointF(80, ground), QPointF(81, 60), QPointF(79, 40), QPointF(80, 30)), 1.6));
    for (int k = 0; k < 3; ++k)
      relief.Detail(Ellipse(QPointF(80 + (k - 1) * 4, 30 + k * 6), 3, 4));
    figure(118, 80, -1, {Pose::Seated, false, true, false, false, false, true, bun});
  } else if (variant == "dancers") {
    for (int k = 0; k < 3; ++k) {
      figure(40 + k * 40, 80, k - 1, {Pose::Dancing, true, false, false, false, false, true, bun});
    }
  } else if (variant == "orpheus") {
    figure(42, 80, 1, {Pose::Standing, false, true, false, false, false, false, curls});
    figure(82, 80, 0, {Pose::Standing, false, true, false, false, false, true, bun});
    figure(120, 80, -1, {Pose::Standing, false, true, false, false, false, true, bun});
  } else if (variant == "votive") {
    QPainterPath altar;
    altar.addRect(QRectF(70, ground - 28, 20, 28));
    relief.Body(altar);
    relief.Detail(Ellipse(QPointF(80, ground - 30), 9, 3));
    figure(40, 78, 1, {Pose::Standing, false, true, false, false, false, false, curls});
    figure(118, 70, -1, {Pose::Seated, false, true, false, false, false, true, bun});
  } else if (variant == "putti") {
    // A garland hung from three rings, a child on each side of it.
    for (int swag = 0; swag < 2; ++swag) {
      // Two swags hang between the rings, from x 50 to 100 and from 100 to 150. Each is anchored
      // at y 16 and dips toward control points at y 52.
      const double left = 50 + swag * 50;
      const QPainterPath rope = Curve(QPointF(left, 16), QPointF(left + 12, 52),
                                      QPointF(left + 38, 52), QPointF(left + 50, 16));
      relief.Body(Tube(rope, 9));
      // Small flowers are set every 6% along each rope, from s 0.05 to 0.95, and a larger one is
      // placed at the middle.
      for (double s = 0.05; s < 0.97; s += 0.06) {
        relief.Detail(Ellipse(rope.pointAtPercent(s), 3.4, 2.6));
      }
      relief.Detail(Ellipse(rope.pointAtPercent(0.5), 5, 5));
    }
    for (double x : {50.0, 100.0, 150.0})
      relief.Body(Ellipse(QPointF(x, 15), 4, 4));
    figure(26, 52, 0.5, {Pose::Dancing, false, false, false, false, false, false, curls});
    figure(174, 52, -0.5, {Pose::Dancing, false, false, false, false, false, false, curls});
  } else if (variant == "biblical") {
    // The hills use a surface of their own with a lower value, 1.0, than the 2.4 of the figures,
    // and are drawn before them.
    const Surface low(studio, 1.0);
    QPainterPath hills = Curve(QPointF(field.left(), 70), QPointF(30, 50), QPointF(60, 66),
                               QPointF(field.right(), 56));
    hills.lineTo(field.bottomRight());
    hills.lineTo(field.bottomLeft());
    hills.closeSubpath();
    low.Body(hills);
    relief.Body(Limb(QPointF(50, ground), QPointF(50, 38), 7, 4));
    // Seven foliage clumps are scattered around (50,28) by cos and sin of different multiples of
    // k, crowning the trunk.
    for (int k = 0; k < 7; ++k) {
      relief.Detail(
          Ellipse(QPointF(50 + 14 * std::cos(k * 0.9), 28 + 8 * std::sin(k * 1.7)), 9, 7));
    }
    figure(26, 62, 0.5, {Pose::Standing, false, false, false, false, false, false, curls});
    figure(74, 60, -0.5, {Pose::Standing, false, false, false, false, false, true, bun});
  } else {
    return false;
  }
  return true;
}

bool DrawCapital(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  // The view is read before Place. A back view sets `turn` to 0, so the front arrangement is
  // drawn.
  const View& view = studio.ShotView();
  studio.Place(QSizeF(140, 96), Setting::Table);
  const Surface round(studio);
  const double axis = 70;
  const double turn = view.back ? 0 : view.turn;
  if (variant == "corinthian") {
    const QPainterPath bell = Lathe(axis, {{38, 20}, {36, 40}, {31, 70}, {28, 88}});
    const QPainterPath ring = Lathe(axis, {{31, 86}, {32, 89}, {32, 92}, {31, 96}});
    QPainterPath abacus(QPointF(axis - 56, 8));
    abacus.quadTo(QPointF(axis, 16), QPointF(axis + 56, 8));
    abacus.lineTo(QPointF(axis + 54, 22));
    abacus.quadTo(QPointF(axis, 28), QPointF(axis - 54, 22));
    abacus.closeSubpath();
    studio.CastShadow(bell.united(abacus).united(ring), 8);
    studio.ContactShadow(QRectF(axis - 32, 93, 64, 4));
    studio.Turned(ring);
    studio.Turned(bell);
    // Leaves and stalks stand around the bell; those facing away are hidden, the rest drawn
    // from the back to the front. The whole crown turns with the view.
    struct Placed {
      double depth;
      int row;
      double x, squeeze;
    };
    std::vector<Placed> leaves;
    for (int row = 0; row < 2; ++row) {
      for (int k = 0; k < 8; ++k) {
        // Row 1 is offset half a leaf (22.5°) from row 0. One unit of turn moves the whole crown
        // by one leaf, 45°.
        const double angle = (k * 45 + row * 22.5 + turn * 45) * kPi / 180;
        // Only leaves within about 72.5° of the front, with a cosine of at least 0.3, are kept. At
        // turn 0, row 0 keeps 3 leaves (0° and ±45°) and row 1 keeps 4 (±22.5° and ±67.5°).
        if (std::cos(angle) < 0.3) continue;
        // The cosine serves both as the depth and as the squeeze. A leaf at 45° sits at x 70 ±
        // 26.9 and is drawn at 0.707 of its width.
        leaves.push_back({std::cos(angle), row, axis + 38 * std::sin(angle), std::cos(angle)});
      }
    }
    // Row 1 is drawn first, with row 0 over it. Within a row, leaves toward the sides, with
    // smaller cosines, come first, so the frontal leaf is painted last.
    std::sort(leaves.begin(), leaves.end(), [](const Placed& a, const Placed& b) {
      return a.row != b.row ? a.row > b.row : a.depth < b.depth;
    });
    // Corner volutes on their stalks under the abacus' corners.
    for (int k = 0; k < 4; ++k) {
      const double angle = (45 + k * 90 + turn * 45) * kPi / 180;
      // Volutes are kept down to a cosine of -0.2, slightly behind the sides, because they stand
      // out beyond the bell.
      if (std::cos(angle) < -0.2) continue;
      const double x = axis + 52 * std::sin(angle);
      const bool right = std::sin(angle) > 0;
      round.Body(Tube(Curve(QPointF(axis + 20 * std::sin(angle), 52),
                            QPointF(x - (right ? 6 : -6), 40), QPointF(x, 34), QPointF(x, 28)),
                      6));
      // The volute's size is 7·max(cos, 0.45) + 1.5. A corner at 45° gets 6.45, and any corner
      // with a cosine below 0.45 gets 4.65.
      Volute(round, QPointF(x, 27), 7 * std::max(std::cos(angle), 0.45) + 1.5, right);
    }
    // The leaves come after the volutes and their stalks, so they cover the stalks' lower parts.
    for (const Placed& leaf : leaves) {
      AcanthusLeaf(round, leaf.x, leaf.row == 0 ? 92 : 80, leaf.row == 0 ? 40 : 54, 36,
                   leaf.squeeze);
    }
    studio.Flat(abacus);
    round.Carve(Curve(QPointF(axis - 54, 14), QPointF(axis - 20, 20), QPointF(axis + 20, 20),
                      QPointF(axis + 54, 14)),
                0.8);
    // The flower on the abacus moves with the turn: at a turn of 1 it sits 40·sin(45°) ≈ 28.3
    // right of the axis.
    const QPointF flower(axis + 40 * std::sin(turn * kPi / 4), 17);
    for (int k = 0; k < 5; ++k)
      round.Detail(Ellipse(Polar(flower, 3.5, k * 72 - 90), 3, 3));
    round.Detail(Ellipse(flower, 2.2, 2.2));
    return true;
  }
  if (variant == "ionic") {
    // A turn of 0.8 or more either way shows the side of the capital, with the bolster, instead of
    // the volutes and the egg row.
    const bool side_view = std::abs(turn) >= 0.8;
    const QPainterPath echinus = Lathe(axis, {{38, 40}, {40, 46}, {36, 56}, {30, 62}});
    const QPainterPath neck = Lathe(axis, {{30, 62}, {30, 80}, {32, 84}, {32, 90}});
    QPainterPath abacus;
    abacus.addRect(QRectF(axis - 50, 18, 100, 8));
    studio.CastShadow(echinus.united(neck).united(abacus), 8);
    studio.ContactShadow(QRectF(axis - 34, 87, 68, 4));
    studio.Turned(neck);
    studio.Turned(echinus);
    if (side_view) {
      // The side of the capital: the bolster between the volutes, bound in its middle.
      QPainterPath bolster;
      bolster.addRoundedRect(QRectF(axis - 46, 26, 92, 28), 14, 14);
      round.Body(bolster);
      round.Ridge(Line(QPointF(axis - 6, 26), QPointF(axis - 6, 54)), 4);
      round.Ridge(Line(QPointF(axis + 6, 26), QPointF(axis + 6, 54)), 4);
      for (double side : {-1.0, 1.0}) {
        round.Carve(Curve(QPointF(axis + side * 12, 28), QPointF(axis + side * 30, 34),
                          QPointF(axis + side * 30, 46), QPointF(axis + side * 12, 52)),
                    1);
      }
    } else {
      // Seven eggs sit 10 apart, from x 40 to 100, each framed by a carved U.
      for (int k = -3; k <= 3; ++k) {
        const QPointF egg(axis + k * 10, 47);
        round.Detail(Ellipse(egg, 3.6, 5));
        round.Carve(Curve(egg + QPointF(-5, -5), egg + QPointF(-5, 4), egg + QPointF(5, 4),
                          egg + QPointF(5, -5)),
                    0.8);
      }
      QPainterPath channel(QPointF(axis - 50, 26));
      channel.lineTo(QPointF(axis + 50, 26));
      channel.lineTo(QPointF(axis + 50, 40));
      channel.quadTo(QPointF(axis, 34), QPointF(axis - 50, 40));
      channel.closeSubpath();
      studio.Flat(channel);
      for (double side : {-1.0, 1.0})
        Volute(round, QPointF(axis + side * 48, 46), 17, side < 0);
    }
    studio.Flat(abacus);
    return true;
  }
  if (variant == "doric") {
    QPainterPath abacus;
    abacus.addRect(QRectF(axis - 58, 16, 116, 16));
    const QPainterPath echinus = Lathe(axis, {{56, 32}, {54, 38}, {46, 46}, {38, 50}});
    const QPainterPath neck = Lathe(axis, {{38, 50}, {36, 60}, {36, 92}});
    studio.CastShadow(abacus.united(echinus).united(neck), 8);
    studio.ContactShadow(QRectF(axis - 38, 89, 76, 4));
    studio.Turned(neck);
    for (int k = 0; k < 20; ++k) {
      // Twenty flutes are placed 18° apart, starting at 9°. A unit of turn shifts them only 9°,
      // half a flute.
      const double angle = (k * 18 + 9 + turn * 9) * kPi / 180;
      if (std::cos(angle) < 0.1) continue;
      const double x = axis + 36 * std::sin(angle);
      // Flutes facing away, with a cosine below 0.1, are skipped. A groove's width is 2.2·cos +
      // 0.4, which is 2.6 facing the front and falls toward 0.62 at the edges.
      round.Carve(Line(QPointF(x, 62), QPointF(x, 92)), 2.2 * std::cos(angle) + 0.4);
    }
    for (double y : {52.0, 55.0, 58.0})
      round.Ridge(Line(QPointF(axis - 36, y), QPointF(axis + 36, y)), 1.6);
    studio.Turned(echinus);
    studio.Flat(abacus);
    return true;
  }
  return false;
}

bool DrawVessel(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  const View& view = studio.ShotView();
  const Surface round(studio);
  // The base is not a lathe profile, so it returns before the profile table is used and places
  // itself at 150×70.
  if (variant == "base") {
    studio.Place(QSizeF(150, 70), Setting::Table);
    QPainterPath plinth;
    plinth.addRect(QRectF(10, 52, 130, 18));
    const QPainterPath mouldings = Lathe(75, {{46, 0},
                                              {46, 6},
                                              {50, 8},
                                              {56, 13},
                                              {52, 20},
                                              {48, 24},
                                              {50, 30},
                                              {60, 36},
                                              {64, 44},
                                              {60, 52}});
    studio.CastShadow(plinth.united(mouldings), 6);
    studio.ContactShadow(QRectF(8, 67, 134, 4));
    studio.Flat(plinth);
    studio.Turned(mouldings);
    studio.Carve(Curve(QPointF(27, 24), QPointF(50, 27), QPointF(100, 27), QPointF(123, 24)), 1.6);
    return true;
  }
  // Profiles as (radius, y), from the mouth down to the foot.
  static const std::map<QString, std::vector<QPointF>> profiles{
      {"medici",
       {{44, 10},
        {44, 14},
        {38, 30},
        {35, 60},
        {36, 72},
        {34, 82},
        {24, 104},
        {12, 114},
        {10, 120},
        {18, 124},
        {22, 130},
        {24, 130},
        {24, 140}}},
      {"amphora",
       {{12, 12},
        {12, 16},
        {9, 22},
        {9, 36},
        {24, 50},
        {31, 70},
        {28, 96},
        {16, 118},
        {8, 126},
        {12, 132},
        {16, 140}}},
      {"krater",
       {{42, 20},
        {42, 24},
        {34, 36},
        {32, 54},
        {38, 66},
        {34, 86},
        {20, 100},
        {12, 108},
        {12, 118},
        {22, 130},
        {24, 140}}},
      {"cup",
       {{42, 40},
        {42, 44},
        {34, 58},
        {18, 68},
        {7, 74},
        {6, 110},
        {10, 122},
        {26, 134},
        {28, 140}}},
      {"pedestal",
       {{30, 8},
        {30, 18},
        {24, 22},
        {22, 26},
        {20, 30},
        {20, 112},
        {24, 116},
        {28, 124},
        {32, 126},
        {32, 140}}},
      {"candelabrum",
       {{26, 8},
        {26, 12},
        {8, 18},
        {6, 28},
        {12, 40},
        {6, 52},
        {6, 64},
        {14, 80},
        {8, 94},
        {10, 106},
        {24, 124},
        {30, 134},
        {30, 140}}},
      {"urn",
       {{5, 4},
        {6, 10},
        {3, 14},
        {26, 24},
        {28, 32},
        {24, 36},
        {36, 58},
        {34, 90},
        {22, 108},
        {12, 114},
        {12, 122},
        {22, 132},
        {24, 140}}},
      {"shaft", {{30, 2}, {30, 8}, {26, 10}, {26, 128}, {28, 130}, {30, 132}, {30, 140}}},
      {"sundial",
       {{36, 50}, {36, 56}, {24, 60}, {20, 64}, {20, 120}, {26, 128}, {30, 132}, {30, 140}}},
  };
  // An unknown name returns false before Place, since Place comes only after a profile is found.
  const auto found = profiles.find(variant);
  if (found == profiles.end()) return false;
  studio.Place(QSizeF(110, 140), Setting::Table);
  const double axis = 55;
  const QPainterPath body = Lathe(axis, found->second);
  QPainterPath outline = body;
  // The first point is the mouth and the last the foot. For the medici the mouth has radius 44 at
  // y 10 and the foot radius 24.
  const double top_radius = found->second.front().x();
  const double top = found->second.front().y();
  const double foot_radius = found->second.back().x();
  studio.CastShadow(outline, 8);
  // The contact shadow is as wide as the foot. For the pedestal's foot of 32 it runs from x 23 to
  // 87.
  studio.ContactShadow(QRectF(axis - foot_radius, 137, 2 * foot_radius, 4));

  auto handle = [&](QPointF from, QPointF c1, QPointF c2, QPointF to, double width) {
    for (double side : {-1.0, 1.0}) {
      // `m` mirrors x about the axis for the left side and leaves it as it is for the right, so
      // one set of points makes both handles.
      auto m = [&](QPointF p) { return QPointF(axis + side * (p.x() - axis), p.y()); };
      round.Body(Tube(Curve(m(from), m(c1), m(c2), m(to)), width));
    }
  };
  // The amphora's handles are drawn before the body, so the turned body covers their inner ends.
  // The krater's come after it.
  if (variant == "amphora") {
    handle({axis + 9, 26}, {axis + 30, 20}, {axis + 32, 34}, {axis + 26, 50}, 4);
  }
  studio.Turned(body);
  // Round mouldings and the mouth.
  if (variant != "pedestal" && variant != "shaft" && variant != "candelabrum" &&
      variant != "sundial" && variant != "urn") {
    // For the medici the mouth ellipse is centred at (55,11.5) with radii 42 and 3.5.
    studio.Hollow(Ellipse(QPointF(axis, top + 1.5), top_radius - 2, 3.5));
  }
  if (variant == "medici") {
    for (int k = 0; k < 16; ++k) {
      // Sixteen gadroons sit 22.5° apart, starting at 11°, and shift 11° per unit of the view's
      // turn, which is used as it is for back views too. Those with a cosine below 0.15 are
      // skipped.
      const double angle = (k * 22.5 + 11 + view.turn * 11) * kPi / 180;
      if (std::cos(angle) < 0.15) continue;
      const double s = std::sin(angle);
      round.Carve(Curve(QPointF(axis + 34 * s, 84), QPointF(axis + 30 * s, 94),
                        QPointF(axis + 22 * s, 102), QPointF(axis + 14 * s, 110)),
                  2.4 * std::cos(angle) + 0.5);
    }
    round.Ridge(Curve(QPointF(axis - 36, 72), QPointF(axis - 12, 76), QPointF(axis + 12, 76),
                      QPointF(axis + 36, 72)),
                2.2);
  } else if (variant == "krater") {
    handle({axis + 36, 68}, {axis + 54, 58}, {axis + 52, 24}, {axis + 48, 14}, 4.5);
    for (double side : {-1.0, 1.0})
      Volute(round, QPointF(axis + side * 46, 12), 6, side < 0);
  } else if (variant == "urn") {
    for (double side : {-1.0, 1.0})
      round.Ridge(Ellipse(QPointF(axis + side * 30, 50), 5, 6), 1.6);
    round.Ridge(Curve(QPointF(axis - 26, 24), QPointF(axis - 8, 28), QPointF(axis + 8, 28),
                      QPointF(axis + 26, 24)),
                1.6);
  } else if (variant == "shaft") {
    for (int k = 0; k < 20; ++k) {
      const double angle = (k * 18 + 9 + view.turn * 9) * kPi / 180;
      if (std::cos(angle) < 0.1) continue;
      const double x = axis + 26 * std::sin(angle);
      round.Carve(Curve(QPointF(x, 14), QPointF(x, 40), QPointF(x * 1.0, 100), QPointF(x, 124)),
                  2.6 * std::cos(angle) + 0.4);
    }
  } else if (variant == "sundial") {
    const QPainterPath dial = Ellipse(QPointF(axis, 50), 36, 9);
    studio.Flat(dial);
    // Nine hour lines fan over the upper half of the dial ellipse. k 0 ends 30 to the left, k 4
    // ends 7 up and k 8 ends 30 to the right.
    for (int k = 0; k <= 8; ++k) {
      const QPointF end =
          QPointF(axis, 52) + QPointF(-30 * std::cos(k * kPi / 8), -7 * std::sin(k * kPi / 8));
      round.Carve(Line(QPointF(axis, 52), end), 0.6);
    }
    QPainterPath gnomon(QPointF(axis - 2, 52));
    gnomon.lineTo(QPointF(axis + 2, 52));
    gnomon.lineTo(QPointF(axis + 1, 30));
    gnomon.closeSubpath();
    // The gnomon is a thin triangle standing on the dial's middle from y 52 up to 30, drawn after
    // the hour lines.
    round.Body(gnomon);
  } else if (variant == "cup") {
    round.Ridge(Line(QPointF(axis - 7, 92), QPointF(axis + 7, 92)), 2.4);
  }
  return true;
}

bool DrawRosette(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  studio.Place(QSizeF(100, 100), Setting::Wall);
  const QPointF centre(50, 50);
  const Surface relief(studio, 2.0);
  if (variant == "keystone") {
    QPainterPath stone(QPointF(18, 6));
    stone.lineTo(QPointF(82, 6));
    stone.lineTo(QPointF(72, 94));
    stone.lineTo(QPointF(28, 94));
    stone.closeSubpath();
    studio.CastShadow(stone, 4);
    studio.Flat(stone);
    for (int k = 0; k < 5; ++k) {
      // Five petals of length 22 sit 72° apart around the centre, with the first at -90°.
      relief.Body(Limb(centre, Polar(centre, 22, k * 72 - 90), 8, 16));
    }
    relief.Detail(Ellipse(centre, 7, 7));
    relief.Carve(Ellipse(centre, 4, 4), 0.8);
    return true;
  }
  if (variant == "ceiling") {
    const QPainterPath disc = Ellipse(centre, 48, 48);
    studio.CastShadow(disc, 3);
    studio.Flat(disc);
    // The outer ring has 36 beads 10° apart at radius 45, just inside the disc's edge of 48.
    for (int k = 0; k < 36; ++k)
      relief.Detail(Ellipse(Polar(centre, 45, k * 10), 2.2, 2.2));
    // Sixteen long petals from radius 16 to 38 are each carved down the middle. Eight short ones,
    // offset 11°, run from radius 6 to 20 over them.
    for (int k = 0; k < 16; ++k) {
      relief.Body(Limb(Polar(centre, 16, k * 22.5), Polar(centre, 38, k * 22.5), 5, 10));
      relief.Carve(Line(Polar(centre, 20, k * 22.5), Polar(centre, 35, k * 22.5)), 0.7);
    }
    for (int k = 0; k < 8; ++k) {
      relief.Body(Limb(Polar(centre, 6, k * 45 + 11), Polar(centre, 20, k * 45 + 11), 4, 9));
    }
    relief.Body(Ellipse(centre, 8, 8));
    relief.Carve(Ellipse(centre, 5, 5), 0.8);
    return true;
  }
  if (variant == "acanthus") {
    studio.CastShadow(Ellipse(centre, 46, 46), 3);
    const Surface round(studio);
    for (int k = 0; k < 8; ++k) {
      // Each leaf is drawn in the same position while the painter is rotated k·45° about the
      // centre, so the eight leaves form a wheel.
      QPainter& painter = studio.Painter();
      painter.save();
      painter.translate(centre);
      painter.rotate(k * 45);
      painter.translate(-centre);
      AcanthusLeaf(round, 50, 46, 42, 22, 1);
      // The restore undoes this leaf's rotation. Without it the rotations would add up, and the
      // centre disc below would be drawn rotated.
      painter.restore();
    }
    round.Body(Ellipse(centre, 9, 9));
    round.Carve(Ellipse(centre, 5.5, 5.5), 0.9);
    return true;
  }
  return false;
}

bool DrawBand(Studio& studio, const Commission& commission) {
  const QString& variant = commission.variant;
  const Surface relief(studio, 1.6);
  if (variant == "bracket") {
    // A console seen from its side: a large scroll above, a small one below, a leaf over
    // its front.
    studio.Place(QSizeF(70, 120), Setting::Wall);
    QPainterPath body(QPointF(6, 10));
    body.lineTo(QPointF(64, 10));
    body.cubicTo(QPointF(66, 40), QPointF(30, 40), QPointF(26, 70));
    body.cubicTo(QPointF(24, 90), QPointF(34, 104), QPointF(28, 112));
    body.lineTo(QPointF(6, 112));
    body.closeSubpath();
    studio.CastShadow(body, 5);
    const Surface round(studio);
    studio.Flat(body);
    // The larger volute sits at the top of the console's curve and the smaller one at its foot.
    // The leaf over the front is drawn after both, and the slab on top is laid last.
    Volute(round, QPointF(48, 28), 16, true);
    Volute(round, QPointF(24, 100), 10, false);
    AcanthusLeaf(round, 30, 96, 58, 22, 0.8);
    QPainterPath slab;
    slab.addRect(QRectF(2, 2, 66, 9));
    studio.Flat(slab);
    return true;
  }
  const double length = 240;
  // The strips are 240 long. The beads are 22 high and the dentils 54; the eggs, the palmettes and
  // any unknown name get 46. An unknown name returns false after the strip is drawn.
  const double height = variant == "beads" ? 22 : variant == "dentils" ? 54 : 46;
  studio.Place(QSizeF(length, height), Setting::Wall);
  QPainterPath strip;
  strip.addRect(QRectF(0, 0, length, height));
  studio.CastShadow(strip, 3);
  studio.Flat(strip);
  if (variant == "eggs") {
    QPainterPath fillet;
    fillet.addRect(QRectF(0, 0, length, 6));
    studio.Raised(fillet, 1.2);
    // Ten eggs sit 24 apart, from x 12 to 228. Each has a carved frame and a dart 12 to its right,
    // between it and the next egg.
    for (double x = 12; x < length; x += 24) {
      relief.Body(Ellipse(QPointF(x, 25), 8, 13));
      relief.Carve(
          Curve(QPointF(x - 11, 9), QPointF(x - 12, 44), QPointF(x + 12, 44), QPointF(x + 11, 9)),
          1.2);
      QPainterPath dart(QPointF(x + 12, 10));
      dart.lineTo(QPointF(x + 15, 30));
      dart.lineTo(QPointF(x + 12, 40));
      dart.lineTo(QPointF(x + 9, 30));
      dart.closeSubpath();
      relief.Detail(dart);
    }
    return true;
  }
  if (variant == "palmettes") {
    // Six palmettes sit 40 apart, from x 20 to 220, each with nine leaves at -90 + 17k degrees. An
    // S-shaped ridge leads to a bud at x + 20, halfway to the next palmette.
    for (double x = 20; x < length; x += 40) {
      for (int k = -4; k <= 4; ++k) {
        relief.Body(
            Limb(QPointF(x, 38), Polar(QPointF(x, 38), 26 - std::abs(k) * 2, -90 + k * 17), 3, 6));
      }
      relief.Detail(Ellipse(QPointF(x, 39), 5, 3.5));
      relief.Ridge(
          Curve(QPointF(x + 6, 40), QPointF(x + 14, 46), QPointF(x + 20, 30), QPointF(x + 26, 40)),
          1.6);
      relief.Body(Limb(QPointF(x + 20, 40), QPointF(x + 20, 22), 4, 7));
    }
    return true;
  }
  if (variant == "dentils") {
    QPainterPath cyma;
    cyma.addRect(QRectF(0, 0, length, 14));
    studio.Raised(cyma, 2);
    QPainterPath corona;
    corona.addRect(QRectF(0, 14, length, 12));
    studio.Flat(corona);
    // Twenty dentils 8 wide sit 12 apart, from x 3 to 231. The layers stack at y 0–14, 14–26,
    // 28–44 and 46–54, which fills the height of 54.
    for (double x = 3; x < length; x += 12) {
      QPainterPath dentil;
      dentil.addRect(QRectF(x, 28, 8, 16));
      relief.Body(dentil);
    }
    QPainterPath fillet;
    fillet.addRect(QRectF(0, 46, length, 8));
    studio.Raised(fillet, 1);
    return true;
  }
  if (variant == "beads") {
    // Twelve beads sit 20 apart, from x 8 to 228, each followed by two thin reels at +11 and +14.
    for (double x = 8; x < length; x += 20) {
      relief.Body(Ellipse(QPointF(x, 11), 6.5, 7));
      for (double dx : {11.0, 14.0})
        relief.Detail(Ellipse(QPointF(x + dx, 11), 1.3, 6));
    }
    return true;
  }
  return false;
}

}  // namespace sample
