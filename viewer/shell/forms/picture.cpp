#include "viewer/shell/forms/picture.h"

#include <QImageReader>

#include "platform/paths.h"

namespace viewer::forms {

QImage LoadPicture(const std::string& dos_path) {
  if (dos_path.empty()) return {};
  const std::optional<std::string> host = platform::HostPath(dos_path);
  if (!host) return {};
  QImageReader reader(QString::fromStdString(*host));
  reader.setAutoTransform(true);
  return reader.read();
}

}  // namespace viewer::forms
