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
#include "tests/temp_tree.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/csv.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "viewer/shell/data/data_control.h"

namespace tools {
namespace {

namespace fs = std::filesystem;

fs::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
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
  for (unsigned char c : text)
    token += {kDigits[c >> 4], kDigits[c & 0xF]};
  return token;
}

std::string NumberToken(double number) {
  char text[64];
  return "V" + std::string(text, std::to_chars(text, text + sizeof text, number).ptr);
}

std::string NumberToken(std::string_view text) {
  double number = std::numeric_limits<double>::quiet_NaN();
  std::from_chars(text.data(), text.data() + text.size(), number);
  return NumberToken(number);
}

// The catalogue CSV as it should read back: an empty field is null, the last column (precio)
// a number.
Tokens CsvTokens(const std::string& csv) {
  std::vector<CsvRecord> records = ReadCsv(csv);
  Tokens tokens;
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::vector<std::string>& row = tokens.emplace_back();
    const std::vector<std::string>& fields = records[r].fields;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (r == 0) {
        row.push_back(TextToken(fields[i]));
      } else if (fields[i].empty()) {
        row.push_back("N");
      } else {
        row.push_back(i + 1 == fields.size() ? NumberToken(fields[i]) : TextToken(fields[i]));
      }
    }
  }
  return tokens;
}

// Through the viewer's data control, that is libmdb.
Tokens DataControlTokens(const fs::path& file, const std::string& table) {
  viewer::DataControl data;
  data.SetDatabaseName(platform::DosPath(file.string()).value_or(""));
  data.SetRecordSource(table);
  data.Refresh();
  viewer::Recordset& records = data.Recordset();
  Tokens tokens(1);
  for (std::size_t i = 0; i < records.FieldCount(); ++i) {
    tokens[0].push_back(TextToken(records.FieldName(i)));
  }
  for (; !records.Eof(); records.MoveNext()) {
    std::vector<std::string>& row = tokens.emplace_back();
    for (std::size_t i = 0; i < records.FieldCount(); ++i) {
      const viewer::Variant& value = records.FieldAt(i).Value();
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
    args.insert(args.begin(), (FromEnvironment("YESARIA_BIN") / "mkcatalogue").string());
    return tests::RunChild(args, folder_);
  }

  // Through npm's mdb-reader; the table names when `table` is empty.
  Tokens ReaderTokens(const fs::path& file, const std::string& table) {
    fs::path script = FromEnvironment("YESARIA_SOURCE") / "tests/tools/mdb_reader/read_table.mjs";
    fs::path modules = FromEnvironment("YESARIA_BIN") / ".." / "npm" / "node_modules";
    std::vector<std::string> args{"node", script.string(), modules.string(), file.string()};
    if (!table.empty()) args.push_back(table);
    Result result = tests::RunChild(args, folder_);
    EXPECT_EQ(result.status, 0) << result.err;
    Tokens tokens;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string>& row = tokens.emplace_back();
      std::istringstream words(line);
      for (std::string word; words >> word;) {
        row.push_back(word.starts_with('V') ? NumberToken(std::string_view(word).substr(1)) : word);
      }
      if (table.empty()) row = {line};
    }
    return tokens;
  }

  tests::TempTree tree_;
  const fs::path folder_{tree_.root()};
};

const std::string kCatalogue =
    "grupo,num,Titulo,medidas,precio\n"
    "07,000,Bustos,,\n"
    "07,015,\"Busto de \"\"Ñandú\"\", con peana\",1.20 x 0.80,1234567.891\n"
    "07,15A,Máscara 😀,,0.0001\n"
    "01,000,Relieves y medallones,,\n"
    "01,012,Relieve,\"0,45 x 0,30\",-12.5\n"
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
  EXPECT_EQ(ReaderTokens(mdb, ""), (Tokens{{"catalogo"}, {"Pedido"}}));
  Tokens order_lines = {{TextToken("pedido"), TextToken("grupo"), TextToken("num"),
                         TextToken("cantidad"), TextToken("precio")}};
  EXPECT_EQ(DataControlTokens(mdb, "Pedido"), order_lines);
  EXPECT_EQ(ReaderTokens(mdb, "Pedido"), order_lines);

  // dump goes through the same data control; by default in the order of the tree.
  Result dump = Mkcatalogue({"dump", mdb.string()});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_EQ(dump.out,
            "grupo,num,Titulo,medidas,precio\n"
            "01,000,Relieves y medallones,,\n"
            "01,012,Relieve,\"0,45 x 0,30\",-12.5\n"
            "01,0120,Medallón,,900719925474.0991\n"
            "01,0130,Medallón pequeño,,0\n"
            "07,000,Bustos,,\n"
            "07,015,\"Busto de \"\"Ñandú\"\", con peana\",1.20 x 0.80,1234567.891\n"
            "07,15A,Máscara 😀,,0.0001\n");
}

