// The folders an extraction run writes into, each resolved on the host once. A DOS folder is
// resolved as the path layer resolves it (each existing component matched without regard to
// case) and created with its parents when missing; the names each folder holds are read once
// when first needed and kept up to date as the run adds files, so that finding the target of
// each of thousands of entries costs no walk of its path and no listing of its folder.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace archive {

class HostFolders {
 public:
  // The host path of `dos_folder` (a DOS folder ending in "\"), created with every missing
  // parent; nothing when it cannot be had.
  std::optional<std::string> Ensure(const std::string& dos_folder);

  // The host path of the entry `name` of a folder that Ensure returned: the entry of that name,
  // else the one whose name matches without regard to case (the first in byte order), else
  // `name` as it is.
  std::string Entry(const std::string& dos_folder, const std::string& name);

  // Records that the folder now holds `name`.
  void Added(const std::string& dos_folder, const std::string& name);

 private:
  // Orders names as the path layer compares them, without regard to case.
  struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  using Names = std::set<std::string, NoCaseLess>;

  struct Folder {
    std::string host;
    std::optional<Names> names;  // read when first needed
  };

  // The names in a host folder, one of each spelling that matches without regard to case.
  static Names List(const std::string& host_folder);

  std::map<std::string, Folder> folders_;
};

}  // namespace archive
