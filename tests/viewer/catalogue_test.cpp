// The catalogue screen: the tree built from the catalogue table, the pages of the root, the
// group headings and the pieces (photographs, captions, paging), offscreen, over databases
// written with mkcatalogue's Jet4 writer and photographs drawn here.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTreeWidget>
#include <cmath>
#include <functional>
#include <optional>

#include "platform/user_interface.h"
#include "tests/viewer/viewer_test_support.h"
#include "tools/mkcatalogue/catalogue.h"
#include "tools/mkcatalogue/jet4_writer.h"
#include "viewer/catalogue/captions.h"
#include "viewer/catalogue/frame_fit.h"
#include "viewer/catalogue/node_key.h"
#include "viewer/catalogue/photographs.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

namespace fs = std::filesystem;
using testing::Click;
using testing::Near;
using testing::ScopedEnv;
using testing::TempDrives;
using testing::WriteFile;
using testing::WriteJpeg;
using testing::WriteTurnedJpeg;

// One row of the table catalogo; nullopt is a null.
struct Row {
  // Text columns hold the group, the number and the title. medidas and precio may be absent and
  // are then written as null cells.
  std::string grupo, num, titulo;
  std::optional<std::string> medidas = std::nullopt;
  std::optional<double> precio = std::nullopt;
};

// Writes a catalogue file with the rows as given, even rows that mkcatalogue would refuse.
void WriteCatalogue(const fs::path& file, const std::vector<Row>& rows) {
  // Parsing a header-only CSV yields the catalogue's table layout with no rows. The rows below are
  // then added straight to tables[0], bypassing mkcatalogue's checks.
  std::vector<tools::jet4::Table> tables =
      tools::ReadCatalogue("grupo,num,Titulo,medidas,precio\n").tables;
  for (const Row& row : rows) {
    using Cell = tools::jet4::Cell;
    tables[0].rows.push_back({row.grupo, row.num, row.titulo,
                              row.medidas ? Cell(*row.medidas) : Cell(),
                              row.precio ? Cell(std::llround(*row.precio * 10000)) : Cell()});
  }
  WriteFile(file, tools::jet4::WriteDatabase(tables, 45000));
}

TEST(FitInFrameTest, LongerSideFillsTheSquareAndThePictureIsCentred) {
  const struct {
    float width, height;
    FramePlace place;
  } cases[] = {
      {3000, 2000, {4320, 1240, 7440, 4960}},  // landscape
      {2000, 3000, {5560, 0, 4960, 7440}},     // portrait
      {3000, 3000, {4320, 0, 7440, 7440}},     // square: the width fills
      {4500, 3000, {4320, 1240, 7440, 4960}},  // 300 x 200 pixels
      // The factor first: (7440 / 1333) * 1000 is 5581.39502 in single precision, where
      // 7440 * 1000 / 1333 would give 5581.39551.
      {1000, 1333, {5249.30273f, 0, 5581.39502f, 7440}},
  };
  // Worked numbers for the first case: a 3:2 picture fills the 7440 width, its height is 7440 *
  // 2000 / 3000 = 4960, and it is centred with top (7440 - 4960) / 2 = 1240. Upright, the sizes
  // swap and the left becomes 4320 + 1240 = 5560.
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
    const FramePlace place = FitInFrame(c.width, c.height);
    // This is exact float equality, so any change in the order of operations shows here.
    EXPECT_EQ(place.left, c.place.left);
    EXPECT_EQ(place.top, c.place.top);
    EXPECT_EQ(place.width, c.place.width);
    EXPECT_EQ(place.height, c.place.height);
  }
}

// From the cases: a key under 5 characters is the root, and the first two characters are the
// group. If characters 3 to 5 are "000" the key is a group heading; otherwise it is a piece whose
// number is taken from character 3 onward and trimmed.
TEST(NodeKeyTest, RootGroupHeadingsAndPieces) {
  using Kind = NodeKey::Kind;
  const struct {
    const char* key;
    Kind kind;
    const char* group;
    const char* number;
  } cases[] = {
      {"X", Kind::Root, "", ""},
      {"0712", Kind::Root, "", ""},  // shorter than 5 characters
      {"07000", Kind::Group, "07", ""},
      {"070001", Kind::Group, "07", ""},  // characters 3 to 5 decide
      {"07015", Kind::Piece, "07", "015"},
      {"0715A", Kind::Piece, "07", "15A"},
      {"0112345", Kind::Piece, "01", "1234"},  // at most 4 characters
      {"01 12 ", Kind::Piece, "01", "12"},     // blanks at the ends removed
      {"Ñá0Ü1", Kind::Piece, "Ñá", "0Ü1"},     // characters, not bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Keys are decoded from UTF-8, so "Ñá" counts as two characters, not four bytes.
    const NodeKey key = DecodeKey(QString::fromUtf8(c.key));
    EXPECT_EQ(key.kind, c.kind);
    EXPECT_EQ(key.group, QString::fromUtf8(c.group));
    EXPECT_EQ(key.number, QString::fromUtf8(c.number));
  }
}

