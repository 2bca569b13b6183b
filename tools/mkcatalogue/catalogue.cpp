#include "tools/mkcatalogue/catalogue.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "tools/mkcatalogue/csv.h"
#include "tools/mkcatalogue/utf16.h"

namespace tools {

namespace {

using jet4::Cell;
using jet4::Column;
using jet4::ColumnType;

const std::vector<Column>& CatalogueColumns() {
  static const std::vector<Column> columns{{"grupo", ColumnType::Text, 2},
                                           {"num", ColumnType::Text, 4},
                                           {"Titulo", ColumnType::Text, 255},
                                           {"medidas", ColumnType::Text, 50},
                                           {"precio", ColumnType::Currency}};
  return columns;
}

// One order line: which order, which piece, how many and at what price.
const std::vector<Column>& OrderColumns() {
  static const std::vector<Column> columns{{"pedido", ColumnType::Long},
                                           {"grupo", ColumnType::Text, 2},
                                           {"num", ColumnType::Text, 4},
                                           {"cantidad", ColumnType::Long},
                                           {"precio", ColumnType::Currency}};
  return columns;
}

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// An amount with at most 4 decimals ("-12", "1234.5", "0.0001") in ten-thousandths; nullopt
// when it is no such number. `in_range` tells whether a double holds it exactly, as the viewer
// needs to show it: at most 2^53 ten-thousandths, about 900 thousand million.
std::optional<std::int64_t> ParseAmount(std::string_view text, bool& in_range) {
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::size_t point = text.find('.');
  std::string_view whole = text.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
  auto all_digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (whole.empty() || !all_digits(whole) || !all_digits(decimals) || decimals.size() > 4 ||
      (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  std::string digits = std::string(whole) + std::string(decimals);
  digits.append(4 - decimals.size(), '0');
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  constexpr std::uint64_t kLargest = std::uint64_t{1} << 53;
  std::uint64_t units = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), units);
  in_range = error == std::errc() && units <= kLargest;
  if (!in_range) return 0;
  return negative ? -static_cast<std::int64_t>(units) : static_cast<std::int64_t>(units);
}

class Checker {
 public:
  void Problem(int line, std::string message) { problems_.push_back({line, std::move(message)}); }

  // A text field: null when empty; a problem when it is not UTF-8 or longer than `limit`
  // UTF-16 units (Jet's characters). Gives the text and its length in characters.
  std::optional<std::string> Text(const CsvRecord& record, std::size_t index, std::size_t& length,
                                  std::size_t limit = std::string::npos) {
    const std::string& field = record.fields[index];
    const std::string& name = CatalogueColumns()[index].name;
    length = 0;
    if (field.empty()) return std::nullopt;
    std::optional<std::u16string> units = Utf8ToUtf16(field);
    if (!units) {
      Problem(record.line, name + " is not UTF-8 text");
      return std::nullopt;
    }
    length = units->size();
    if (length > limit) {
      Problem(record.line, name + " is longer than " + std::to_string(limit) + " characters");
    }
    return field;
  }

  std::vector<CatalogueProblem> Take() {
    std::stable_sort(problems_.begin(), problems_.end(),
                     [](const auto& a, const auto& b) { return a.line < b.line; });
    return std::move(problems_);
  }

