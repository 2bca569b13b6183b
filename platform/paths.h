// DOS paths inside, host paths at the edge.
//
// The programs build and keep paths as DOS text ("C:\Yesaria\sello.jpg", "\creditos\",
// "xduyefda.zip"); this layer alone turns them into host paths through the drive table
// (platform/drives.h) and back. "\" and "/" both separate components. A path without a drive is
// on the drive of the current directory; a relative path starts at the current directory.
// "." and ".." are resolved on the text, as Windows does, and ".." never climbs above a root.
//
// Names are matched case-insensitively, component by component: "\creditos\" finds the folder
// "Creditos". Where two host names differ only in case, the exact one wins, and otherwise the
// first in byte order. Case folding covers ASCII and the Latin-1 letters (UTF-8 "Á" finds "á").
#pragma once

#include <sys/stat.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The drive part of a path: "C:" for "C:\x", "\\server\share" for "\\server\share\x", else "".
std::string ExtractFileDrive(std::string_view dos_path);

// The host path that `dos_path` names. Components that exist are matched case-insensitively;
// the first one that does not exist and all after it are kept as written. A trailing separator
// stays (so "readme.txt\" names no file). Nothing for an empty path, and when the drive does
// not exist (or, for a path without a drive, when the current directory lies on no drive).
std::optional<std::string> HostPath(std::string_view dos_path);

// The status (symbolic links followed) of the file that HostPath names; false when there is
// none. One look-up for a path written in the host's own case.
bool StatHost(std::string_view dos_path, struct stat& st);

// The DOS path of a host path (relative ones start at the host's current directory), through
// the drive whose folder is its longest prefix: "/media/ann/DISC/setup.exe" -> "E:\setup.exe".
// A root comes back as "E:\". Nothing when no drive holds the path.
std::optional<std::string> DosPath(std::string_view host_path);

// The current directory as a DOS path ("C:\" at a root, no trailing "\" elsewhere); empty when it
// lies on no drive.
std::string CurrentDir();

// True when the path names an existing file that is not a folder.
bool FileExists(std::string_view dos_path);

// True when the path names an existing folder (a drive root included).
bool FolderExists(std::string_view dos_path);

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(std::string_view dos_path);

// The names of the files (not folders) that match the pattern in the last component of
// `dos_pattern` ("C:\Yesaria\yesaria\123*.jpg"), in the folder its other components name,
// sorted without regard to case (then by bytes, so the order is stable). Empty when the folder
// does not exist.
std::vector<std::string> ListFiles(std::string_view dos_pattern);

// The DOS wildcard test of one name: "*" matches any run of characters, "?" exactly one,
// letters in either case; "*.*" matches every name, also one without a dot.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Case-insensitive comparison of names with the folding described above: < 0, 0 or > 0.
int CompareNoCase(std::string_view a, std::string_view b);

// A name folded as CompareNoCase folds it, as UTF-8: names that match without regard to case
// have equal keys, and keys compare byte by byte in the order of their characters.
std::string FoldedKey(std::string_view name);

}  // namespace platform