TEST(CaptionsTest, PricesInTheUserLocaleTextAsStoredNullEmpty) {
  // The price format follows LC_ALL at the time of the call. Spanish groups thousands with "." and
  // uses "," for decimals.
  ScopedEnv all("LC_ALL", "es_ES.UTF-8");
  EXPECT_EQ(PriceCaption(1234.5), QString::fromUtf8("1.234,50 €"));
  EXPECT_EQ(PriceCaption(0.0), QString::fromUtf8("0,00 €"));
  // Prices show two decimals, rounded, so 1234567.891 shows as 1.234.567,89.
  EXPECT_EQ(PriceCaption(1234567.891), QString::fromUtf8("1.234.567,89 €"));
  // A null price and a null text both give an empty caption, while text is shown exactly as
  // stored.
  EXPECT_EQ(PriceCaption(Variant()), "");
  EXPECT_EQ(CaptionText(Variant()), "");
  EXPECT_EQ(CaptionText("1,20 x 0,80"), "1,20 x 0,80");
  // A second ScopedEnv on the same variable switches to British formatting for the rest of the
  // test.
  ScopedEnv english("LC_ALL", "en_GB.UTF-8");
  EXPECT_EQ(PriceCaption(1234.5), QString::fromUtf8("1,234.50 €"));
}

TEST(PhotographsTest, NamesBeginningWithTheNumberInEitherCaseSortedStably) {
  TempDrives drives;
  // TempDrives maps drive C to a temporary folder, so the Windows path given to Photographs
  // resolves into it.
  const fs::path folder = drives.Map('C') / "Yesaria" / "yesaria";
  // Only regular files with a .jpg extension in any case, whose names begin with the number
  // regardless of case, are listed. The .png and .jpeg files, "x012" and the folder 012dir.jpg are
  // not.
  for (const char* name :
       {"0120.jpg", "012.jpg", "0120b.JPG", "012a.Jpg", "012A.jpg", "15a.jpg", "15A_2.jpg",
        "012.png", "012.jpeg", "x012.jpg", "Ñ12b.JPG", "ñ12.jpg", "Ω7.jpg", "ω7b.jpg"})
    WriteFile(folder / name, "");
  fs::create_directories(folder / "012dir.jpg");

  const Photographs photographs("C:\\Yesaria\\yesaria\\");
  using Names = std::vector<std::string>;
  // Names are ordered without regard to case. "012.jpg" precedes "0120.jpg" because "." sorts
  // before "0", and "0120b.JPG" precedes "012A.jpg" because "0" sorts before "a".
  EXPECT_EQ(photographs.Beginning("012", 1000),
            (Names{"012.jpg", "0120.jpg", "0120b.JPG", "012A.jpg", "012a.Jpg"}));
  EXPECT_EQ(photographs.Beginning("0120", 1000), (Names{"0120.jpg", "0120b.JPG"}));
  EXPECT_EQ(photographs.Beginning("15A", 1000), (Names{"15a.jpg", "15A_2.jpg"}));
  // The second argument caps the count after sorting.
  EXPECT_EQ(photographs.Beginning("012", 2), (Names{"012.jpg", "0120.jpg"}));
  // Case folding covers letters outside ASCII: "Ñ12" finds "ñ12.jpg", and "ω7" finds "Ω7.jpg".
  EXPECT_EQ(photographs.Beginning(QString::fromUtf8("Ñ12"), 1000), (Names{"ñ12.jpg", "Ñ12b.JPG"}));
  EXPECT_EQ(photographs.Beginning(QString::fromUtf8("ω7"), 1000), (Names{"Ω7.jpg", "ω7b.jpg"}));
  EXPECT_TRUE(photographs.Beginning("013", 1000).empty());
  // A folder that does not exist gives no names rather than an error.
  EXPECT_TRUE(Photographs("C:\\Yesaria\\nowhere\\").Beginning("012", 1000).empty());
}

