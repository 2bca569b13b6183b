// The title screen: the display-width test, the search for the data folder, the full-screen
// emblem, the five-tick intro, the menu and the return to the title screen.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/user_interface.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/screens/form1.h"
#include "viewer/screens/form2.h"
#include "viewer/screens/form3.h"
#include "viewer/screens/form7.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

using testing::Click;
using testing::Near;
using testing::TempDrives;
using testing::WriteFile;
using testing::WriteJpeg;

class TitleScreenTest : public ::testing::Test {
 protected:
  // Starts the viewer on a display of the given size in twips.
  void Start(float width = 12000, float height = 9000) {
    // The size must be set before Start, because Start reads it for the display-width check and to
    // size the emblem. At 15 twips per pixel, the default 12000 x 9000 is 800 x 600 pixels.
    runtime_.SetScreenSize(width, height);
    program_.Start();
  }

  // The intro's ticks, as the timer raises them.
  void Tick(int times) {
    // Each Elapse stands for one timer tick, so Tick(5) runs the whole intro.
    for (int i = 0; i < times; ++i)
      form1().Timer1.Elapse();
  }

  Form1& form1() { return program_.form1(); }
  // MenuShown needs all four entries visible, and MenuHidden needs all four hidden. So a screen
  // with only some of the entries shown passes neither check.
  bool MenuShown() {
    return form1().Label1.Visible() && form1().Label2.Visible() && form1().Label4.Visible() &&
           form1().Label5.Visible();
  }
  bool MenuHidden() {
    return !form1().Label1.Visible() && !form1().Label2.Visible() && !form1().Label4.Visible() &&
           !form1().Label5.Visible();
  }

  TempDrives drives_;
  platform::RecordingUi ui_;
  // This member is declared after ui_ because members are built in declaration order and it takes
  // ui_ by reference. For the same reason program_ comes after runtime_.
  platform::ScopedUi scoped_ui_{ui_};
  forms::Runtime runtime_;
  Program program_{runtime_};
};

TEST_F(TitleScreenTest, DisplaysNarrowerThan800PixelsAreRefused) {
  drives_.Map('C');
  std::filesystem::create_directories(drives_.Map('D') / "Yesaria");
  const struct {
    float width, height;
    bool refused;
  } cases[] = {
      {12000, 9000, false},  {12000, 7200, false},  // 800 x 480: only the width counts
      {15360, 11520, false}, {11999, 9000, true},  {9600, 7200, true},
  };
  for (const auto& c : cases) {
    // Each case builds its own recorder, runtime and program, so the messages and the ended flag
    // start empty every time.
    platform::RecordingUi ui;
    platform::ScopedUi scoped(ui);
    forms::Runtime runtime;
    Program program(runtime);
    runtime.SetScreenSize(c.width, c.height);
    program.Start();
    SCOPED_TRACE(c.width);
    EXPECT_EQ(runtime.Ended(), c.refused);
    EXPECT_EQ(program.form1().isVisible(), !c.refused);
    if (c.refused) {
      ASSERT_EQ(ui.messages.size(), 1u);
      EXPECT_EQ(ui.messages[0].text,
                "El programa no se ejecuta en una resolución menor de  800 x 600");
      EXPECT_EQ(ui.messages[0].caption, "yesaria");
      // The data folder stays empty on refusal, which shows the program stops before the folder
      // search.
      EXPECT_EQ(program.module1.DataFolder, "") << "nothing else of the start-up runs";
    } else {
      EXPECT_TRUE(ui.messages.empty());
      EXPECT_EQ(program.module1.DataFolder, "D:\\Yesaria");
    }
  }
}

