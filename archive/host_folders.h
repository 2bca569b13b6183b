// The folders an extraction run writes into, each opened once and kept by its descriptor.
//
// A target is named by a base folder (a DOS folder that the caller chose: the destination) and
// the parts of a path below it, taken from the archive. The base is resolved as the path layer
// resolves it; each part below it is opened relative to its parent without following symbolic
// links, so nothing in the archive and nothing found on the way leads out of the base. An
// existing name is matched without regard to case (the exact spelling first when names differ
// only in case); a missing folder is created. The names each folder holds are read once, when
// the run first goes there (abandoned temporary files of an earlier run are removed then), and
// kept up to date as the run adds files, so that finding the target of each of thousands of
// entries costs no walk of its path and, mostly, no look at the disk at all.
#pragma once

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace archive {

class HostFolders {
 public:
  HostFolders() = default;
  ~HostFolders();
  HostFolders(const HostFolders&) = delete;
  HostFolders& operator=(const HostFolders&) = delete;

  enum class Status {
    kFound,
    kOutside,       // a symbolic link stands on the way
    kCannotCreate,  // a folder could not be had (a file in the way, no rights, ...)
  };

  struct Target {
    Status status = Status::kCannotCreate;
    int folder = -1;   // the descriptor of the folder that holds it, valid until the next call
    std::string name;  // its name there: the existing spelling when one matches
    std::optional<struct stat> existing;  // what is there now (links not followed)
    int held = -1;                        // the folder's place among those of the run
  };

  // The file `parts.back()` in the folder `parts` (without their last one) below `dos_base` (a
  // DOS folder ending in "\"), every missing folder created. The parts are plain names: no
  // separators, no "." or "..".
  Target File(const std::string& dos_base, const std::vector<std::string>& parts);

  // The folder `parts` below `dos_base`, created with every missing parent.
  Status Folder(const std::string& dos_base, const std::vector<std::string>& parts);

  // Records that the run put a file named `name` into the folder of `target`.
  void Added(const Target& target);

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

  struct Held {
    int parent;                  // index of the parent, -1 for a base
    std::string name;            // the name in the parent; the host path for a base
    int fd = -1;                 // open descriptor, or -1 while closed
    std::optional<Names> names;  // read when the run first looks into the folder
    // Names that differ only in case were found: the exact one is looked for first.
    bool case_twins = false;
  };

  // The index of the folder `parts[0 .. count)` below `dos_base`, opened; the status otherwise.
  Status Walk(const std::string& dos_base, const std::vector<std::string>& parts, size_t count,
              int& index);
  // The index of the base folder `dos_base`, created when missing; -1 when it cannot be had.
  int Base(const std::string& dos_base);
  // The child `name` of folder `parent`: found, created or refused.
  Status Child(int parent, const std::string& name, int& index);
  // The descriptor of folder `index`, opened again (through its parents) when it was closed.
  int Fd(int index);
  // Reads the names of folder `index` (once), removing abandoned temporary files.
  Names& NamesOf(int index);
  // The existing spelling of `name` in folder `index`, or nothing.
  std::optional<std::string> Existing(int index, const std::string& name);
  // Keeps the number of open descriptors bounded: closes all but the bases when too many are
  // open.
  void Trim();

  std::vector<Held> held_;
  std::map<std::string, int> index_;  // folded DOS key -> index into held_
  int open_ = 0;
};

}  // namespace archive
