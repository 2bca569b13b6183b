// mkcatalogue and its Jet4 writer: what it writes must read back the same through libmdb (the
// viewer's data control) and through the independent npm reader mdb-reader; what it refuses
// it reports with the line.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/child_process.h"
#include "tests/corpus.h"
#include "tests/temp_tree.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/csv.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "viewer/shell/data/data_control.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

// An unset variable gives an empty path, so any path joined to it becomes relative to the working
// folder.
fs::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // A missing file leaves the stream failed and gives an empty string.
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  // Replaces the whole file; binary mode keeps line ends exactly as given.
  std::ofstream(path, std::ios::binary) << text;
}

using Result = tests::ProcessResult;

// A table as rows of tokens, the column names first: N for null, S and the UTF-8 bytes in
// hex for a text, V and the shortest decimal form for a number. The three readers below all
// give this form, so their results compare directly.
using Tokens = std::vector<std::vector<std::string>>;

std::string TextToken(std::string_view text) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token = "S";
  // Each byte becomes two lowercase hex digits, high nibble first: é, the UTF-8 bytes C3 A9, gives
  // Sc3a9.
  for (unsigned char c : text)
    token += {kDigits[c >> 4], kDigits[c & 0xF]};
  return token;
}

std::string NumberToken(double number) {
  char text[64];
  // to_chars with no format gives the shortest text that reads back as the same double, so 12.5
  // and 12.50 both give V12.5.
  return "V" + std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

std::string NumberToken(std::string_view text) {
  double number = std::numeric_limits<double>::quiet_NaN();
  // If the text is not a number, from_chars leaves the NaN in place and the token is that of NaN.
  std::from_chars(text.data(), text.data() + text.size(), number);
  return NumberToken(number);
}

// The catalogue CSV as it should read back: an empty field is null, the last column (precio)
// a number.
Tokens CsvTokens(const std::string& csv) {
  std::istringstream in(csv);
  CsvReader reader(in);
  Tokens tokens;
  for (CsvRecord record; reader.Next(record);) {
    std::vector<std::string>& row = tokens.emplace_back();
    const std::vector<std::string>& fields = record.fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      // The first record is the header: all its names become text tokens.
      if (tokens.size() == 1) {
        row.push_back(TextToken(fields[i]));
      } else if (fields[i].empty()) {
        row.push_back("N");
      } else {
        // In data rows the last field is read as a number and the others as text; 1.20 x 0.80
        // stays text.
        row.push_back(i + 1 == fields.size() ? NumberToken(fields[i]) : TextToken(fields[i]));
      }
    }
  }
  return tokens;
}

// Through the viewer's data control, that is libmdb.
Tokens DataControlTokens(const fs::path& file, const std::string& table) {
  viewer::DataControl data;
  // The data control takes a DOS path; a file the drive table cannot reach gives an empty name.
  data.SetDatabaseName(platform::DosPath(file.string()).value_or(""));
  data.SetRecordSource(table);
  data.Refresh();
  viewer::Recordset& records = data.Recordset();
  // Starts with one row for the names, so a table without rows still gives its header row.
  Tokens tokens(1);
  for (std::size_t i = 0; i < records.FieldCount(); ++i) {
    tokens[0].push_back(TextToken(records.FieldName(i)));
  }
  for (; !records.Eof(); records.MoveNext()) {
    std::vector<std::string>& row = tokens.emplace_back();
    for (std::size_t i = 0; i < records.FieldCount(); ++i) {
      const viewer::Variant& value = records.FieldAt(i).Value();
      // Null is tested before number, so a null in a numeric column reads N.
      row.push_back(value.IsNull()     ? "N"
                    : value.IsNumber() ? NumberToken(value.Number())
                                       : TextToken(value.Text()));
    }
  }
  return tokens;
}

class WrittenFiles : public ::testing::Test {
 protected:
  Result Mkcatalogue(std::vector<std::string> args) {
    // Runs the built tool by its path under YESARIA_BIN, inside the tree's folder.
    args.insert(args.begin(), (FromEnvironment("YESARIA_BIN") / "mkcatalogue").string());
    return tests::RunChild(args, folder_);
  }

