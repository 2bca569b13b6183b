// The libraries and Qt plugins a portable disc carries, so that it runs on a Linux desktop that
// has none of them: everything the launcher and the programs of the archive load, found from
// their dynamic needs, recursively, except the libraries every desktop has (ExcludedLibrary).
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tools/mkdisc/disc_content.h"

namespace tools {

struct PortableBundle {
  // By the name the programs ask for (the soname), the build machine's file.
  std::map<std::string, std::filesystem::path> libraries;
  // By their path below the plugin folder, the build machine's Qt plugins.
  std::map<std::string, std::filesystem::path> plugins;
  // The needed libraries left to the customer's machine.
  std::set<std::string> excluded;
};

// True for a library that is left to the customer's machine.
bool ExcludedLibrary(const std::string& name);

// What the launcher and `programs` (the program files of the archive) need. Raises DiscError
// when the launcher lacks the run path $ORIGIN/lib (as RPATH), when a needed library cannot be
// found on this machine, or when a Qt plugin is missing.
PortableBundle PlanPortableBundle(const std::filesystem::path& launcher,
                                  const std::vector<std::filesystem::path>& programs);

// Writes the libraries and plugins, without debug data, to DISC/lib and DISC/qt.conf, which
// points the launcher's Qt at the plugins.
void WritePortableBundle(const PortableBundle& bundle, const std::filesystem::path& disc);

// Removes DISC/lib and DISC/qt.conf where an earlier portable build left them.
void RemovePortableBundle(const std::filesystem::path& disc);

// The programs of a portable disc without their debug data: stripped copies of the launcher
// and of the archive's program files, in a temporary folder that goes with this object.
class StrippedPrograms {
 public:
  // Copies the launcher and every program file of `files`, and points those entries of `files`
  // at their copies (name, mode and date stay those of the original). DiscError when a program
  // changed while it was read.
  StrippedPrograms(const std::filesystem::path& launcher, std::vector<ContentFile>& files);
  ~StrippedPrograms();
  StrippedPrograms(const StrippedPrograms&) = delete;
  StrippedPrograms& operator=(const StrippedPrograms&) = delete;

  const std::filesystem::path& launcher() const { return launcher_; }
  // The archive's program files as they were given.
  const std::vector<std::filesystem::path>& programs() const { return programs_; }

 private:
  std::filesystem::path folder_;
  std::filesystem::path launcher_;
  std::vector<std::filesystem::path> programs_;
};

}  // namespace tools
