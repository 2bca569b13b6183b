// The command-line conventions every tool follows, written once:
// - "--help" and "-h" print the tool's usage on stdout and exit 0;
// - "--version" prints the tool's name and the project's version and exits 0;
// - a usage error (an unknown option, a missing value, a wrong combination) prints one line on
//   stderr, "TOOL: what is wrong (see TOOL --help)", and exits with the tool's usage status.
// Options take their value as "--name=value", "--name value", "-Xvalue" or "-X value"; "--"
// ends the options; "-" alone is an operand.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

// An option a tool accepts: its names (the first is the one the tool asks for) and whether it
// takes a value.
struct OptionSpec {
  std::vector<std::string> names;
  bool takes_value = false;
};

// An option as given on the command line, under the first of its names.
struct GivenOption {
  std::string name;
  std::string value;  // empty for an option without a value
};

struct CommandLine {
  std::vector<GivenOption> options;  // in the order given
  std::vector<std::string> operands;
  bool help = false;
  bool version = false;

  bool Has(std::string_view name) const;
  // The value of the option's last occurrence.
  std::optional<std::string> Value(std::string_view name) const;
};

// A command line that cannot be followed; the message says why.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits `arguments` (without the program name) into options and operands. Raises UsageError.
CommandLine SplitCommandLine(const std::vector<OptionSpec>& specs,
                             const std::vector<std::string>& arguments);

// A tool's name, its usage text (what --help prints) and its exit status for usage errors.
struct ToolInfo {
  std::string name;
  std::string usage;
  int usage_status = 2;
};

// "NAME VERSION", what --version prints.
std::string VersionLine(const std::string& name);

// The main of a tool: splits the command line, answers --help and --version, and otherwise runs
// `run`. A UsageError from the split or from `run` is reported as the conventions say; running
// out of memory (std::bad_alloc) anywhere ends the tool with "TOOL: out of memory" and exit
// status 1.
int RunTool(const ToolInfo& tool, const std::vector<OptionSpec>& specs, int argc, char** argv,
            const std::function<int(const CommandLine&)>& run);

}  // namespace tools