  // Through npm's mdb-reader; the table names when `table` is empty.
  Tokens ReaderTokens(const fs::path& file, const std::string& table) {
    fs::path script = FromEnvironment("YESARIA_SOURCE") / "tests/tools/mdb_reader/read_table.mjs";
    // The node modules sit beside the binaries folder, one level up, under npm.
    fs::path modules = FromEnvironment("YESARIA_BIN") / ".." / "npm" / "node_modules";
    std::vector<std::string> args{"node", script.string(), modules.string(), file.string()};
    // Without a table argument the script lists the table names instead of rows.
    if (!table.empty()) args.push_back(table);
    Result result = tests::RunChild(args, folder_);
    EXPECT_EQ(result.status, 0) << result.err;
    Tokens tokens;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string>& row = tokens.emplace_back();
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        // Numbers printed by the script are parsed and formatted again through NumberToken, so
        // their text matches the other readers; texts and N pass through unchanged.
        row.push_back(word.starts_with('V') ? NumberToken(std::string_view(word).substr(1)) : word);
      }
      // In list mode each line is one table name and is kept whole, spaces included.
      if (table.empty()) row = {line};
    }
    return tokens;
  }

  tests::TempTree tree_;
  const fs::path folder_{tree_.root()};
};

// Rows are out of group order and include quoted commas, doubled quotes, accented letters, an
// emoji, empty fields and prices with up to four decimals, so each reader meets all of these.
const std::string kCatalogue =
    "grupo,num,Titulo,medidas,precio\n"
    "07,000,Bustos,,\n"
    "07,015,\"Busto de \"\"Ñandú\"\", con peana\",1.20 x 0.80,1234567.891\n"
    "07,15A,Máscara 😀,,0.0001\n"
    "01,000,Relieves y medallones,,\n"
    "01,012,Relieve,\"0,45 x 0,30\",12.5\n"
    "01,0120,Medallón,,900719925474.0991\n"
    "01,0130,Medallón pequeño,,0\n";

TEST_F(WrittenFiles, CatalogueReadsBackThroughBothReaders) {
  fs::path csv = folder_ / "catalogo.csv", mdb = folder_ / "Moldbase.mdb";
  WriteFile(csv, kCatalogue);
  Result built = Mkcatalogue({"build", csv.string(), mdb.string()});
  ASSERT_EQ(built.status, 0) << built.err;

  Tokens expected = CsvTokens(kCatalogue);
  EXPECT_EQ(DataControlTokens(mdb, "catalogo"), expected);
  EXPECT_EQ(ReaderTokens(mdb, "catalogo"), expected);
  // The built database holds the catalogue table and an empty Pedido table for order lines.
  EXPECT_EQ(ReaderTokens(mdb, ""), (Tokens{{"catalogo"}, {"Pedido"}}));
  Tokens order_lines = {{TextToken("pedido"), TextToken("grupo"), TextToken("num"),
                         TextToken("cantidad"), TextToken("precio")}};
  EXPECT_EQ(DataControlTokens(mdb, "Pedido"), order_lines);
  EXPECT_EQ(ReaderTokens(mdb, "Pedido"), order_lines);

  // dump goes through the same data control; by default in the order of the tree.
  Result dump = Mkcatalogue({"dump", mdb.string()});
  EXPECT_EQ(dump.status, 0) << dump.err;
  // The dump sorts by group, then num: group 01 comes before 07, and 012 before 0120.
  EXPECT_EQ(dump.out,
            "grupo,num,Titulo,medidas,precio\n"
            "01,000,Relieves y medallones,,\n"
            "01,012,Relieve,\"0,45 x 0,30\",12.5\n"
            "01,0120,Medallón,,900719925474.0991\n"
            "01,0130,Medallón pequeño,,0\n"
            "07,000,Bustos,,\n"
            "07,015,\"Busto de \"\"Ñandú\"\", con peana\",1.20 x 0.80,1234567.891\n"
            "07,15A,Máscara 😀,,0.0001\n");
}

