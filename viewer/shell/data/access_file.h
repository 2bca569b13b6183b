// Reads the tables of an Access (Jet3, Jet4 or ACE) database file through libmdb, value by
// value from the rows' own bytes: numbers from their raw little-endian form (never through
// libmdb's locale-dependent number text), null told apart from an empty text by the row's
// null mask.
//
// The file is outside input and may be damaged. libmdb trusts what it reads, so everything it
// is about to follow is checked first: the catalog is read here as a table (libmdb's own
// catalog reader parses property blocks without bounds), a table's definition, usage map and
// data pages are checked against the file before libmdb sees them, its pages are walked here,
// and every row, field and long-value chunk is checked against its page. A page that cannot
// be read ends nothing quietly: the table fails.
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
  // Opens `path` read-only; DataError when it is missing, not an Access database or damaged.
  // Messages name the file as `shown_name` (the data controls give its DOS path), else by `path`.
  explicit AccessFile(const std::string& path, const std::string& shown_name = {});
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
  // `name` exactly as TableNames gives it; DataError when there is no such table or its
  // definition is damaged.
  AccessTable(const AccessFile& file, const std::string& name);
  ~AccessTable();
  AccessTable(const AccessTable&) = delete;
  AccessTable& operator=(const AccessTable&) = delete;

  // The columns in their defined order.
  const std::vector<AccessColumn>& Columns() const { return columns_; }

  // Reads the next row, in the order the file holds them, into `row` (one value per column);
  // false after the last. DataError when a page, row or value is damaged or cannot be read.
  bool Next(std::vector<Variant>& row);

 private:
  friend class AccessFile;
  struct Cursor;
  // The table of the file's catalog entry `entry` (the catalog itself is entry 0).
  AccessTable(const AccessFile& file, std::size_t entry);
  std::unique_ptr<Cursor> cursor_;
  std::vector<AccessColumn> columns_;
};

}  // namespace viewer
