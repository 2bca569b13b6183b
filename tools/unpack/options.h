// The command line of unpack.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "archive/directory.h"
#include "archive/vcl_unzip.h"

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
  bool help = false;                                                // -h, --help
};

// A command line that cannot be followed; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments (without the program name). Raises UsageError.
Options ParseOptions(const std::vector<std::string>& arguments);

// The usage text.
std::string Usage();

}  // namespace tools