// Ten thousand rows fill hundreds of data pages, more than an inline usage map covers.
TEST_F(WrittenFiles, LargeCatalogueReadsBackThroughBothReaders) {
  std::string csv_text = "grupo,num,Titulo,medidas,precio\n";
  // 100 groups, each with a heading row and 99 pieces, give 10000 rows; with the header that makes
  // the 10001 token rows checked below.
  for (int group = 0; group < 100; ++group) {
    char code[3];
    std::snprintf(code, sizeof code, "%02d", group);
    csv_text += std::string(code) + ",000,Grupo " + code + ",,\n";
    for (int piece = 1; piece < 100; ++piece) {
      char row[400];
      // Titles carry 121 to 219 x's, so the rows are long and fill many data pages.
      std::snprintf(row, sizeof row, "%s,%03d,Pieza %d del grupo %s %s,%d x %d,%d.%02d\n", code,
                    piece, piece, code, std::string(120 + piece, 'x').c_str(), piece, group,
                    group * 100 + piece, piece);
      csv_text += row;
    }
  }
  fs::path csv = folder_ / "big.csv", mdb = folder_ / "big.mdb";
  WriteFile(csv, csv_text);
  Result built = Mkcatalogue({"build", csv.string(), mdb.string()});
  ASSERT_EQ(built.status, 0) << built.err;
  // 600 pages of 4096 bytes puts the file above the 512 pages mentioned.
  ASSERT_GT(fs::file_size(mdb), 600u * 4096) << "the rows should need more than 512 pages";

  Tokens expected = CsvTokens(csv_text);
  ASSERT_EQ(expected.size(), 10001u);
  EXPECT_EQ(DataControlTokens(mdb, "catalogo"), expected);
  EXPECT_EQ(ReaderTokens(mdb, "catalogo"), expected);
}

// What the catalogue never holds but the writer must keep apart: an empty text and null,
// the limits of each integer type, a null currency.
TEST_F(WrittenFiles, WriterKeepsNullsEmptyTextsAndLimits) {
  using jet4::Cell;
  using jet4::ColumnType;
  // A 10-character text column holds the 10 characters of ñandú12345 exactly. The rows hold each
  // integer type's lowest and highest value, an empty text next to a null, and a row of null
  // numbers.
  jet4::Table table{"Valores",
                    {{"texto", ColumnType::Text, 10},
                     {"entero", ColumnType::Integer},
                     {"largo", ColumnType::Long},
                     {"importe", ColumnType::Currency}},
                    {{std::string(), std::int64_t{-32768}, std::int64_t{-2147483648LL},
                      std::numeric_limits<std::int64_t>::min()},
                     {Cell{}, std::int64_t{32767}, std::int64_t{2147483647},
                      std::numeric_limits<std::int64_t>::max()},
                     {std::string("ñandú12345"), Cell{}, Cell{}, Cell{}}}};
  fs::path mdb = folder_ / "valores.mdb";
  WriteFile(mdb, jet4::WriteDatabase({table}, 45000.5));

  // Currency keeps four decimals, so the int64 extremes divided by 10000 read as
  // -922337203685477.5808 and 922337203685477.5807. They are given as text so that both sides
  // round through the same NumberToken.
  Tokens expected = {
      {TextToken("texto"), TextToken("entero"), TextToken("largo"), TextToken("importe")},
      {TextToken(""), NumberToken(-32768.0), NumberToken(-2147483648.0),
       NumberToken("-922337203685477.5808")},
      {"N", NumberToken(32767.0), NumberToken(2147483647.0), NumberToken("922337203685477.5807")},
      {TextToken("ñandú12345"), "N", "N", "N"}};
  EXPECT_EQ(DataControlTokens(mdb, "Valores"), expected);
  EXPECT_EQ(ReaderTokens(mdb, "Valores"), expected);
}

