// The two folders the programs ask the system for, as DOS paths.
#pragma once

#include <string>

namespace platform {

// The user's folder for temporary files: $TMPDIR when it names an absolute folder, else /tmp;
// as a DOS path ending in "\" (GetTempPathA). Empty, with ERROR_PATH_NOT_FOUND, when no drive
// holds it.
std::string GetTempPathA();

// The folder where shared components are installed (GetSystemDirectoryA), a DOS path without a
// trailing "\". It belongs to the user, so installing needs no administrator:
// $YESARIA_SYSTEM_DIR when set to an absolute folder, else $XDG_DATA_HOME/yesaria/system, else
// ~/.local/share/yesaria/system. It is created when missing. Empty, with the last error set,
// when it cannot be created or no drive holds it.
std::string GetSystemDirectoryA();

}  // namespace platform
