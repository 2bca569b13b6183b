#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>

#include "platform/drives.h"
#include "platform/host_paths.h"
#include "platform/utf8.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsUnc(std::string_view path) {
  return path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

bool HasDriveLetter(std::string_view path) {
  return path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]));
}

// The next code point of UTF-8 text. A byte that starts no valid sequence stands for itself,
// moved out of the way of real characters (as U+DC00 + byte), so that it only equals itself.
char32_t NextCodePoint(std::string_view text, size_t& i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  int length = lead < 0x80         ? 1
               : (lead >> 5) == 6  ? 2
               : (lead >> 4) == 14 ? 3
               : (lead >> 3) == 30 ? 4
                                   : 0;
  if (length > 1 && i + length <= text.size()) {
    char32_t c = lead & (0x7F >> length);
    bool valid = true;
    for (int k = 1; k < length; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      c = (c << 6) | (next & 0x3F);
    }
    if (valid) {
      i += length;
      return c;
    }
  }
  ++i;
  return length == 1 ? lead : 0xDC00 + lead;
}

// Letters compared without regard to case: ASCII and the Latin-1 letters, whose lower-case
// forms lie 32 above the upper-case ones.
char32_t FoldCase(char32_t c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  return c;
}

std::u32string Folded(std::string_view text) {
  std::u32string folded;
  for (size_t i = 0; i < text.size();)
    folded += FoldCase(NextCodePoint(text, i));
  return folded;
}

// DOS path text below a root into its components, "." dropped and ".." resolved (never above
// the root).
std::vector<std::string> SplitComponents(std::string_view text) {
  std::vector<std::string> parts;
  std::string part;
  auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : text) {
    if (IsSeparator(c)) {
      flush();
    } else {
      part += c;
    }
  }
  flush();
  return parts;
}

std::string JoinHost(const std::string& folder, std::string_view name) {
  return (folder.ends_with('/') ? folder : folder + "/") + std::string(name);
}

// The DOS path of a normalised host path in `table`: through the drive whose folder holds it
// on the text, else through the drive whose canonical folder holds its canonical form.
std::optional<std::string> DosPathIn(const DriveTable& table, const std::string& normal) {
  const Drive* drive = table.Holding(normal);
  std::string below;
  if (drive) {
    below = PathBelow(drive->folder, normal);
  } else {
    std::string canonical = CanonicalHostPath(normal);
    std::string best_folder;
    for (const Drive& candidate : table.drives()) {
      std::string folder = CanonicalHostPath(candidate.folder);
      if (IsFolderPrefix(folder, canonical) && (!drive || folder.size() > best_folder.size())) {
        drive = &candidate;
        best_folder = folder;
      }
    }
    if (!drive) return std::nullopt;
    below = PathBelow(best_folder, canonical);
  }
  std::string dos = {drive->letter, ':'};
  if (below.empty()) return dos + "\\";
  for (char c : below)
    dos += c == '/' ? '\\' : c;
  return dos;
}

std::string CurrentDirIn(const DriveTable& table) {
  char cwd[PATH_MAX];
  if (!getcwd(cwd, sizeof cwd)) return "";
  return DosPathIn(table, NormalizeHostPath(cwd)).value_or("");
}

// Where a DOS path starts on the host (a drive's folder or a share's mount point) and the DOS
// components below that start.
struct Location {
  std::string base;
  std::vector<std::string> parts;
};

std::optional<Location> Locate(std::string_view dos) {
  if (dos.empty()) return std::nullopt;
  if (IsUnc(dos)) {
    std::optional<UncLocation> share = ResolveUnc(dos);
    if (!share) return std::nullopt;
    return Location{share->folder, SplitComponents(share->remainder)};
  }
  DriveTable table = CurrentDrives();
  char letter;
  std::string below;
  if (HasDriveLetter(dos) && dos.size() > 2 && IsSeparator(dos[2])) {
    // "E:\dir": the common case, which needs no look at the current directory.
    letter = dos[0];
    below = std::string(dos.substr(2));
  } else if (HasDriveLetter(dos)) {
    std::string current = CurrentDirIn(table);
    letter = dos[0];
    std::string_view rest = dos.substr(2);
    bool on_current = !current.empty() && std::toupper(static_cast<unsigned char>(letter)) ==
                                              static_cast<unsigned char>(current[0]);
    // "E:dir" is relative to the current directory when that is on E:, else to E:'s root.
    below = on_current ? current.substr(2) + "\\" + std::string(rest) : std::string(rest);
  } else {
    std::string current = CurrentDirIn(table);
    if (current.empty()) return std::nullopt;
    letter = current[0];
    below = IsSeparator(dos[0]) ? std::string(dos) : current.substr(2) + "\\" + std::string(dos);
  }
  const Drive* drive = table.Find(letter);
  if (!drive) return std::nullopt;
  return Location{drive->folder, SplitComponents(below)};
}

// The entry of `folder` whose name equals `name` without regard to case; the first in byte
// order when several do.
std::optional<std::string> FindNoCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return std::nullopt;
  std::optional<std::string> found;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (CompareNoCase(candidate, name) == 0 && (!found || candidate < *found)) found = candidate;
  }
  closedir(dir);
  return found;
}

// The host path of `location`, each component matched without regard to case.
std::string MatchComponents(const Location& location) {
  std::string path = location.base;
  bool matching = true;
  for (const std::string& part : location.parts) {
    std::string next = JoinHost(path, part);
    struct stat st;
    if (matching && lstat(next.c_str(), &st) != 0) {
      if (std::optional<std::string> found = FindNoCase(path, part)) {
        next = JoinHost(path, *found);
      } else {
        matching = false;  // the rest does not exist yet: keep it as written
      }
    }
    path = std::move(next);
  }
  return path;
}

