#include "archive/host_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/paths.h"

namespace archive {

namespace {

std::string Join(const std::string& folder, const std::string& name) {
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// A DOS folder split into its parent (with its separator) and its last component; no parent
// when the last component is not a plain name (a root, a drive, "." or "..") and the path layer
// has to read the folder as a whole.
struct Split {
  std::string parent;
  std::string name;
};

std::optional<Split> SplitLast(const std::string& dos_folder) {
  if (dos_folder.size() < 2 || dos_folder.back() != '\\') return std::nullopt;
  const std::size_t cut = dos_folder.find_last_of("\\/", dos_folder.size() - 2);
  if (cut == std::string::npos) return std::nullopt;
  std::string name = dos_folder.substr(cut + 1, dos_folder.size() - cut - 2);
  if (name.empty() || name == "." || name == ".." || name.find(':') != std::string::npos ||
      cut < 2) {
    return std::nullopt;
  }
  return Split{dos_folder.substr(0, cut + 1), std::move(name)};
}

bool IsFolder(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::size_t HostFolders::FoldedHash::operator()(const std::string& name) const {
  return std::hash<std::string>{}(platform::FoldedKey(name));
}

bool HostFolders::FoldedEqual::operator()(const std::string& a, const std::string& b) const {
  return platform::FoldedKey(a) == platform::FoldedKey(b);
}

void HostFolders::List(const std::string& host_folder, Folder& folder) {
  std::vector<std::string> found;
  if (DIR* dir = opendir(host_folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") found.push_back(name);
    }
    closedir(dir);
  }
  // Byte order first, so that of names differing only in case the first one is kept.
  std::sort(found.begin(), found.end());
  folder.names.emplace();
  for (std::string& name : found)
    folder.case_twins |= !folder.names->insert(std::move(name)).second;
}

std::optional<std::string> HostFolders::Ensure(const std::string& dos_folder) {
  if (const auto known = hosts_.find(dos_folder); known != hosts_.end()) return known->second;
  std::string host;
  bool created = false;
  const std::optional<Split> split = SplitLast(dos_folder);
  if (split) {
    // Found or made one level at a time below the parent, which the run then knows too.
    const std::optional<std::string> parent = Ensure(split->parent);
    if (!parent) return std::nullopt;
    HostEntry entry = Entry(*parent, split->name);
    host = std::move(entry.path);
    if (!entry.exists) {
      if (mkdir(host.c_str(), 0777) != 0) return std::nullopt;
      Added(host);
      created = true;
    } else if (!IsFolder(host)) {
      return std::nullopt;
    }
  } else {
    // An existing folder, or one the path layer has to read as a whole.
    if (!platform::FolderExists(dos_folder) && !platform::ForceDirectories(dos_folder)) {
      return std::nullopt;
    }
    std::optional<std::string> resolved = platform::HostPath(dos_folder);
    if (!resolved) return std::nullopt;
    host = std::move(*resolved);
    if (host.size() > 1 && host.ends_with('/')) host.pop_back();
  }
  hosts_[dos_folder] = host;
  Folder& folder = folders_[host];
  if (created) folder.names.emplace();  // a new folder holds nothing yet
  return host;
}

HostFolders::HostEntry HostFolders::Entry(const std::string& host_folder, const std::string& name) {
  Folder& folder = folders_.at(host_folder);
  std::string exact = Join(host_folder, name);
  struct stat info;
  if ((!folder.names || folder.case_twins) && lstat(exact.c_str(), &info) == 0) {
    return {std::move(exact), true};
  }
  if (!folder.names) List(host_folder, folder);
  const auto found = folder.names->find(name);
  if (found == folder.names->end()) return {std::move(exact), false};
  return {Join(host_folder, *found), true};
}

void HostFolders::Added(const std::string& host_path) {
  const std::size_t cut = host_path.rfind('/');
  const std::string folder_path = cut == 0 ? "/" : host_path.substr(0, cut);
  const auto known = folders_.find(folder_path);
  if (known != folders_.end() && known->second.names) {
    known->second.names->insert(host_path.substr(cut + 1));
  }
}

}  // namespace archive
