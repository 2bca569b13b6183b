#include "platform/oem_code_page.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(OemCodePageTest, ConvertsCodePage437ToUtf8) {
  struct Case {
    std::string oem;
    std::string utf8;
  };
  const Case cases[] = {
      {"readme.txt", "readme.txt"},
      {"\x84/\x81.txt", "ä/ü.txt"},                      // two-byte characters
      {"\xE2\xA5\xE1\xE2.txt", "ΓÑßΓ.txt"},              // Greek and Latin-1
      {"\x9E\xC9\xFF", "₧╔\u00A0"},                      // three-byte characters, the last byte
      {std::string("a\0b", 3), std::string("a\0b", 3)},  // control bytes stay
  };
  for (const Case& c : cases)
    EXPECT_EQ(OemToAnsi(c.oem), c.utf8);
}

}  // namespace
}  // namespace platform
