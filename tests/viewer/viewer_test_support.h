// Helpers shared by the viewer's tests: temporary drives, environment variables, files of
// the kinds the viewer reads, and clicks.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

namespace viewer::testing {

// Sets an environment variable (or removes it, for nullopt) until the end of the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// A temporary folder, removed with everything in it at the end of the scope.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Drive letters mapped onto folders of one temporary folder: Map('C') makes <temp>/C and
// points C: at it through YESARIA_DRIVES, for as long as the object lives.
class TempDrives {
 public:
  TempDrives();
  std::filesystem::path Map(char letter);

 private:
  TempFolder root_;
  std::string table_;
  ScopedEnv drives_;
};

// Writes a file with the given bytes, making its folders.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Writes a JPEG of one colour.
void WriteJpeg(const std::filesystem::path& path, int width, int height, const QColor& colour);
// Writes a JPEG stored `width` by `height` whose orientation tag says the camera was turned a
// quarter to the right, so that it is upright `height` by `width`.
void WriteTurnedJpeg(const std::filesystem::path& path, int width, int height);
// Writes an RTF document holding one paragraph of plain text.
void WriteRtf(const std::filesystem::path& path, const std::string& text);

// A left-button click in the middle of the widget (or at `at`), as the visitor makes it.
void Click(QWidget& widget, std::optional<QPoint> at = std::nullopt);

// True when the colours differ by at most `tolerance` in each channel (JPEG is lossy).
bool Near(const QColor& a, const QColor& b, int tolerance = 24);

// Where the tests write screenshots for review: the build tree's screenshots folder when the
// tests run under CTest, else a folder in the temporary folder.
std::filesystem::path ScreenshotFolder();

}  // namespace viewer::testing
