/*
 * Checks GetTempPathA and GetSystemDirectoryA, which choose a host folder from environment
 * variables, may create it, and answer with its DOS path on the sandbox drive E: or on C:. The
 * fixture hands SandboxTest the four variables these tests change.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/last_error.h"
#include "tests/platform/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class FoldersTest : public SandboxTest {
 protected:
  FoldersTest() : SandboxTest({"TMPDIR", "YESARIA_SYSTEM_DIR", "XDG_DATA_HOME", "HOME"}) {}
};

TEST_F(FoldersTest, TemporaryFolderIsTheUsersOwn) {
  // The private folder's name carries the user ID, so each user gets their own.
  const std::string own = "yesaria-" + std::to_string(getuid());
  std::filesystem::create_directories(Host("tmp"));
  std::filesystem::permissions(Host("tmp"), std::filesystem::perms(0755));
  setenv("TMPDIR", Host("tmp").c_str(), 1);
  // A TMPDIR that only its owner can write to is used as it is.
  EXPECT_EQ(GetTempPathA(), "E:\\tmp\\");

  // In a folder others may write to, a private folder of the user's inside it.
  std::filesystem::permissions(Host("tmp"), std::filesystem::perms(01777));
  EXPECT_EQ(GetTempPathA(), "E:\\tmp\\" + own + "\\");
  EXPECT_EQ(std::filesystem::status(Host("tmp/" + own)).permissions(),
            std::filesystem::perms::owner_all);
  // One that someone else could have made is refused.
  std::filesystem::permissions(Host("tmp/" + own), std::filesystem::perms(0777));
  // Once the private folder is opened to everyone it is refused rather than used, and the result
  // is empty.
  EXPECT_EQ(GetTempPathA(), "");
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

  setenv("TMPDIR", "relative/ignored", 1);
  // A relative TMPDIR counts as unset, and the folder falls back to \tmp on C: with the user's own
  // folder inside.
  EXPECT_EQ(GetTempPathA(), "C:\\tmp\\" + own + "\\");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetTempPathA(), "C:\\tmp\\" + own + "\\");
}

TEST_F(FoldersTest, SystemFolderIsTheUsersAndIsCreated) {
  struct Case {
    const char* system_dir;
    const char* data_home;
    const char* home;
    const char* expected;
    fs::path created;
  };
  // YESARIA_SYSTEM_DIR is used as given. Without it, yesaria/system goes under XDG_DATA_HOME, else
  // under HOME's .local/share, and the folder is created each time.
  const Case cases[] = {
      {"/S/Y S", nullptr, nullptr, "E:\\S\\Y S", "S/Y S"},
      {nullptr, "/data", "/home", "E:\\data\\yesaria\\system", "data/yesaria/system"},
      {nullptr, nullptr, "/home", "E:\\home\\.local\\share\\yesaria\\system",
       "home/.local/share/yesaria/system"},
  };
  // Values are prefixed with the sandbox root so the chosen folders land inside it; a null value
  // unsets the variable.
  auto set = [&](const char* name, const char* value) {
    if (value) {
      setenv(name, (Host().string() + value).c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    set("YESARIA_SYSTEM_DIR", c.system_dir);
    set("XDG_DATA_HOME", c.data_home);
    set("HOME", c.home);
    EXPECT_EQ(GetSystemDirectoryA(), c.expected);
    EXPECT_TRUE(fs::is_directory(Host() / c.created)) << c.expected;
  }

  // A file in the way: no folder, and the reason.
  Write("blocked/file", "");
  setenv("YESARIA_SYSTEM_DIR", Host("blocked/file/system").c_str(), 1);
  // Creating the folder fails because a file stands where a parent folder must be.
  EXPECT_EQ(GetSystemDirectoryA(), "");
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace platform