// The catalogue screen of a viewer whose data folder is C:\Yesaria.
class CatalogueScreenTest : public ::testing::Test {
 protected:
  // data_ depends on drives_, which is declared before it. The data folder is set before any Show,
  // and the credits file is in place before the form loads it.
  CatalogueScreenTest() : data_(drives_.Map('C') / "Yesaria") {
    runtime_.SetScreenSize(12000, 9000);
    program_.module1.DataFolder = "C:\\Yesaria";
    testing::WriteRtf(data_ / "Creditos" / "nombre.rtf", "Vaciados del taller.");
  }

  Form2& form() { return program_.form2(); }
  fs::path Photo(const std::string& name) const { return data_ / "yesaria" / name; }

  // The nodes' keys in the order they were added.
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    // Tree nodes are numbered from 1 to Count inclusive, in the order they were added.
    for (int i = 1; i <= form().TreeView1.Count(); ++i)
      keys.push_back(form().TreeView1.Node(i).Key().toStdString());
    return keys;
  }

  // The tree as text: each node's text followed by its children in brackets.
  std::string Outline() {
    auto* widget = form().TreeView1.findChild<QTreeWidget*>();
    // The lambda calls itself through a std::function captured by reference. A node without
    // children prints its text with no brackets, so a group without pieces shows as a plain name.
    std::function<std::string(QTreeWidgetItem*)> outline = [&](QTreeWidgetItem* item) {
      std::string text = item->text(0).toStdString();
      if (item->childCount() == 0) return text;
      text += "[";
      for (int i = 0; i < item->childCount(); ++i)
        text += (i ? "," : "") + outline(item->child(i));
      return text + "]";
    };
    std::string text;
    for (int i = 0; i < widget->topLevelItemCount(); ++i)
      text += outline(widget->topLevelItem(i));
    return text;
  }

  // Clicks the node with the text `text` as the visitor does, opening its group first.
  void ClickNode(const QString& text) {
    auto* widget = form().TreeView1.findChild<QTreeWidget*>();
    const auto items = widget->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    // An ASSERT in a helper returns from the helper only, so the calling test goes on and fails on
    // its later checks.
    ASSERT_EQ(items.size(), 1) << text.toStdString();
    // Every ancestor is expanded, so the item has a visible row to click.
    for (QTreeWidgetItem* parent = items[0]->parent(); parent; parent = parent->parent())
      parent->setExpanded(true);
    // Scrolling brings the row into the viewport, so the point clicked lies inside it.
    widget->scrollToItem(items[0]);
    // A real mouse click at the row's centre goes through the same path as a visitor's selection.
    Click(*widget->viewport(), widget->visualItemRect(items[0]).center());
  }

  // Holds the visibility of the image and frame and the state of the two paging labels, Label7
  // "Anterior" and Label8 "Siguiente".
  struct Page {
    bool image_visible, frame_visible;
    bool anterior_visible, anterior_enabled, siguiente_visible, siguiente_enabled;
  };
  // Index 0 is the first photograph place of each control array.
  Page PageState() {
    return {form().Image1(0).Visible(), form().Shape1(0).Visible(), form().Label7.Visible(),
            form().Label7.Enabled(),    form().Label8.Visible(),    form().Label8.Enabled()};
  }
  // The order is the number (Label6), the measures (Label2) and the price (Label4).
  std::array<QString, 3> Captions() {
    return {form().Label6.Caption(), form().Label2.Caption(), form().Label4.Caption()};
  }
  std::array<float, 4> ImagePlace() {
    const auto& image = form().Image1(0);
    return {image.Left(), image.Top(), image.Width(), image.Height()};
  }
  std::array<float, 4> FramePlace() {
    const auto& frame = form().Shape1(0);
    return {frame.Left(), frame.Top(), frame.Width(), frame.Height()};
  }
  // The colour in the middle of the photograph on display.
  QColor Shown() {
    // Tests compare this colour with Near rather than exactly, since JPEG compression shifts
    // colours slightly.
    return form().Image1(0).Picture().pixelColor(form().Image1(0).Picture().rect().center());
  }

  // Members are built top to bottom: the Spanish locale first, then the drives and data folder,
  // the recording UI installed by scoped_ui_, and the program on its runtime. They are destroyed
  // in reverse.
  ScopedEnv locale_{"LC_ALL", "es_ES.UTF-8"};
  TempDrives drives_;
  fs::path data_;
  platform::RecordingUi ui_;
  platform::ScopedUi scoped_ui_{ui_};
  forms::Runtime runtime_;
  Program program_{runtime_};
};

