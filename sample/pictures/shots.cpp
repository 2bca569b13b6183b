/*
 * Turns the text of a shot list into Shot records, one per view of each entry, in the order they
 * appear. ReadShotList splits the text into lines, matches each line against one pattern and asks
 * ViewNamed to turn every view name into View settings. Each view also gets a file name made from
 * the piece's number and a letter. The first bad line stops the whole read with a ShotListError,
 * and shots already gathered are dropped with it.
 */
#include "sample/pictures/shots.h"

#include <QRegularExpression>
#include <map>

namespace sample {

bool ViewNamed(const QString& name, View& view) {
  // The table is built once, on the first call, and shared by every later call.
  static const std::map<QString, View> views = [] {
    std::map<QString, View> named;
    named["frente"] = View{};
    named["tres cuartos"] = View{.turn = 0.5};
    named["tres cuartos izquierdo"] = View{.turn = -0.5};
    named["perfil"] = View{.turn = 1};
    named["perfil izquierdo"] = View{.turn = -1};
    named["espalda"] = View{.back = true};
    named["luz rasante"] = View{.light = {-0.97, -0.24}, .raking = true};
    named["luz cenital"] = View{.light = {0.05, -1}};
    // All six detail views zoom by 1.7 and differ only in their focus, a fraction of the piece's
    // width and height; "detalle" and "detalle central" give the same view.
    const std::pair<const char*, QPointF> details[] = {{"detalle", {0.5, 0.5}},
                                                       {"detalle central", {0.5, 0.5}},
                                                       {"detalle superior", {0.5, 0.28}},
                                                       {"detalle inferior", {0.5, 0.72}},
                                                       {"detalle izquierdo", {0.28, 0.5}},
                                                       {"detalle derecho", {0.72, 0.5}}};
    for (const auto& [detail, focus] : details)
      named[detail] = View{.zoom = 1.7, .focus = focus};
    return named;
  }();
  const auto found = views.find(name);
  if (found == views.end()) return false;
  // `view` is written only when the name is found; on a miss it keeps whatever it held.
  view = found->second;
  return true;
}

std::vector<Shot> ReadShotList(const QString& text) {
  std::vector<Shot> shots;
  // The number is any run of non-spaces, and the kind and variant are lowercase letters joined by
  // a colon. The views are the rest of the line, starting at its first non-space, as in "053
  // capital:corinthian  frente|perfil".
  static const QRegularExpression entry(R"(^(\S+)\s+([a-z]+):([a-z]+)\s+(\S.*)$)");
  const QStringList lines = text.split('\n');
  for (int index = 0; index < lines.size(); ++index) {
    const QString line = lines[index].trimmed();
    if (line.isEmpty() || line.startsWith('#')) continue;
    // Lines are counted from 1, skipped blank and "#" lines included, so the count matches an
    // editor's.
    const QString where = QString("line %1: ").arg(index + 1);
    const QRegularExpressionMatch match = entry.match(line);
    if (!match.hasMatch()) {
      throw ShotListError((where + "expected NUMBER KIND:VARIANT VIEW|VIEW...").toStdString());
    }
    const QStringList views = match.captured(4).split('|');
    // The letters run from 'b' for the second view to 'z' for the twenty-sixth, so a 27th view
    // would have no letter left.
    if (views.size() > 26) throw ShotListError((where + "more than 26 views").toStdString());
    for (int v = 0; v < views.size(); ++v) {
      Shot shot;
      shot.number = match.captured(1);
      shot.kind = match.captured(2);
      shot.variant = match.captured(3);
      // Trimming lets "frente | perfil" work; an empty name, as from a trailing "|", is in no
      // table and fails below.
      shot.view_name = views[v].trimmed();
      if (!ViewNamed(shot.view_name, shot.view)) {
        throw ShotListError((where + "unknown view \"" + shot.view_name + "\"").toStdString());
      }
      // The first view gets no letter and 'a' is never used: views 0, 1, 2 of "053" give
      // "053.jpg", "053b.jpg", "053c.jpg".
      shot.file_name = shot.number + (v == 0 ? QString() : QString(QChar('a' + v))) + ".jpg";
      shots.push_back(shot);
    }
  }
  return shots;
}

}  // namespace sample
