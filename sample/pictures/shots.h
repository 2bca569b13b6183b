// The shot list: which photographs each piece of the catalogue gets.
//
// One line per piece: its number, the cast's kind and variant, and its views separated by "|":
//
//   053  capital:corinthian  frente|tres cuartos|perfil|detalle superior
//
// Blank lines and lines beginning with "#" are skipped. A piece's first photograph is named
// "<num>.jpg", the following ones "<num>b.jpg", "<num>c.jpg", ...: the viewer finds a piece's
// photographs by the number at the start of their names, and a letter after the number keeps
// them from matching a longer number.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/exception.h"
#include "sample/pictures/studio.h"

namespace sample {

class ShotListError : public platform::Exception {
 public:
  using Exception::Exception;
};

struct Shot {
  QString number;
  QString kind;
  QString variant;
  QString view_name;
  View view;
  QString file_name;  // "053.jpg", "053b.jpg", ...
};

// The view called `name` ("frente", "perfil izquierdo", "detalle superior", "luz rasante", ...);
// false when there is none of that name.
bool ViewNamed(const QString& name, View& view);

// Every shot of the list in `text`, in order; throws ShotListError naming the line of the first
// malformed entry or unknown view.
std::vector<Shot> ReadShotList(const QString& text);

}  // namespace sample