TEST_F(TitleScreenTest, DataFolderIsTheFirstOfTheNineCandidatesInItsStoredSpelling) {
  const char letters[] = {'C', 'D', 'E', 'F', 'G', 'H', 'I', 'K', 'U'};
  // The first five candidates keep their drive letter in upper case and the last four in lower
  // case. The result is this stored text, whatever case the folder has on disk.
  const char* stored[] = {"C:\\Yesaria", "D:\\Yesaria", "E:\\Yesaria", "F:\\Yesaria", "G:\\Yesaria",
                          "h:\\Yesaria", "i:\\Yesaria", "k:\\Yesaria", "u:\\Yesaria"};
  // With the folder on every candidate from the i-th on, the i-th wins.
  for (int first = 0; first < 9; ++first) {
    TempDrives drives;
    for (int i = first; i < 9; ++i) {
      // Odd candidates get an upper-case folder name and even ones a lower-case name. The match
      // must therefore ignore case.
      std::filesystem::create_directories(drives.Map(letters[i]) / (i % 2 ? "YESARIA" : "yesaria"));
    }
    forms::Runtime runtime;
    Program program(runtime);
    runtime.SetScreenSize(12000, 9000);
    program.Start();
    // Every candidate before `first` has no folder, so the search falls through to the first one
    // that has it. For example, with first = 5 the folder exists on H, I, K and U, and the result
    // is "h:\Yesaria".
    EXPECT_EQ(program.module1.DataFolder, stored[first]);
  }
}

TEST_F(TitleScreenTest, NoOtherPlaceIsEverTheDataFolder) {
  // Drives that are never tried, a candidate drive whose folder has another name, and a file
  // where the folder should be.
  for (char letter : {'A', 'B', 'J', 'L', 'T', 'V', 'Z'}) {
    std::filesystem::create_directories(drives_.Map(letter) / "Yesaria");
  }
  std::filesystem::create_directories(drives_.Map('C') / "Yesaria2");
  // A plain file named Yesaria on a candidate drive is not accepted, so the candidate must be a
  // directory.
  WriteFile(drives_.Map('D') / "Yesaria", "a file, not a folder");
  Start();
  EXPECT_EQ(program_.module1.DataFolder, "");
  EXPECT_TRUE(ui_.messages.empty());
  // With no data folder, the picture path is only the file name at the root. No file exists there,
  // and the load fails without a message.
  EXPECT_TRUE(form1().Image1.Picture().isNull()) << "\\sello.jpg on the current drive";
}

TEST_F(TitleScreenTest, EmblemCoversTheDisplayWithTheHourglass) {
  WriteJpeg(drives_.Map('H') / "yesaria" / "Sello.JPG", 64, 48, Qt::red);
  Start(15360, 11520);
  EXPECT_EQ(program_.module1.DataFolder, "h:\\Yesaria");
  EXPECT_EQ(form1().Top(), 0);
  EXPECT_EQ(form1().Left(), 0);
  EXPECT_EQ(form1().Width(), 15360);
  EXPECT_EQ(form1().Height(), 11520);
  // The form's twip geometry maps to pixels at 15 twips per pixel: 15360 x 11520 becomes 1024 x
  // 768.
  EXPECT_EQ(form1().geometry(), QRect(0, 0, 1024, 768));
  const auto& image = form1().Image1;
  EXPECT_EQ((std::array{image.Left(), image.Top(), image.Width(), image.Height()}),
            (std::array<float, 4>{0, 0, 15360, 11520}));
  EXPECT_EQ(image.Picture().size(), QSize(64, 48));
  EXPECT_EQ(form1().MousePointer(), 11);
  EXPECT_TRUE(MenuHidden());
  // Point (1000, 700) is far outside the 64 x 48 picture. It can only be red if the image is
  // stretched across the whole form.
  EXPECT_TRUE(Near(form1().grab().toImage().pixelColor(1000, 700), Qt::red)) << "stretched";
}

