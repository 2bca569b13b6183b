// The sample disc's content as the build makes it (build/sample): the rules that the viewer and
// the launcher rely on and that nothing else notices breaking when the catalogue, the shot
// list or the documents change.

#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/module.h"
#include "platform/paths.h"
#include "viewer/shell/data/data_control.h"
#include "viewer/shell/richtext/rtf_reader.h"

namespace {

namespace fs = std::filesystem;

// If YESARIA_BIN is unset, this yields the relative path "../sample", resolved against the working
// directory.
fs::path Built() {
  const char* bin = std::getenv("YESARIA_BIN");
  return fs::path(bin ? bin : "") / ".." / "sample";
}

QString ToQString(const fs::path& path) {
  return QString::fromStdString(path.string());
}

// no_measures and no_price are true when the medidas or precio field is null.
struct Row {
  std::string grupo, num;
  bool no_measures, no_price;
};

class SampleContent : public ::testing::Test {
 protected:
  // Creates the Qt application only if none exists yet. argc and argv are static because
  // QGuiApplication keeps referring to them for as long as it lives.
  static void SetUpTestSuite() {
    if (QCoreApplication::instance() == nullptr) {
      static int argc = 1;
      static char name[] = "tools_tests";
      static char* argv[] = {name, nullptr};
      application_ = std::make_unique<QGuiApplication>(argc, argv);
    }
  }
  // Qt's application must end before the program's static objects do.
  static void TearDownTestSuite() { application_.reset(); }

  // The catalogue read back from the built database, as the viewer's tree reads it.
  static std::vector<Row> Catalogue() {
    // If DosPath gives no value, the database name is empty and the rows come from whatever
    // Refresh makes of that.
    viewer::DataControl data;
    data.SetDatabaseName(
        platform::DosPath((Built() / "Yesaria" / "Moldbase.mdb").string()).value_or(""));
    data.SetRecordSource("Select * from catalogo order by grupo,num");
    data.Refresh();
    std::vector<Row> rows;
    // Walks every record of the ordered query until Eof, converting each one into a Row.
    for (viewer::Recordset& records = data.Recordset(); !records.Eof(); records.MoveNext()) {
      rows.push_back({records.Fields("grupo").Value().Text(), records.Fields("num").Value().Text(),
                      records.Fields("medidas").Value().IsNull(),
                      records.Fields("precio").Value().IsNull()});
    }
    return rows;
  }

