#include "launcher/component_list.h"

namespace launcher {

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::optional<std::string> ComponentNameProblem(std::string_view line) {
  if (line.empty()) return "is empty";
  if (line.find_first_of("\\/:") != std::string_view::npos) return "has a folder part";
  if (line.find("..") != std::string_view::npos) return "contains \"..\"";
  if (line == ".") return "names the folder itself";
  return std::nullopt;
}

}  // namespace launcher
