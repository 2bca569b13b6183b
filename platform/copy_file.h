// Copying a file as CopyFileA does.
#pragma once

#include <string>

namespace platform {

// Copies the file `existing` to `new_file` (DOS paths): its bytes, its permissions (so the
// read-only attribute and the right to run it carry over, as the umask allows), its hidden,
// system and archive attributes and its last-write time. The copy is written beside the target
// under a temporary name and renamed over it once complete, so a failed copy never leaves a
// partial file under the target's name. Fails, with the last error set, when `existing` is
// missing (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND for a missing folder) or a folder
// (ERROR_ACCESS_DENIED); when `new_file` exists and `fail_if_exists` is set (ERROR_FILE_EXISTS);
// when `new_file` is read-only or a folder (ERROR_ACCESS_DENIED); when both name the same file
// (ERROR_SHARING_VIOLATION); when the target's folder is missing (ERROR_PATH_NOT_FOUND).
bool CopyFileA(const std::string& existing, const std::string& new_file, bool fail_if_exists);

}  // namespace platform