TEST_F(CatalogueScreenTest, TreeIsBuiltInCatalogueOrderWithOnlyTheRootExpanded) {
  // Rows stored out of order: the statement orders them by group and number.
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"07", "15A", "Metopa", "0,50 x 0,40", 95},
                                             {"09", "000", "Sin piezas"},
                                             {"03", "000", "Bustos"},
                                             {"07", "000", "Relieves"},
                                             {"03", "0102", "Venus"},
                                             {"07", "015", "Friso", "1,20 x 0,80", 1234.5},
                                             {"03", "101", "Apolo"},
                                         });
  // Show loads the table and builds the tree.
  form().Show();

  EXPECT_EQ(form().Data1.DatabaseName(), "C:\\Yesaria\\Moldbase.mdb");
  EXPECT_EQ(form().Data2.DatabaseName(), "C:\\Yesaria\\Moldbase.mdb");
  EXPECT_EQ(form().Data2.RecordSource(), "Pedido");
  // Numbers are text: "0102" comes before "101".
  EXPECT_EQ(Keys(), (std::vector<std::string>{"X", "03000", "030102", "03101", "07000", "07015",
                                              "0715A", "09000"}));
  // Each key joins the group and the number, so "03" with "0102" gives "030102". The titles become
  // the node texts under the root "Catálogo".
  EXPECT_EQ(Outline(),
            "Catálogo[Bustos[Venus,Apolo],Relieves[Friso,Metopa],Sin piezas]");  // a leaf
  // Only the root is expanded after loading; every group starts collapsed.
  EXPECT_TRUE(form().TreeView1.Node(1).Expanded());
  for (int i = 2; i <= form().TreeView1.Count(); ++i)
    EXPECT_FALSE(form().TreeView1.Node(i).Expanded()) << i;
  EXPECT_TRUE(form().TreeView1.Visible());
  EXPECT_TRUE(form().Label11.Visible());
  EXPECT_FALSE(form().Image1(0).Visible());
  EXPECT_FALSE(form().Shape1(0).Visible());
  // The form opens at the screen's top-left corner.
  EXPECT_EQ((std::array{form().Top(), form().Left()}), (std::array<float, 2>{0, 0}));
  EXPECT_EQ(form().RichTextBox1.FileName(), "C:\\Yesaria\\Creditos\\nombre.rtf");
  EXPECT_EQ(form().RichTextBox1.Text().trimmed(), "Vaciados del taller.");
  // A correct file raises no message box.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(CatalogueScreenTest, EmptyTableGivesTheRootAlone) {
  WriteCatalogue(data_ / "Moldbase.mdb", {});
  form().Show();
  // Even with no rows the root node exists and is expanded.
  EXPECT_EQ(Keys(), std::vector<std::string>{"X"});
  EXPECT_EQ(form().TreeView1.Node(1).Text(), "Catálogo");
  EXPECT_TRUE(form().TreeView1.Node(1).Expanded());
}

