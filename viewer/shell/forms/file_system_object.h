// The file-system object the screens ask about folders.
#pragma once

#include <string>

namespace viewer::forms {

class FileSystemObject {
 public:
  // True when the DOS path names an existing folder; each component is matched without regard
  // to case, and a drive letter that is not in the drive table has no folders.
  bool FolderExists(const std::string& dos_path) const;
};

}  // namespace viewer::forms
