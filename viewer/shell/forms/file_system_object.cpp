/*
 * Hands folder questions to the platform path functions.
 */
#include "viewer/shell/forms/file_system_object.h"

#include "platform/paths.h"

namespace viewer::forms {

bool FileSystemObject::FolderExists(const std::string& dos_path) const {
  return platform::FolderExists(dos_path);
}

}  // namespace viewer::forms
