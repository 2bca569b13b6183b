#include "viewer/catalogue/node_key.h"

namespace viewer {
namespace {

// `text` without the blanks at its ends (blanks only: other white space is kept).
QString TrimBlanks(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first] == u' ')
    ++first;
  while (last > first && text[last - 1] == u' ')
    --last;
  return text.mid(first, last - first);
}

}  // namespace

NodeKey DecodeKey(const QString& key) {
  if (key.size() < 5) return {NodeKey::Kind::Root, {}, {}};
  if (key.mid(2, 3) == u"000") return {NodeKey::Kind::Group, key.left(2), {}};
  return {NodeKey::Kind::Piece, key.left(2), TrimBlanks(key.mid(2, 4))};
}

}  // namespace viewer
