// The two folders the programs ask the system for, as DOS paths.
#pragma once

#include <string>

namespace platform {

// The user's folder for temporary files, as a DOS path ending in "\" (GetTempPathA). As on
// Windows it is the user's own: $TMPDIR when it names an absolute folder, else /tmp, when only
// its owner may write there; in a folder others may write to (as /tmp), the user's private
// folder "yesaria-UID" inside it, created with mode 0700. Programs extract and run files there,
// so a folder that others could fill beforehand is never used. Empty, with the last error set,
// when that private folder belongs to someone else or no drive holds the folder.
std::string GetTempPathA();

// The folder where shared components are installed (GetSystemDirectoryA), a DOS path without a
// trailing "\". It belongs to the user, so installing needs no administrator:
// $YESARIA_SYSTEM_DIR when set to an absolute folder, else $XDG_DATA_HOME/yesaria/system, else
// ~/.local/share/yesaria/system. It is created when missing. Empty, with the last error set,
// when it cannot be created or no drive holds it.
std::string GetSystemDirectoryA();

// Creates the host folder `path` (mode 0700) unless it exists, and checks that it is a folder
// of this user that no one else may write to or look into; false, with the last error set
// (ERROR_ACCESS_DENIED when it is someone else's), otherwise.
bool MakePrivateFolder(const std::string& path);

// Qt's programs keep files in the user's runtime folder. When XDG_RUNTIME_DIR names no absolute
// folder (for root, or a session without a login), sets it to the private folder
// /tmp/runtime-UID, made with mode 0700, which is where Qt would go anyway, with a warning on
// stderr. Call it before the Qt application is made.
void SetRuntimeFolderIfMissing();

}  // namespace platform
