// The credits screen: sized to the display at its first showing, the document below the
// "Salir" strip, the emblem box over the document's corner, kept as it is between showings.
#include <gtest/gtest.h>

#include "tests/viewer/viewer_test_support.h"
#include "viewer/screens/form1.h"
#include "viewer/screens/form3.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

using testing::Click;
using testing::TempDrives;
using testing::WriteRtf;

TEST(CreditsTest, TheDocumentFillsTheDisplayBelowTheStrip) {
  const struct { float width, height; } displays[] = {{15360, 11520}, {12000, 9000}};
  for (const auto& display : displays) {
    TempDrives drives;
    WriteRtf(drives.Map('C') / "Yesaria" / "Creditos" / "Creditos.rtf", "Hecho en el taller");
    forms::Runtime runtime;
    runtime.SetScreenSize(display.width, display.height);
    Program program(runtime);
    program.Start();
    Form3& credits = program.form3();
    credits.Show();
    SCOPED_TRACE(display.width);
    EXPECT_EQ((std::array{credits.Left(), credits.Top(), credits.Width(), credits.Height()}),
              (std::array<float, 4>{0, 0, display.width, display.height}));
    const auto& box = credits.RichTextBox1;
    EXPECT_EQ((std::array{box.Left(), box.Top(), box.Width(), box.Height()}),
              (std::array<float, 4>{0, 480, display.width, display.height - 480}));
    EXPECT_EQ(box.FileName(), "C:\\Yesaria\\creditos\\creditos.rtf");
    EXPECT_EQ(box.Text(), "Hecho en el taller\n");
    // The emblem box lies over the lower left corner of the document.
    const QPoint corner = credits.Picture1.geometry().center();
    EXPECT_EQ(credits.childAt(corner)->parentWidget(), &credits.Picture1);
  }
}

TEST(CreditsTest, SalirHidesAndAShowingAgainNeitherReloadsNorMoves) {
  TempDrives drives;
  const auto file = drives.Map('C') / "Yesaria" / "creditos" / "creditos.rtf";
  WriteRtf(file, "Primera version");
  forms::Runtime runtime;
  runtime.SetScreenSize(12000, 9000);
  Program program(runtime);
  program.Start();
  Form3& credits = program.form3();
  credits.Show();
  Click(credits.Label1);
  EXPECT_FALSE(credits.isVisible());
  EXPECT_EQ(runtime.ActiveForm(), &program.form1());

  WriteRtf(file, "Segunda version");
  credits.Show();
  EXPECT_EQ(credits.RichTextBox1.Text(), "Primera version\n");
  EXPECT_EQ(credits.RichTextBox1.Height(), 8520);
}

}  // namespace
}  // namespace viewer
