// The four screens as they are created: every control's place and size, fonts, colours,
// settings and stacking; the emblem pictures; and screenshots written for review.
#include <gtest/gtest.h>

#include <QFontInfo>
#include <QPainter>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/screens/emblems.h"
#include "viewer/screens/form1.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/form3.h"
#include "viewer/screens/form7.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/appearance.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

using forms::Control;
using forms::Label;
using testing::Near;
using testing::TempDrives;
using testing::WriteJpeg;
using testing::WriteRtf;

// One expected placement, read from the design: the name labels failures through SCOPED_TRACE, and
// the four numbers are compared with the control's Left(), Top(), Width() and Height().
struct Placed {
  const char* name;
  const Control* control;
  float left, top, width, height;
};

// A label that fits its text takes the size of the text in our fonts, which are the metric
// twins of the design's: within two pixels of the design size.
void ExpectPlaced(const std::vector<Placed>& controls) {
  for (const Placed& p : controls) {
    SCOPED_TRACE(p.name);
    EXPECT_EQ(p.control->Left(), p.left);
    EXPECT_EQ(p.control->Top(), p.top);
    // Only labels get slack, and not a label whose design width is 7215, such as Label11 on the
    // catalogue screen, which must match exactly; Image1 on the title screen, not being a label,
    // is held to 11895 by 8535 exactly.
    const bool fits = dynamic_cast<const Label*>(p.control) && p.width != 7215;
    const float slack = fits ? 30 : 0;
    // A design width of 60 is expected as 0 within the 30 slack; for example, Label6, Label4 and
    // Label2 on the catalogue screen pass only if they measure 0 to 30 wide.
    EXPECT_NEAR(p.control->Width(), p.width == 60 ? 0 : p.width, slack);
    // Height shares the width's slack, so a fitting label's 285 may come out anywhere from 255 to
    // 315.
    EXPECT_NEAR(p.control->Height(), p.height, slack);
  }
}

// True when `front` is drawn over `back` (both children of one widget).
bool Over(const QWidget& front, const QWidget& back) {
  // The parent's children list is in stacking order, later entries drawn on top, so front must
  // have a parent; a widget missing from the list has index -1 and so counts as the lowest.
  const auto& order = front.parentWidget()->children();
  return order.indexOf(&front) > order.indexOf(&back);
}

void Screenshot(QWidget& screen, const char* name) {
  // Renders the widget into a pixmap and saves it under the screenshot folder; the file type
  // follows the name's extension.
  screen.grab().save(QString::fromStdString((testing::ScreenshotFolder() / name).string()));
}

// Members are built in the order declared, so runtime_ exists before program_ takes it, and
// program_ is destroyed first.
class LayoutTest : public ::testing::Test {
 protected:
  // Runs before each test body, so every form is measured against the same 12000 by 9000 screen.
  void SetUp() override { runtime_.SetScreenSize(12000, 9000); }

  TempDrives drives_;
  forms::Runtime runtime_;
  Program program_{runtime_};
};

