// A small writer of Access 2000-2003 (Jet4) database files: user tables with text, integer,
// long, currency, date and (always null) OLE columns, their rows, and the system catalog that
// lists them. No indexes, no properties, no password; text is stored as plain UTF-16.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/exception.h"

namespace tools::jet4 {

class WriteError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Jet's own type codes.
enum class ColumnType : std::uint8_t {
  Integer = 3,   // 16 bits
  Long = 4,      // 32 bits
  Currency = 5,  // 64 bits, ten-thousandths
  DateTime = 8,  // double, days from 30 December 1899
  Text = 10,     // up to 255 UTF-16 units
  Ole = 11,      // long binary; only null is written
};

struct Column {
  std::string name;
  ColumnType type;
  int length = 0;  // characters, for Text
};

// One value: null; an integer for Integer, Long and Currency (in ten-thousandths); a day
// count for DateTime; a UTF-8 text for Text.
using Cell = std::variant<std::monostate, std::int64_t, double, std::string>;

struct Table {
  std::string name;
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;
};

// Where the pages of a database go, each by its number, in any order.
class PageSink {
 public:
  virtual ~PageSink() = default;
  virtual void Put(std::uint32_t number, const std::string& page) = 0;
};

// Writes a database row by row: only the page being filled is held, so a table of any size
// takes the same memory. Its pages reach the sink as they fill; the header, the usage maps and
// the table definitions, which depend on every row, once Finish is called. WriteError when a
// value does not suit its column, a row does not fit a page, or the file would pass 2 GB,
// the most an Access file holds.
class DatabaseWriter {
 public:
  // A database of `tables` (their names, columns and any rows they hold already), created at
  // `created` (a day count).
  DatabaseWriter(PageSink& sink, const std::vector<Table>& tables, double created);
  ~DatabaseWriter();
  DatabaseWriter(const DatabaseWriter&) = delete;
  DatabaseWriter& operator=(const DatabaseWriter&) = delete;

  // Adds a row to the table numbered `table` in the constructor's list. The rows of a table
  // come before those of any later table.
  void AddRow(std::size_t table, const std::vector<Cell>& cells);
  void Finish();

 private:
  struct State;
  // `index` counts the system catalog as table 0.
  void AddRowTo(std::size_t index, const std::vector<Cell>& cells);
  void FlushPage();
  PageSink& sink_;
  std::vector<State> tables_;
  std::size_t current_ = 0;  // the table whose page is being filled
  std::uint32_t next_page_ = 0;
  double created_;
};

// The bytes of a database file holding `tables`, created at `created` (a day count).
std::string WriteDatabase(const std::vector<Table>& tables, double created);

}  // namespace tools::jet4
