/*
 * Checks SplitCommandLine against a table of lines and the arguments each should give. Whitespace
 * separates arguments and quotes group them, while the first word takes its backslashes literally.
 */
#include "platform/command_line.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(CommandLine, SplitsAsTheWindowsRuntimeDoes) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  };
  // In later arguments, 2n backslashes before a quote give n backslashes and the quote toggles
  // quoting, 2n+1 give n backslashes and a literal quote, and a doubled quote inside quotes gives
  // one quote. For example, "a""b" yields a"b, and an unclosed quote runs to the end of the line.
  const Case cases[] = {
      {"", {}},
      {"   \t ", {}},
      {"C:\\W\\DOTNETFX.EXE /Q", {"C:\\W\\DOTNETFX.EXE", "/Q"}},
      {"\"C:\\Program Files\\v.UZY\"  a b /CDROM=E:\\",
       {"C:\\Program Files\\v.UZY", "a", "b", "/CDROM=E:\\"}},
      // The program name takes backslashes literally, even before its closing quote.
      {"\"C:\\dir\\\" x", {"C:\\dir\\", "x"}},
      {"p a\tb  \t c", {"p", "a", "b", "c"}},
      {"p \"b c\" d", {"p", "b c", "d"}},
      {"p x\"y z\"w", {"p", "xy zw"}},
      {"p \"\"", {"p", ""}},
      {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},
      {"p a\\\"b", {"p", "a\"b"}},
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},
      {"p a\\\\\\\"b", {"p", "a\\\"b"}},
      {"p \"E:\\\\\" next", {"p", "E:\\", "next"}},
      {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},
      {"p \"open", {"p", "open"}},
      {"p trailing\\", {"p", "trailing\\"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitCommandLine(c.line), c.arguments) << c.line;
  }
}

}  // namespace
}  // namespace platform