TEST(Jet4Writer, RefusesValuesThatDoNotFit) {
  using jet4::Cell;
  using jet4::ColumnType;
  struct Case {
    jet4::Column column;
    Cell value;
  } cases[] = {
      {{"t", ColumnType::Text, 3}, std::string("abcd")},
      {{"t", ColumnType::Text, 3}, std::string("\xff")},
      {{"t", ColumnType::Text, 3}, std::int64_t{1}},
      {{"i", ColumnType::Integer}, std::int64_t{32768}},
      {{"l", ColumnType::Long}, std::int64_t{-2147483649LL}},
      {{"c", ColumnType::Currency}, std::string("1")},
      {{"o", ColumnType::Ole}, std::string("x")},
  };
  // The cases are: 4 characters in a 3-character column, a byte that is not UTF-8, a number in a
  // text column, one past the Integer and the Long range, a text in a currency column, and any
  // value in an Ole column.
  for (const Case& c : cases) {
    jet4::Table table{"T", {c.column}, {{c.value}}};
    EXPECT_THROW(jet4::WriteDatabase({table}, 0), jet4::WriteError) << c.column.name;
  }
}

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i)
    repeated += text;
  return repeated;
}

TEST(Catalogue, ReportsEveryProblemWithItsLine) {
  const std::string header = "grupo,num,Titulo,medidas,precio\n";
  const std::string kHeaderProblem =
      "the header must be grupo,num,Titulo,medidas,precio, separated by commas, semicolons or "
      "tabs";
  struct Case {
    // 128 emoji count as 256 UTF-16 code units and are refused, while 127 emoji and an x make 255
    // and pass.
    std::string csv;
    // Lines count physical lines from the header as 1, and a record spanning several lines is
    // reported at its first; a non-UTF-8 file gets one problem only.
    std::vector<CatalogueProblem> problems;
  } cases[] = {
      {"grupo,num,Título,medidas,precio\n", {{1, kHeaderProblem}}},
      {"", {{1, kHeaderProblem}}},
      {"grupo;num;Titulo;medidas\n", {{1, kHeaderProblem}}},
      {header + "01,000,A,,\n01,001,B,\n", {{3, "expected 5 fields, found 4"}}},
      // What a spreadsheet set to Spanish writes when told to use commas.
      {header + "01,000,A,,\n01,001,B,,310,00\n01,002,C,,\"310,00\"\n",
       {{3,
         "expected 5 fields, found 6: a field that holds a comma needs quotes; write prices "
         "with a decimal point, or save the file with ';' as separator"},
        {4,
         "precio is not a number with at most 4 decimals: \"310,00\": write the decimals "
         "after a point, or save the file with ';' as separator"}}},
      {"grupo;num;Titulo;medidas;precio\n01;000;A;;\n01;001;B;;1.234,5\n01;002;C;;-3,5\n",
       {{3, "precio is not a number with at most 4 decimals: \"1.234,5\""},
        {4, "precio cannot be negative: \"-3,5\""}}},
      {header + "1,000,A,,\n011,000,B,,\n,000,C,,\n",
       {{2, "grupo must have 2 characters: \"1\""},
        {3, "grupo must have 2 characters: \"011\""},
        {4, "grupo is missing"}}},
      {header + "01,000,A,,\n01,12,B,,\n01,12345,C,,\n01,,D,,\n",
       {{3, "num must have 3 or 4 characters: \"12\""},
        {4, "num must have 3 or 4 characters: \"12345\""},
        {5, "num is missing"}}},
      {header + "01,000,A,,\n01,0001,B,,\n01,00-1,C,,\n01,12 ,D,,\n01,1/2,E,,\n01,1*2,F,,\n",
       {{3, "num \"0001\" begins with 000, which marks a group's heading"},
        {4, "num \"00-1\" sorts before its group's heading 000"},
        {5, "num has blanks at its ends: \"12 \""},
        {6, "num holds a path separator or wildcard: \"1/2\""},
        {7, "num holds a path separator or wildcard: \"1*2\""}}},
      {header + "01,000,A,,\n01,15A,B,,\n01,15a,C,,\n01,000,D,,\n",
       {{4, "key 0115a is already used on line 3"}, {5, "key 01000 is already used on line 2"}}},
      {header + "02,001,B,,\n01,000,A,,\n03,001,C,,\n",
       {{2, "group 02 has no heading (a row with num 000)"},
        {4, "group 03 has no heading (a row with num 000)"}}},
      {header + "01,000,,,\n01,001," + std::string(256, 'x') + "," + std::string(51, 'y') + ",\n",
       {{2, "Titulo is missing"},
        {3,
         "Titulo is longer than 255 characters: it has 256 UTF-16 code units, where an emoji or "
         "another character beyond U+FFFF counts as two"},
        {3,
         "medidas is longer than 50 characters: it has 51 UTF-16 code units, where an emoji "
         "or another character beyond U+FFFF counts as two"}}},
      {header + "01,000,A,,\n01,001," + Repeated("😀", 128) + ",,\n01,002," + Repeated("😀", 127) +
           "x,,\n",
       {{3,
         "Titulo is longer than 255 characters: it has 256 UTF-16 code units, where an emoji or "
         "another character beyond U+FFFF counts as two"}}},
      {header + "01,000,A,,\n01,001,B" + std::string(1, '\0') + "C,,\n01,002,\"D\nE\",\"F\tG\",\n" +
           "0\x7F,003,H,,\n01,\"004\n\",I,,\n01,005,J\xC2\x85,,\n",
       {{3, "Titulo holds the control character U+0000: remove it"},
        {4, "medidas holds the control character U+0009: remove it"},
        {6, "grupo holds the control character U+007F: remove it"},
        {7, "num holds the control character U+000A: remove it"},
        {9, "Titulo holds the control character U+0085: remove it"}}},
      {header + "01,000,A,,1.23456\n01,001,B,,-12.5\n01,002,C,,abc\n01,003,D,,1.\n01,004,E,,"
                "900719925474.0993\n",
       {{2, "precio is not a number with at most 4 decimals: \"1.23456\""},
        {3, "precio cannot be negative: \"-12.5\""},
        {4, "precio is not a number with at most 4 decimals: \"abc\""},
        {5, "precio is not a number with at most 4 decimals: \"1.\""},
        {6, "precio is out of range: \"900719925474.0993\""}}},
      // Latin-1 or Windows-1252, reported once for the file.
      {header + "01,000,Cer\xE1mica,,\n01,001,Le\xF3n,,\n",
       {{2,
         "the file is not UTF-8 text (is it Latin-1 or Windows-1252?): save it as \"CSV "
         "UTF-8\", or choose the character set \"Unicode (UTF-8)\" when saving"}}},
      {header + "01,000,A,,1.5\n01,001,\"" + std::string(CsvReader::kLongestRecord, 'x'),
       {{3, "the record is longer than 65536 bytes: is a quote not closed?"}}},
      {header + "01,000,A,,\n01,001,\"B\n,,\n", {{3, "a quoted field is not closed"}}},
      {header + "01,000,\"A\"x,,\n", {{2, "text after a closing quote"}}},
  };
  // The counts must match first so the indexing below stays in range; problems then compare in
  // order, by line and message.
  for (const Case& c : cases) {
    Catalogue catalogue = ReadCatalogue(c.csv);
    ASSERT_EQ(catalogue.problems.size(), c.problems.size()) << c.csv;
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_EQ(catalogue.problems[i].line, c.problems[i].line) << c.csv;
      EXPECT_EQ(catalogue.problems[i].message, c.problems[i].message) << c.csv;
    }
  }
}

