/*
 * Text helpers for start-up; only LauncherFileName asks the host for anything.
 */
#include "launcher/start_up.h"

#include "launcher/class_library.h"
#include "platform/process.h"

namespace launcher {

std::string LauncherFileName() {
  const std::string path = platform::ModuleHostPath();
  // With no '/', rfind gives npos and npos + 1 wraps to 0, so the whole path comes back.
  return path.substr(path.rfind('/') + 1);
}

std::string SemaphoreName(std::string_view file_name) {
  return UpperCase(file_name).substr(0, 255);
}

std::string JoinParams(const std::vector<std::string>& arguments) {
  std::string params;
  for (const std::string& argument : arguments)
    params += " " + argument;
  return params;
}

bool RemoveUseTemp(std::string& params) {
  const size_t at = UpperCase(params).find("USETEMP");
  if (at == std::string::npos) return false;
  // Example: " /usetemp x" becomes " / x", keeping the blanks on both sides.
  params.erase(at, 7);
  return true;
}

std::string IncludeTrailingBackslash(std::string folder) {
  // An empty folder becomes a lone backslash; one already ending in a backslash is left unchanged.
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace launcher
