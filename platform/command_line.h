// Windows command lines: one text that the started program splits into its arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits `command_line` into arguments as the Windows C runtime does, so that a program started
// with it sees the arguments a Windows program would see:
// - arguments are separated by blanks and tabs; a double-quoted stretch may hold them;
// - the first argument (the program) ends at the next quote when it starts with one, else at
//   the first blank or tab; backslashes are plain characters in it;
// - later arguments: 2n backslashes before a quote give n backslashes and the quote opens or
//   closes a quoted stretch; 2n+1 backslashes before a quote give n backslashes and a literal
//   quote; backslashes before anything else are plain; inside a quoted stretch two quotes give a
//   literal quote.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

}  // namespace platform