// Records of every length from 1 to 300 bytes, so that line ends, CR LF pairs and quotes fall
// on every place of the reader's buffer, its edges included.
TEST(CsvReader, ReadsRecordsAcrossItsBuffer) {
  std::string text;
  std::vector<std::vector<std::string>> expected;
  for (int round = 0; round < 8; ++round) {
    for (int length = 1; length <= 300; ++length) {
      std::string plain(static_cast<std::size_t>(length), static_cast<char>('a' + round));
      // Each record holds a plain field, then a quoted field with CR LF, a doubled quote and a
      // tab, then an empty third field, and ends with CR LF.
      text += plain + ";\"x\r\n\"\"y" + std::to_string(length) + "\t\";\r\n";
      expected.push_back({plain, "x\r\n\"y" + std::to_string(length) + "\t", ""});
    }
  }
  // 8 rounds of 300 records make more than 300000 bytes of text.
  ASSERT_GT(text.size(), 300000u);
  std::istringstream in(text);
  CsvReader reader(in);
  // The separator is taken from the text read: here it is ;.
  EXPECT_EQ(reader.Separator(), ';');
  std::vector<std::vector<std::string>> records;
  for (CsvRecord record; reader.Next(record);)
    records.push_back(record.fields);
  EXPECT_EQ(records, expected);
}

