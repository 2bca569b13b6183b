/*
 * Checks a catalogue CSV record by record and hands each passing row, as jet4 cells, to the
 * caller, reporting every problem with its line. ReadCatalogue matches the header against
 * CatalogueColumns, then sends each non-blank record of five fields to Reader::Record. Record
 * validates the fields and remembers every well-formed key. After the last record,
 * Reader::CheckKeys finds repeated keys and groups without a heading. Reader counts problems
 * itself, so a record fails whenever its checks raised any, even one not passed to the callback.
 */
#include "tools/mkcatalogue/catalogue.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <optional>
#include <set>
#include <sstream>

#include "platform/utf8.h"
#include "tools/mkcatalogue/csv.h"
#include "tools/mkcatalogue/utf16.h"

namespace tools {

namespace {

using jet4::Cell;
using jet4::Column;
using jet4::ColumnType;

// The column order is the order of the CSV fields and of the Field enumerators; a text column's
// third value is its limit in UTF-16 code units.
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

enum Field { kGrupo, kNum, kTitulo, kMedidas, kPrecio };

std::string LowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

char16_t LowerAscii(char16_t c) {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
}

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// An amount with at most 4 decimals ("12", "1234.5", "0.0001"; "12,5" too when `decimal_comma`)
// in ten-thousandths; nullopt when it is no such number. `in_range` tells whether a double holds
// it exactly, as the viewer needs to show it: at most 2^53 ten-thousandths, about 900 thousand
// million.
std::optional<std::int64_t> ParseAmount(std::string_view text, bool decimal_comma, bool& in_range) {
  // The sign is removed and restored at the end, so "-0" yields 0, which passes the negative
  // check.
  bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  std::size_t point = text.find_first_of(decimal_comma ? ".," : ".");
  std::string_view whole = text.substr(0, point);
  std::string_view decimals = point == std::string_view::npos ? "" : text.substr(point + 1);
  auto all_digits = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Rejected: an empty whole part ("-", ".5"), any non-digit, more than 4 decimals, and a point
  // with nothing after it ("12.").
  if (whole.empty() || !all_digits(whole) || !all_digits(decimals) || decimals.size() > 4 ||
      (point != std::string_view::npos && decimals.empty())) {
    return std::nullopt;
  }
  std::string digits = std::string(whole) + std::string(decimals);
  // Padding to 4 decimals makes the digits a count of ten-thousandths: "12,5" gives "125", then
  // "125000".
  digits.append(4 - decimals.size(), '0');
  // Leading zeros go, but the last digit stays: "0.0001" becomes "00001" then "1", and "0" becomes
  // "00000" then "0".
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
  constexpr std::uint64_t kLargest = std::uint64_t{1} << 53;
  std::uint64_t units = 0;
  // Digits too many for 64 bits make from_chars fail, which counts as out of range just like a
  // value above kLargest.
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), units);
  in_range = error == std::errc() && units <= kLargest;
  // Returning 0 rather than nullopt lets the caller tell "out of range" from "not a number".
  if (!in_range) return 0;
  return negative ? -static_cast<std::int64_t>(units) : static_cast<std::int64_t>(units);
}

// A control character: C0 (line breaks only where `line_breaks` allows them), DEL and C1.
std::optional<char16_t> ControlCharacter(const std::u16string& units, bool line_breaks) {
  for (char16_t c : units) {
    if (line_breaks && (c == u'\r' || c == u'\n')) continue;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return c;
  }
  return std::nullopt;
}

std::string CodePoint(char16_t c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  // Only the low byte is written, which covers every unit ControlCharacter returns, all below
  // 0xA0: a tab gives "U+0009".
  return std::string("U+00") + kDigits[c >> 4 & 0xF] + kDigits[c & 0xF];
}

// A key as the tree knows a node: the group's 2 code units, then the number's 3 or 4 (padded
// with zeros), and the line it is on.
struct Key {
  // A 3-character num leaves units[5] zero, which is how IsHeading and Text tell 3 from 4.
  std::array<char16_t, 6> units{};
  int line = 0;

  std::array<char16_t, 6> Folded() const {
    std::array<char16_t, 6> folded;
    std::transform(units.begin(), units.end(), folded.begin(),
                   [](char16_t c) { return LowerAscii(c); });
    return folded;
  }
  std::array<char16_t, 2> Group() const { return {units[0], units[1]}; }
  bool IsHeading() const {
    // Only num "000" is a heading; "0000" has a fourth unit and is not.
    return units[2] == u'0' && units[3] == u'0' && units[4] == u'0' && !units[5];
  }
  std::string Text() const {
    return platform::Utf16ToUtf8(std::u16string_view(units.data(), units[5] ? 6 : 5));
  }
  std::string GroupText() const {
    return platform::Utf16ToUtf8(std::u16string_view(units.data(), 2));
  }
};

class Reader {
 public:
  Reader(char separator, const std::function<void(const CatalogueProblem&)>& problem)
      : separator_(separator), problem_(problem) {}

  void Problem(int line, const std::string& message) {
    problem_({line, message});
    ++problems_;
  }

