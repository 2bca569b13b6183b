/*
 * Draws two 1600 x 1200 title pictures and a small launcher splash around an emblem mask. Emblem()
 * and Title() each build a Studio, paint their own ground over the whole picture, add shaded
 * plaster forms through the Studio's calls, set their text, and return Studio::Finish() with an
 * empty stamp. WriteSplash() instead paints straight onto its own small image, sharing only the
 * fonts, the paper ground and the sepia tint. Every position below is an absolute pixel value
 * picked for these fixed sizes.
 */
#include "sample/pictures/titles.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include "sample/pictures/cast_parts.h"
#include "sample/pictures/casts.h"
#include "sample/pictures/studio.h"

namespace sample {

namespace {

// Emblem() and Title() place everything by absolute pixels inside this size, so changing it would
// move the drawings off their grounds.
const QSize kTitleSize(1600, 1200);
const QColor kPlaster(238, 233, 222);
const QColor kSepia(70, 40, 26);
const QColor kMaroon(120, 24, 20);

// The size is given in pixels, not points, so the text keeps the same size relative to the picture
// whatever the device's resolution.
QFont Serif(int pixels, bool bold = false, bool italic = false) {
  QFont font("Liberation Serif");
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

// Text that looks cut into the surface: a dark edge above, a light one below.
void CutText(QPainter& painter, QRectF box, int flags, const QString& text, QColor colour) {
  painter.setPen(QColor(0, 0, 0, 120));
  painter.drawText(box.translated(-1.5, -1.5), flags, text);
  painter.setPen(QColor(255, 250, 240, 90));
  painter.drawText(box.translated(1.5, 1.5), flags, text);
  painter.setPen(colour);
  painter.drawText(box, flags, text);
}

// A paper ground of warm ivory, a little darker towards its edges, in a thin double frame.
void PaperGround(QPainter& painter, QRectF area, double frame_inset) {
  // The radius is 0.75 of the longer side. For 1600 x 1200 it is 1200, and the corners, 1000 px
  // from the centre, reach about 0.83 of the way to the darker colour.
  QRadialGradient paper(area.center(), std::max(area.width(), area.height()) * 0.75);
  paper.setColorAt(0, QColor(243, 236, 218));
  paper.setColorAt(1, QColor(214, 200, 170));
  painter.fillRect(area, paper);
  // Without a brush the two drawRect() calls only stroke the frame lines.
  painter.setBrush(Qt::NoBrush);
  // The outer line is frame_inset / 6 px wide but at least 2.5 px, so both 14 and 8 give 2.5. The
  // inner line, 1.5 insets in, is at least 1 px (14 / 16 = 0.875 becomes 1).
  painter.setPen(QPen(kMaroon, std::max(frame_inset / 6, 2.5)));
  painter.drawRect(area.adjusted(frame_inset, frame_inset, -frame_inset, -frame_inset));
  painter.setPen(QPen(kMaroon, std::max(frame_inset / 16, 1.0)));
  const double inner = frame_inset * 1.5;
  painter.drawRect(area.adjusted(inner, inner, -inner, -inner));
}

QImage Emblem(const QImage& emblem) {
  Studio studio(kTitleSize, kPlaster, View{});
  QPainter& painter = studio.Painter();
  QRadialGradient ground(QPointF(800, 520), 1000);
  ground.setColorAt(0, QColor(104, 30, 26));
  ground.setColorAt(0.6, QColor(58, 16, 14));
  ground.setColorAt(1, QColor(24, 8, 8));
  // This fill covers the whole picture, so Ground() is never needed here.
  painter.fillRect(QRect(QPoint(0, 0), kTitleSize), ground);

  // An oval plaque with a moulded rim, the emblem standing out of it.
  const QPointF centre(800, 500);
  const QPainterPath plaque = Ellipse(centre, 330, 420);
  // The shadow goes down before the plaque's surface, so Flat() paints over the part of it that
  // lies under the plaque.
  studio.CastShadow(plaque, 14);
  studio.Flat(plaque);
  const QPainterPath field = Ellipse(centre, 290, 380);
  // The plaque less its field is an elliptical ring, 40 px wide at the sides and at top and bottom
  // (330 - 290 and 420 - 380). It stands out 6 units as a moulded rim.
  studio.Raised(plaque.subtracted(field), 6);
  // The groove's radii, 306 x 398, fall inside that ring, between the field's edge and the
  // plaque's outer edge.
  studio.Carve(Ellipse(centre, 306, 398), 3);
  // The emblem is scaled to a height of 640 px whatever its own size. A 500 x 700 mask, for
  // example, gives a scale of about 0.914 and a size of about 457 x 640. The target rectangle is
  // then centred on the plaque's centre.
  const double scale = 640.0 / emblem.height();
  const QSizeF size(emblem.width() * scale, emblem.height() * scale);
  studio.RaisedImage(emblem.scaled(size.toSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation),
                     QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), 7);

  painter.setFont(Serif(58, true));
  // The font is read back from the painter so that letter spacing can be added to it. Only then is
  // it set again.
  QFont font = painter.font();
  font.setLetterSpacing(QFont::AbsoluteSpacing, 14);
  painter.setFont(font);
  // This band starts at y = 960, below the plaque, which ends at 500 + 420 = 920.
  CutText(painter, QRectF(0, 960, 1600, 90), Qt::AlignCenter, "ACADEMIA DE ORVALIA", kPlaster);
  painter.setFont(Serif(40, false, true));
  CutText(painter, QRectF(0, 1045, 1600, 60), Qt::AlignCenter,
          QString::fromUtf8("Taller de vaciados Brenmoor"), QColor(226, 212, 190));
  return studio.Finish({});
}

QImage Title(const QImage& emblem) {
  Studio studio(kTitleSize, kPlaster, View{});
  QPainter& painter = studio.Painter();
  // The frame stays left of the menu's entries, which begin 16 pixels from the screen's edge.
  PaperGround(painter, QRectF(QPoint(0, 0), kTitleSize), 14);

  // A niche on the right with a bust in it, lit from the upper left.
  const QRectF niche(930, 110, 560, 980);
  // The arch rises from the bottom-left corner to y = 390, which is the niche's top plus half its
  // width. A negative sweep of 180 degrees then runs over the top of a circle of radius 280
  // centred at (1210, 390), and the path comes down the right side and closes.
  QPainterPath arch;
  arch.moveTo(niche.bottomLeft());
  arch.lineTo(niche.left(), niche.top() + niche.width() / 2);
  arch.arcTo(QRectF(niche.topLeft(), QSizeF(niche.width(), niche.width())), 180, -180);
  arch.lineTo(niche.bottomRight());
  arch.closeSubpath();
  studio.CastShadow(arch, 10);
  // The tube follows the arch's outline and is raised as a 40-unit moulding round the niche
  // opening.
  studio.Raised(Tube(arch, 40), 5);
  // The clip keeps the dark inside gradient and the bust within the arch. restore() later removes
  // the clip together with any state set while drawing the bust.
  painter.save();
  painter.setClipPath(arch);
  QRadialGradient inside(QPointF(niche.center().x() - 80, niche.top() + 340), 700);
  inside.setColorAt(0, QColor(70, 62, 56));
  inside.setColorAt(1, QColor(16, 14, 14));
  painter.fillPath(arch, inside);
  // The stage is the niche, less 60 px at the top under the arch's crown and 10 px at the bottom,
  // so Place() fits the bust inside that space.
  studio.SetStage(niche.adjusted(0, 60, 0, -10));
  DrawBust(studio, Commission{"homer", emblem});
  painter.restore();
  // This sets the identity transform, so the text below is drawn in plain picture pixels.
  painter.resetTransform();

  // The title in the lower left, beside the emblem; the menu's entries stand above it.
  const QImage mark = Tinted(emblem, kSepia);
  painter.drawImage(QRectF(96, 720, 164, 231), mark);
  painter.setPen(kSepia);
  QFont small_caps = Serif(34, true);
  small_caps.setLetterSpacing(QFont::AbsoluteSpacing, 8);
  painter.setFont(small_caps);
  painter.drawText(QRectF(290, 700, 620, 50), Qt::AlignLeft | Qt::AlignVCenter,
                   "ACADEMIA DE ORVALIA");
  painter.setPen(kMaroon);
  painter.setFont(Serif(132, true, true));
  painter.drawText(QRectF(284, 740, 640, 160), Qt::AlignLeft | Qt::AlignVCenter, "Brenmoor");
  painter.setPen(QPen(kSepia, 3));
  // The rule lies at y = 912, between the title's box, which ends at 900, and the subtitle's box,
  // which starts at 920.
  painter.drawLine(QPointF(292, 912), QPointF(880, 912));
  painter.setPen(kSepia);
  painter.setFont(Serif(46));
  painter.drawText(QRectF(290, 920, 620, 64), Qt::AlignLeft | Qt::AlignVCenter,
                   "Taller de vaciados");
  painter.setFont(Serif(36, false, true));
  painter.drawText(QRectF(290, 984, 640, 56), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("Catálogo de reproducciones en yeso"));
  return studio.Finish({});
}

}  // namespace

// Because of &&, the title picture is not written at all once the emblem picture fails to save.
bool WriteTitles(const QImage& emblem, const QString& folder) {
  return Emblem(emblem).save(folder + "/sello.jpg", "JPG", 90) &&
         Title(emblem).save(folder + "/sello3.jpg", "JPG", 90);
}

bool WriteSplash(const QImage& emblem, const QString& path) {
  // The image is painted in RGB32 and converted to RGB888 only when saved, which gives the 24-bit
  // BMP.
  QImage splash(392, 216, QImage::Format_RGB32);
  QPainter painter(&splash);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  PaperGround(painter, QRectF(splash.rect()), 8);
  painter.drawImage(QRectF(26, 40, 96, 135), Tinted(emblem, kSepia));
  painter.setPen(kSepia);
  QFont caps = Serif(15, true);
  caps.setLetterSpacing(QFont::AbsoluteSpacing, 2);
  painter.setFont(caps);
  painter.drawText(QRectF(140, 44, 240, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   "ACADEMIA DE ORVALIA");
  painter.setPen(kMaroon);
  painter.setFont(Serif(34, true, true));
  painter.drawText(QRectF(138, 66, 240, 44), Qt::AlignLeft | Qt::AlignVCenter, "Brenmoor");
  painter.setPen(kSepia);
  painter.setFont(Serif(15));
  painter.drawText(QRectF(140, 108, 240, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("Preparando el catálogo…"));
  painter.setFont(Serif(13, false, true));
  painter.drawText(QRectF(140, 134, 240, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   "Un momento, por favor.");
  // Painting must end before the image is converted and saved, so that the painter has finished
  // its work on the image.
  painter.end();
  return splash.convertToFormat(QImage::Format_RGB888).save(path, "BMP");
}

}  // namespace sample