TEST(Catalogue, AcceptsWhatTheViewerCanShow) {
  // A byte-order mark, CRLF line ends, a heading after its pieces, a text over two lines, a
  // whole price, blank lines (empty fields only, as spreadsheets write them), an empty table;
  // each with the separators spreadsheets use, a decimal comma where the separator is not one.
  struct Case {
    std::string csv;
    // precio is held as an integer in ten-thousandths: 3 gives 30000, 310,05 gives 3100500 and 0.5
    // gives 5000.
    std::int64_t precio;
  } cases[] = {
      {"\xEF\xBB\xBFgrupo,num,Titulo,medidas,precio\r\n"
       "07,15A,\"Máscara\r\nsegunda línea\",,3\r\n\r\n07,000,Bustos,,\r\n,,,,\r\n",
       30000},
      {"\xEF\xBB\xBFgrupo;num;Titulo;medidas;precio\r\n"
       "07;15A;\"Máscara\r\nsegunda línea\";;310,05\r\n;;;;\r\n07;000;Bustos;;\r\n",
       3100500},
      {"GRUPO\tnum\tTitulo\tmedidas\tprecio\n"
       "07\t15A\t\"Máscara\r\nsegunda línea\"\t\t0.5\n07\t000\tBustos\t\t\n",
       5000},
  };
  for (const Case& c : cases) {
    Catalogue catalogue = ReadCatalogue(c.csv);
    // The streamed message is only evaluated when the expectation fails, which means problems is
    // not empty, so index 0 exists.
    EXPECT_TRUE(catalogue.problems.empty()) << c.csv << catalogue.problems[0].message;
    // The catalogue table and the order-lines table; the blank rows of empty fields are dropped,
    // which leaves the two rows.
    ASSERT_EQ(catalogue.tables.size(), 2u);
    ASSERT_EQ(catalogue.tables[0].rows.size(), 2u);
    // Rows keep the CSV order: the 15A piece, listed before its heading, is row 0.
    EXPECT_EQ(catalogue.tables[0].rows[0][2], jet4::Cell{std::string("Máscara\r\nsegunda línea")});
    EXPECT_EQ(catalogue.tables[0].rows[0][4], jet4::Cell{c.precio});
  }
  // A header with no rows is no problem.
  EXPECT_TRUE(ReadCatalogue("grupo,num,Titulo,medidas,precio\n").problems.empty());
}

