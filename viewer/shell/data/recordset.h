// The rows a record source returned, with a current record that moves forward.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/shell/data/variant.h"

namespace viewer {

// One column of the current record. It refers into its record set and is valid until the
// record set moves or is replaced.
class Field {
 public:
  Field(const std::string& name, const Variant& value) : name_(name), value_(value) {}
  const std::string& Name() const { return name_; }
  const Variant& Value() const { return value_; }

 private:
  const std::string& name_;
  const Variant& value_;
};

class Recordset {
 public:
  Recordset() = default;  // no records
  Recordset(std::vector<std::string> names, std::vector<std::vector<Variant>> rows);

  // True when there are no records or the position has moved past the last one.
  bool Eof() const { return position_ >= rows_.size(); }

  // Makes the next record current; DataError "No hay registro activo." when already past the end.
  void MoveNext();

  // The column `name` of the current record, the name compared without regard to case;
  // DataError "No hay registro activo." past the end, "Elemento no encontrado en esta
  // colección." for a
  // name that is no column.
  Field Fields(std::string_view name) const;

  // Columns by position, for callers that list them all; the names are there even when
  // there are no records.
  std::size_t FieldCount() const { return names_.size(); }
  const std::string& FieldName(std::size_t index) const { return names_.at(index); }
  Field FieldAt(std::size_t index) const;

 private:
  const std::vector<Variant>& CurrentRow() const;

  std::vector<std::string> names_;
  std::vector<std::string> folded_names_;
  std::vector<std::vector<Variant>> rows_;
  std::size_t position_ = 0;
};

}  // namespace viewer
