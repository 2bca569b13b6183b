// The folders an extraction run writes into, each resolved on the host once. A DOS folder is
// resolved as the path layer resolves it (each existing component matched without regard to
// case) and created with its parents when missing; the names each folder holds are read once
// when first needed (a folder the run made holds none) and kept up to date as the run adds
// files and folders, so that finding the target of each of thousands of entries costs no walk
// of its path, no listing of its folder and, mostly, no look at the disk at all.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_set>

namespace archive {

class HostFolders {
 public:
  // The host path of `dos_folder` (a DOS folder ending in "\"), created with every missing
  // parent; nothing when it cannot be had.
  std::optional<std::string> Ensure(const std::string& dos_folder);

  struct HostEntry {
    std::string path;
    bool exists;
  };
  // The entry `name` of a host folder that Ensure returned: the entry of that name, else the one
  // whose name matches without regard to case (the first in byte order), else `name` as it is,
  // which does not exist yet.
  HostEntry Entry(const std::string& host_folder, const std::string& name);

  // Records that the entry at `host_path`, in a folder that Ensure returned, now exists.
  void Added(const std::string& host_path);

 private:
  // Names hashed and compared by their folded form (platform::FoldedKey), so that a set holds
  // one of each spelling that matches without regard to case.
  struct FoldedHash {
    std::size_t operator()(const std::string& name) const;
  };
  struct FoldedEqual {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Names = std::unordered_set<std::string, FoldedHash, FoldedEqual>;

  struct Folder {
    std::optional<Names> names;  // read when first needed
    // Names that differ only in case were found: the exact one must then be looked for first.
    bool case_twins = false;
  };

  // Reads the names of the folder, one of each spelling that matches without regard to case.
  static void List(const std::string& host_folder, Folder& folder);

  std::map<std::string, std::string> hosts_;  // DOS folder -> host folder
  std::map<std::string, Folder> folders_;     // host folder -> what it holds
};

}  // namespace archive
