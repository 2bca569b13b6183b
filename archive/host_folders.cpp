/*
 * Resolves a base folder and a path of archive names to open folder descriptors, creating missing
 * folders and matching names without regard to case. Walk takes the path step by step: Base opens
 * the base, and Child opens or makes each part relative to its parent's descriptor. index_ maps
 * every folded path prefix to its place in held_, which only grows, so an index stays valid for
 * the object's life. Trim may close children's descriptors; Fd reopens them through their parents.
 */
#include "archive/host_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "archive/output_file.h"
#include "platform/paths.h"

namespace archive {

namespace {

// Open descriptors kept beyond the bases before the others are closed; a run mostly works in
// one folder after the other, so a closed folder is seldom needed again.
constexpr int kOpenFolders = 64;

// O_DIRECTORY makes an open fail on anything but a folder, and O_CLOEXEC keeps these descriptors
// out of programs the process starts.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

std::size_t HostFolders::FoldedHash::operator()(const std::string& name) const {
  return std::hash<std::string>{}(platform::FoldedKey(name));
}

bool HostFolders::FoldedEqual::operator()(const std::string& a, const std::string& b) const {
  return platform::FoldedKey(a) == platform::FoldedKey(b);
}

HostFolders::~HostFolders() {
  for (const Held& held : held_)
    if (held.fd >= 0) close(held.fd);
}

// A base already known keeps its index; otherwise it takes the next place in held_, with parent -1
// and its host path as name.
int HostFolders::Base(const std::string& dos_base) {
  const std::string key = platform::FoldedKey(dos_base);
  if (const auto known = index_.find(key); known != index_.end()) return known->second;
  if (!platform::FolderExists(dos_base) && !platform::ForceDirectories(dos_base)) return -1;
  const std::optional<std::string> host = platform::HostPath(dos_base);
  if (!host) return -1;
  // The base is the caller's choice: links on the way to it are followed.
  const int fd = open(host->c_str(), kFolderFlags);
  if (fd < 0) return -1;
  held_.push_back({-1, *host, fd, std::nullopt});
  ++open_;
  index_.emplace(key, static_cast<int>(held_.size() - 1));
  return static_cast<int>(held_.size() - 1);
}

// A child reopens relative to its parent, reopening the parent first and so on upward, and stays
// -1 when any step fails.
int HostFolders::Fd(int index) {
  Held& held = held_[index];
  if (held.fd >= 0) return held.fd;
  if (held.parent < 0) {
    held.fd = open(held.name.c_str(), kFolderFlags);
  } else {
    const int parent = Fd(held.parent);
    held.fd = parent < 0 ? -1 : openat(parent, held.name.c_str(), kFolderFlags | O_NOFOLLOW);
  }
  if (held.fd >= 0) ++open_;
  return held.fd;
}

// Only children are closed, since they can be reopened from their parents; afterwards open_ counts
// just the open bases.
void HostFolders::Trim() {
  if (open_ <= kOpenFolders) return;
  for (Held& held : held_) {
    if (held.parent >= 0 && held.fd >= 0) {
      close(held.fd);
      held.fd = -1;
      --open_;
    }
  }
}

HostFolders::Names& HostFolders::NamesOf(int index) {
  Held& held = held_[index];
  if (held.names) return *held.names;
  std::vector<std::string> found;
  const int fd = Fd(index);
  // The listing reads through a descriptor of its own, which closedir closes.
  const int listing = fd < 0 ? -1 : openat(fd, ".", kFolderFlags);
  if (DIR* dir = listing < 0 ? nullptr : fdopendir(listing)) {
    while (const dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      if (IsTemporaryName(name) && RemoveIfAbandoned(fd, name)) continue;
      found.push_back(std::move(name));
    }
    closedir(dir);
  } else if (listing >= 0) {
    close(listing);
  }
  // Byte order first, so that of names differing only in case the first one is kept.
  std::sort(found.begin(), found.end());
  held.names.emplace();
  // A name folding like one already kept fails to insert: of "README" and "readme", when they fold
  // alike, "README" sorts first and stays, and case_twins becomes true.
  for (std::string& name : found)
    held.case_twins |= !held.names->insert(std::move(name)).second;
  return *held.names;
}

std::optional<std::string> HostFolders::Existing(int index, const std::string& name) {
  Names& names = NamesOf(index);
  // With case twins, the spelling asked for is tried on disk first, links not followed, so an
  // exact match wins over the kept spelling.
  if (held_[index].case_twins) {
    struct stat info;
    if (fstatat(Fd(index), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  }
  const auto found = names.find(name);
  if (found == names.end()) return std::nullopt;
  return *found;
}

HostFolders::Status HostFolders::Child(int parent, const std::string& name, int& index) {
  const int parent_fd = Fd(parent);
  if (parent_fd < 0) return Status::kCannotCreate;
  const std::optional<std::string> existing = Existing(parent, name);
  const std::string& host_name = existing ? *existing : name;
  bool created = false;
  if (!existing) {
    created = mkdirat(parent_fd, name.c_str(), 0777) == 0;
    // EEXIST means the name is there after all; the open below decides whether it is a usable
    // folder.
    if (!created && errno != EEXIST) return Status::kCannotCreate;
    held_[parent].names->insert(name);
  }
  // O_NOFOLLOW stops a link, whether from the archive or already on disk, from leading the walk
  // out of the base.
  const int fd = openat(parent_fd, host_name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0) {
    // ELOOP: the name is a symbolic link (or became one); ENOTDIR: a link or a file.
    struct stat info;
    const bool link =
        errno == ELOOP || (fstatat(parent_fd, host_name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                           S_ISLNK(info.st_mode));
    return link ? Status::kOutside : Status::kCannotCreate;
  }
  held_.push_back({parent, host_name, fd, std::nullopt});
  ++open_;
  index = static_cast<int>(held_.size() - 1);
  // A folder this run made is empty, so it never needs listing.
  if (created) held_.back().names.emplace();  // a new folder holds nothing yet
  return Status::kFound;
}

HostFolders::Status HostFolders::Walk(const std::string& dos_base,
                                      const std::vector<std::string>& parts, size_t count,
                                      int& index) {
  // Trimming first is why a descriptor from File lasts only until the next call.
  Trim();
  index = Base(dos_base);
  if (index < 0) return Status::kCannotCreate;
  std::string key = platform::FoldedKey(dos_base);
  for (size_t i = 0; i < count; ++i) {
    key += '\\';
    key += platform::FoldedKey(parts[i]);
    if (const auto known = index_.find(key); known != index_.end()) {
      index = known->second;
      continue;
    }
    int child = -1;
    const Status status = Child(index, parts[i], child);
    if (status != Status::kFound) return status;
    index_.emplace(key, child);
    index = child;
  }
  // An index taken from index_ may have been closed by Trim, so Fd reopens it.
  return Fd(index) < 0 ? Status::kCannotCreate : Status::kFound;
}

HostFolders::Status HostFolders::Folder(const std::string& dos_base,
                                        const std::vector<std::string>& parts) {
  int index = -1;
  return Walk(dos_base, parts, parts.size(), index);
}

HostFolders::Target HostFolders::File(const std::string& dos_base,
                                      const std::vector<std::string>& parts) {
  Target target;
  int index = -1;
  // parts must hold at least the file name; the last part is looked up in the folder reached, not
  // created.
  target.status = Walk(dos_base, parts, parts.size() - 1, index);
  if (target.status != Status::kFound) return target;
  target.folder = Fd(index);
  target.held = index;
  const std::optional<std::string> existing = Existing(index, parts.back());
  target.name = existing ? *existing : parts.back();
  struct stat info;
  if (existing && fstatat(target.folder, target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    target.existing = info;
  }
  return target;
}

void HostFolders::Added(const Target& target) {
  NamesOf(target.held).insert(target.name);
}

}  // namespace archive
