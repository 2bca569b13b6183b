// The keys of the catalogue tree's nodes. A row's key is its group code followed by its number
// ("07" and "15A" give "0715A"; a group heading's number is "000"); the root's key is "X".
#pragma once

#include <QString>

namespace viewer {

struct NodeKey {
  enum class Kind { Root, Group, Piece };

  Kind kind;
  QString group;   // a piece's group code: the first 2 characters
  QString number;  // a piece's number: up to 4 characters from the third, blanks trimmed
};

// What a key names: a key shorter than 5 characters is the root; one whose characters 3 to 5
// are "000" a group heading; any other a piece.
NodeKey DecodeKey(const QString& key);

// The key of the row with the group code `group` and the number `number`.
inline QString RowKey(const QString& group, const QString& number) {
  return group + number;
}

}  // namespace viewer