TEST_F(LayoutTest, TitleScreen) {
  // Drive C is mapped to a temporary folder, and the two JPEGs give the title screen known
  // pictures whose colours the pixel checks look for.
  const auto folder = drives_.Map('C') / "Yesaria";
  WriteJpeg(folder / "sello.jpg", 164, 120, QColor(40, 70, 120));
  WriteJpeg(folder / "sello3.jpg", 160, 120, QColor(200, 190, 160));
  Form1& form = program_.form1();
  EXPECT_EQ(form.windowTitle(), "Orvalia. Brenmoor");
  // The form is 11880 by 8205 while Image1 is 11895 by 8535, so the picture reaches past the
  // form's edges.
  EXPECT_EQ((std::array{form.Width(), form.Height()}), (std::array<float, 2>{11880, 8205}));
  ExpectPlaced({{"Label5", &form.Label5, 240, 2160, 2640, 540},
                {"Label4", &form.Label4, 240, 3120, 1755, 540},
                {"Label2", &form.Label2, 240, 1200, 1845, 540},
                {"Label1", &form.Label1, 240, 3960, 990, 540},
                {"Image1", &form.Image1, 0, 0, 11895, 8535}});
  for (Label* entry : {&form.Label5, &form.Label4, &form.Label2, &form.Label1}) {
    // The menu entries are hidden when the form is created, before the timer has run.
    EXPECT_FALSE(entry->Visible());
    EXPECT_EQ(QFontInfo(entry->font()).family(), "Liberation Serif");
    EXPECT_EQ(entry->font().pixelSize(), 32);
    EXPECT_TRUE(entry->font().bold() && entry->font().underline());
    EXPECT_EQ(entry->palette().color(QPalette::Active, QPalette::WindowText), forms::kMaroon);
    // Each entry must stack above Image1, otherwise the picture would cover the letters.
    EXPECT_TRUE(Over(*entry, form.Image1));
  }
  EXPECT_EQ(form.Label2.Caption(), "Catálogo");
  EXPECT_TRUE(form.Timer1.Enabled());
  EXPECT_EQ(form.Timer1.Interval(), 1000);

  // The intro screenshot is taken right after Start, before any timer tick.
  program_.Start();
  Screenshot(form, "Form1_intro.png");
  // Elapse is called five times instead of waiting on the 1000 interval, to bring the screen to
  // its menu state.
  for (int i = 0; i < 5; ++i)
    form.Timer1.Elapse();
  // The image is grabbed once, so the pixel checks and the menu screenshot describe the same
  // rendering.
  const QImage shot = form.grab().toImage();
  Screenshot(form, "Form1_menu.png");
  // The entries stand in menu order, and the picture shows between the letters of a clear label.
  EXPECT_LT(form.Label2.Top(), form.Label5.Top());
  EXPECT_LT(form.Label5.Top(), form.Label4.Top());
  EXPECT_LT(form.Label4.Top(), form.Label1.Top());
  const QRect salir = form.Label1.geometry();
  // One pixel in from Label1's corner must show sello3's colour, which holds only if the label
  // paints no ground of its own.
  EXPECT_TRUE(Near(shot.pixelColor(salir.topLeft() + QPoint(1, 1)), QColor(200, 190, 160)));
  bool maroon_letters = false;
  // The scan stops before right() and bottom(), so the last column and row of the label are not
  // examined; one pixel within 40 of maroon is enough.
  for (int x = salir.left(); x < salir.right(); ++x) {
    for (int y = salir.top(); y < salir.bottom(); ++y) {
      maroon_letters = maroon_letters || Near(shot.pixelColor(x, y), forms::kMaroon, 40);
    }
  }
  EXPECT_TRUE(maroon_letters);
}

