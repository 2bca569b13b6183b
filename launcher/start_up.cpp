#include "launcher/start_up.h"

#include "launcher/class_library.h"

namespace launcher {

std::string SemaphoreName(std::string_view module_path) {
  return ExtractFileName(UpperCase(module_path)).substr(0, 255);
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
  params.erase(at, 7);
  return true;
}

std::string IncludeTrailingBackslash(std::string folder) {
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  return folder;
}

}  // namespace launcher
