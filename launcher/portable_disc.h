// A portable disc carries the libraries its programs need beside the launcher, in lib/, and the
// Qt plugins in lib/plugins/ (mkdisc --portable puts them there). The launcher finds them
// through its run path ($ORIGIN/lib) and qt.conf; the viewer, which runs from the working
// folder, through the environment the launcher starts it with.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher {

inline constexpr const char* kDiscLibraryFolder = "lib";
inline constexpr const char* kDiscPluginFolder = "lib/plugins";

// The environment for the viewer: the launcher's own, with the disc's library folder put first
// in LD_LIBRARY_PATH, its plugin folder first in QT_PLUGIN_PATH and as YESARIA_QT_PLUGINS (the
// viewer's only plugin folder, platform/qt/plugin_folder.h). nullopt when the launcher's
// folder holds no library folder (a disc that relies on the machine's libraries): the viewer
// then gets the launcher's environment unchanged.
std::optional<std::vector<std::string>> PortableViewerEnvironment();

}  // namespace launcher
