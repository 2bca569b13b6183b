/*
 * Takes clist.dat apart: SplitLines breaks its text into lines, ComponentNameProblem tells why a
 * line cannot name a plain file, and EscapeControls makes control bytes visible in the messages
 * that report a skipped line.
 */
#include "launcher/component_list.h"

#include <algorithm>
#include <cstdio>

namespace launcher {
namespace {

bool IsControl(char c) {
  // Bytes below 0x20 and DEL count; the cast keeps bytes of 0x80 and above out.
  return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

}  // namespace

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
    // A CR directly followed by LF ends a single line, so "A\r\nB" gives two lines, while "A\n\rB"
    // gives three: "A", an empty line, "B".
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

std::optional<std::string> ComponentNameProblem(std::string_view line) {
  if (line.empty()) return "is empty";
  if (std::any_of(line.begin(), line.end(), IsControl)) return "holds a control character";
  if (line.find_first_of("\\/:") != std::string_view::npos) return "has a folder part";
  if (line == ".") return "names the folder itself";
  if (line == "..") return "names the folder's parent";
  return std::nullopt;
}

std::string EscapeControls(std::string_view line) {
  std::string shown;
  for (char c : line) {
    if (IsControl(c)) {
      char escaped[5];
      // Five bytes fit "\xNN" and its terminator.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace launcher