// A piece without its group heading and a key used twice are left out with a warning; the
// rest of the tree stands.
TEST_F(CatalogueScreenTest, RowsBreakingTheCatalogueRulesAreLeftOut) {
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"01", "000", "Bustos"},
                                             {"01", "101", "Apolo"},
                                             {"01", "101", "Apolo otra vez"},
                                             {"02", "201", "Huérfana"},
                                             {"03", "000", "Relieves"},
                                             {"03", "301", "Friso"},
                                         });
  ::testing::internal::CaptureStderr();
  form().Show();
  // Warnings go to stderr and are captured around Show only.
  const std::string warnings = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(Outline(), "Catálogo[Bustos[Apolo],Relieves[Friso]]");
  // The first 01101 row stays in the tree, as the outline shows "Apolo". The second is reported
  // with the collection's duplicate-key error.
  EXPECT_NE(warnings.find("catalogue row 01101 (under 01000) left out of the tree: Key is not "
                          "unique in collection"),
            std::string::npos)
      << warnings;
  // The orphan is reported together with the heading it looked for.
  EXPECT_NE(warnings.find("catalogue row 02201 (under 02000) left out of the tree: Element not "
                          "found"),
            std::string::npos)
      << warnings;
  // Broken rows produce warnings only, never a message box.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(CatalogueScreenTest, PiecePagesWithNoneOneAndThreePhotographs) {
  // Three pieces cover the paging cases: 015 has one photograph, 016 three, 017 none.
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"07", "000", "Relieves"},
                                             {"07", "015", "Friso", "1,20 x 0,80", 1234.5},
                                             {"07", "016", "Metopa", std::nullopt, 20},
                                             {"07", "017", "Sin fotos", "0,30", 12},
                                         });
  WriteJpeg(Photo("015.jpg"), 300, 200, Qt::red);
  WriteJpeg(Photo("016.jpg"), 200, 300, Qt::red);
  WriteJpeg(Photo("016b.jpg"), 100, 100, Qt::green);
  WriteJpeg(Photo("016c.JPG"), 300, 200, Qt::blue);
  form().Show();

  // One photograph, landscape: no paging entries.
  ClickNode("Friso");
  EXPECT_FALSE(form().Label11.Visible());
  // The captions show the number, the measures as stored and the price in the Spanish format.
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"015", "1,20 x 0,80", "1.234,50 €"}));
  // LastPicture is the index of the last photograph, so 0 means one photograph.
  EXPECT_EQ(program_.module1.LastPicture, 0);
  EXPECT_EQ(program_.module1.PictureNames[0], "015.jpg");
  EXPECT_EQ(ImagePlace(), (std::array<float, 4>{4320, 1240, 7440, 4960}));
  EXPECT_EQ(FramePlace(), ImagePlace());
  // Picture1's size is 15 times the photograph's 300 x 200 pixels.
  EXPECT_EQ(form().Picture1.Width(), 4500);
  EXPECT_EQ(form().Picture1.Height(), 3000);
  EXPECT_TRUE(Near(Shown(), Qt::red));
  auto state = PageState();
  EXPECT_TRUE(state.image_visible && state.frame_visible);
  EXPECT_FALSE(state.anterior_visible || state.siguiente_visible);

  // Three photographs: "Anterior" shown disabled, "Siguiente" enabled; a null measure.
  ClickNode("Metopa");
  // The null measure gives an empty caption, and the price 20 shows as "20,00 €".
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"016", "", "20,00 €"}));
  EXPECT_EQ(program_.module1.LastPicture, 2);
  EXPECT_EQ(program_.module1.CurrentPicture, 0);
  // The 200 x 300 photograph fills the height. Its width is 7440 * 200 / 300 = 4960 and its left
  // is 4320 + (7440 - 4960) / 2 = 5560.
  EXPECT_EQ(ImagePlace(), (std::array<float, 4>{5560, 0, 4960, 7440}));  // portrait
  state = PageState();
  EXPECT_TRUE(state.anterior_visible && !state.anterior_enabled);
  EXPECT_TRUE(state.siguiente_visible && state.siguiente_enabled);

  Click(form().Label7);  // disabled: nothing happens
  EXPECT_EQ(program_.module1.CurrentPicture, 0);
  // Each click on Siguiente advances CurrentPicture by one and shows that photograph.
  Click(form().Label8);
  EXPECT_EQ(program_.module1.CurrentPicture, 1);
  // 016b.jpg is 100 x 100, so it fills the whole square.
  EXPECT_EQ(ImagePlace(), (std::array<float, 4>{4320, 0, 7440, 7440}));  // square
  EXPECT_TRUE(Near(Shown(), Qt::green));
  state = PageState();
  EXPECT_TRUE(state.anterior_enabled && state.siguiente_enabled);
  Click(form().Label8);
  EXPECT_EQ(program_.module1.CurrentPicture, 2);
  EXPECT_TRUE(Near(Shown(), Qt::blue));
  EXPECT_FALSE(PageState().siguiente_enabled);
  Click(form().Label8);  // disabled at the last one
  EXPECT_EQ(program_.module1.CurrentPicture, 2);
  // Anterior steps back, and both labels are enabled between the two ends.
  Click(form().Label7);
  EXPECT_EQ(program_.module1.CurrentPicture, 1);
  state = PageState();
  EXPECT_TRUE(state.anterior_enabled && state.siguiente_enabled);
  Click(form().Label7);
  EXPECT_EQ(program_.module1.CurrentPicture, 0);
  EXPECT_FALSE(PageState().anterior_enabled);
  EXPECT_TRUE(Near(Shown(), Qt::red));

  // No photograph: four empty frames, empty captions, no paging entries.
  ClickNode("Sin fotos");
  // A piece with no photograph shows all four places, each with its frame and an empty picture.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(form().Image1(i).Visible() && form().Shape1(i).Visible()) << i;
    EXPECT_TRUE(form().Image1(i).Picture().isNull()) << i;
  }
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"", "", ""}));
  EXPECT_FALSE(form().Label7.Visible() || form().Label8.Visible());
  // Both mouse pointers are back at 0 once the page is filled.
  EXPECT_EQ(runtime_.MousePointer(), 0);
  EXPECT_EQ(form().TreeView1.MousePointer(), 0);
}