// Ten thousand rows fill hundreds of data pages, more than an inline usage map covers.
TEST_F(WrittenFiles, LargeCatalogueReadsBackThroughBothReaders) {
  std::string csv_text = "grupo,num,Titulo,medidas,precio\n";
  for (int group = 0; group < 100; ++group) {
    char code[3];
    std::snprintf(code, sizeof code, "%02d", group);
    csv_text += std::string(code) + ",000,Grupo " + code + ",,\n";
    for (int piece = 1; piece < 100; ++piece) {
      char row[400];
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
  for (const Case& c : cases) {
    jet4::Table table{"T", {c.column}, {{c.value}}};
    EXPECT_THROW(jet4::WriteDatabase({table}, 0), jet4::WriteError) << c.column.name;
  }
}

TEST(Catalogue, ReportsEveryProblemWithItsLine) {
  const std::string header = "grupo,num,Titulo,medidas,precio\n";
  struct Case {
    std::string csv;
    std::vector<CatalogueProblem> problems;
  } cases[] = {
      {"grupo,num,Título,medidas,precio\n",
       {{1, "the header must be grupo,num,Titulo,medidas,precio"}}},
      {"", {{1, "the header must be grupo,num,Titulo,medidas,precio"}}},
      {header + "01,000,A,,\n01,001,B,\n", {{3, "expected 5 fields, found 4"}}},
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
        {3, "Titulo is longer than 255 characters"},
        {3, "medidas is longer than 50 characters"}}},
      {header + "01,000,A,,1.23456\n01,001,B,,\"12,5\"\n01,002,C,,abc\n01,003,D,,1.\n01,004,E,,"
                "900719925474.0993\n",
       {{2, "precio is not a number with at most 4 decimals: \"1.23456\""},
        {3, "precio is not a number with at most 4 decimals: \"12,5\""},
        {4, "precio is not a number with at most 4 decimals: \"abc\""},
        {5, "precio is not a number with at most 4 decimals: \"1.\""},
        {6, "precio is out of range: \"900719925474.0993\""}}},
      {header + "01,000,\xC3(,,\n", {{2, "Titulo is not UTF-8 text"}}},
      {header + "01,000,A,,\n01,001,\"B\n,,\n", {{3, "a quoted field is not closed"}}},
      {header + "01,000,\"A\"x,,\n", {{2, "text after a closing quote"}}},
  };
  for (const Case& c : cases) {
    Catalogue catalogue = ReadCatalogue(c.csv);
    ASSERT_EQ(catalogue.problems.size(), c.problems.size()) << c.csv;
    for (std::size_t i = 0; i < c.problems.size(); ++i) {
      EXPECT_EQ(catalogue.problems[i].line, c.problems[i].line) << c.csv;
      EXPECT_EQ(catalogue.problems[i].message, c.problems[i].message) << c.csv;
    }
  }
}

TEST(Catalogue, AcceptsWhatTheViewerCanShow) {
  // A byte-order mark, CRLF line ends, a heading after its pieces, a text over two lines,
  // negative and whole prices, blank lines, an empty table.
  Catalogue catalogue = ReadCatalogue(
      "\xEF\xBB\xBFgrupo,num,Titulo,medidas,precio\r\n"
      "07,15A,\"Máscara\r\nsegunda línea\",,-3\r\n"
      "\r\n"
      "07,000,Bustos,,\r\n"
      "\r\n");
  EXPECT_TRUE(catalogue.problems.empty());
  ASSERT_EQ(catalogue.tables.size(), 2u);
  ASSERT_EQ(catalogue.tables[0].rows.size(), 2u);
  EXPECT_EQ(catalogue.tables[0].rows[0][2], jet4::Cell{std::string("Máscara\r\nsegunda línea")});
  EXPECT_EQ(catalogue.tables[0].rows[0][4], jet4::Cell{std::int64_t{-30000}});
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
  EXPECT_EQ(ReadFile(mdb), first);

  ASSERT_EQ(Mkcatalogue({"build", csv.string(), mdb.string(), "--force"}).status, 0);
  EXPECT_EQ(DataControlTokens(mdb, "catalogo").size(), 3u);

  // Only the two files: no temporary file is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
  EXPECT_EQ(Mkcatalogue({"build", csv.string()}).status, 2);
}

TEST_F(WrittenFiles, DumpRunsAnyStatementOfAnyAccessFile) {
  fs::path corpus = FromEnvironment("YESARIA_CORPUS") / "mdb" / "nwind.mdb";
  Result dump = Mkcatalogue({"dump", corpus.string(), "--sql",
                             "Select CustomerID, Region, CompanyName from Customers "
                             "where Country = 'spain' order by CustomerID"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  EXPECT_TRUE(
      dump.out.starts_with("CustomerID,Region,CompanyName\n"
                           "BOLID,,Bólido Comidas preparadas\n"
                           "FISSA,,FISSA Fabrica Inter. Salchichas S.A.\n"))
      << dump.out;
  Result failed = Mkcatalogue({"dump", corpus.string(), "--sql", "Delete from Customers"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err, "mkcatalogue: A record source is a table name or one select statement.\n");
}

}  // namespace
}  // namespace tools
