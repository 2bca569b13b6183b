// Runs a tool of the build machine (ldd, strip, xorriso) and gives its output.
#pragma once

#include <string>
#include <vector>

namespace tools {

// Runs `arguments` (the tool first, found on PATH) without a shell, with no input, and returns
// what it wrote to its standard output and error. Raises DiscError, with that text, when the
// tool cannot be started or does not end with status 0.
std::string RunHostTool(const std::vector<std::string>& arguments);

}  // namespace tools