TEST_F(LayoutTest, CatalogueScreen) {
  Form2& form = program_.form2();
  EXPECT_EQ(form.windowTitle(), "Catálogo");
  EXPECT_EQ((std::array{form.Width(), form.Height()}), (std::array<float, 2>{11865, 8640}));
  // The indexed controls are members of arrays; their order here does not matter, as each entry is
  // checked on its own.
  ExpectPlaced({
      {"Picture1", &form.Picture1, 9720, 5520, 1215, 495},
      {"TreeView1", &form.TreeView1, 0, 720, 4215, 6735},
      {"RichTextBox1", &form.RichTextBox1, 4320, 7800, 7455, 855},
      {"Image2", &form.Image2, 10920, 6360, 705, 1065},
      {"Shape1(0)", &form.Shape1(0), 4320, 0, 7440, 7440},
      {"Label9", &form.Label9, 360, 120, 510, 285},
      {"Label8", &form.Label8, 8400, 7440, 1080, 285},
      {"Label7", &form.Label7, 7320, 7440, 915, 285},
      {"Label6", &form.Label6, 1320, 7680, 60, 285},
      {"Label5", &form.Label5, 120, 7680, 1005, 285},
      {"Label4", &form.Label4, 2880, 7680, 60, 285},
      {"Label3", &form.Label3, 1920, 7680, 735, 285},
      {"Label2", &form.Label2, 1920, 8040, 60, 285},
      {"Label1", &form.Label1, 120, 8040, 1440, 285},
      {"Image1(3)", &form.Image1(3), 6120, 3000, 1215, 495},
      {"Image1(2)", &form.Image1(2), 4560, 3000, 1215, 495},
      {"Image1(1)", &form.Image1(1), 6120, 2280, 1215, 495},
      {"Image1(0)", &form.Image1(0), 4560, 2280, 1200, 480},
      {"Shape1(3)", &form.Shape1(3), 6240, 1680, 1215, 495},
      {"Shape1(2)", &form.Shape1(2), 4560, 1680, 1215, 495},
      {"Shape1(1)", &form.Shape1(1), 6120, 600, 1215, 495},
      {"Label11", &form.Label11, 4440, 1920, 7215, 4335},
  });
  EXPECT_EQ(form.Data1.RecordSource(), "Catalogo");
  EXPECT_EQ(form.Data2.RecordSource(), "Pedido");
  EXPECT_FALSE(form.Picture1.Visible());
  EXPECT_FALSE(form.Label7.Visible());
  EXPECT_FALSE(form.Label8.Visible());
  EXPECT_TRUE(form.Label11.Visible());
  EXPECT_EQ(form.Label8.palette().color(QPalette::Active, QPalette::WindowText), forms::kBlue);
  EXPECT_EQ(form.Label9.palette().color(QPalette::Active, QPalette::WindowText), forms::kMaroon);
  EXPECT_EQ(QFontInfo(form.TreeView1.font()).family(), "Liberation Sans");
  EXPECT_EQ(form.TreeView1.font().pixelSize(), 13);
  EXPECT_FALSE(form.Label5.font().underline());
  EXPECT_TRUE(form.Label6.font().underline());

  const QString paragraph = form.Label11.Caption();
  // A paragraph equal to its upper-case form has no lower-case letters.
  EXPECT_EQ(paragraph, paragraph.toUpper());
  // The length may be 482 to 502 characters.
  EXPECT_NEAR(paragraph.size(), 492, 10);
  EXPECT_EQ(QFontInfo(form.Label11.font()).family(), "Liberation Serif");

  // The frame is drawn over the photograph, windowed controls over everything light-weight,
  // the paragraph behind everything.
  EXPECT_TRUE(Over(form.Shape1(0), form.Image1(0)));
  EXPECT_TRUE(Over(form.Image2, form.Shape1(0)));
  EXPECT_TRUE(Over(form.RichTextBox1, form.Image2));
  EXPECT_TRUE(Over(form.TreeView1, form.RichTextBox1));
  EXPECT_TRUE(Over(form.Picture1, form.TreeView1));
  EXPECT_TRUE(Over(form.Image1(1), form.Image1(0)));
  // Label11 is only checked below Shape1(1).
  EXPECT_TRUE(Over(form.Shape1(1), form.Label11));

  // Shown before the grab so that the screenshot records the visible screen.
  form.Show();
  Screenshot(form, "Form2.png");
}

