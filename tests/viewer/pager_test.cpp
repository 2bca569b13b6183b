// The presentation pager: four documents turned by file name, the greyed page labels at the
// ends, and what a new showing keeps and resets.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "platform/user_interface.h"
#include "tests/viewer/viewer_test_support.h"
#include "viewer/screens/form1.h"
#include "viewer/screens/form7.h"
#include "viewer/screens/program.h"
#include "viewer/shell/forms/runtime.h"

namespace viewer {
namespace {

using testing::Click;
using testing::TempDrives;
using testing::WriteRtf;

// The pager is reached the way a user reaches it: the title screen is started and ticked to its
// menu, then Label5 is clicked.
class PagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder and file names are written in other letter cases than the name Page() expects the
    // box to report.
    const auto documents = drives_.Map('E') / "YESARIA" / "creditos";
    for (int page = 1; page <= 4; ++page) {
      WriteRtf(documents / ("Doc" + std::to_string(page) + ".rtf"),
               "Pagina " + std::to_string(page));
    }
    runtime_.SetScreenSize(12000, 9000);
    program_.Start();
    // Five timer ticks bring the title screen to its menu, as in the layout test.
    for (int i = 0; i < 5; ++i)
      program_.form1().Timer1.Elapse();
  }

  Form7& pager() { return program_.form7(); }
  void Open() { Click(program_.form1().Label5); }
  // Label3 turns forward, Label2 back and Label1 leaves the pager.
  void Next() { Click(pager().Label3); }
  void Previous() { Click(pager().Label2); }
  void Leave() { Click(pager().Label1); }

  // The page on display, by its text, checked against the file name the box reports.
  int Page() {
    const QString text = pager().RichTextBox1.Text();
    // Only the one digit after "Pagina " is read, so only pages 1 to 9 can be told apart; any
    // other text gives 0, and the file-name check then expects doc0.rtf.
    const int page = text.startsWith("Pagina ") ? text.mid(7, 1).toInt() : 0;
    EXPECT_EQ(pager().RichTextBox1.FileName(),
              "E:\\Yesaria\\Creditos\\doc" + std::to_string(page) + ".rtf");
    return page;
  }
  bool BackEnabled() { return pager().Label2.Enabled(); }
  bool ForwardEnabled() { return pager().Label3.Enabled(); }

  TempDrives drives_;
  // ScopedUi is declared after RecordingUi, so the recorder exists for as long as it is installed,
  // and it is removed before the recorder is destroyed.
  platform::RecordingUi ui_;
  platform::ScopedUi scoped_ui_{ui_};
  forms::Runtime runtime_;
  Program program_{runtime_};
};

TEST_F(PagerTest, ForwardToTheLastPageAndBackToTheFirst) {
  Open();
  EXPECT_EQ(Page(), 1);
  EXPECT_FALSE(BackEnabled());
  EXPECT_TRUE(ForwardEnabled());
  // Clicking the greyed back label at page 1 must change nothing.
  Previous();  // greyed: nothing happens
  EXPECT_EQ(Page(), 1);

  for (int page = 2; page <= 4; ++page) {
    Next();
    EXPECT_EQ(Page(), page);
    EXPECT_TRUE(BackEnabled());
    // The forward label is enabled on pages 2 and 3 and greyed only on page 4.
    EXPECT_EQ(ForwardEnabled(), page < 4);
  }
  Next();  // greyed
  EXPECT_EQ(Page(), 4);

  for (int page = 3; page >= 1; --page) {
    Previous();
    EXPECT_EQ(Page(), page);
    EXPECT_TRUE(ForwardEnabled());
    EXPECT_EQ(BackEnabled(), page > 1);
  }
  // Once the turns are over, no wait cursor is left, either in the runtime or as a Qt override
  // cursor.
  EXPECT_EQ(runtime_.MousePointer(), 0) << "the hourglass lasts only for a page turn";
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // No message reached the recorded UI during all the turns.
  EXPECT_TRUE(ui_.messages.empty());
}

TEST_F(PagerTest, ShowingAgainFromPageThreeKeepsBothLabelsEnabled) {
  Open();
  Next();
  Next();
  EXPECT_EQ(Page(), 3);
  Leave();
  EXPECT_FALSE(pager().isVisible());
  Open();
  EXPECT_EQ(Page(), 1);
  // Showing the pager again returns to page 1, but the labels keep their state from page 3, so
  // back stays enabled.
  EXPECT_TRUE(BackEnabled());
  EXPECT_TRUE(ForwardEnabled());
  // Page() would read 0 if the click had cleared the box.
  Previous();  // enabled, but page 1 has no page before it: nothing is loaded
  EXPECT_EQ(Page(), 1);
  EXPECT_TRUE(ForwardEnabled());
}

TEST_F(PagerTest, ShowingAgainFromPageFourKeepsForwardGreyedUntilBackIsClicked) {
  Open();
  Next();
  Next();
  Next();
  Leave();
  Open();
  EXPECT_EQ(Page(), 1);
  // Forward keeps its greyed state from page 4, even though page 1 is on display.
  EXPECT_FALSE(ForwardEnabled());
  EXPECT_TRUE(BackEnabled());
  Next();  // greyed
  EXPECT_EQ(Page(), 1);
  Previous();  // loads nothing, enables forward again
  EXPECT_EQ(Page(), 1);
  EXPECT_TRUE(ForwardEnabled());
  // After the reset, one Next reaches page 2, so the position restarted at 1 even while the labels
  // kept their old state.
  Next();
  EXPECT_EQ(Page(), 2);
}

TEST_F(PagerTest, ComingBackFromTheTitleScreenShowsPageOneAgain) {
  Open();
  Next();
  EXPECT_EQ(Page(), 2);
  // Clicking the title screen behind the pager makes form1 the active form, and opening the pager
  // again starts over at page 1.
  Click(program_.form1());  // the title screen behind is clicked
  EXPECT_EQ(runtime_.ActiveForm(), &program_.form1());
  Open();
  EXPECT_EQ(Page(), 1);
}

TEST(PagerMissingDocumentsTest, AMissingPageIsAnEmptyBoxAndTheTurnsGoOnByName) {
  TempDrives drives;
  const auto documents = drives.Map('C') / "Yesaria" / "Creditos";
  WriteRtf(documents / "doc1.rtf", "Pagina 1");
  WriteRtf(documents / "doc3.rtf", "Pagina 3");
  platform::RecordingUi ui;
  platform::ScopedUi scoped(ui);
  forms::Runtime runtime;
  runtime.SetScreenSize(12000, 9000);
  Program program(runtime);
  program.Start();
  // Here the pager is shown directly, without the title screen's timer ticks.
  program.form7().Show();
  auto& box = program.form7().RichTextBox1;
  // The reader's text ends each paragraph with a line feed.
  EXPECT_EQ(box.Text(), "Pagina 1\n");
  Click(program.form7().Label3);
  // The box reports doc2's name even though that file was never written, and its text is empty.
  EXPECT_EQ(box.FileName(), "C:\\Yesaria\\Creditos\\doc2.rtf");
  EXPECT_TRUE(box.Text().trimmed().isEmpty());
  Click(program.form7().Label3);
  // The next turn goes on by name to doc3 rather than stopping at the gap.
  EXPECT_EQ(box.Text(), "Pagina 3\n");
  // A missing page produces no message in the recorded UI.
  EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace viewer
