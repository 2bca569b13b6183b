// The data controls on Access files made by other tools (Jet3, Jet4, ACE): every table read
// through a record source must give what mdb-export gives, value by value and in the same
// order; statements compare text without regard to case, take bound values, and only read.

#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/paths.h"
#include "tests/corpus.h"
#include "tests/viewer/viewer_test_support.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "viewer/shell/data/data_control.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;

fs::path Corpus(const std::string& name) {
  const char* corpus = std::getenv("YESARIA_CORPUS");
  return fs::path(corpus ? corpus : "") / "mdb" / name;
}

// The DOS path by which the data controls name a host file.
std::string Dos(const fs::path& host) {
  return platform::DosPath(host.string()).value_or("");
}

std::string Quote(const std::string& text) {
  return "'" + text + "'";
}

std::string Output(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[65536];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  pclose(pipe);
  return output;
}

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find(separator, begin)) != std::string::npos;) {
    parts.push_back(text.substr(begin, end - begin));
    begin = end + separator.size();
  }
  parts.push_back(text.substr(begin));
  return parts;
}

// mdb-export's rows, the header first, split on markers that no value of the corpus holds.
constexpr char kFieldMark[] = "<#|#>";
constexpr char kRowMark[] = "<#row#>";
constexpr char kNullMark[] = "<#null#>";

std::vector<std::vector<std::string>> Export(const fs::path& file, const std::string& table) {
  std::string text =
      Output(std::string("mdb-export -Q -b hex -d '") + kFieldMark + "' -R '" + kRowMark +
             "' -0 '" + kNullMark + "' -D '%Y-%m-%d %H:%M:%S' -T '%Y-%m-%d %H:%M:%S' " +
             Quote(file.string()) + " " + Quote(table));
  std::vector<std::vector<std::string>> rows;
  for (const std::string& row : Split(text, kRowMark)) {
    if (!row.empty()) rows.push_back(Split(row, kFieldMark));
  }
  return rows;
}

std::vector<std::string> Tables(const fs::path& file) {
  std::vector<std::string> tables = Split(Output("mdb-tables -1 " + Quote(file.string())), "\n");
  std::erase(tables, "");
  return tables;
}

std::string Hex(const Variant::Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (std::uint8_t byte : bytes)
    hex += {kDigits[byte >> 4], kDigits[byte & 0xF]};
  return hex;
}

