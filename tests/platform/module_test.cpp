/*
 * Loads a shared library through its DOS path and calls its exports. REGISTER_SERVER_FIXTURE is a
 * library whose DllRegisterServer writes a line to the file named by REGISTER_SERVER_LOG. The
 * second test checks which Windows error codes LoadLibraryA gives for paths that hold no loadable
 * library.
 */
#include "platform/module.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/platform/pe_image.h"
#include "tests/platform/sandbox.h"

namespace platform {
namespace {

class ModuleTest : public SandboxTest {
 protected:
  ModuleTest() : SandboxTest({"REGISTER_SERVER_LOG"}) {}
};

// A component is found by its DOS path whatever its extension, and registers itself.
TEST_F(ModuleTest, CallsDllRegisterServer) {
  std::filesystem::copy_file(REGISTER_SERVER_FIXTURE, Host("Comp.OCX"));
  setenv("REGISTER_SERVER_LOG", Host("log.txt").c_str(), 1);

  HMODULE module = LoadLibraryA("E:\\COMP.OCX");
  ASSERT_NE(module, nullptr);
  auto registration =
      reinterpret_cast<DllRegisterServerFunction>(GetProcAddress(module, "DllRegisterServer"));
  ASSERT_NE(registration, nullptr);
  EXPECT_EQ(registration(), S_OK);
  EXPECT_EQ(Read("log.txt"), "registered\n");
  // An export the library lacks gives null and ERROR_PROC_NOT_FOUND.
  EXPECT_EQ(GetProcAddress(module, "DllUnregisterServer"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, FilesThatAreNoLibraryGiveTheWindowsErrorCodes) {
  Write("Text.DLL", "not a library");
  // A valid PE image built by pe_image is still refused with ERROR_BAD_EXE_FORMAT, as plain text
  // is. A folder counts as no module at all.
  const pe_image::Bytes pe = pe_image::Image(pe_image::VersionInfo("040904E4", {}));
  Write("Windows.DLL", std::string(pe.begin(), pe.end()));
  std::filesystem::create_directories(Host("Folder.DLL"));
  struct Case {
    const char* path;
    DWORD error;
  };
  const Case cases[] = {
      {"E:\\Missing.DLL", ERROR_MOD_NOT_FOUND},  {"Q:\\Missing.DLL", ERROR_MOD_NOT_FOUND},
      {"E:\\Folder.DLL", ERROR_MOD_NOT_FOUND},   {"E:\\Text.DLL", ERROR_BAD_EXE_FORMAT},
      {"E:\\Windows.DLL", ERROR_BAD_EXE_FORMAT},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LoadLibraryA(c.path), nullptr) << c.path;
    EXPECT_EQ(GetLastError(), c.error) << c.path;
  }
  EXPECT_FALSE(FreeLibrary(nullptr));
}

}  // namespace
}  // namespace platform
