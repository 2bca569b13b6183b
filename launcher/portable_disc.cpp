/*
 * Builds the viewer's environment from the launcher's own. The folder of the running executable is
 * read from /proc/self/exe, and only when it holds the disc's library folder are the library and
 * plugin folders put first in their list variables and the plugin-folder variable replaced.
 * PutFirst edits one NAME=VALUE entry in place or appends it.
 */
#include "launcher/portable_disc.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string_view>

#include "platform/qt/plugin_folder.h"

extern char** environ;

namespace launcher {
namespace {

namespace fs = std::filesystem;

// Puts `folder` first in the list variable `name` of `environment`.
void PutFirst(std::vector<std::string>& environment, std::string_view name,
              const std::string& folder) {
  const std::string prefix = std::string(name) + "=";
  for (std::string& entry : environment) {
    if (entry.starts_with(prefix)) {
      const std::string rest = entry.substr(prefix.size());
      // Example: LD_LIBRARY_PATH=/usr/lib with folder /d/lib gives
      // LD_LIBRARY_PATH=/d/lib:/usr/lib, while an empty LD_LIBRARY_PATH= gives
      // LD_LIBRARY_PATH=/d/lib with no trailing colon; only the first matching entry changes.
      entry = prefix + folder + (rest.empty() ? "" : ":" + rest);
      return;
    }
  }
  environment.push_back(prefix + folder);
}

}  // namespace

std::optional<std::vector<std::string>> PortableViewerEnvironment() {
  std::error_code error;
  const fs::path disc = fs::read_symlink("/proc/self/exe", error).parent_path();
  // Either a failed read of the link or an error or non-directory from is_directory gives nullopt.
  if (error || !fs::is_directory(disc / kDiscLibraryFolder, error)) return std::nullopt;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    environment.emplace_back(*entry);
  PutFirst(environment, "LD_LIBRARY_PATH", (disc / kDiscLibraryFolder).string());
  PutFirst(environment, "QT_PLUGIN_PATH", (disc / kDiscPluginFolder).string());
  // Every existing entry of the plugin variable is dropped, so exactly one remains after the push
  // below.
  std::erase_if(environment, [](const std::string& entry) {
    return entry.starts_with(std::string(platform::kPluginFolderVariable) + "=");
  });
  environment.push_back(std::string(platform::kPluginFolderVariable) + "=" +
                        (disc / kDiscPluginFolder).string());
  return environment;
}

}  // namespace launcher
