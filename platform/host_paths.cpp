/*
 * Text operations on host paths; only NormalizeHostPath (current directory) and CanonicalHostPath
 * (realpath) consult the file system.
 */
#include "platform/host_paths.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace platform {

std::string NormalizeHostPath(std::string_view path) {
  std::string text(path);
  if (text.empty() || text[0] != '/') {
    char cwd[PATH_MAX];
    // When getcwd fails, the relative path is taken from "/".
    std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
    text = base + "/" + text;
  }
  std::vector<std::string_view> parts;
  // The parts are views into `text`, which stays alive until `result` is built.
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." at the root is dropped: "/../a" gives "/a".
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  if (parts.empty()) return "/";
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result;
}

bool IsFolderPrefix(std::string_view folder, std::string_view path) {
  // The root holds every absolute path, and its own text is no prefix to strip.
  if (folder == "/") return !path.empty() && path[0] == '/';
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

std::string_view PathBelow(std::string_view folder, std::string_view path) {
  // Below "/", the whole path is the remainder: "/x" gives "/x", and "/" itself gives "".
  if (folder == "/") return path == "/" ? std::string_view() : path;
  return path.substr(folder.size());
}

std::string CanonicalHostPath(std::string_view path) {
  std::string normal = NormalizeHostPath(path);
  char* real = realpath(normal.c_str(), nullptr);
  // realpath fails, for example, for a missing path; the lexical result then stands, and its ".."
  // may differ from what following links would give.
  if (!real) return normal;
  std::string result(real);
  std::free(real);
  return result;
}

}  // namespace platform
