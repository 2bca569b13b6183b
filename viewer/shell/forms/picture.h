// Loading pictures from DOS paths. A picture is a QImage; an empty one shows nothing.
#pragma once

#include <QImage>
#include <string>

namespace viewer::forms {

// The picture in the file `dos_path` (JPEG, or any format Qt reads), turned upright as the
// camera's orientation tag says. An empty path gives an empty picture, and so does a file that
// is missing or cannot be decoded: the screens go on without the picture.
QImage LoadPicture(const std::string& dos_path);

}  // namespace viewer::forms
