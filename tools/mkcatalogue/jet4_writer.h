// A small writer of Access 2000-2003 (Jet4) database files: user tables with text, integer,
// long, currency, date and (always null) OLE columns, their rows, and the system catalog that
// lists them. No indexes, no properties, no password; text is stored as plain UTF-16.
#pragma once

#include <cstdint>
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

// The bytes of a database file holding `tables`, created at `created` (a day count).
// WriteError when a value does not suit its column or a row does not fit a page.
std::string WriteDatabase(const std::vector<Table>& tables, double created);

}  // namespace tools::jet4
