/*
 * Lists the files of the folder once, through the "*" pattern, and keeps each name in its
 * platform-folded form, so Contains and Add match names without regard to case.
 */
#include "launcher/folder_names.h"

#include "platform/paths.h"

namespace launcher {

FolderNames::FolderNames(const std::string& dos_folder) {
  for (const std::string& name : platform::ListFiles(dos_folder + "*"))
    Add(name);
}

bool FolderNames::Contains(const std::string& name) const {
  return keys_.contains(platform::FoldedKey(name));
}

void FolderNames::Add(const std::string& name) {
  keys_.insert(platform::FoldedKey(name));
}

}  // namespace launcher
