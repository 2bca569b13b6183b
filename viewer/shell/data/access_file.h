// Reads the tables of an Access (Jet3, Jet4 or ACE) database file through libmdb, value by
// value from the rows' own bytes: numbers from their raw little-endian form (never through
// libmdb's locale-dependent number text), null told apart from an empty text by the row's
// null mask.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "viewer/shell/data/data_error.h"
#include "viewer/shell/data/variant.h"

namespace viewer {

// How a column's values are kept once read.
enum class ColumnKind {
  Integer,   // boolean (1 or 0), byte, integer, long integer
  Real,      // single, double, currency, decimal
  Text,      // text, memo, replication id
  DateTime,  // text "YYYY-MM-DD HH:MM:SS"
  Binary,    // binary, OLE object
};

struct AccessColumn {
  std::string name;
  ColumnKind kind;
};

class AccessFile {
 public:
  // Opens `path` read-only; DataError when it is missing or not an Access database.
  explicit AccessFile(const std::string& path);
  ~AccessFile();
  AccessFile(const AccessFile&) = delete;
  AccessFile& operator=(const AccessFile&) = delete;

  // The names of the user tables (system tables left out), in catalog order.
  const std::vector<std::string>& TableNames() const { return table_names_; }

 private:
  friend class AccessTable;
  struct Handle;
  std::unique_ptr<Handle> handle_;
  std::vector<std::string> table_names_;
};

// A forward pass over one table's rows. The file must outlive it; one pass at a time per file
// (libmdb keeps the current page in the file's handle).
class AccessTable {
 public:
  // `name` exactly as TableNames gives it; DataError when there is no such table.
  AccessTable(const AccessFile& file, const std::string& name);
  ~AccessTable();
  AccessTable(const AccessTable&) = delete;
  AccessTable& operator=(const AccessTable&) = delete;

  // The columns in their defined order.
  const std::vector<AccessColumn>& Columns() const { return columns_; }

  // Reads the next row, in the order the file holds them, into `row` (one value per column);
  // false after the last.
  bool Next(std::vector<Variant>& row);

 private:
  struct Cursor;
  std::unique_ptr<Cursor> cursor_;
  std::vector<AccessColumn> columns_;
};

}  // namespace viewer
