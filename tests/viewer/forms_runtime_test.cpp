// The forms runtime on its own: number formatting, pictures, file listing, the keyed tree,
// labels, the rich-text box, the timer and the activation of screens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImageWriter>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include "tests/corpus.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/file_listing.h"
#include "viewer/shell/forms/form.h"
#include "viewer/shell/forms/image.h"
#include "viewer/shell/forms/label.h"
#include "viewer/shell/forms/number_format.h"
#include "viewer/shell/forms/picture.h"
#include "viewer/shell/forms/picture_box.h"
#include "viewer/shell/forms/rich_text_box.h"
#include "viewer/shell/forms/runtime.h"
#include "viewer/shell/forms/shape.h"
#include "viewer/shell/forms/timer.h"
#include "viewer/shell/forms/tree_view.h"
#include "viewer/shell/forms/twips.h"

namespace viewer::forms {
namespace {

using testing::Click;
using testing::ScopedEnv;
using testing::TempDrives;
using testing::WriteFile;
using testing::WriteJpeg;
using testing::WriteRtf;
using testing::WriteTurnedJpeg;

// The pattern groups digits with its commas and always shows two decimals; the locale supplies
// both separators, so the same pattern gives "1.234,50" in Spanish and "1,234.50" in C. Only the
// number changes with the locale: the " €" suffix is copied as written.
TEST(NumberFormatTest, PricePatternInSpanishAndCLocales) {
  const QLocale spanish("es_ES");
  const struct {
    double value;
    QLocale locale;
    const char* expected;
  } cases[] = {
      {1234.5, spanish, "1.234,50 €"},
      {0, spanish, "0,00 €"},
      {1234567.891, spanish, "1.234.567,89 €"},
      {12.5, spanish, "12,50 €"},
      {999.995, spanish, "1.000,00 €"},  // rounding carries into the thousands
      {2.675, spanish, "2,68 €"},        // rounded as written, half away from zero
      {-1234.5, spanish, "-1.234,50 €"},
      {-0.001, spanish, "0,00 €"},  // no sign on a value that rounds to zero
      {1234.5, QLocale::c(), "1,234.50 €"},
  };
  // Each value is formatted with its own locale. The value is streamed on failure so the failing
  // case can be identified.
  for (const auto& c : cases) {
    EXPECT_EQ(FormatNumber(c.value, "###,###,##0.00 €", c.locale), QString::fromUtf8(c.expected))
        << c.value;
  }
  // "#" places are optional. "0.##" drops the unneeded second decimal and, with no comma in the
  // pattern, does not group 1234. "#,##0.#" on 7 leaves no fractional digit, so no decimal point
  // is printed either.
  EXPECT_EQ(FormatNumber(1234.5, "0.##", spanish), "1234,5");
  EXPECT_EQ(FormatNumber(7, "#,##0.#", spanish), "7");
}

// The order is LC_ALL, then LC_NUMERIC, then LANG. An empty LC_NUMERIC counts as unset and falls
// to LANG. A "@euro" modifier is still read as Spanish. "C", or nothing set at all, gives the
// point.
TEST(NumberFormatTest, LocaleComesFromLcNumericThenLang) {
  const struct {
    std::optional<std::string> lc_all, lc_numeric, lang;
    QString decimal_point;
  } cases[] = {
      {std::nullopt, "es_ES.UTF-8", "en_US.UTF-8", ","},
      {std::nullopt, std::nullopt, "es_ES.UTF-8", ","},
      {std::nullopt, "", "es_ES@euro", ","},
      {std::nullopt, "en_US.UTF-8", "es_ES.UTF-8", "."},
      {"en_GB.UTF-8", "es_ES.UTF-8", "es_ES.UTF-8", "."},
      {std::nullopt, std::nullopt, std::nullopt, "."},
      {std::nullopt, "C", "es_ES.UTF-8", "."},
  };
  // The three guards are declared in this order and destroyed in reverse at the end of each
  // iteration, so each case starts from the variables it lists. The cases use nullopt for a
  // variable that is absent.
  for (const auto& c : cases) {
    ScopedEnv all("LC_ALL", c.lc_all);
    ScopedEnv numeric("LC_NUMERIC", c.lc_numeric);
    ScopedEnv lang("LANG", c.lang);
    EXPECT_EQ(UserNumericLocale().decimalPoint(), c.decimal_point)
        << c.lc_numeric.value_or("-") << " " << c.lang.value_or("-");
  }
  // This repeats the price pattern through UserNumericLocale itself, not an explicit QLocale, to
  // show the environment reaches FormatNumber. LC_ALL is absent here, so LC_NUMERIC decides.
  ScopedEnv all("LC_ALL", std::nullopt);
  ScopedEnv numeric("LC_NUMERIC", "es_ES.UTF-8");
  EXPECT_EQ(FormatNumber(1234.5, "###,###,##0.00 €", UserNumericLocale()),
            QString::fromUtf8("1.234,50 €"));
}

// The pictures are written under "Fotos" with mixed-case names, and the loads then use other
// cases, so the drive lookup is matched without regard to case.
TEST(PictureTest, LoadsUprightAndGivesEmptyPicturesForWhatCannotBeRead) {
  TempDrives drives;
  const auto c = drives.Map('C');
  WriteJpeg(c / "Fotos" / "Plain.jpg", 40, 20, Qt::red);
  WriteTurnedJpeg(c / "Fotos" / "turned.jpg", 40, 20);
  WriteFile(c / "Fotos" / "broken.jpg", "not a picture");

  // "plain.JPG" under "fotos" finds "Plain.jpg" under "Fotos".
  EXPECT_EQ(LoadPicture("C:\\fotos\\plain.JPG").size(), QSize(40, 20));
  // The turned JPEG is written 40 wide and 20 high, but it loads 20 by 40, standing upright.
  EXPECT_EQ(LoadPicture("C:\\Fotos\\turned.jpg").size(), QSize(20, 40));
  // Each of these fails the same quiet way, with a null image and no error: an empty path, a
  // missing file, bytes that are not a JPEG, and a drive letter that was never mapped.
  EXPECT_TRUE(LoadPicture("").isNull());
  EXPECT_TRUE(LoadPicture("C:\\Fotos\\missing.jpg").isNull());
  EXPECT_TRUE(LoadPicture("C:\\Fotos\\broken.jpg").isNull());
  EXPECT_TRUE(LoadPicture("Q:\\Fotos\\plain.jpg").isNull());
}

// The names come back in byte order of their full names. "012.jpg" precedes "0120.jpg" because '.'
// sorts before '0', and "0120" precedes "012b" because '0' sorts before 'b'. The extension matches
// without regard to case.
TEST(FileListingTest, FirstAndNextGiveMatchingNamesThenEmptyText) {
  TempDrives drives;
  const auto c = drives.Map('C');
  for (const char* name : {"0120.jpg", "012.jpg", "012b.JPG", "013.jpg", "012.txt"}) {
    WriteFile(c / "Yesaria" / "yesaria" / name, "x");
  }
  // A folder whose name fits the pattern is not listed; only files are.
  std::filesystem::create_directories(c / "Yesaria" / "yesaria" / "012folder.jpg");
  FileListing listing;
  EXPECT_EQ(listing.First("C:\\Yesaria\\yesaria\\012*.jpg"), "012.jpg");
  EXPECT_EQ(listing.Next(), "0120.jpg");
  EXPECT_EQ(listing.Next(), "012b.JPG");
  // Past the last match, Next keeps returning empty text instead of failing or wrapping.
  EXPECT_EQ(listing.Next(), "");
  EXPECT_EQ(listing.Next(), "");
  // A pattern with no match gives empty text from First, and so does a folder that does not exist.
  EXPECT_EQ(listing.First("C:\\Yesaria\\yesaria\\999*.jpg"), "");
  EXPECT_EQ(listing.First("C:\\Nowhere\\*.jpg"), "");
}

// The families asked for are swapped for metric-compatible Liberation faces, so text measures as
// it did in the layout.
TEST(AppearanceTest, LayoutFontsFindTheirMetricTwins) {
  EXPECT_EQ(QFontInfo(ScreenFont("Times New Roman", 24, kBold)).family(), "Liberation Serif");
  EXPECT_EQ(QFontInfo(ScreenFont("Arial", 12, kBold)).family(), "Liberation Sans");
  // 9.75 points at 96 dots per inch is 9.75 × 4 / 3 = 13 pixels. The style flags combine with |.
  const QFont font = ScreenFont("Arial", 9.75, kBold | kItalic | kUnderline);
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());
  EXPECT_TRUE(font.underline());
  EXPECT_EQ(ScreenFont("Arial", 8.25, kRegular).weight(), QFont::Normal);
}

// A screen with nothing on it, counting its events.
class CountingForm : public Form {
 public:
  // The design size is 3000 by 2000 twips. The two counters are bumped from the Load and Activate
  // signals, so the tests can count how often each fires.
  explicit CountingForm(Runtime& runtime) : Form(runtime) {
    Design("test", Qt::white, 3000, 2000);
    connect(this, &Form::Load, [this] { ++loads; });
    connect(this, &Form::Activate, [this] { ++activations; });
  }
  int loads = 0;
  int activations = 0;
};

// Load fires on the first Show only. Activate fires each time the screen becomes the runtime's
// active form.
TEST(FormTest, LoadOnceActivateWhenComingFromAnotherScreen) {
  Runtime runtime;
  CountingForm a(runtime), b(runtime);

  a.Show();
  EXPECT_EQ(a.loads, 1);
  EXPECT_EQ(a.activations, 1);
  a.Show();  // already active: nothing new
  EXPECT_EQ(a.activations, 1);

  b.Show();
  EXPECT_EQ(b.activations, 1);
  EXPECT_EQ(runtime.ActiveForm(), &b);
  // Hiding the active screen hands activation back to the one shown before it.
  b.Hide();  // a is uncovered
  EXPECT_EQ(a.activations, 2);
  EXPECT_EQ(runtime.ActiveForm(), &a);

  b.Show();  // shown again: Activate, not Load
  EXPECT_EQ(b.loads, 1);
  EXPECT_EQ(b.activations, 2);

  // Clicking an inactive screen activates it. A second click on the already active screen adds
  // nothing.
  Click(a);  // the visitor clicks into the screen behind
  EXPECT_EQ(a.activations, 3);
  EXPECT_EQ(runtime.ActiveForm(), &a);
  Click(a);
  EXPECT_EQ(a.activations, 3);

  // Focus coming back from another program is the window system's business, not an Activate.
  QEvent activate(QEvent::WindowActivate);
  // A window-system activation sent straight to b changes neither its count nor the runtime's
  // active form.
  QCoreApplication::sendEvent(&b, &activate);
  EXPECT_EQ(b.activations, 2);
  EXPECT_EQ(runtime.ActiveForm(), &a);
}

// At 12000 by 9000 twips mapped onto an 800 by 600 display, each pixel is 15 twips.
TEST(FormTest, PlaceInTwipsAndAFramelessScreenOverTheWholeDisplay) {
  Runtime runtime;
  runtime.SetScreenSize(12000, 9000);
  CountingForm form(runtime);
  EXPECT_EQ(form.Width(), 3000);
  // Before any placement the form is centred: (12000 − 3000) / 2 = 4500.
  EXPECT_EQ(form.Left(), 4500);  // centred until placed
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  form.SetTop(0);
  form.SetLeft(0);
  form.SetHeight(runtime.ScreenHeight());
  form.SetWidth(runtime.ScreenWidth());
  form.Show();
  // The form becomes frameless only once it is placed at 0,0 covering the whole display and then
  // shown.
  EXPECT_TRUE(form.windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(form.geometry(), QRect(0, 0, 800, 600));
  EXPECT_TRUE(form.isVisible());
}

// Mouse pointer 11 maps to the wait cursor.
TEST(RuntimeTest, EndStopsTheProgramAndThePointerIsApplicationWide) {
  Runtime runtime;
  EXPECT_FALSE(runtime.Ended());
  runtime.SetMousePointer(11);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // The pointer is set twice and then cleared once, and no override cursor remains, so repeated
  // settings do not stack.
  runtime.SetMousePointer(11);
  runtime.SetMousePointer(0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  runtime.End();
  EXPECT_TRUE(runtime.Ended());
}

// Place takes left, top, width and height in twips.
TEST(LabelTest, FitsItsTextAndRaisesClickOnlyWhileEnabled) {
  Runtime runtime;
  CountingForm form(runtime);
  Label label(&form);
  label.Place(1320, 600, 60, 285);
  label.setFont(ScreenFont("Arial", 12, kBold | kUnderline));
  // With fitting on, the width follows the caption: zero with no caption, then the caption's pixel
  // advance in twips, wider than the 60 placed.
  label.SetFits(true);
  EXPECT_EQ(label.Width(), 0) << "no text, no width";
  label.SetCaption("0715A");
  EXPECT_EQ(label.Left(), 1320);
  EXPECT_GT(label.Width(), 600);
  EXPECT_EQ(label.Width(), ToTwips(label.fontMetrics().horizontalAdvance("0715A")));
  // 1320 twips / 15 = 88 pixels.
  EXPECT_EQ(label.geometry().left(), 88);
  form.Show();

  int clicks = 0;
  QObject::connect(&label, &Label::Click, [&] { ++clicks; });
  Click(label);
  EXPECT_EQ(clicks, 1);
  label.SetEnabled(false);
  Click(label);
  EXPECT_EQ(clicks, 1);
  label.SetEnabled(true);
  // The press and release are sent separately so the release lands outside the label. A click
  // needs both on the label, so the count stays at 1.
  QTest::mousePress(&label, Qt::LeftButton, {}, label.rect().center());
  QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(-5, -5));  // released outside
  EXPECT_EQ(clicks, 1);
}

// A picture file is measured by its header, upright, and decoded at the size asked; a picture
// box takes the natural size of a picture decoded smaller.
TEST(PictureTest, PictureFileMeasuresFirstAndDecodesAtTheSizeAsked) {
  // Here PictureFile, not LoadPicture, reads the same kinds of files: one wide, one turned, one
  // broken.
  TempDrives drives;
  const auto c = drives.Map('C');
  WriteJpeg(c / "Fotos" / "wide.jpg", 400, 200, Qt::red);
  WriteTurnedJpeg(c / "Fotos" / "turned.jpg", 400, 200);
  WriteFile(c / "Fotos" / "broken.jpg", "not a picture");

  // NaturalSize comes from the header, with the turn applied. Read scales to the size asked, but
  // never above natural size; an empty QSize gives natural size.
  PictureFile wide("C:\\fotos\\WIDE.jpg");
  EXPECT_EQ(wide.NaturalSize(), QSize(400, 200));
  const QImage small = wide.Read(QSize(100, 50));
  EXPECT_EQ(small.size(), QSize(100, 50));
  EXPECT_TRUE(testing::Near(small.pixelColor(50, 25), Qt::red));

  PictureFile turned("C:\\Fotos\\turned.jpg");
  EXPECT_EQ(turned.NaturalSize(), QSize(200, 400));
  EXPECT_EQ(turned.Read(QSize(50, 100)).size(), QSize(50, 100));
  EXPECT_EQ(PictureFile("C:\\Fotos\\turned.jpg").Read(QSize()).size(), QSize(200, 400));
  EXPECT_EQ(PictureFile("C:\\Fotos\\wide.jpg").Read(QSize(800, 400)).size(), QSize(400, 200))
      << "never larger than natural";

  // An empty path, a missing file and an unreadable file all give an empty natural size and a null
  // image.
  for (const char* path : {"", "C:\\Fotos\\missing.jpg", "C:\\Fotos\\broken.jpg"}) {
    PictureFile none(path);
    EXPECT_TRUE(none.NaturalSize().isEmpty()) << path;
    EXPECT_TRUE(none.Read(QSize(10, 10)).isNull()) << path;
  }

  Runtime runtime;
  CountingForm form(runtime);
  PictureBox box(&form);
  // The natural size wins over the decoded image's size: 400 × 15 = 6000 and 200 × 15 = 3000
  // twips, not the 100 by 50 pixels decoded.
  box.SetPicture(small, wide.NaturalSize());
  EXPECT_EQ((std::array{box.Width(), box.Height()}), (std::array<float, 2>{6000, 3000}));
  // With a missing file's empty natural size, the box shrinks to zero, unlike SetPicture with an
  // image alone.
  box.SetPicture(QImage(), PictureFile("C:\\Fotos\\missing.jpg").NaturalSize());
  EXPECT_EQ((std::array{box.Width(), box.Height()}), (std::array<float, 2>{0, 0}));
}

// A JPEG of `width` by `height` whose frame header then claims `claimed_width` by
// `claimed_height`: a few hundred bytes that would make a decoder allocate for the claimed size.
std::string JpegClaiming(int width, int height, bool progressive, int claimed_width,
                         int claimed_height) {
  // The image is encoded as a real JPEG in memory, either baseline (SOF0) or progressive (SOF2) as
  // asked.
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  std::string jpeg = bytes.toStdString();
  // After the start-of-frame marker come a two-byte length and a one-byte sample precision. The
  // two-byte height follows at offset 5 and the two-byte width at offset 7, each big-endian.
  const std::size_t frame = jpeg.find(progressive ? "\xFF\xC2" : "\xFF\xC0");
  // Empty text means the marker was not found. The caller asserts against this.
  if (frame == std::string::npos) return {};
  jpeg[frame + 5] = static_cast<char>(claimed_height >> 8);
  jpeg[frame + 6] = static_cast<char>(claimed_height & 0xFF);
  jpeg[frame + 7] = static_cast<char>(claimed_width >> 8);
  jpeg[frame + 8] = static_cast<char>(claimed_width & 0xFF);
  return jpeg;
}

// A photograph whose header claims more pixels than any camera makes, or a progressive one
// whose decoding would buffer hundreds of megabytes, is left undecoded as a broken one is;
// a small progressive one still decodes.
TEST(PictureTest, PicturesClaimingTooMuchAreNotDecoded) {
  // Every file really holds 64 by 32 pixels; only the claimed size differs. 20000 × 20000 is 400
  // million pixels, and the progressive 10000 × 10000 is 100 million. "small.jpg" claims its true
  // size.
  TempDrives drives;
  const auto c = drives.Map('C');
  struct Case {
    const char* name;
    bool progressive;
    int claimed_width, claimed_height;
    bool decoded;
  } cases[] = {
      {"huge.jpg", false, 20000, 20000, false},
      {"deep.jpg", true, 10000, 10000, false},
      {"small.jpg", true, 64, 32, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const std::string jpeg = JpegClaiming(64, 32, k.progressive, k.claimed_width, k.claimed_height);
    ASSERT_FALSE(jpeg.empty());
    WriteFile(c / "Fotos" / k.name, jpeg);
    PictureFile picture("C:\\Fotos\\" + std::string(k.name));
    // A refused file behaves like a broken one: empty natural size and a null read.
    EXPECT_EQ(picture.NaturalSize().isEmpty(), !k.decoded);
    EXPECT_EQ(picture.Read(QSize(40, 20)).isNull(), !k.decoded);
  }
}

TEST(PictureControlsTest, PictureBoxTakesNaturalSizeImageStretchesShapeIsAnOutline) {
  Runtime runtime;
  CountingForm form(runtime);
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(Qt::red);

  // The placed 1215 by 495 is overridden by the picture's own 40 by 30 pixels, that is 600 by 450
  // twips.
  PictureBox box(&form);
  box.Place(9720, 5520, 1215, 495);
  box.SetPicture(picture);
  EXPECT_EQ((std::array{box.Left(), box.Top(), box.Width(), box.Height()}),
            (std::array<float, 4>{9720, 5520, 600, 450}));
  box.SetPicture(QImage());
  EXPECT_EQ(box.Width(), 600) << "an empty picture leaves the size";

  // An Image keeps its placed size and stretches the picture into it. 1500 by 300 twips is 100 by
  // 20 pixels, and the far corner is still red.
  Image image(&form);
  image.Place(0, 0, 1500, 300);
  image.SetPicture(picture);
  const QImage stretched = image.grab().toImage();
  EXPECT_EQ(stretched.size(), QSize(100, 20));
  EXPECT_TRUE(testing::Near(stretched.pixelColor(99, 19), Qt::red));

  // The 300-twip square is 20 by 20 pixels. With a border 3 pixels wide, columns 0 to 2 and 17 to
  // 19 are drawn, and the inside stays transparent.
  Shape shape(&form);
  shape.Place(0, 0, 300, 300);
  shape.SetBorderWidth(3);
  QImage drawn(20, 20, QImage::Format_ARGB32);
  drawn.fill(Qt::transparent);
  shape.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(drawn.pixelColor(2, 10).alpha(), 255);
  EXPECT_EQ(drawn.pixelColor(17, 10).alpha(), 255);
  EXPECT_EQ(drawn.pixelColor(3, 10).alpha(), 0) << "inside the outline";
  EXPECT_EQ(drawn.pixelColor(10, 10).alpha(), 0);
}

// Add takes the relative's key (empty for a root), the new key and the text. Node indices start at
// 1 and follow the order of adding.
TEST(TreeViewTest, KeyedNodesInTheOrderAdded) {
  Runtime runtime;
  CountingForm form(runtime);
  TreeView tree(&form);
  tree.Place(0, 0, 3000, 2000);
  tree.Add("", "X", "Catálogo");
  tree.Add("X", "07000", "Relieves");
  tree.Add("07000", "07015", "Friso");
  EXPECT_EQ(tree.Count(), 3);
  EXPECT_EQ(tree.Node(1).Key(), "X");
  EXPECT_EQ(tree.Node(3).Text(), "Friso");

  // A relative key that was never added fails, as does a key already in use. Neither failure adds
  // a node.
  try {
    tree.Add("08000", "08001", "Sin grupo");
    ADD_FAILURE() << "a missing relative must fail";
  } catch (const TreeError& error) {
    EXPECT_EQ(error.Message(), "Element not found");
  }
  try {
    tree.Add("X", "07015", "Otra vez");
    ADD_FAILURE() << "a used key must fail";
  } catch (const TreeError& error) {
    EXPECT_EQ(error.Message(), "Key is not unique in collection");
  }
  EXPECT_EQ(tree.Count(), 3);

  tree.Node(1).SetExpanded(true);
  EXPECT_TRUE(tree.Node(1).Expanded());
  EXPECT_FALSE(tree.Node(2).Expanded());

  form.Show();
  TreeNode* clicked = nullptr;
  QObject::connect(&tree, &TreeView::NodeClick, [&](TreeNode& node) { clicked = &node; });
  // The click is sent to the inner QTreeWidget's viewport at the centre of the first child's row,
  // which is "07000".
  auto* widget = tree.findChild<QTreeWidget*>();
  const QRect row = widget->visualItemRect(widget->topLevelItem(0)->child(0));
  Click(*widget->viewport(), row.center());
  ASSERT_NE(clicked, nullptr);
  EXPECT_EQ(clicked->Key(), "07000");

  // Keys that select another node choose it as a click does; keys that select nothing new
  // (the right arrow opening a group) choose nothing.
  struct Step {
    Qt::Key key;
    const char* chosen;  // nullptr: no node chosen
  } steps[] = {{Qt::Key_Up, "X"},
               {Qt::Key_Down, "07000"},
               {Qt::Key_Right, nullptr},
               {Qt::Key_Down, "07015"},
               {Qt::Key_Home, "X"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.key);
    clicked = nullptr;
    QTest::keyClick(widget, step.key);
    if (step.chosen) {
      ASSERT_NE(clicked, nullptr);
      EXPECT_EQ(clicked->Key(), step.chosen);
    } else {
      EXPECT_EQ(clicked, nullptr);
    }
  }

  // A title wider than the tree is shown whole, reached by scrolling, and is its node's tip.
  const QString title = "Friso del Partenón con las Panateneas, lado norte, bloques I a XLVII";
  // "07016" is the second child of "07000".
  tree.Add("07000", "07016", title);
  widget->expandAll();
  QTreeWidgetItem* item = widget->topLevelItem(0)->child(0)->child(1);
  // Events are processed so the header sizes its column before the width checks.
  QApplication::processEvents();
  EXPECT_GE(widget->header()->sectionSize(0), widget->fontMetrics().horizontalAdvance(title));
  EXPECT_GT(widget->header()->sectionSize(0), widget->viewport()->width());
  EXPECT_TRUE(widget->horizontalScrollBar()->isVisible());
  EXPECT_EQ(item->toolTip(0), title);

  // Clear removes every node and releases their keys, so "X" can be added again.
  tree.Clear();
  EXPECT_EQ(tree.Count(), 0);
  tree.Add("", "X", "Catálogo");  // keys are free again
  EXPECT_EQ(tree.Node(1).Key(), "X");
}

// FileName returns exactly the text set, case included, while the file itself is found without
// regard to case.
TEST(RichTextBoxTest, FileNameReadsBackAsSetAndAMissingFileLeavesTheBoxEmpty) {
  TempDrives drives;
  WriteRtf(drives.Map('C') / "Yesaria" / "Creditos" / "doc1.rtf", "Primera pagina");
  Runtime runtime;
  CountingForm form(runtime);
  RichTextBox box(&form);

  const std::string other_case = "C:\\YESARIA\\creditos\\DOC1.RTF";
  box.SetFileName(other_case);
  EXPECT_EQ(box.FileName(), other_case);
  EXPECT_EQ(box.Text(), "Primera pagina\n");

  // For a missing file the name is still kept, and the box is left empty, apart from possible
  // whitespace.
  box.SetFileName("C:\\Yesaria\\Creditos\\doc9.rtf");
  EXPECT_EQ(box.FileName(), "C:\\Yesaria\\Creditos\\doc9.rtf");
  EXPECT_TRUE(box.Text().trimmed().isEmpty());

  // Only the Word licence check that follows reads the corpus; the checks above use a file this
  // test writes.
  REQUIRE_CORPUS();
  const auto f = drives.Map('F');
  std::filesystem::copy_file(tests::CorpusFolder() / "rtf" / "word2003_licencia_es.rtf",
                             f / "Licencia.rtf");
  box.SetFileName("F:\\LICENCIA.RTF");
  EXPECT_TRUE(box.Text().contains("Contrato de Licencia")) << box.Text().left(200).toStdString();
}

// Ticks need both a true Enabled and a nonzero interval. Elapse forces one check without waiting.
TEST(TimerTest, TicksOnlyWhileEnabledWithAnInterval) {
  QObject owner;
  Timer timer(&owner);
  int ticks = 0;
  QObject::connect(&timer, &Timer::Tick, [&] { ++ticks; });
  timer.Elapse();
  timer.SetEnabled(true);
  timer.Elapse();  // interval 0
  EXPECT_EQ(ticks, 0);
  timer.SetInterval(5);
  timer.Elapse();
  EXPECT_EQ(ticks, 1);
  // The real clock also ticks every 5 milliseconds; up to 2 seconds are allowed to reach 3 ticks.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 2000)) << "the clock drives it too";
  timer.SetEnabled(false);
  const int now = ticks;
  // No tick arrives in 30 milliseconds after disabling.
  QTest::qWait(30);
  EXPECT_EQ(ticks, now);
}

}  // namespace
}  // namespace viewer::forms
