/*
 * Finds the temporary and system folders the programs use and returns them as DOS paths.
 * Environment values are used only when absolute, with fallbacks to the home folder and /tmp. A
 * folder others may write to is replaced by a per-user private folder, which MakePrivateFolder
 * creates and checks. Every failure sets the last error and gives "".
 */
#include "platform/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/last_error.h"
#include "platform/paths.h"

namespace platform {
namespace {

// The value of an environment variable that holds an absolute path, or "".
std::string AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // An empty or relative value counts as unset, so a folder taken from the environment never
  // depends on the current directory.
  return value != nullptr && value[0] == '/' ? value : "";
}

std::string HomeFolder() {
  std::string home = AbsoluteFromEnvironment("HOME");
  if (home.empty()) {
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr) home = entry->pw_dir;
  }
  return home;
}

// Creates `folder` and its missing parents (mode 0755 before the umask).
bool MakeFolders(const std::string& folder) {
  // Searching from index 1 skips the leading "/", so no empty prefix is made. Each prefix is
  // created in turn, and the whole path comes last once find returns npos: "/a/b" makes "/a", then
  // "/a/b".
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    std::string part = folder.substr(0, slash);
    // An existing part is not an error; the checks after the loop decide whether the result is
    // really a folder.
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return FailWithErrno(errno);
    if (slash == std::string::npos) break;
  }
  struct stat info;
  if (stat(folder.c_str(), &info) != 0) return FailWithErrno(errno);
  if (!S_ISDIR(info.st_mode)) return FailWithErrno(ENOTDIR);
  return true;
}

// The DOS path of `host_folder`, or "" with ERROR_PATH_NOT_FOUND.
std::string DosFolder(const std::string& host_folder) {
  auto dos = DosPath(host_folder);
  if (!dos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return "";
  }
  return *dos;
}

}  // namespace

bool MakePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return FailWithErrno(errno);
  struct stat info;
  // lstat rather than stat, so a symbolic link placed at `path` fails the S_ISDIR test instead of
  // being followed.
  if (lstat(path.c_str(), &info) != 0) return FailWithErrno(errno);
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid() || (info.st_mode & 077) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return true;
}

std::string GetTempPathA() {
  std::string folder = AbsoluteFromEnvironment("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  struct stat info;
  // A folder that cannot be examined, belongs to another user, or is writable by group or others
  // counts as shared.
  bool shared = stat(folder.c_str(), &info) != 0 || info.st_uid != getuid() ||
                (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
  if (shared) {
    folder += "/yesaria-" + std::to_string(getuid());
    if (!MakePrivateFolder(folder)) return "";
  }
  std::string dos = DosFolder(folder);
  // A failed DosFolder stays "" rather than becoming a lone "\".
  if (!dos.empty() && dos.back() != '\\') dos += '\\';
  return dos;
}

std::string GetSystemDirectoryA() {
  std::string folder = AbsoluteFromEnvironment("YESARIA_SYSTEM_DIR");
  if (folder.empty()) {
    std::string data = AbsoluteFromEnvironment("XDG_DATA_HOME");
    if (data.empty()) {
      std::string home = HomeFolder();
      if (home.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return "";
      }
      data = home + "/.local/share";
    }
    folder = data + "/yesaria/system";
  }
  if (!MakeFolders(folder)) return "";
  return DosFolder(folder);
}

void SetRuntimeFolderIfMissing() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an unset or relative value is replaced; setenv's overwrite flag 1 is what replaces a
  // relative one.
  if (runtime != nullptr && runtime[0] == '/') return;
  const std::string folder = "/tmp/runtime-" + std::to_string(getuid());
  // When the private folder cannot be made, or is not this user's, the variable is left as it was.
  if (MakePrivateFolder(folder)) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace platform