TEST_F(CatalogueScreenTest, RootAndGroupClicksClearThePage) {
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"07", "000", "Relieves"},
                                             {"07", "016", "Metopa", "0,50", std::nullopt},
                                         });
  WriteJpeg(Photo("016.jpg"), 30, 20, Qt::red);
  WriteJpeg(Photo("016b.jpg"), 30, 20, Qt::red);
  form().Show();

  // Each pass first shows a piece with two photographs, then clicks the root or the group and
  // checks that the page is cleared.
  for (const char* node : {"Catálogo", "Relieves"}) {
    SCOPED_TRACE(node);
    ClickNode("Metopa");
    EXPECT_EQ(Captions(), (std::array<QString, 3>{"016", "0,50", ""}));  // a null price
    EXPECT_TRUE(form().Label8.Visible());
    ClickNode(QString::fromUtf8(node));
    EXPECT_EQ(Captions(), (std::array<QString, 3>{"", "", ""}));
    EXPECT_FALSE(form().Label7.Visible() || form().Label8.Visible());
    // Only the root keeps the four empty picture places visible; a group hides them.
    const bool root = std::string(node) == "Catálogo";
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(form().Image1(i).Visible(), root) << i;  // empty pictures shown for the root
      EXPECT_FALSE(form().Shape1(i).Visible()) << i;
      EXPECT_TRUE(form().Image1(i).Picture().isNull()) << i;
    }
    // The introduction stays hidden after either click.
    EXPECT_FALSE(form().Label11.Visible());
  }
}

// Photographs go by number alone: 012 also shows those of 0120, and pieces of two groups with
// one number show the same ones. The page statement selects the piece by group and number.
TEST_F(CatalogueScreenTest, PhotographsAreFoundByNumberAlone) {
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"01", "000", "Bustos"},
                                             {"01", "012", "Apolo", "0,60", 100},
                                             {"01", "0120", "Apolo grande", "1,20", 200},
                                             {"02", "000", "Relieves"},
                                             {"02", "012", "Friso", "2,00", 300},
                                             {"07", "000", "Varios"},
                                             {"07", "15A", "Metopa", "0,40", 40},
                                         });
  for (const char* name : {"012.jpg", "0120.jpg", "0120b.jpg", "15a.JPG"})
    WriteJpeg(Photo(name), 40, 30, Qt::gray);
  form().Show();

  using Names = std::vector<std::string>;
  // Takes the PictureNames from index 0 to LastPicture, the names the current piece uses.
  auto names = [&] {
    const Module1& module1 = program_.module1;
    return Names(module1.PictureNames.begin(),
                 module1.PictureNames.begin() + module1.LastPicture + 1);
  };
  ClickNode("Apolo");
  // Number 012 finds every photograph whose name begins with it, those of 0120 included.
  EXPECT_EQ(names(), (Names{"012.jpg", "0120.jpg", "0120b.jpg"}));
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"012", "0,60", "100,00 €"}));
  ClickNode("Apolo grande");
  EXPECT_EQ(names(), (Names{"0120.jpg", "0120b.jpg"}));
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"0120", "1,20", "200,00 €"}));
  ClickNode("Friso");
  // Friso in group 02 also has number 012, so it shows Apolo's photographs, while its captions
  // come from its own row.
  EXPECT_EQ(names(), (Names{"012.jpg", "0120.jpg", "0120b.jpg"}));
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"012", "2,00", "300,00 €"}));
  ClickNode("Metopa");
  // "15A" finds "15a.JPG" because matching ignores case. With a single photograph, the Siguiente
  // label stays hidden.
  EXPECT_EQ(names(), Names{"15a.JPG"});
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"15A", "0,40", "40,00 €"}));
  EXPECT_FALSE(form().Label8.Visible());
}