TEST_F(TitleScreenTest, MissingOrDamagedPicturesLeaveAnEmptyPictureAndNoMessage) {
  const auto folder = drives_.Map('C') / "Yesaria";
  WriteFile(folder / "sello.jpg", "damaged");
  Start();
  EXPECT_TRUE(form1().Image1.Picture().isNull());
  // Even without sello3.jpg, the fifth tick still shows the menu and leaves the picture empty.
  Tick(5);  // no sello3.jpg at all
  EXPECT_TRUE(form1().Image1.Picture().isNull());
  EXPECT_TRUE(MenuShown());
  EXPECT_TRUE(ui_.messages.empty());
  EXPECT_FALSE(runtime_.Ended());
}

TEST_F(TitleScreenTest, TheMenuAppearsOnTheFifthTickNotTheFourth) {
  const auto folder = drives_.Map('C') / "Yesaria";
  WriteJpeg(folder / "sello.jpg", 32, 32, Qt::red);
  WriteJpeg(folder / "sello3.jpg", 32, 32, Qt::blue);
  Start();
  EXPECT_EQ(program_.module1.TickCount, 0);
  Tick(4);
  EXPECT_EQ(program_.module1.TickCount, 4);
  EXPECT_TRUE(MenuHidden());
  EXPECT_EQ(form1().MousePointer(), 11);
  EXPECT_TRUE(Near(form1().Image1.Picture().pixelColor(5, 5), Qt::red));

  Tick(1);
  EXPECT_TRUE(MenuShown());
  EXPECT_EQ(form1().MousePointer(), 0);
  // On the fifth tick the picture switches from sello.jpg (red) to sello3.jpg (blue).
  EXPECT_TRUE(Near(form1().Image1.Picture().pixelColor(5, 5), Qt::blue));
  EXPECT_FALSE(form1().Timer1.Enabled());
  // The timer is disabled, so these extra ticks are expected to change nothing.
  Tick(3);
  EXPECT_EQ(program_.module1.TickCount, 5) << "the timer is never enabled again";
}

TEST_F(TitleScreenTest, MenuEntriesOpenTheirScreensAndReturningResetsTickCount) {
  drives_.Map('C');
  Start();
  Tick(5);

  Click(form1().Label5);
  ASSERT_TRUE(program_.form7().isVisible());
  EXPECT_EQ(runtime_.ActiveForm(), &program_.form7());
  Click(program_.form7().Label1);  // its "Salir"
  EXPECT_FALSE(program_.form7().isVisible());
  EXPECT_EQ(runtime_.ActiveForm(), &form1());
  EXPECT_EQ(program_.module1.TickCount, 0);

  // TickCount is set to a non-zero value so that the reset to 0 caused by the next click can be
  // seen.
  program_.module1.TickCount = 7;
  Click(form1().Label4);
  ASSERT_TRUE(program_.form3().isVisible());
  // Clicking Label2 on the title screen while the credits are open resets TickCount and then opens
  // the catalogue on top.
  Click(form1().Label2);  // the title screen is clicked behind the credits, then the catalogue
  EXPECT_EQ(program_.module1.TickCount, 0);
  ASSERT_TRUE(program_.form2().isVisible());
  EXPECT_EQ(runtime_.ActiveForm(), &program_.form2());

  program_.module1.TickCount = 7;
  // "Salir" ends the program even when other screens are still open, and it also clears TickCount.
  Click(form1().Label1);  // "Salir" with other screens open
  EXPECT_TRUE(runtime_.Ended());
  EXPECT_EQ(program_.module1.TickCount, 0);
}

TEST_F(TitleScreenTest, NoEntryCanBeClickedDuringTheIntro) {
  drives_.Map('C');
  Start();
  Tick(3);
  // The clicks go to the form at the labels' positions, because the entries are hidden during the
  // intro. Nothing should open and the program should not end.
  Click(form1(), form1().Label2.geometry().center());
  Click(form1(), form1().Label1.geometry().center());
  EXPECT_FALSE(runtime_.Ended());
  EXPECT_EQ(runtime_.ActiveForm(), &form1());
}

}  // namespace
}  // namespace viewer
