/*
 * Tests the registry emulation that is kept as a REGEDIT4 text file inside the sandbox. kRegistry
 * mixes a comment, string and dword values, a malformed line and a line of garbage. TRegistry
 * reads it through SetRootKey, OpenKeyReadOnly and ReadString, and WriteRegistryStrings rewrites
 * it before the values are read back. The tests cover case-insensitive names, key paths relative
 * to the open key, empty reads for anything missing, and writes that keep unrelated lines in
 * place.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include "tests/platform/sandbox.h"

namespace platform {
namespace {

class RegistryTest : public RegistrySandboxTest {};

// Inside the file, backslashes and quotes in a string are escaped, and this C++ literal doubles
// them again. So "C:\\\\Windows" in the source becomes C:\\Windows in the file and reads back as
// C:\Windows. "@" names the key's default value.
constexpr const char* kRegistry =
    "REGEDIT4\r\n"
    "\r\n"
    "; written by hand\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\.NETFramework]\r\n"
    "\"InstallRoot\"=\"C:\\\\Windows\\\\Microsoft.NET\\\\Framework\\\\\"\r\n"
    "\"Quoted\"=\"say \\\"hi\\\"\"\r\n"
    "\"Release\"=dword:00000002\r\n"
    "\"Broken=\"x\r\n"
    "garbage line\r\n"
    "@=\"default\"\r\n"
    "[HKEY_CURRENT_USER\\Software\\Other]\r\n"
    "\"Empty\"=\"\"\r\n";

TEST_F(RegistryTest, ReadsStringsOfExistingKeys) {
  Write("registry.reg", kRegistry);
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // The casing ".NETFrameWork" differs from the file, and the key still opens.
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Microsoft\\.NETFrameWork"));
  struct Case {
    const char* name;
    const char* value;
  };
  const Case cases[] = {
      {"InstallRoot", "C:\\Windows\\Microsoft.NET\\Framework\\"},
      {"INSTALLROOT", "C:\\Windows\\Microsoft.NET\\Framework\\"},
      {"Quoted", "say \"hi\""},
      {"", "default"},
      {"Missing", ""},
      {"Broken", ""},
  };
  // A missing value and the malformed "Broken" line both read as "" rather than throwing.
  for (const Case& c : cases)
    EXPECT_EQ(registry.ReadString(c.name), c.value) << c.name;
  // Only a value of the wrong type throws, and its message names that value.
  try {
    registry.ReadString("Release");
    ADD_FAILURE() << "a dword read as a string";
  } catch (const ERegistryException& error) {
    EXPECT_EQ(error.Message(), "Invalid data type for 'Release'");
  }

  // Paths without a leading "\" count from the open key.
  registry.CloseKey();
  // A trailing backslash is accepted. The next call, which has no leading backslash, then opens
  // Software\Microsoft\.NETFramework.
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\SOFTWARE\\"));
  ASSERT_TRUE(registry.OpenKeyReadOnly("Microsoft\\.NETFramework"));
  EXPECT_EQ(registry.ReadString("Quoted"), "say \"hi\"");

  EXPECT_FALSE(registry.OpenKeyReadOnly("\\Software\\Other"));  // under another root
  registry.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(registry.OpenKeyReadOnly("\\Software\\Other"));
  EXPECT_EQ(registry.ReadString("Empty"), "");
}

TEST_F(RegistryTest, MissingKeysAndFilesReadAsEmpty) {
  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // When there is no file yet, opening fails, and ReadString with no open key gives "".
  EXPECT_FALSE(registry.OpenKeyReadOnly("\\Software\\Microsoft\\.NETFramework"));
  EXPECT_EQ(registry.ReadString("InstallRoot"), "");
  Write("registry.reg", kRegistry);
  EXPECT_FALSE(registry.OpenKeyReadOnly("\\Software\\Microsoft\\.NETFramework\\v4"));
  EXPECT_EQ(registry.ReadString("InstallRoot"), "");
}

TEST_F(RegistryTest, WritingKeepsEveryOtherLine) {
  Write("registry.reg", kRegistry);
  // The key path includes its root. "installroot" replaces the existing InstallRoot, and the
  // quotes and the trailing backslash in "Added" must survive the escaping in both directions.
  ASSERT_TRUE(WriteRegistryStrings("HKEY_LOCAL_MACHINE\\Software\\Microsoft\\.NETFramework",
                                   {{"installroot", "D:\\new\\"}, {"Added", "a \"b\" c\\"}}));
  ASSERT_TRUE(WriteRegistryStrings("HKEY_LOCAL_MACHINE\\Software\\New\\Key", {{"", "v"}}));
  const std::string text = Read("registry.reg");
  EXPECT_NE(text.find("; written by hand"), std::string::npos);
  EXPECT_NE(text.find("garbage line"), std::string::npos);

  TRegistry registry;
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Microsoft\\.NETFramework"));
  EXPECT_EQ(registry.ReadString("InstallRoot"), "D:\\new\\");
  EXPECT_EQ(registry.ReadString("Added"), "a \"b\" c\\");
  // The untouched default value, and the dword that still throws, show the rest of the key was
  // kept.
  EXPECT_EQ(registry.ReadString(""), "default");
  EXPECT_THROW(registry.ReadString("Release"), ERegistryException);
  ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\New\\Key"));
  EXPECT_EQ(registry.ReadString(""), "v");
  registry.SetRootKey(HKEY_CURRENT_USER);
  EXPECT_TRUE(registry.OpenKeyReadOnly("\\Software\\Other"));

  // A registry that cannot be written.
  setenv("YESARIA_REGISTRY", Host("registry.reg/inside").c_str(), 1);
  EXPECT_FALSE(WriteRegistryStrings("HKEY_LOCAL_MACHINE\\X", {{"a", "b"}}));
}

}  // namespace
}  // namespace platform