  // Checks one record of five fields; its cells when it passes.
  std::optional<std::vector<Cell>> Record(const CsvRecord& record) {
    // Comparing the count at the end catches every problem this record raised, including those
    // Text counted without reporting.
    const std::size_t before = problems_;
    std::array<std::optional<std::u16string>, 4> units;
    for (int i = kGrupo; i <= kMedidas; ++i)
      units[i] = Text(record, i);
    const std::vector<std::string>& fields = record.fields;
    const int line = record.line;
    if (fields[kGrupo].empty()) {
      Problem(line, "grupo is missing");
    } else if (units[kGrupo] && units[kGrupo]->size() != 2) {
      Problem(line, "grupo must have 2 characters: " + Quoted(fields[kGrupo]));
    }
    if (fields[kNum].empty()) {
      Problem(line, "num is missing");
    } else if (units[kNum]) {
      CheckNumber(line, fields[kNum], units[kNum]->size());
    }
    if (fields[kTitulo].empty()) Problem(line, "Titulo is missing");
    std::optional<std::int64_t> precio = Price(line, fields[kPrecio]);
    // The key is kept even when another field failed, so duplicates and headings are judged on
    // every row whose grupo and num have valid lengths.
    if (units[kGrupo] && units[kGrupo]->size() == 2 && units[kNum] && units[kNum]->size() >= 3 &&
        units[kNum]->size() <= 4) {
      Key& key = keys_.emplace_back();
      std::copy(units[kGrupo]->begin(), units[kGrupo]->end(), key.units.begin());
      std::copy(units[kNum]->begin(), units[kNum]->end(), key.units.begin() + 2);
      key.line = line;
    }
    if (problems_ != before) return std::nullopt;
    // An empty field becomes a null cell, not an empty string.
    auto cell = [&](int i) { return fields[i].empty() ? Cell{} : Cell{fields[i]}; };
    return std::vector<Cell>{cell(kGrupo), cell(kNum), cell(kTitulo), cell(kMedidas),
                             precio ? Cell{*precio} : Cell{}};
  }

  // The problems between lines: pieces of a group without a heading, and keys used twice
  // (compared without regard to ASCII case), in the order of their lines.
  void CheckKeys() {
    std::set<std::array<char16_t, 2>> headings;
    for (const Key& key : keys_) {
      // Headings are gathered from every row first, so a heading anywhere in the file covers its
      // group.
      if (key.IsHeading()) headings.insert(key.Group());
    }
    struct Late {
      Key key;         // on the line of the problem
      int first_line;  // the line that used the key first; 0 for a group without a heading
    };
    std::vector<Late> late;
    for (const Key& key : keys_) {
      if (!key.IsHeading() && !headings.contains(key.Group())) late.push_back({key, 0});
    }
    std::sort(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) {
      return std::pair(a.Folded(), a.line) < std::pair(b.Folded(), b.line);
    });
    for (std::size_t i = 1, first = 0; i < keys_.size(); ++i) {
      if (keys_[i].Folded() != keys_[first].Folded()) {
        first = i;
      } else {
        late.push_back({keys_[i], keys_[first].line});
      }
    }
    // stable_sort keeps a line's missing-heading problem, pushed first, ahead of its duplicate-key
    // problem.
    std::stable_sort(late.begin(), late.end(),
                     [](const Late& a, const Late& b) { return a.key.line < b.key.line; });
    for (const Late& problem : late) {
      if (problem.first_line) {
        Problem(problem.key.line, "key " + problem.key.Text() + " is already used on line " +
                                      std::to_string(problem.first_line));
      } else {
        Problem(problem.key.line,
                "group " + problem.key.GroupText() + " has no heading (a row with num 000)");
      }
    }
  }

 private:
  // A text field in UTF-16 code units, as Jet stores and counts it; nothing when it is empty or
  // has a problem of its own.
  std::optional<std::u16string> Text(const CsvRecord& record, int i) {
    const std::string& field = record.fields[i];
    const Column& column = CatalogueColumns()[i];
    if (field.empty()) return std::nullopt;
    std::optional<std::u16string> units = Utf8ToUtf16(field);
    if (!units) {
      // Only the first undecodable field is reported; later ones still raise the count, so their
      // records fail quietly.
      if (!encoding_reported_) {
        Problem(record.line,
                "the file is not UTF-8 text (is it Latin-1 or Windows-1252?): save it as \"CSV "
                "UTF-8\", or choose the character set \"Unicode (UTF-8)\" when saving");
        encoding_reported_ = true;
      } else {
        ++problems_;
      }
      return std::nullopt;
    }
    const bool line_breaks = i == kTitulo || i == kMedidas;
    if (std::optional<char16_t> control = ControlCharacter(*units, line_breaks)) {
      Problem(record.line,
              column.name + " holds the control character " + CodePoint(*control) + ": remove it");
      return std::nullopt;
    }
    // grupo and num are left out here because Record and CheckNumber give them their own length
    // messages.
    if (i != kGrupo && i != kNum && units->size() > static_cast<std::size_t>(column.length)) {
      Problem(record.line, column.name + " is longer than " + std::to_string(column.length) +
                               " characters: it has " + std::to_string(units->size()) +
                               " UTF-16 code units, where an emoji or another character beyond "
                               "U+FFFF counts as two");
    }
    return *units;
  }

  // The number is the start of the photographs' file names and the decoded key is trimmed, so
  // blanks at its ends, path separators and wildcards would send the viewer to other files.
  void CheckNumber(int line, const std::string& num, std::size_t length) {
    if (length < 3 || length > 4) {
      Problem(line, "num must have 3 or 4 characters: " + Quoted(num));
    }
    if (num.front() == ' ' || num.back() == ' ') {
      Problem(line, "num has blanks at its ends: " + Quoted(num));
    }
    if (num.find_first_of("/\\*?") != std::string::npos) {
      Problem(line, "num holds a path separator or wildcard: " + Quoted(num));
    }
    // "0001" begins with 000; "+01" is reported by the next branch because '+' sorts below '0'.
    if (num != "000" && num.starts_with("000")) {
      Problem(line, "num " + Quoted(num) + " begins with 000, which marks a group's heading");
    } else if (num != "000" && LowerAscii(num) < "000") {
      // The tree is built in order of grupo and num; a heading must come before its pieces.
      Problem(line, "num " + Quoted(num) + " sorts before its group's heading 000");
    }
  }

  std::optional<std::int64_t> Price(int line, const std::string& text) {
    if (text.empty()) return std::nullopt;
    bool in_range = true;
    // A comma is a decimal mark only when the separator is not a comma.
    std::optional<std::int64_t> precio = ParseAmount(text, separator_ != ',', in_range);
    if (!precio) {
      std::string message = "precio is not a number with at most 4 decimals: " + Quoted(text);
      if (separator_ == ',' && text.find(',') != std::string::npos) {
        message += ": write the decimals after a point, or save the file with ';' as separator";
      }
      Problem(line, message);
    } else if (!in_range) {
      Problem(line, "precio is out of range: " + Quoted(text));
    } else if (*precio < 0) {
      Problem(line, "precio cannot be negative: " + Quoted(text));
    }
    // The value is returned even after a problem; Record discards it because the count changed.
    return precio;
  }

  char separator_;
  const std::function<void(const CatalogueProblem&)>& problem_;
  std::size_t problems_ = 0;
  bool encoding_reported_ = false;
  std::vector<Key> keys_;
};

