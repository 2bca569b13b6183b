// What the dynamic loader reads from a program or library file of this system: the libraries it
// needs and its run paths.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tools {

struct ElfDynamic {
  std::vector<std::string> needed;  // DT_NEEDED: library names, in the file's order
  std::string rpath;                // DT_RPATH: searched for the whole process's lookups
  std::string runpath;              // DT_RUNPATH: searched for this file's own needs only
};

// The dynamic section of a 64-bit little-endian ELF file; nullopt for any other file (a
// picture, a document, a program of another system). Raises DiscError for an ELF file whose
// dynamic section points outside the file.
std::optional<ElfDynamic> ReadElfDynamic(const std::filesystem::path& path);

}  // namespace tools
