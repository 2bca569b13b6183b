// Every viewer test runs inside one QApplication, made before the first test and ended after
// the last.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <memory>

namespace {

QtMessageHandler default_handler = nullptr;

// The offscreen platform cannot raise windows and says so each time; nothing else is dropped.
void QuietOffscreenMessages(QtMsgType type, const QMessageLogContext& context,
                            const QString& message) {
  if (message == "This plugin does not support raise()") return;
  if (default_handler) {
    default_handler(type, context, message);
  } else {
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    QApplication::setApplicationName("yesaria");
    default_handler = qInstallMessageHandler(QuietOffscreenMessages);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[16] = "viewer_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