// A portrait photograph that the camera stored on its side shows upright and counts as
// portrait; a large one is decoded at the size shown, measured by its natural size; one that
// cannot be decoded leaves the frame empty; a piece whose row the page statement does not find
// keeps empty captions.
TEST_F(CatalogueScreenTest, PhotographsAreShownUprightAtTheirSizeOrAsAnEmptyFrame) {
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"05", "000", "Fotos"},
                                             {"05", "501", "Girada", "1,00", 10},
                                             {"05", "502", "Grande", "2,00", 20},
                                             {"05", "503", "Rota", "3,00", 30},
                                             {"05", "54 ", "Con blanco", "4,00", 40},
                                         });
  // The photograph is stored on its side as 400 x 200, so upright it is 200 x 400.
  WriteTurnedJpeg(Photo("501.jpg"), 400, 200);
  WriteJpeg(Photo("502.jpg"), 1600, 1200, Qt::blue);
  WriteFile(Photo("503.jpg"), "not a photograph");
  WriteJpeg(Photo("54.jpg"), 30, 30, Qt::red);
  form().Show();

  ClickNode("Girada");
  // The upright size times 15: 200 x 400 pixels give 3000 x 6000.
  EXPECT_EQ(form().Picture1.Width(), 3000);
  EXPECT_EQ(form().Picture1.Height(), 6000);
  // Portrait: the width is 7440 * 200 / 400 = 3720 and the left is 4320 + (7440 - 3720) / 2 =
  // 6180.
  EXPECT_EQ(ImagePlace(), (std::array<float, 4>{6180, 0, 3720, 7440}));
  EXPECT_EQ(form().Image1(0).Picture().size(), QSize(200, 400));

  ClickNode("Grande");
  // Picture1 keeps the natural width, 1600 * 15 = 24000.
  EXPECT_EQ(form().Picture1.Width(), 24000);
  // A 4:3 landscape: the height is 7440 * 1200 / 1600 = 5580 and the top is (7440 - 5580) / 2 =
  // 930.
  EXPECT_EQ(ImagePlace(), (std::array<float, 4>{4320, 930, 7440, 5580}));
  // The decoded image has the shown size in pixels: 7440 / 15 = 496 by 5580 / 15 = 372.
  EXPECT_EQ(form().Image1(0).Picture().size(), QSize(496, 372));
  EXPECT_TRUE(Near(Shown(), Qt::blue));

  ClickNode("Rota");
  // The captions still come from the row when the photograph cannot be decoded.
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"503", "3,00", "30,00 €"}));
  EXPECT_TRUE(form().Shape1(0).Visible());
  // With no picture to fit, the frame takes the whole square.
  EXPECT_EQ(FramePlace(), (std::array<float, 4>{4320, 0, 7440, 7440}));
  EXPECT_TRUE(form().Image1(0).Picture().isNull());

  ClickNode("Con blanco");  // key "0554 ": the number "54" finds no row stored as "54 "
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"", "", ""}));
  // The photograph is still found by the trimmed number "54".
  EXPECT_TRUE(Near(Shown(), Qt::red));
  // A broken photograph raises no message box.
  EXPECT_TRUE(ui_.messages.empty());
}

// Leaving with "Salir" keeps the page; coming back rebuilds the tree from the file as it is
// now, collapsed again, with the introduction in front.
TEST_F(CatalogueScreenTest, ReturningToTheScreenRebuildsAndCollapsesTheTree) {
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"07", "000", "Relieves"},
                                             {"07", "015", "Friso", "1,20", 5},
                                         });
  WriteJpeg(Photo("015.jpg"), 30, 20, Qt::red);
  form().Show();
  // Clicking a piece expands its group, which is node 2.
  ClickNode("Friso");
  EXPECT_TRUE(form().TreeView1.Node(2).Expanded());

  // Label9 is "Salir". It hides the form without clearing the page.
  Click(form().Label9);
  EXPECT_FALSE(form().isVisible());
  EXPECT_TRUE(form().Image1(0).Visible()) << "the page stays while hidden";

  // The file is rewritten while the form is hidden, with one piece added.
  WriteCatalogue(data_ / "Moldbase.mdb", {
                                             {"07", "000", "Relieves"},
                                             {"07", "015", "Friso", "1,20", 5},
                                             {"07", "016", "Metopa", "0,50", 7},
                                         });
  // Showing the form again reloads the file: the new Metopa appears and the groups are collapsed.
  form().Show();
  EXPECT_EQ(Outline(), "Catálogo[Relieves[Friso,Metopa]]");
  EXPECT_TRUE(form().TreeView1.Node(1).Expanded());
  EXPECT_FALSE(form().TreeView1.Node(2).Expanded());
  EXPECT_TRUE(form().Label11.Visible());
  EXPECT_FALSE(form().Image1(0).Visible() || form().Shape1(0).Visible());
  EXPECT_EQ(Captions(), (std::array<QString, 3>{"015", "1,20", "5,00 €"}))
      << "activation resets only the tree, the introduction and the photograph";
}

