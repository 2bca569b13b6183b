// TSPlash, the splash form: a borderless window of 392 x 216 pixels, centred on the screen and
// above other windows, showing a picture at its top left. It exists only where the launcher has
// a display.
#pragma once

#include <memory>
#include <string>

#include "launcher/application.h"
#include "platform/exception.h"

class QLabel;
class QWidget;

namespace launcher {

// A picture file that cannot be read as a picture.
class EInvalidGraphic : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

class TSPlash : public TForm {
 public:
  TSPlash();
  ~TSPlash() override;

  // Whether a splash can be shown: the program runs with a display.
  static bool Available();

  // Loads the picture at the DOS path `file_name` into Image1 (EInvalidGraphic "Bitmap image
  // is not valid" when it is none) and shows the window, without waiting.
  void ShowPicture(const std::string& file_name);

  // The window, once shown; for tests.
  QWidget* Window() const { return window_.get(); }
  QLabel* Image1() const { return image_; }

 private:
  std::unique_ptr<QWidget> window_;
  QLabel* image_ = nullptr;
};

extern std::unique_ptr<TSPlash> SPlash;

}  // namespace launcher