// An empty line gives one empty field and ",,,," gives five, so both are skipped.
bool IsBlank(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const std::string& field) { return field.empty(); });
}

}  // namespace

std::vector<jet4::Table> CatalogueTables() {
  return {{"catalogo", CatalogueColumns(), {}}, {"Pedido", OrderColumns(), {}}};
}

std::size_t ReadCatalogue(std::istream& in,
                          const std::function<void(const std::vector<jet4::Cell>&)>& row,
                          const std::function<void(const CatalogueProblem&)>& problem) {
  std::size_t rows = 0;
  try {
    CsvReader csv(in);
    Reader reader(csv.Separator(), problem);
    const std::vector<Column>& columns = CatalogueColumns();
    CsvRecord record;
    // The header is matched without regard to ASCII case: "GRUPO;Num;titulo;MEDIDAS;Precio"
    // passes.
    bool header_ok = csv.Next(record) && record.fields.size() == columns.size();
    for (std::size_t i = 0; header_ok && i < columns.size(); ++i) {
      header_ok = LowerAscii(record.fields[i]) == LowerAscii(columns[i].name);
    }
    if (!header_ok) {
      reader.Problem(1,
                     "the header must be grupo,num,Titulo,medidas,precio, separated by "
                     "commas, semicolons or tabs");
      return 0;
    }
    while (csv.Next(record)) {
      if (IsBlank(record)) continue;
      // Every non-blank record is counted, failed ones too.
      ++rows;
      if (record.fields.size() != columns.size()) {
        std::string message = "expected " + std::to_string(columns.size()) + " fields, found " +
                              std::to_string(record.fields.size());
        // With ',' as separator, extra fields often come from an unquoted comma, such as a price
        // written "12,5".
        if (csv.Separator() == ',' && record.fields.size() > columns.size()) {
          message +=
              ": a field that holds a comma needs quotes; write prices with a decimal "
              "point, or save the file with ';' as separator";
        }
        reader.Problem(record.line, message);
      } else if (std::optional<std::vector<Cell>> cells = reader.Record(record)) {
        row(*cells);
      }
    }
    reader.CheckKeys();
  } catch (const CsvError& error) {
    // A CsvError stops the read where it happened: no key checks run, and the rows counted so far
    // are returned.
    problem({error.Line(), error.Problem()});
  }
  return rows;
}

Catalogue ReadCatalogue(std::string_view csv) {
  Catalogue catalogue{CatalogueTables(), {}};
  std::istringstream in{std::string(csv)};
  ReadCatalogue(
      in, [&](const std::vector<Cell>& row) { catalogue.tables[0].rows.push_back(row); },
      [&](const CatalogueProblem& problem) { catalogue.problems.push_back(problem); });
  return catalogue;
}

}  // namespace tools