// Whether our value is what mdb-export printed. mdb-export prints a single to 8 digits
// (0.039999999) where we give its shortest decimal form (0.04): those agree as singles. It
// prints every date before 1900 as "1900-01-00 00:00:00"; for those only the century is
// checked.
::testing::AssertionResult SameValue(const Variant& ours, const std::string& theirs) {
  if (theirs == kNullMark) {
    if (ours.IsNull()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected null";
  }
  if (ours.IsNumber()) {
    double number = 0;
    auto [end, error] = std::from_chars(theirs.data(), theirs.data() + theirs.size(), number);
    bool parsed = error == std::errc() && end == theirs.data() + theirs.size();
    if (parsed && (number == ours.Number() ||
                   static_cast<float>(number) == static_cast<float>(ours.Number()))) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "number " << ours.Number() << " against " << theirs;
  }
  if (ours.IsBytes()) {
    if (Hex(ours.GetBytes()) == theirs) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "bytes differ from " << theirs.substr(0, 40);
  }
  if (ours.IsText()) {
    if (ours.Text() == theirs) return ::testing::AssertionSuccess();
    if (theirs == "1900-01-00 00:00:00" && ours.Text() < "1900") {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "text \"" << ours.Text() << "\" against \"" << theirs << "\"";
  }
  return ::testing::AssertionFailure() << "null against " << theirs;
}

class CorpusFile : public ::testing::TestWithParam<const char*> {};

TEST_P(CorpusFile, EveryTableReadsAsMdbExportReadsIt) {
  REQUIRE_CORPUS();
  fs::path file = Corpus(GetParam());
  std::vector<std::string> tables = Tables(file);
  ASSERT_FALSE(tables.empty()) << file;
  DataControl data;
  data.SetDatabaseName(Dos(file));
  for (const std::string& table : tables) {
    SCOPED_TRACE(table);
    std::vector<std::vector<std::string>> expected = Export(file, table);
    ASSERT_FALSE(expected.empty());
    data.SetRecordSource("Select * from [" + table + "]");
    data.Refresh();
    Recordset& records = data.Recordset();
    ASSERT_EQ(records.FieldCount(), expected[0].size());
    for (std::size_t row = 1; row < expected.size(); ++row) {
      ASSERT_FALSE(records.Eof()) << "row " << row;
      for (std::size_t i = 0; i < expected[row].size(); ++i) {
        Field field = records.FieldAt(i);
        EXPECT_EQ(field.Name(), expected[0][i]);
        EXPECT_TRUE(SameValue(field.Value(), expected[row][i]))
            << "row " << row << ", column " << field.Name();
      }
      records.MoveNext();
    }
    EXPECT_TRUE(records.Eof());
  }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, CorpusFile,
                         ::testing::Values("nwind.mdb", "testV1997.mdb", "charsetGBK.mdb",
                                           "meza-test.mdb", "pivot.mdb", "testUnicodeCompV2003.mdb",
                                           "overflowTestV2000.mdb", "delColTestV2000.mdb",
                                           "testV2007.accdb"));

DataControl Open(const std::string& file, std::string source,
                 std::vector<Variant> parameters = {}) {
  DataControl data;
  data.SetDatabaseName(Dos(Corpus(file)));
  data.SetRecordSource(std::move(source), std::move(parameters));
  data.Refresh();
  return data;
}

// Values known from the files' own documentation, checked exactly: currency and double from
// their bytes, dates before 1900, accented text, null.
TEST(DataControl, KnownValuesAreExact) {
  REQUIRE_CORPUS();
  struct Case {
    const char* file;
    const char* source;
    const char* field;
    Variant value;
  } cases[] = {
      {"nwind.mdb", "Select UnitPrice from Products where ProductID = 38", "UnitPrice", 263.5},
      {"nwind.mdb", "Select UnitPrice from Products where ProductID = 75", "UnitPrice", 7.75},
      {"nwind.mdb", "Select * from Customers where CustomerID = 'BOLID'", "CompanyName",
       "Bólido Comidas preparadas"},
      {"nwind.mdb", "Select * from Customers where CustomerID = 'BOLID'", "Region", Variant()},
      {"nwind.mdb", "Select * from Customers where CustomerID = 'GALED'", "Address",
       "Rambla de Cataluña, 23"},
      {"testV1997.mdb", "Select * from Table1 where A = 'abcdefg'", "F", 444.555},
      {"testV1997.mdb", "Select * from Table1 where A = 'abcdefg'", "H", 3.5},
      {"testV2007.accdb", "Select * from Table1 where A = 'abcdefg'", "G", "1974-09-21 00:00:00"},
      {"testV2007.accdb", "Select * from Table1 where A = 'abcdefg'", "I", 1.0},
      {"meza-test.mdb", "Select * from merchant_taylors where [Id No] = 1", "Freedom",
       "1760-07-03 00:00:00"},
      {"testUnicodeCompV2003.mdb", "Select * from [Table] where ID = 5", "Unicode",
       "漢字仮名交じり文"},
  };
  for (const Case& c : cases) {
    DataControl data = Open(c.file, c.source);
    ASSERT_FALSE(data.Recordset().Eof()) << c.source;
    EXPECT_EQ(data.Recordset().Fields(c.field).Value(), c.value) << c.source << " " << c.field;
  }
}

// Jet compares and orders text without regard to case, and so do the record sources; names
// of tables and columns too.
TEST(DataControl, TextAndNamesIgnoreCase) {
  REQUIRE_CORPUS();
  DataControl data =
      Open("nwind.mdb", "SELECT count(*) AS n FROM customers WHERE country = 'SPAIN'");
  EXPECT_EQ(data.Recordset().Fields("N").Value(), 5.0);

  // Every letter, not only A to Z: accented capitals find their small letters.
  data = Open("nwind.mdb", "Select CustomerID from Customers where CompanyName = ?",
              {"BÓLIDO COMIDAS PREPARADAS"});
  EXPECT_EQ(data.Recordset().Fields("CustomerID").Value(), "BOLID");
  data = Open("nwind.mdb", "Select count(*) as n from Customers where City = 'MÉXICO D.F.'");
  EXPECT_EQ(data.Recordset().Fields("n").Value(), 5.0);

  data = Open("nwind.mdb", "CUSTOMERS");
  EXPECT_EQ(data.Recordset().Fields("customerid").Value(), "ALFKI");

  data = Open("nwind.mdb", "Select CompanyName from Customers order by lower(CompanyName) desc");
  std::vector<std::string> names;
  for (Recordset& records = data.Recordset(); !records.Eof(); records.MoveNext()) {
    names.push_back(records.Fields("companyname").Value().Text());
  }
  data = Open("nwind.mdb", "Select CompanyName from Customers order by CompanyName desc");
  std::size_t i = 0;
  for (Recordset& records = data.Recordset(); !records.Eof(); records.MoveNext(), ++i) {
    ASSERT_LT(i, names.size());
    EXPECT_EQ(records.Fields("CompanyName").Value().Text(), names[i]);
  }
  EXPECT_EQ(i, names.size());
}

// Values given beside the statement are bound: a quote in them is data, never SQL.
TEST(DataControl, ParametersAreBoundNotPasted) {
  REQUIRE_CORPUS();
  const std::string statement = "Select * from Customers where CustomerID = ? and City = ?";
  DataControl data = Open("nwind.mdb", statement, {"bolid", "Madrid"});
  EXPECT_EQ(data.Recordset().Fields("ContactName").Value(), "Martín Sommer");

  data = Open("nwind.mdb", statement, {"BOLID", "x' or '1'='1"});
  EXPECT_TRUE(data.Recordset().Eof());

  data = Open("nwind.mdb", "Select count(*) as n from Products where UnitPrice > ?", {263.0});
  EXPECT_EQ(data.Recordset().Fields("n").Value(), 1.0);
}

TEST(DataControl, FailuresAreReported) {
  REQUIRE_CORPUS();
  struct Case {
    std::string file;
    std::string source;
    std::vector<Variant> parameters;
    std::string message;
  } cases[] = {
      {"missing.mdb", "Customers", {}, "No se encuentra el archivo '"},
      {"README.md", "Customers", {}, "Formato de base de datos '"},
      {"nwind.mdb", "Select * from NoSuchTable", {}, "tabla o consulta de entrada 'NoSuchTable'"},
      {"nwind.mdb", "NoSuchTable", {}, "tabla o consulta de entrada 'NoSuchTable'"},
      {"nwind.mdb", "[No Such Table]", {}, "tabla o consulta de entrada 'No Such Table'"},
      {"nwind.mdb", "Select * from Customers where", {}, "Error en el origen de registros"},
      {"nwind.mdb", "Delete from Customers", {}, "una sola instrucción SELECT"},
      {"nwind.mdb", "Select 1; Select 2", {}, "una sola instrucción SELECT"},
      {"nwind.mdb", "attach database 'x.db' as x", {}, "una sola instrucción SELECT"},
      {"nwind.mdb", "pragma table_info(Customers)", {}, "una sola instrucción SELECT"},
      {"nwind.mdb", "Select * from Customers where CustomerID = ?", {}, "espera 1 valores, no 0"},
  };
  for (const Case& c : cases) {
    DataControl data;
    data.SetDatabaseName(Dos(c.file == "README.md" ? Corpus("") / c.file : Corpus(c.file)));
    data.SetRecordSource(c.source, c.parameters);
    try {
      data.Refresh();
      ADD_FAILURE() << c.source << " did not fail";
    } catch (const DataError& error) {
      EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.Message();
      EXPECT_TRUE(data.Recordset().Eof());
    }
  }
}

// The file is named by a DOS path, its folders and name matched without regard to case as on
// the disc; a path on no drive names no file.
TEST(DataControl, DatabaseNameIsADosPath) {
  REQUIRE_CORPUS();
  testing::TempDrives drives;
  const fs::path e = drives.Map('E');
  fs::create_directories(e / "Yesaria");
  fs::copy_file(Corpus("nwind.mdb"), e / "Yesaria" / "Moldbase.mdb");
  DataControl data;
  data.SetDatabaseName("e:\\YESARIA\\moldbase.MDB");
  data.SetRecordSource("Select CompanyName from Shippers where ShipperID = 1");
  data.Refresh();
  EXPECT_EQ(data.Recordset().Fields("CompanyName").Value(), "Speedy Express");

  data.SetDatabaseName("Q:\\Yesaria\\Moldbase.mdb");
  try {
    data.Refresh();
    ADD_FAILURE() << "a drive that does not exist";
  } catch (const DataError& error) {
    EXPECT_EQ(error.Message(), "No se encuentra el archivo 'Q:\\Yesaria\\Moldbase.mdb'.");
  }
}

TEST(DataControl, MovingPastTheEndAndUnknownFieldsFail) {
  REQUIRE_CORPUS();
  DataControl data = Open("nwind.mdb", "Select * from Shippers where ShipperID = 1");
  Recordset& records = data.Recordset();
  EXPECT_THROW(records.Fields("NoSuchColumn"), DataError);
  records.MoveNext();
  EXPECT_TRUE(records.Eof());
  try {
    records.Fields("ShipperID");
    ADD_FAILURE() << "a field past the end";
  } catch (const DataError& error) {
    EXPECT_EQ(error.Message(), "No hay registro activo.");
  }
  EXPECT_THROW(records.MoveNext(), DataError);
}

// The copy of a file's tables lasts while the file is unchanged; a file replaced under the
// same name is read anew by the next Refresh.
TEST(DataControl, ChangedFileIsReadAnew) {
  REQUIRE_CORPUS();
  char pattern[] = "/tmp/data_control_test.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  fs::path folder = pattern;
  fs::path file = folder / "Moldbase.mdb";
  fs::copy_file(Corpus("testV1997.mdb"), file);

  DataControl data;
  data.SetDatabaseName(Dos(file));
  data.SetRecordSource("Select * from Table1 order by A");
  data.Refresh();
  EXPECT_EQ(data.Recordset().Fields("A").Value(), "a");

  fs::path replacement = folder / "new.mdb";
  fs::copy_file(Corpus("delColTestV2000.mdb"), replacement);
  fs::rename(replacement, file);
  data.SetRecordSource("Select * from Table1 order by id");
  data.Refresh();
  EXPECT_EQ(data.Recordset().Fields("data").Value(), "foo");
  fs::remove_all(folder);
}

// The sample catalogue's database, as mkcatalogue writes it.
std::string SampleDatabase() {
  const char* source = std::getenv("YESARIA_SOURCE");
  std::ifstream csv(fs::path(source ? source : "") / "sample" / "catalogo.csv", std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(csv), std::istreambuf_iterator<char>()};
  return tools::jet4::WriteDatabase(tools::ReadCatalogue(text).tables, 45000);
}

// A damaged copy of the sample database ends its record source with an error naming the
// file, whether the damage is a byte of a row's offsets (once a crash), a cut (once a shorter
// table) or a definition or catalog that points outside the file.
TEST(DataControl, DamagedFilesFailNamingTheFile) {
  const std::string sample = SampleDatabase();
  ASSERT_GT(sample.size(), 25472u);
  const auto changed = [&](std::size_t offset, char byte) {
    std::string copy = sample;
    copy[offset] = byte;
    return copy;
  };
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a row's field offsets", changed(25472, 0x16)},
      {"cut to three quarters", sample.substr(0, sample.size() / 4096 * 3 / 4 * 4096)},
      {"cut within a page", sample.substr(0, sample.size() - 100)},
      {"the catalog page's type", changed(2 * 4096, 0x07)},
      {"only the header", sample.substr(0, 4096)},
  };
  testing::TempFolder folder;
  const fs::path file = folder.path() / "Moldbase.mdb";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::WriteFile(file, c.bytes);
    DataControl data;
    data.SetDatabaseName(Dos(file));
    data.SetRecordSource("Select * from catalogo order by grupo,num");
    try {
      data.Refresh();
      ADD_FAILURE() << "read as a whole table";
    } catch (const DataError& error) {
      EXPECT_EQ(error.Message(), DamagedFileMessage(Dos(file)));
    }
    EXPECT_TRUE(data.Recordset().Eof());
  }
  // The whole file reads.
  testing::WriteFile(file, sample);
  DataControl data;
  data.SetDatabaseName(Dos(file));
  data.SetRecordSource("Select count(*) as n from catalogo");
  data.Refresh();
  EXPECT_GT(data.Recordset().Fields("n").Value().Number(), 100.0);
}

}  // namespace
}  // namespace viewer
