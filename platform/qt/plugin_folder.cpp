/*
 * Replaces Qt's plugin search folders with the one YESARIA_QT_PLUGINS names, when set and
 * non-empty.
 */
#include "platform/qt/plugin_folder.h"

#include <QCoreApplication>
#include <cstdlib>

namespace platform {

void UsePluginFolderFromEnvironment() {
  const char* folder = std::getenv(kPluginFolderVariable);
  if (folder != nullptr && *folder != '\0')
    QCoreApplication::setLibraryPaths({QString::fromLocal8Bit(folder)});
}

}  // namespace platform