// A file that cannot be read is reported once, in Spanish and under the program's caption: not
// again by the activation that follows the load, nor by later ones while it stays unreadable.
// A table that is missing is named.
TEST_F(CatalogueScreenTest, MissingDatabaseIsReportedOnceAndTheTreeHoldsItsRoot) {
  // Show, Hide, Show: the second activation finds the file still missing and must not report it
  // again.
  form().Show();
  form().Hide();
  form().Show();
  ASSERT_EQ(ui_.messages.size(), 1u);
  // The message names the full Windows path of the expected file.
  EXPECT_EQ(ui_.messages[0].text, "No se encuentra el archivo 'C:\\Yesaria\\Moldbase.mdb'.");
  EXPECT_EQ(ui_.messages[0].caption, QCoreApplication::applicationName().toStdString());
  // Without a file, the tree keeps its root and stays visible.
  EXPECT_EQ(Keys(), std::vector<std::string>{"X"});
  EXPECT_TRUE(form().TreeView1.Visible());

  form().Hide();
  // A file holding only CatalogueTables()[1] lacks the catalogo table.
  WriteFile(data_ / "Moldbase.mdb",
            tools::jet4::WriteDatabase({tools::CatalogueTables()[1]}, 45000));
  form().Show();
  // The new error gets a message of its own, which names the missing table.
  ASSERT_EQ(ui_.messages.size(), 2u);
  EXPECT_NE(ui_.messages[1].text.find("tabla o consulta de entrada 'catalogo'"), std::string::npos)
      << ui_.messages[1].text;
}

TEST_F(CatalogueScreenTest, ScreenshotWithAPieceShown) {
  WriteCatalogue(data_ / "Moldbase.mdb",
                 {
                     {"07", "000", "Relieves"},
                     {"07", "015", "Friso del Partenón", "1,20 x 0,80", 1234.5},
                     {"07", "016", "Metopa"},
                 });
  // A light 900 x 600 picture with a darker 500 x 300 rectangle in the middle, so the centre and a
  // corner of the shown photograph differ in colour.
  QImage photo(900, 600, QImage::Format_RGB32);
  photo.fill(QColor(200, 190, 170));
  for (int y = 150; y < 450; ++y)
    for (int x = 200; x < 700; ++x)
      photo.setPixelColor(x, y, QColor(120, 90, 60));
  // Photo("") ends with a separator, so its parent_path is the photographs folder itself.
  // QImage::save does not create folders, so the folder is made first.
  fs::create_directories(Photo("").parent_path());
  ASSERT_TRUE(photo.save(QString::fromStdString(Photo("015.jpg").string()), "JPG"));
  WriteJpeg(Photo("015b.jpg"), 400, 600, Qt::gray);
  form().Show();
  ClickNode(QString::fromUtf8("Friso del Partenón"));

  // grab renders the form offscreen. The image is saved for inspection and then sampled.
  const QImage shot = form().grab().toImage();
  shot.save(QString::fromStdString((testing::ScreenshotFolder() / "Form2_piece.png").string()));
  const QRect frame = form().Image1(0).geometry();
  // The centre of the frame falls inside the dark rectangle.
  EXPECT_TRUE(Near(shot.pixelColor(frame.center()), QColor(120, 90, 60)));
  // A point 20 pixels inside the frame's corner shows the light background, so the photograph
  // covers its place from the corner.
  EXPECT_TRUE(Near(shot.pixelColor(frame.left() + 20, frame.top() + 20), QColor(200, 190, 170)));
}

}  // namespace
}  // namespace viewer
