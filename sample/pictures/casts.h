// The casts the generator can photograph, by kind ("bust", "capital", "animal", ...). Each kind
// draws itself into a Studio in a model space of its own, in one of its variants ("homer",
// "corinthian", "lion", ...), for the studio's view.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include "sample/pictures/studio.h"

namespace sample {

// What one drawing is asked for: the variant of the kind, and the academy's emblem (a mask on
// a transparent ground) for the casts that carry it.
struct Commission {
  QString variant;
  const QImage& emblem;
};

struct CastKind {
  const char* name;
  Setting setting;
  QSize picture;  // portrait, landscape or square
  // Draws the cast; false when the kind has no such variant.
  bool (*draw)(Studio& studio, const Commission& commission);
};

// The kind named `name`, or null.
const CastKind* FindCast(const QString& name);

// The kinds of each family, defined beside their drawings.
bool DrawBust(Studio& studio, const Commission& commission);
bool DrawHeadCast(Studio& studio, const Commission& commission);
bool DrawStatue(Studio& studio, const Commission& commission);
bool DrawMask(Studio& studio, const Commission& commission);
bool DrawAnatomy(Studio& studio, const Commission& commission);
bool DrawMedallion(Studio& studio, const Commission& commission);
bool DrawReliefPanel(Studio& studio, const Commission& commission);
bool DrawCapital(Studio& studio, const Commission& commission);
bool DrawVessel(Studio& studio, const Commission& commission);
bool DrawRosette(Studio& studio, const Commission& commission);
bool DrawBand(Studio& studio, const Commission& commission);
bool DrawLeaf(Studio& studio, const Commission& commission);
bool DrawAnimal(Studio& studio, const Commission& commission);
bool DrawNature(Studio& studio, const Commission& commission);

}  // namespace sample
