// Where a program takes its Qt plugins from. A program started from a portable disc is told the
// disc's plugin folder in YESARIA_QT_PLUGINS; it then loads plugins from that folder (and, as Qt
// always does, from its own folder), never from the machine's own Qt, whose plugins are built
// for another Qt than the disc's.
#pragma once

namespace platform {

inline constexpr const char* kPluginFolderVariable = "YESARIA_QT_PLUGINS";

// Puts the folder that YESARIA_QT_PLUGINS names in place of Qt's plugin folders; without it,
// Qt keeps its own. Call before the application object is made.
void UsePluginFolderFromEnvironment();

}  // namespace platform
