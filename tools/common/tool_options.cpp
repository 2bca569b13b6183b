/*
 * Turns a tool's arguments into given options and operands using its OptionSpec table. RunTool
 * then drives that split and the tool's own function. Every option is stored under its first name,
 * so CommandLine::Has and Value need only that name. Every fault surfaces as UsageError, which
 * RunTool, together with std::bad_alloc, turns into one stderr line and an exit status.
 */
#include "tools/common/tool_options.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace tools {

namespace {

const OptionSpec* Find(const std::vector<OptionSpec>& specs, std::string_view name) {
  for (const OptionSpec& spec : specs) {
    if (std::find(spec.names.begin(), spec.names.end(), name) != spec.names.end()) return &spec;
  }
  return nullptr;
}

// The option of a short one given with its value attached ("-Xvalue"), when it takes a value.
const OptionSpec* FindAttached(const std::vector<OptionSpec>& specs, const std::string& argument) {
  // "-o" and "--out" are not attached forms; "-ofile" is tried as "-o" with the value "file".
  if (argument.size() <= 2 || argument[1] == '-') return nullptr;
  const OptionSpec* spec = Find(specs, argument.substr(0, 2));
  return spec && spec->takes_value ? spec : nullptr;
}

}  // namespace

bool CommandLine::Has(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [&](const GivenOption& option) { return option.name == name; });
}

std::optional<std::string> CommandLine::Value(std::string_view name) const {
  // Searched from the back, so "-o a -o b" gives "b".
  for (auto it = options.rbegin(); it != options.rend(); ++it) {
    if (it->name == name) return it->value;
  }
  return std::nullopt;
}

CommandLine SplitCommandLine(const std::vector<OptionSpec>& specs,
                             const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == "--") {
      line.operands.insert(line.operands.end(),
                           arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1, arguments.end());
      break;
    }
    // A lone character, "-" included, or anything not starting with '-' is an operand.
    if (argument.size() < 2 || argument[0] != '-') {
      line.operands.push_back(argument);
      continue;
    }
    // Help and version are matched before the specs, so a tool answers them without listing them.
    if (argument == "--help" || argument == "-h") {
      line.help = true;
      continue;
    }
    if (argument == "--version") {
      line.version = true;
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    const OptionSpec* spec = nullptr;
    // Only long options split at '=', and at the first one: "--set=a=b" gives "--set" with the
    // value "a=b".
    if (const std::size_t equals = argument.find('=');
        argument.starts_with("--") && equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
      spec = Find(specs, name);
    } else if ((spec = Find(specs, argument)) == nullptr) {
      spec = FindAttached(specs, argument);
      if (spec) {
        name = argument.substr(0, 2);
        value = argument.substr(2);
      }
    }
    if (!spec) throw UsageError("unknown option " + name);
    if (spec->takes_value && !value) {
      if (i + 1 == arguments.size()) throw UsageError(name + " needs a value");
      // The next argument becomes the value even if it starts with '-', so "-o -x" sets -o to
      // "-x".
      value = arguments[++i];
    }
    if (!spec->takes_value && value) throw UsageError(name + " takes no value");
    line.options.push_back({spec->names.front(), value.value_or("")});
  }
  return line;
}

std::string VersionLine(const std::string& name) {
  // YESARIA_VERSION must expand to a string literal, joined to the space at compile time.
  return name + " " YESARIA_VERSION;
}

int RunTool(const ToolInfo& tool, const std::vector<OptionSpec>& specs, int argc, char** argv,
            const std::function<int(const CommandLine&)>& run) {
  try {
    const CommandLine line =
        SplitCommandLine(specs, std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
      std::fputs(tool.usage.c_str(), stdout);
      return 0;
    }
    if (line.version) {
      std::printf("%s\n", VersionLine(tool.name).c_str());
      return 0;
    }
    return run(line);
  } catch (const UsageError& error) {
    // stdout is flushed first so that output the tool already printed comes before the error line
    // on a shared terminal.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s (see %s --help)\n", tool.name.c_str(), error.what(),
                 tool.name.c_str());
    return tool.usage_status;
  } catch (const std::bad_alloc&) {
    // Whatever a tool was doing, running out of memory ends it with a message, never an abort.
    std::fflush(stdout);
    std::fprintf(stderr, "%s: out of memory\n", tool.name.c_str());
    return 1;
  }
}

}  // namespace tools
