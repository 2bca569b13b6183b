// The command-line conventions every tool shares: help, version and usage errors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/temp_tree.h"

namespace {

// One row per tool: the exit status it gives for usage errors, and one option of each kind used to
// provoke the value errors.
struct Tool {
  std::string name;
  int usage_status;
  std::string option_with_value;     // an option that takes a value
  std::string option_without_value;  // an option that takes none
};

// mkdisc has no option without a value, so its takes-no-value case is skipped; unpack exits with 3
// on usage errors, the others with 2.
const Tool kTools[] = {
    {"unpack", 3, "-d", "--newer"},
    {"mkcatalogue", 2, "--sql", "--force"},
    {"mkdisc", 2, "--out", ""},
    {"rtfview", 2, "--png", "--text"},
};

tests::ProcessResult Invoke(const Tool& tool, std::vector<std::string> arguments,
                         const std::filesystem::path& folder) {
  // YESARIA_BIN must be set for these tests; the tool is run by its full path there.
  arguments.insert(arguments.begin(), std::string(std::getenv("YESARIA_BIN")) + "/" + tool.name);
  return tests::RunChild(arguments, folder);
}

TEST(ToolConventions, HelpAndVersionGoToStdoutAndSucceed) {
  tests::TempTree tree;
  for (const Tool& tool : kTools) {
    for (const char* help : {"--help", "-h"}) {
      SCOPED_TRACE(tool.name + " " + help);
      const tests::ProcessResult run = Invoke(tool, {help}, tree.root());
      EXPECT_EQ(run.status, 0);
      EXPECT_TRUE(run.out.starts_with("usage: " + tool.name + " ")) << run.out;
      // Finding --version in the help is the check that the help names the options.
      EXPECT_NE(run.out.find("--version"), std::string::npos) << "the help names every option";
      EXPECT_EQ(run.err, "");
    }
    SCOPED_TRACE(tool.name + " --version");
    const tests::ProcessResult version = Invoke(tool, {"--version"}, tree.root());
    EXPECT_EQ(version.status, 0);
    // YESARIA_VERSION is a string literal that is joined to the space at compile time.
    EXPECT_EQ(version.out, tool.name + " " YESARIA_VERSION "\n");
    EXPECT_EQ(version.err, "");
  }
}

TEST(ToolConventions, UsageErrorsAreOneLinePointingToHelp) {
  tests::TempTree tree;
  for (const Tool& tool : kTools) {
    // Three errors every tool shares: an unknown long option, an unknown cluster of short options,
    // and an option given without its value.
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"-xyz"}, "unknown option -xyz"},
        {{tool.option_with_value}, tool.option_with_value + " needs a value"},
    };
    if (!tool.option_without_value.empty()) {
      // Giving a value with = to an option that takes none is a usage error too.
      cases.push_back(
          {{tool.option_without_value + "=1"}, tool.option_without_value + " takes no value"});
    }
    for (const auto& [arguments, message] : cases) {
      SCOPED_TRACE(tool.name + " " + arguments.front());
      const tests::ProcessResult run = Invoke(tool, arguments, tree.root());
      EXPECT_EQ(run.status, tool.usage_status);
      // The whole error is one line of tool name, message and a pointer to --help, and stdout
      // stays empty.
      EXPECT_EQ(run.err, tool.name + ": " + message + " (see " + tool.name + " --help)\n");
      EXPECT_EQ(run.out, "");
    }
  }
}

}  // namespace