TEST_F(WrittenFiles, BuildReplacesOnlyWithForceAndWritesNothingOnProblems) {
  fs::path csv = folder_ / "catalogo.csv", mdb = folder_ / "Moldbase.mdb";
  WriteFile(csv, "grupo,num,Titulo,medidas,precio\n01,000,A,,\n1,001,B,,x\n");
  Result refused = Mkcatalogue({"build", csv.string(), mdb.string()});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find(csv.string() + ":3: grupo must have 2 characters: \"1\"\n"),
            std::string::npos)
      << refused.err;
  EXPECT_NE(refused.err.find(csv.string() + ":3: precio is not a number"), std::string::npos);
  EXPECT_FALSE(fs::exists(mdb));

  WriteFile(csv, "grupo,num,Titulo,medidas,precio\n01,000,A,,\n");
  ASSERT_EQ(Mkcatalogue({"build", csv.string(), mdb.string()}).status, 0);
  std::string first = ReadFile(mdb);

  WriteFile(csv, "grupo,num,Titulo,medidas,precio\n01,000,A,,\n01,001,B,,2\n");
  Result exists = Mkcatalogue({"build", csv.string(), mdb.string()});
  EXPECT_EQ(exists.status, 1);
  EXPECT_NE(exists.err.find("exists; use --force to replace it"), std::string::npos);
  // Without --force the existing output stays byte for byte as it was.
  EXPECT_EQ(ReadFile(mdb), first);

  ASSERT_EQ(Mkcatalogue({"build", csv.string(), mdb.string(), "--force"}).status, 0);
  EXPECT_EQ(DataControlTokens(mdb, "catalogo").size(), 3u);

  // Only the two files: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
  // Leaving out the output path is a usage error, status 2.
  EXPECT_EQ(Mkcatalogue({"build", csv.string()}).status, 2);

  // The CSV itself is never the output, under its name or another.
  const std::string csv_text = ReadFile(csv);
  // A hard link gives the CSV a second name. It must be recognised as the same file, not just the
  // same name, and left unchanged even with --force.
  fs::create_hard_link(csv, folder_ / "same.csv");
  for (const fs::path& out : {csv, folder_ / "same.csv"}) {
    Result same = Mkcatalogue({"build", csv.string(), out.string(), "--force"});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(same.err, "mkcatalogue: " + out.string() +
                            " is the file being read: name another file to write\n");
    EXPECT_EQ(ReadFile(csv), csv_text);
  }
  // An empty file lacks its header.
  WriteFile(folder_ / "empty.csv", "");
  Result empty = Mkcatalogue({"build", (folder_ / "empty.csv").string(), mdb.string(), "--force"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_NE(empty.err.find("empty.csv:1: the header must be"), std::string::npos) << empty.err;
}

// export writes what build reads back into the same rows, and says what it leaves out.
TEST_F(WrittenFiles, ExportGivesTheCsvThatBuildsTheSameDatabase) {
  fs::path csv = folder_ / "catalogo.csv", mdb = folder_ / "Moldbase.mdb";
  fs::path exported = folder_ / "exportado.csv", rebuilt = folder_ / "rebuilt.mdb";
  WriteFile(csv, kCatalogue);
  ASSERT_EQ(Mkcatalogue({"build", csv.string(), mdb.string()}).status, 0);
  Result run = Mkcatalogue({"export", mdb.string(), exported.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  // 7 rows: the kCatalogue lines without the header.
  EXPECT_EQ(run.out, exported.string() + ": 7 rows of catalogo\n");
  EXPECT_EQ(run.err, "mkcatalogue: note: the table Pedido of " + mdb.string() +
                         " is not part of the catalogue and was left out\n");
  // The export begins with a UTF-8 byte-order mark, which build accepts.
  EXPECT_TRUE(ReadFile(exported).starts_with("\xEF\xBB\xBFgrupo,num,Titulo,medidas,precio\n"));
  Result again = Mkcatalogue({"build", exported.string(), rebuilt.string()});
  ASSERT_EQ(again.status, 0) << again.err;
  // Rebuilding from the export gives the same rows as the first database and as the original CSV.
  EXPECT_EQ(DataControlTokens(rebuilt, "catalogo"), DataControlTokens(mdb, "catalogo"));
  EXPECT_EQ(DataControlTokens(rebuilt, "catalogo"), CsvTokens(kCatalogue));

  // What cannot be exported: a file without the table, a table without a column the viewer
  // uses, an existing output without --force, the input as output.
  jet4::Table wrong{"Catalogo",
                    {{"grupo", jet4::ColumnType::Text, 2},
                     {"num", jet4::ColumnType::Text, 4},
                     {"Titulo", jet4::ColumnType::Text, 255}},
                    {}};
  // wrong.mdb lacks medidas and precio; other.mdb has the same columns under another table name.
  WriteFile(folder_ / "wrong.mdb", jet4::WriteDatabase({wrong}, 45000));
  WriteFile(folder_ / "other.mdb", jet4::WriteDatabase({{"Clientes", wrong.columns, {}}}, 45000));
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"export", (folder_ / "other.mdb").string(), (folder_ / "x.csv").string()},
       (folder_ / "other.mdb").string() + " has no table Catalogo, which holds the catalogue"},
      {{"export", (folder_ / "wrong.mdb").string(), (folder_ / "x.csv").string()},
       (folder_ / "wrong.mdb").string() +
           ": table Catalogo has no column medidas; the catalogue needs grupo, num, Titulo, "
           "medidas and precio"},
      {{"export", mdb.string(), exported.string()},
       exported.string() + " exists; use --force to replace it"},
      {{"export", mdb.string(), mdb.string(), "--force"},
       mdb.string() + " is the file being read: name another file to write"},
  };
  for (const Case& c : cases) {
    Result refused = Mkcatalogue(c.args);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "mkcatalogue: " + c.message + "\n");
  }
  // None of the refused exports created x.csv.
  EXPECT_FALSE(fs::exists(folder_ / "x.csv"));
}