TEST_F(LayoutTest, CreditsScreen) {
  // The credits document sits in C:\Yesaria\Creditos, written as RTF with accented letters given
  // as hex escapes.
  WriteRtf(drives_.Map('C') / "Yesaria" / "Creditos" / "creditos.rtf",
           "{\\b Cr\\'e9ditos}\\par Fotograf\\'edas y maquetaci\\'f3n del taller.");
  Form3& form = program_.form3();
  EXPECT_EQ(form.windowTitle(), "Créditos");
  EXPECT_EQ((std::array{form.Width(), form.Height()}), (std::array<float, 2>{13890, 10125}));
  ExpectPlaced({{"Picture1", &form.Picture1, 120, 7200, 1305, 1785},
                {"Image1", &form.Image1, 240, 240, 795, 1140},
                {"RichTextBox1", &form.RichTextBox1, 0, 480, 1455, 735},
                {"Label1", &form.Label1, 120, 0, 510, 285}});
  // Image1 is a child of Picture1, not of the form, so Over cannot compare it with the form's
  // other controls.
  EXPECT_EQ(form.Image1.parentWidget(), &form.Picture1);
  EXPECT_EQ(form.palette().color(QPalette::Window), forms::kPaleYellow);
  EXPECT_EQ(form.Picture1.palette().color(QPalette::Window), forms::kPaleYellow);
  // 164 by 231 is also the size of both emblems checked in EmblemTest.
  EXPECT_EQ(form.Image1.Picture().size(), QSize(164, 231));
  EXPECT_TRUE(Over(form.Picture1, form.RichTextBox1));

  program_.Start();
  form.Show();
  const QImage shot = form.grab().toImage();
  Screenshot(form, "Form3.png");
  // A pixel two in from the top-right corner must be pale yellow within 2 per channel, which shows
  // the form's ground colour in the grab.
  EXPECT_TRUE(Near(shot.pixelColor(form.width() - 2, 2), forms::kPaleYellow, 2));
}

TEST_F(LayoutTest, PresentationPager) {
  const auto documents = drives_.Map('C') / "Yesaria" / "Creditos";
  WriteRtf(documents / "doc1.rtf",
           "{\\qc\\fs32 Presentaci\\'f3n}\\par El taller de vaciados de la academia.");
  Form7& form = program_.form7();
  EXPECT_EQ(form.windowTitle(), "Presentación");
  EXPECT_EQ((std::array{form.Width(), form.Height()}), (std::array<float, 2>{11925, 8565}));
  ExpectPlaced({{"RichTextBox1", &form.RichTextBox1, 1080, 600, 9735, 7215},
                {"Image1", &form.Image1, 10800, 6960, 1005, 1500},
                {"Label3", &form.Label3, 6360, 8040, 1935, 285},
                {"Label2", &form.Label2, 3000, 8040, 1770, 285},
                {"Label1", &form.Label1, 240, 120, 510, 285}});
  // The previous-page label starts disabled and the next-page label enabled, as on the first
  // document.
  EXPECT_FALSE(form.Label2.Enabled());
  EXPECT_TRUE(form.Label3.Enabled());
  EXPECT_EQ(form.palette().color(QPalette::Window), forms::kPaleYellow);
  EXPECT_TRUE(Over(form.RichTextBox1, form.Image1));

  program_.Start();
  form.Show();
  const QImage shot = form.grab().toImage();
  Screenshot(form, "Form7.png");
  // "Página Anterior" is drawn greyed, "Página Siguiente" in maroon.
  auto has_colour = [&](const QRect& area, const QColor& colour) {
    for (int x = area.left(); x <= area.right(); ++x) {
      for (int y = area.top(); y <= area.bottom(); ++y) {
        if (Near(shot.pixelColor(x, y), colour, 30)) return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has_colour(form.Label3.geometry(), forms::kMaroon));
  // The disabled label must have no pixel near maroon at all, which shows that it is drawn greyed.
  EXPECT_FALSE(has_colour(form.Label2.geometry(), forms::kMaroon));
}

TEST(EmblemTest, BothEmblemsAre164By231OnATransparentGround) {
  for (const QImage& emblem : {DarkEmblem(), LightEmblem()}) {
    ASSERT_EQ(emblem.size(), QSize(164, 231));
    // Both opposite corners, (0, 0) and (163, 230), the last pixel, must be fully transparent.
    EXPECT_EQ(emblem.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(emblem.pixelColor(163, 230).alpha(), 0);
    // The centre pixel must be fully opaque.
    EXPECT_EQ(emblem.pixelColor(82, 120).alpha(), 255) << "the column";
  }
  // The dark emblem's centre has lightness under 80 and the light one's over 200.
  EXPECT_LT(DarkEmblem().pixelColor(82, 120).lightness(), 80);
  EXPECT_GT(LightEmblem().pixelColor(82, 120).lightness(), 200);
}

}  // namespace
}  // namespace viewer
