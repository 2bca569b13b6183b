/*
 * Provides the scaffolding the viewer's tests rely on. It sets environment variables for a scope
 * and restores them, makes uniquely named temporary folders that are removed with their contents,
 * and maps drive letters onto subfolders through YESARIA_DRIVES. It also writes the files the
 * viewer opens, creating their folders first. TempDrives relies on member order: its ScopedEnv is
 * destroyed before its TempFolder, so the variable is restored before the mapped folders
 * disappear.
 */
#include "tests/viewer/viewer_test_support.h"

#include <QBuffer>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <random>

namespace viewer::testing {

ScopedEnv::ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
  // The old value is saved before any change so the destructor can put it back; a variable that
  // was unset is unset again at the end.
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
  // Two random numbers in the name keep separate test runs from sharing a folder.
  path_ = std::filesystem::temp_directory_path() /
          ("viewer_tests_" + std::to_string(random()) + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // The error_code overload swallows removal errors, so the destructor does not throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

TempDrives::TempDrives() : drives_("YESARIA_DRIVES", std::string()) {}

std::filesystem::path TempDrives::Map(char letter) {
  const std::filesystem::path folder = root_.path() / std::string(1, letter);
  std::filesystem::create_directories(folder);
  // Each call appends one mapping and rewrites the whole variable: Map('C') then Map('D') give
  // "C=<root>/C;D=<root>/D".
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

void WriteTurnedJpeg(const std::filesystem::path& path, int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::green);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPG");
  const char exif[] =
      "\xFF\xE1\x00\x22"
      "Exif\0\0"
      "II\x2A\x00\x08\x00\x00\x00"                        // TIFF header, first IFD at 8
      "\x01\x00"                                          // one entry
      "\x12\x01\x03\x00\x01\x00\x00\x00\x06\x00\x00\x00"  // Orientation = 6
      "\x00\x00\x00\x00";                                 // no further IFD
  // Offset 2 is just past the JPEG start-of-image marker, so this segment comes before every
  // segment the encoder wrote.
  bytes.insert(2, QByteArray(exif, sizeof exif - 1));
  WriteFile(path, bytes.toStdString());
}

void WriteRtf(const std::filesystem::path& path, const std::string& text) {
  WriteFile(path, "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + text + "\\par}");
}

void Click(QWidget& widget, std::optional<QPoint> at) {
  QTest::mouseClick(&widget, Qt::LeftButton, Qt::NoModifier, at.value_or(widget.rect().center()));
}

bool Near(const QColor& a, const QColor& b, int tolerance) {
  // Alpha is not compared; with the default 24, (200,10,10) is near (180,30,0) but not near
  // (170,10,10).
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
