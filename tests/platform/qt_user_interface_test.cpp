/*
 * Tests QtUi's filter conversion and its modal dialogs inside an offscreen QApplication. Each
 * dialog test calls WhenModal before the blocking call. Its timer then fires inside the dialog's
 * own event loop, finds the modal widget, and clicks, closes, accepts or rejects it, so the call
 * returns an answer. The answers are checked as DOS paths on the sandbox's drive E:.
 */
#include "platform/qt/qt_user_interface.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "tests/platform/sandbox.h"

namespace platform {
namespace {

// The Qt tests run in a sandbox, inside an offscreen application made for them and ended after
// them, so that Qt frees what it holds before the leak check.
class QtUiTest : public SandboxTest {
 protected:
  // The application is created once per suite. QApplication keeps a reference to argc and uses
  // argv, so both are statics that outlive it.
  static void SetUpTestSuite() { application_ = new QApplication(argc_, argv_); }
  static void TearDownTestSuite() {
    delete application_;
    application_ = nullptr;
  }

 private:
  static inline int argc_ = 1;
  // argv needs writable char*, so the name is held in an array rather than a string literal.
  static inline char name_[16] = "platform_tests";
  static inline char* argv_[2] = {name_, nullptr};
  static inline QApplication* application_ = nullptr;
};

// Acts on the next modal dialog as soon as it shows.
void WhenModal(std::function<void(QWidget*)> act) {
  // Every 10 ms the check looks for a modal dialog, and schedules another timer if there is none
  // yet. Each call returns right after scheduling, so the stack does not grow. act is copied into
  // each lambda.
  QTimer::singleShot(10, [act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      act(modal);
    } else {
      WhenModal(act);
    }
  });
}

void Click(QWidget* modal, QMessageBox::StandardButton button) {
  // The modal must be a QMessageBox that offers this button. Otherwise button() gives nothing to
  // click.
  static_cast<QMessageBox*>(modal)->button(button)->click();
}

TEST_F(QtUiTest, NameFiltersFollowTheClassLibrarysFilters) {
  // Each "label|patterns" pair becomes "label (patterns)", with the patterns in the label
  // lower-cased and *.* turned into *.
  EXPECT_EQ(NameFilters("Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files (*.JAR)|"
                        "*.jar|All Files (*.*)|*.*"),
            (QStringList{"Zip Files (*.zip)", "SFX Files (*.exe)", "Jar Files (*.jar)",
                         "All Files (*)"}));
  // Patterns joined with ';' become space-separated and are added to a label that had none.
  EXPECT_EQ(NameFilters("Pictures|*.bmp;*.jpg"), QStringList{"Pictures (*.bmp *.jpg)"});
  EXPECT_EQ(NameFilters(""), QStringList());
}

TEST_F(QtUiTest, QuestionsAnswerWithTheButtonClicked) {
  QtUi ui;
  struct Case {
    MessageButtons buttons;
    QMessageBox::StandardButton click;
    MessageResult result;
  };
  const Case cases[] = {
      {MessageButtons::YesNo, QMessageBox::Yes, MessageResult::Yes},
      {MessageButtons::YesNo, QMessageBox::No, MessageResult::No},
      {MessageButtons::YesNoCancel, QMessageBox::Cancel, MessageResult::Cancel},
      {MessageButtons::OkCancel, QMessageBox::Ok, MessageResult::Ok},
  };
  for (const Case& c : cases) {
    QString title;
    // This is set before Ask, because Ask blocks until the box closes.
    WhenModal([&](QWidget* modal) {
      title = modal->windowTitle();
      Click(modal, c.click);
    });
    EXPECT_EQ(ui.Ask("Replace existing file a.txt?", "File Exists Alert", MessageIcon::Question,
                     c.buttons),
              c.result);
    EXPECT_EQ(title, "File Exists Alert");
  }
  // Closed without a button.
  WhenModal([](QWidget* modal) { modal->close(); });
  // Closing the box without pressing a button counts as Cancel.
  EXPECT_EQ(ui.Ask("?", "", MessageIcon::None, MessageButtons::OkCancel), MessageResult::Cancel);
}

TEST_F(QtUiTest, DialogsGiveDosPaths) {
  Write("Disc/setup.zip", "zip");
  std::filesystem::create_directories(Host("Target"));
  QtUi ui;

  QStringList filters;
  QString start;
  WhenModal([&](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    filters = dialog->nameFilters();
    start = dialog->directory().absolutePath();
    dialog->selectFile(QString::fromStdString(Host("Disc/setup.zip").string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  // The lower-case "disc" still opens Host("Disc"), and the chosen file comes back with the
  // folder's real case.
  EXPECT_EQ(ui.OpenFile("Open a Zip File", "Zip Files (*.ZIP)|*.zip", "E:\\disc"),
            "E:\\Disc\\setup.zip");
  EXPECT_EQ(filters, QStringList{"Zip Files (*.zip)"});
  EXPECT_EQ(start.toStdString(), Host("Disc").string());

  WhenModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  // The start folder does not exist, but the dialog still opens, and cancelling gives nullopt.
  EXPECT_EQ(ui.OpenFile("Open a Zip File", "All Files (*.*)|*.*", "E:\\Missing"), std::nullopt);

  WhenModal([&](QWidget* modal) {
    auto* dialog = static_cast<QFileDialog*>(modal);
    // Moving into the folder is immediate; selecting it by name waits on the dialog's model.
    dialog->setDirectory(QString::fromStdString(Host("Target").string()));
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(ui.PickFolder("Destination", "E:\\"), "E:\\Target");
}

}  // namespace
}  // namespace platform
