// The command line of unpack.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/vcl_unzip.h"
#include "tools/common/tool_options.h"

namespace tools {

enum class Action { Extract, List, Test };

struct Signatures {
  uint32_t central;
  uint32_t local;
  uint32_t end;
};

struct Options {
  Action action = Action::Extract;
  std::string archive;                                 // as given (a host path)
  std::vector<std::string> patterns;                   // selection lines; none selects every entry
  std::string destination = ".";                       // -d, a host path
  bool junk_paths = false;                             // -j
  std::optional<archive::TUZOverwriteMode> overwrite;  // -o, -n, --newer, --older
  std::optional<std::string> password;                 // -P
  archive::TZipSortMode sort = archive::ByNone;        // --sort
  std::optional<Signatures> signatures;                // --signatures
  archive::TIncompleteZipMode incomplete = archive::izAssumeMulti;  // --incomplete
  bool quiet = false;                                               // -q
};

// The options unpack accepts.
const std::vector<OptionSpec>& OptionSpecs();

// Reads the split command line. Raises UsageError.
Options ParseOptions(const CommandLine& line);

// The usage text, and its first line alone.
std::string Usage();
std::string ShortUsage();

}  // namespace tools