 private:
  std::vector<CatalogueProblem> problems_;
};

bool IsHeading(const std::string& num) {
  return num == "000";
}

// The number is the start of the photographs' file names and the decoded key is trimmed, so
// blanks at its ends, path separators and wildcards would send the viewer to other files.
void CheckNumber(Checker& checker, int line, const std::string& num, std::size_t length) {
  if (length < 3 || length > 4) {
    checker.Problem(line, "num must have 3 or 4 characters: " + Quoted(num));
  }
  if (num.front() == ' ' || num.back() == ' ') {
    checker.Problem(line, "num has blanks at its ends: " + Quoted(num));
  }
  if (num.find_first_of("/\\*?") != std::string::npos) {
    checker.Problem(line, "num holds a path separator or wildcard: " + Quoted(num));
  }
  if (!IsHeading(num) && num.starts_with("000")) {
    checker.Problem(line, "num " + Quoted(num) + " begins with 000, which marks a group's heading");
  } else if (!IsHeading(num) && LowerAscii(num) < "000") {
    // The tree is built in order of grupo and num; a heading must come before its pieces.
    checker.Problem(line, "num " + Quoted(num) + " sorts before its group's heading 000");
  }
}

}  // namespace

Catalogue ReadCatalogue(std::string_view csv) {
  Catalogue catalogue;
  Checker checker;
  std::vector<CsvRecord> records;
  try {
    records = ReadCsv(csv);
  } catch (const CsvError& error) {
    catalogue.problems.push_back({error.Line(), error.Problem()});
    return catalogue;
  }

  const std::vector<Column>& columns = CatalogueColumns();
  std::string expected_header;
  for (const Column& column : columns)
    expected_header += (expected_header.empty() ? "" : ",") + column.name;
  bool header_ok = !records.empty() && records[0].fields.size() == columns.size();
  for (std::size_t i = 0; header_ok && i < columns.size(); ++i) {
    header_ok = LowerAscii(records[0].fields[i]) == LowerAscii(columns[i].name);
  }
  if (!header_ok) {
    catalogue.problems.push_back({1, "the header must be " + expected_header});
    return catalogue;
  }

  jet4::Table table{"catalogo", columns, {}};
  std::map<std::string, int> key_lines;             // folded key -> its first line
  std::map<std::string, int> headings;              // grupo of each heading -> its line
  std::vector<std::pair<std::string, int>> pieces;  // grupo of each piece, line
  for (std::size_t r = 1; r < records.size(); ++r) {
    const CsvRecord& record = records[r];
    if (record.fields.size() == 1 && record.fields[0].empty()) continue;  // a blank line
    if (record.fields.size() != columns.size()) {
      checker.Problem(record.line, "expected " + std::to_string(columns.size()) +
                                       " fields, found " + std::to_string(record.fields.size()));
      continue;
    }
    std::size_t grupo_length, num_length, other_length;
    // The lengths of grupo and num have checks of their own.
    std::optional<std::string> grupo = checker.Text(record, 0, grupo_length);
    std::optional<std::string> num = checker.Text(record, 1, num_length);
    std::optional<std::string> titulo = checker.Text(record, 2, other_length, 255);
    std::optional<std::string> medidas = checker.Text(record, 3, other_length, 50);
    if (!grupo) {
      if (record.fields[0].empty()) checker.Problem(record.line, "grupo is missing");
    } else if (grupo_length != 2) {
      checker.Problem(record.line, "grupo must have 2 characters: " + Quoted(*grupo));
    }
    if (!num) {
      if (record.fields[1].empty()) checker.Problem(record.line, "num is missing");
    } else {
      CheckNumber(checker, record.line, *num, num_length);
    }
    if (record.fields[2].empty()) checker.Problem(record.line, "Titulo is missing");
    std::optional<std::int64_t> precio;
    if (!record.fields[4].empty()) {
      bool in_range = true;
      precio = ParseAmount(record.fields[4], in_range);
      if (!precio) {
        checker.Problem(record.line, "precio is not a number with at most 4 decimals: " +
                                         Quoted(record.fields[4]));
      } else if (!in_range) {
        checker.Problem(record.line, "precio is out of range: " + Quoted(record.fields[4]));
      }
    }
    if (grupo && num) {
      std::string key = *grupo + *num;
      auto [first, inserted] = key_lines.emplace(LowerAscii(key), record.line);
      if (!inserted) {
        checker.Problem(record.line,
                        "key " + key + " is already used on line " + std::to_string(first->second));
      }
      if (IsHeading(*num)) {
        headings.emplace(*grupo, record.line);
      } else {
        pieces.emplace_back(*grupo, record.line);
      }
    }
    auto cell = [](const std::optional<std::string>& text) { return text ? Cell{*text} : Cell{}; };
    table.rows.push_back(
        {cell(grupo), cell(num), cell(titulo), cell(medidas), precio ? Cell{*precio} : Cell{}});
  }
  // The tree hangs each piece under the node keyed by its group code and "000".
  for (const auto& [grupo, line] : pieces) {
    if (!headings.contains(grupo)) {
      checker.Problem(line, "group " + grupo + " has no heading (a row with num 000)");
    }
  }

  catalogue.problems = checker.Take();
  catalogue.tables.push_back(std::move(table));
  catalogue.tables.push_back({"Pedido", OrderColumns(), {}});
  return catalogue;
}

}  // namespace tools
