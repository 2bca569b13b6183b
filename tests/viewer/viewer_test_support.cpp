#include "tests/viewer/viewer_test_support.h"

#include <QTest>
#include <cstdlib>
#include <fstream>
#include <random>

namespace viewer::testing {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  if (const char* old = std::getenv(name)) previous_ = old;
  if (value) {
    setenv(name, value->c_str(), 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("viewer_tests_" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempDrives::TempDrives() : drives_("YESARIA_DRIVES", std::string()) {}

std::filesystem::path TempDrives::Map(char letter) {
  const std::filesystem::path folder = root_.path() / std::string(1, letter);
  std::filesystem::create_directories(folder);
  if (!table_.empty()) table_ += ";";
  table_ += std::string(1, letter) + "=" + folder.string();
  setenv("YESARIA_DRIVES", table_.c_str(), 1);
  return folder;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteJpeg(const std::filesystem::path& path, int width, int height, const QColor& colour) {
  std::filesystem::create_directories(path.parent_path());
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  image.save(QString::fromStdString(path.string()), "JPG", 95);
}

void WriteRtf(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + text + "\\par}");
}

void Click(QWidget& widget, std::optional<QPoint> at) {
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget.rect().center()));
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

std::filesystem::path ScreenshotFolder() {
  const char* bin = std::getenv("YESARIA_BIN");
  const std::filesystem::path folder =
      bin ? std::filesystem::path(bin).parent_path() / "screenshots"
          : std::filesystem::temp_directory_path() / "screenshots";
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace viewer::testing
