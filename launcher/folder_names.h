// The file names of one folder, listed once, for many look-ups without regard to case. The
// launcher asks about every entry of its archive and every line of clist.dat; asking the disc
// about a missing name reads the whole folder each time, which would make those steps grow
// with the square of their size.
#pragma once

#include <string>
#include <unordered_set>

namespace launcher {

class FolderNames {
 public:
  // The files (not folders) in the folder `dos_folder`, which ends in "\".
  explicit FolderNames(const std::string& dos_folder);

  bool Contains(const std::string& name) const;
  void Add(const std::string& name);

 private:
  std::unordered_set<std::string> keys_;  // the names folded as the platform matches them
};

}  // namespace launcher