// True when a folder entry is a file to list: anything but a folder, symbolic links followed
// (a broken one lists nothing). The entry's type spares most look-ups.
bool IsListedFile(int folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type == DT_DIR) return false;
  struct stat st;
  return fstatat(folder, entry.d_name, &st, 0) == 0 && !S_ISDIR(st.st_mode);
}

std::string PathAsWritten(const Location& location) {
  std::string path = location.base;
  for (const std::string& part : location.parts)
    path = JoinHost(path, part);
  return path;
}

// A trailing separator still says "a folder": "readme.txt\" names no file.
std::string WithFolderMark(std::string path, const Location& location, std::string_view dos_path) {
  if (!location.parts.empty() && IsSeparator(dos_path.back())) path += '/';
  return path;
}

}  // namespace

std::string ExtractFileDrive(std::string_view dos_path) {
  if (HasDriveLetter(dos_path)) return std::string(dos_path.substr(0, 2));
  if (!IsUnc(dos_path)) return "";
  // "\\server\share": up to the separator after the share.
  size_t separators = 0, i = 2;
  for (; i < dos_path.size(); ++i) {
    if (IsSeparator(dos_path[i]) && ++separators == 2) break;
  }
  return separators >= 1 ? std::string(dos_path.substr(0, i)) : "";
}

std::optional<std::string> HostPath(std::string_view dos_path) {
  std::optional<Location> location = Locate(dos_path);
  if (!location) return std::nullopt;
  // A path written in the host's own case needs one look-up instead of one per component.
  std::string path = PathAsWritten(*location);
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) path = MatchComponents(*location);
  return WithFolderMark(std::move(path), *location, dos_path);
}

bool StatHost(std::string_view dos_path, struct stat& st) {
  std::optional<Location> location = Locate(dos_path);
  if (!location) return false;
  // A path that exists as written is the one HostPath gives: its status comes with the same
  // look-up. Only a miss needs the matching without regard to case.
  if (stat(WithFolderMark(PathAsWritten(*location), *location, dos_path).c_str(), &st) == 0)
    return true;
  const std::string matched = WithFolderMark(MatchComponents(*location), *location, dos_path);
  return stat(matched.c_str(), &st) == 0;
}

std::optional<std::string> DosPath(std::string_view host_path) {
  return DosPathIn(CurrentDrives(), NormalizeHostPath(host_path));
}

std::string CurrentDir() {
  return CurrentDirIn(CurrentDrives());
}

bool FileExists(std::string_view dos_path) {
  struct stat st;
  return StatHost(dos_path, st) && !S_ISDIR(st.st_mode);
}

bool FolderExists(std::string_view dos_path) {
  struct stat st;
  return StatHost(dos_path, st) && S_ISDIR(st.st_mode);
}

bool ForceDirectories(std::string_view dos_path) {
  std::optional<std::string> host = HostPath(dos_path);
  if (!host) return false;
  for (size_t slash = host->find('/', 1);; slash = host->find('/', slash + 1)) {
    std::string prefix = host->substr(0, slash);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat st;
  return stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<std::string> ListFiles(std::string_view dos_pattern) {
  size_t cut = dos_pattern.find_last_of("\\/");
  if (cut == std::string_view::npos && HasDriveLetter(dos_pattern)) cut = 1;
  std::string_view folder = cut == std::string_view::npos ? "." : dos_pattern.substr(0, cut + 1);
  std::string_view pattern =
      cut == std::string_view::npos ? dos_pattern : dos_pattern.substr(cut + 1);
  std::vector<std::string> names;
  std::optional<std::string> host = HostPath(folder);
  DIR* dir = pattern.empty() || !host ? nullptr : opendir(host->c_str());
  if (!dir) return names;
  // Each name is folded once and sorted by its folded form, then by its bytes: a folder of
  // tens of thousands of photographs lists in milliseconds.
  std::vector<std::pair<std::string, std::string>> found;
  while (dirent* entry = readdir(dir)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != ".." && MatchesWildcard(pattern, name) &&
        IsListedFile(dirfd(dir), *entry))
      found.emplace_back(FoldedKey(name), name);
  }
  closedir(dir);
  std::sort(found.begin(), found.end());
  names.reserve(found.size());
  for (auto& entry : found)
    names.push_back(std::move(entry.second));
  return names;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern == "*" || pattern == "*.*") return true;
  std::u32string p = Folded(pattern);
  std::u32string n = Folded(name);
  // Greedy scan; on a mismatch the last star swallows one more character and the scan resumes.
  size_t pi = 0, ni = 0, star = std::u32string::npos, resume = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      resume = ni;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*')
    ++pi;
  return pi == p.size();
}

int CompareNoCase(std::string_view a, std::string_view b) {
  // Character by character: most names differ early, and nothing is allocated.
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const char32_t x = FoldCase(NextCodePoint(a, i));
    const char32_t y = FoldCase(NextCodePoint(b, j));
    if (x != y) return x < y ? -1 : 1;
  }
  return static_cast<int>(i < a.size()) - static_cast<int>(j < b.size());
}

std::string FoldedKey(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (size_t i = 0; i < text.size();)
    AppendUtf8(key, FoldCase(NextCodePoint(text, i)));
  return key;
}

}  // namespace platform
