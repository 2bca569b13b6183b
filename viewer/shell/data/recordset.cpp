/*
 * Keeps a result's column names, with their folds worked out once in the constructor, and serves
 * the fields of the current row; each field accessor goes through CurrentRow, which throws once
 * the position is past the end.
 */
#include "viewer/shell/data/recordset.h"

#include "viewer/shell/data/data_error.h"
#include "viewer/shell/data/names.h"

namespace viewer {

Recordset::Recordset(std::vector<std::string> names, std::vector<std::vector<Variant>> rows)
    : names_(std::move(names)), rows_(std::move(rows)) {
  for (const std::string& name : names_)
    folded_names_.push_back(FoldName(name));
}

void Recordset::MoveNext() {
  if (Eof()) throw DataError("No hay registro activo.");
  ++position_;
}

const std::vector<Variant>& Recordset::CurrentRow() const {
  if (Eof()) throw DataError("No hay registro activo.");
  return rows_[position_];
}

Field Recordset::Fields(std::string_view name) const {
  const std::vector<Variant>& row = CurrentRow();
  std::string folded = FoldName(name);
  for (std::size_t i = 0; i < names_.size(); ++i) {
    // When two columns fold alike, the first one wins.
    if (folded_names_[i] == folded) return Field(names_[i], row[i]);
  }
  throw DataError("Elemento no encontrado en esta colección.");
}

Field Recordset::FieldAt(std::size_t index) const {
  const std::vector<Variant>& row = CurrentRow();
  // The row is checked first, so past the end a bad index also reports "No hay registro activo.".
  if (index >= names_.size()) throw DataError("Elemento no encontrado en esta colección.");
  return Field(names_[index], row[index]);
}

}  // namespace viewer