 private:
  static std::unique_ptr<QGuiApplication> application_;
};

std::unique_ptr<QGuiApplication> SampleContent::application_;

TEST_F(SampleContent, CatalogueHasItsGroupsPiecesAndGaps) {
  const std::vector<Row> rows = Catalogue();
  std::map<std::string, int> pieces_of_group;
  int pieces = 0;
  bool four_characters = false, no_measures = false, no_price = false;
  for (const Row& row : rows) {
    // A num of "000" marks the group's own row. operator[] still inserts the group with a count of
    // 0, so a group without pieces appears in the map.
    if (row.num == "000") {
      pieces_of_group[row.grupo];
      continue;
    }
    ++pieces;
    ++pieces_of_group[row.grupo];
    // Each flag turns true once any piece has a four-character number, a null medidas or a null
    // precio.
    four_characters |= row.num.size() == 4;
    no_measures |= row.no_measures;
    no_price |= row.no_price;
  }
  // At least 8 groups and 100 pieces, not counting the "000" rows.
  EXPECT_GE(pieces_of_group.size(), 8u);
  EXPECT_GE(pieces, 100);
  EXPECT_TRUE(std::any_of(pieces_of_group.begin(), pieces_of_group.end(), [](const auto& group) {
    return group.second == 0;
  })) << "a group without pieces";
  EXPECT_TRUE(four_characters);
  EXPECT_TRUE(no_measures);
  EXPECT_TRUE(no_price);
}

// The viewer shows on a piece's page every photograph whose name begins with its number.
TEST_F(SampleContent, EveryPhotographBelongsToAPieceAndOnlyTheReductionOverlaps) {
  std::set<std::string> numbers;
  for (const Row& row : Catalogue()) {
    if (row.num != "000") numbers.insert(row.num);
  }
  std::map<std::string, int> photographs;
  std::set<std::string> shapes;
  const QDir folder(ToQString(Built() / "Yesaria" / "yesaria"));
  const QStringList names = folder.entryList({"*.jpg"}, QDir::Files);
  ASSERT_FALSE(names.isEmpty());
  for (const QString& name : names) {
    // Collects every piece number that is a case-insensitive prefix of the file name. The set
    // iterates in ascending order, so "012" is pushed before "0120".
    std::vector<std::string> owners;
    for (const std::string& number : numbers) {
      if (name.startsWith(QString::fromStdString(number), Qt::CaseInsensitive)) {
        owners.push_back(number);
      }
    }
    ASSERT_FALSE(owners.empty()) << name.toStdString() << " is no piece's photograph";
    if (owners.size() > 1) {
      // The only overlap allowed is "012" and "0120", for example a file named 0120a.jpg.
      EXPECT_EQ(owners, (std::vector<std::string>{"012", "0120"})) << name.toStdString();
    }
    // Because owners is in ascending order, "0120a.jpg" is credited to 0120, not 012.
    ++photographs[owners.back()];  // the longest number is the piece's own
    const QSize size = QImageReader(folder.filePath(name)).size();
    // Only the header size is read. Equal width and height counts as square.
    shapes.insert(size.width() > size.height()   ? "landscape"
                  : size.width() < size.height() ? "portrait"
                                                 : "square");
  }
  EXPECT_TRUE(std::any_of(photographs.begin(), photographs.end(),
                          [](const auto& piece) { return piece.second > 10; }));
  // Having fewer photographed pieces than numbers proves that at least one piece has no
  // photograph.
  EXPECT_LT(photographs.size(), numbers.size()) << "some pieces have no photograph";
  EXPECT_EQ(shapes, (std::set<std::string>{"landscape", "portrait", "square"}));
}

TEST_F(SampleContent, DocumentsReadAsTextWithAccentsAndAPicture) {
  bool picture = false;
  // The test runs ReadRtfFile and DocumentText on each document, then scans its fragments.
  for (const char* name : {"nombre", "creditos", "doc1", "doc2", "doc3", "doc4"}) {
    SCOPED_TRACE(name);
    QTextDocument document;
    viewer::richtext::ReadRtfFile(
        ToQString(Built() / "Yesaria" / "Creditos" / (std::string(name) + ".rtf")), document);
    const QString text = viewer::richtext::DocumentText(document);
    EXPECT_GT(text.size(), 100);
    // Control words or groups that leaked into the text would show as such.
    EXPECT_FALSE(text.contains('\\') || text.contains('{')) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("á"))) << text.toStdString();
    // picture is shared across all six documents, so one image fragment in any of them is enough.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
      for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
        picture |= fragment.fragment().charFormat().isImageFormat();
      }
    }
  }
  EXPECT_TRUE(picture);
}

TEST_F(SampleContent, ComponentListNamesTheContentAndTheComponentRegisters) {
  const fs::path content = Built() / "content";
  // Reads clist.dat as raw bytes, strips a trailing CR from each line and drops empty lines.
  // Exactly two names must remain, in this order.
  std::ifstream list(content / "clist.dat", std::ios::binary);
  std::stringstream text;
  text << list.rdbuf();
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  ASSERT_EQ(lines, (std::vector<std::string>{"MOLDCAT.DLL", "YESARIA.UZY"}));
  for (const std::string& line : lines)
    EXPECT_TRUE(fs::is_regular_file(content / line)) << line;

  // Loads the listed component through its DOS path, looks up DllRegisterServer and requires it to
  // return 0. The module is freed only if both ASSERTs pass.
  const std::string component = platform::DosPath((content / "MOLDCAT.DLL").string()).value_or("");
  platform::HMODULE module = platform::LoadLibraryA(component);
  ASSERT_NE(module, nullptr);
  auto register_server = reinterpret_cast<platform::DllRegisterServerFunction>(
      platform::GetProcAddress(module, "DllRegisterServer"));
  ASSERT_NE(register_server, nullptr);
  EXPECT_EQ(register_server(), 0);
  platform::FreeLibrary(module);
}

TEST_F(SampleContent, TitlePicturesFillLargeScreensAndTheSplashIsABitmap) {
  for (const char* name : {"sello.jpg", "sello3.jpg"}) {
    const QSize size = QImageReader(ToQString(Built() / "Yesaria" / name)).size();
    EXPECT_GE(size.width(), 1600) << name;
    // Checks a 4:3 shape in integers: 1600 by 1200 gives 4800 on both sides.
    EXPECT_EQ(size.width() * 3, size.height() * 4) << name;
  }
  QImageReader splash(ToQString(Built() / "wait.bmp"));
  // format() inspects the file's contents, so a JPEG renamed to .bmp would fail this check.
  EXPECT_EQ(splash.format(), "bmp");
  EXPECT_EQ(splash.size(), QSize(392, 216));
}

}  // namespace
