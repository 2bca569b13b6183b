// Draws the academy's emblem, the picture the screens carry, at build time:
//
//   make_emblems OUTPUT_FOLDER   writes emblem_dark.png and emblem_light.png (164 x 231)
//
// The emblem is an oval cartouche under a small crown, holding an Ionic column between two
// laurel branches. The ground is transparent. The dark one is drawn in deep sepia for the pale
// yellow screens; the light one in ivory with a grey shadow one pixel down and right, so that
// it still reads on the grey catalogue screen.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kWidth = 164;
constexpr int kHeight = 231;
constexpr double kCentreX = kWidth / 2.0;

void DrawCartouche(QPainter& painter, const QColor& colour) {
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 5));
  painter.drawEllipse(QPointF(kCentreX, 120), 76, 104);
  painter.setPen(QPen(colour, 1.5));
  painter.drawEllipse(QPointF(kCentreX, 120), 68, 96);
}

// Three points with a ball on each, on a band that rests on the top of the oval.
void DrawCrown(QPainter& painter, const QColor& colour) {
  QPainterPath crown;
  crown.moveTo(kCentreX - 18, 18);
  crown.lineTo(kCentreX - 20, 7);
  crown.lineTo(kCentreX - 9, 13);
  crown.lineTo(kCentreX, 4);
  crown.lineTo(kCentreX + 9, 13);
  crown.lineTo(kCentreX + 20, 7);
  crown.lineTo(kCentreX + 18, 18);
  crown.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPath(crown);
  for (const QPointF tip :
       {QPointF(kCentreX - 20, 5), QPointF(kCentreX, 2), QPointF(kCentreX + 20, 5)}) {
    painter.drawEllipse(tip, 2.5, 2.5);
  }
}

// An Ionic column: abacus, the two volutes of the capital, a fluted shaft narrowing upwards,
// and its base.
void DrawColumn(QPainter& painter, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRect(QRectF(kCentreX - 26, 52, 52, 6));  // abacus
  painter.drawRect(QRectF(kCentreX - 22, 58, 44, 6));  // echinus
  for (double side : {-1.0, 1.0}) {
    const QPointF centre(kCentreX + side * 22, 67);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(colour, 3));
    painter.drawEllipse(centre, 7, 7);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, 2.5, 2.5);
  }

  QPainterPath shaft;
  shaft.moveTo(kCentreX - 12, 72);
  shaft.lineTo(kCentreX + 12, 72);
  shaft.lineTo(kCentreX + 15, 164);
  shaft.lineTo(kCentreX - 15, 164);
  shaft.closeSubpath();
  painter.drawPath(shaft);
  // The flutes are cut out of the shaft, so the ground shows through them.
  painter.save();
  painter.setCompositionMode(QPainter::CompositionMode_Clear);
  painter.setPen(QPen(Qt::black, 1.6));
  for (double offset : {-7.5, -2.5, 2.5, 7.5}) {
    painter.drawLine(QPointF(kCentreX + offset * 0.85, 78), QPointF(kCentreX + offset, 158));
  }
  painter.restore();

  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(kCentreX - 20, 163, 40, 10));  // torus
  painter.drawRect(QRectF(kCentreX - 24, 172, 48, 8));      // plinth
}

// One branch from the knot at the foot of the oval up along its side, leaves on both sides.
void DrawBranch(QPainter& painter, const QColor& colour, double side) {
  const QPointF start(kCentreX + side * 4, 204);
  const QPointF control(kCentreX + side * 62, 198);
  const QPointF end(kCentreX + side * 58, 104);
  QPainterPath stem(start);
  stem.quadTo(control, end);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::RoundCap));
  painter.drawPath(stem);

  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  for (int i = 1; i <= 9; ++i) {
    const double t = i / 10.0;
    const QPointF at = stem.pointAtPercent(t);
    const double angle = stem.angleAtPercent(t);
    for (double lean : {-40.0, 40.0}) {
      painter.save();
      painter.translate(at);
      painter.rotate(-angle + lean);
      painter.drawEllipse(QRectF(0, -2.2, 11, 4.4));
      painter.restore();
    }
  }
  painter.drawEllipse(QPointF(kCentreX, 204), 4, 4);  // the knot
}

void DrawEmblem(QPainter& painter, const QColor& colour) {
  DrawCartouche(painter, colour);
  DrawCrown(painter, colour);
  DrawColumn(painter, colour);
  DrawBranch(painter, colour, -1);
  DrawBranch(painter, colour, 1);
}

QImage Emblem(const QColor& colour, const QColor* shadow) {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  if (shadow) {
    painter.save();
    painter.translate(1, 1);
    DrawEmblem(painter, *shadow);
    painter.restore();
  }
  DrawEmblem(painter, colour);
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_emblems OUTPUT_FOLDER\n");
    return 2;
  }
  const QString folder = QString::fromLocal8Bit(argv[1]);
  const QColor sepia(58, 38, 24);
  const QColor ivory(252, 250, 242);
  const QColor grey(112, 112, 112);
  if (!Emblem(sepia, nullptr).save(folder + "/emblem_dark.png") ||
      !Emblem(ivory, &grey).save(folder + "/emblem_light.png")) {
    std::fprintf(stderr, "make_emblems: cannot write the pictures into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