// Running out of memory is a message and an exit status, never an abort. The address space is
// limited in a shell before the tool starts, which the sanitizers' shadow memory cannot bear.
TEST_F(WrittenFiles, OutOfMemoryEndsWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address-space limit and AddressSanitizer do not go together";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "an address-space limit and AddressSanitizer do not go together";
#endif
#endif
  fs::path csv = folder_ / "catalogo.csv", mdb = folder_ / "Moldbase.mdb";
  WriteFile(csv, kCatalogue);
  ASSERT_EQ(Mkcatalogue({"build", csv.string(), mdb.string()}).status, 0);
  const std::string tool = (FromEnvironment("YESARIA_BIN") / "mkcatalogue").string();
  // ulimit -v caps the shell's address space at about 300 MB, counted in kilobytes, and exec hands
  // that limit to the tool. The arguments after the script become $0, $1 and $2. The query asks
  // for 400 blobs of 1000000 bytes, about 400 MB, which is beyond the cap.
  Result run = tests::RunChild(
      {"sh", "-c", "ulimit -v 300000 && exec \"$0\" dump \"$1\" --sql \"$2\"", tool, mdb.string(),
       "With recursive n(i) as (select 1 union all select i + 1 from n where i < 400) select "
       "zeroblob(1000000) from n"},
      folder_);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("out of memory"), std::string::npos) << run.err;
}

TEST_F(WrittenFiles, DumpRunsAnyStatementOfAnyAccessFile) {
  REQUIRE_CORPUS();
  fs::path corpus = FromEnvironment("YESARIA_CORPUS") / "mdb" / "nwind.mdb";
  Result dump = Mkcatalogue({"dump", corpus.string(), "--sql",
                             "Select CustomerID, Region, CompanyName from Customers "
                             "where Country = 'spain' order by CustomerID"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  // Only the start of the output is compared: the header and the first two customers in CustomerID
  // order.
  EXPECT_TRUE(
      dump.out.starts_with("CustomerID,Region,CompanyName\n"
                           "BOLID,,Bólido Comidas preparadas\n"
                           "FISSA,,FISSA Fabrica Inter. Salchichas S.A.\n"))
      << dump.out;
  // Only one query runs, and only within bounds of size and time.
  const std::string kNotASelect =
      "El origen de registros debe ser un nombre de tabla o una sola instrucción SELECT.";
  const fs::path written = folder_ / "copy.db";
  // A DELETE, a VACUUM INTO that would write a file, and two statements are each refused as not
  // one SELECT. An oversized blob, a result above 512 MB and an endless count are stopped by the
  // size and time limits.
  struct Case {
    std::string statement;
    std::string message;
  } cases[] = {
      {"Delete from Customers", kNotASelect},
      {"VACUUM INTO '" + written.string() + "'", kNotASelect},
      {"Select 1; Select 2", kNotASelect},
      {"Select randomblob(1000000000)",
       "Error en el origen de registros 'Select randomblob(1000000000)': string or blob too "
       "big."},
      {"With recursive n(i) as (select 1 union all select i + 1 from n) select zeroblob(1000000) "
       "from n",
       "El origen de registros 'With recursive n(i) as (select 1 union all select i + 1 from "
       "n) select zeroblob(1000000) from n' da más de 512 MB de registros."},
      {"With recursive n(i) as (select 1 union all select i + 1 from n) select count(*) from n",
       "El origen de registros 'With recursive n(i) as (select 1 union all select i + 1 from "
       "n) select count(*) from n' tardó más de 5 segundos."},
  };
  for (const Case& c : cases) {
    Result failed = Mkcatalogue({"dump", corpus.string(), "--sql", c.statement});
    EXPECT_EQ(failed.status, 1) << c.statement;
    EXPECT_EQ(failed.err, "mkcatalogue: " + c.message + "\n");
  }
  // The refused VACUUM INTO left no file behind.
  EXPECT_FALSE(fs::exists(written));
}

}  // namespace
}  // namespace tools
