/*
 * Checks CopyFileA between DOS paths on the sandbox's E: drive, whose folders Write, Read and Host
 * reach from the host side. The fixture adds Names, which lists a folder sorted so a test can see
 * that no stray file was left beside the target, and Info, which stats a sandbox file. One test
 * checks what a copy carries over (bytes, mode, modification time, DOS attributes) and how an
 * existing target is treated. The other runs failing copies and checks each error code and that
 * nothing on disk changed.
 */
#include "platform/copy_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/file_attributes.h"
#include "tests/platform/sandbox.h"

namespace platform {
namespace {

class CopyFileTest : public SandboxTest {
 protected:
  // The names in a sandbox folder, so a leftover temporary file shows.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Host(folder))) {
      names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no fixed order, so the names are sorted before they are compared
    // with a sorted list.
    std::sort(names.begin(), names.end());
    return names;
  }
  struct stat Info(const std::string& relative) const {
    struct stat info {};
    // EXPECT is used rather than ASSERT because ASSERT cannot be used in a function that returns a
    // struct stat; on failure the zero-filled info is returned.
    EXPECT_EQ(stat(Host(relative).c_str(), &info), 0) << relative;
    return info;
  }
};

TEST_F(CopyFileTest, CopiesBytesPermissionsAttributesAndDate) {
  Write("Work/Comp.OCX", std::string(200000, 'c'), 0755);
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  // Both timestamps are set to 1000000000 seconds after the epoch, far from now, so the later
  // check shows the copy took the source's time rather than a fresh one.
  ASSERT_EQ(utimensat(AT_FDCWD, Host("Work/Comp.OCX").c_str(), old, 0), 0);
  ASSERT_TRUE(SetFileAttributesA("E:\\Work\\Comp.OCX", FILE_ATTRIBUTE_ARCHIVE));
  std::filesystem::create_directories(Host("System"));

  // The umask is fixed for the call and put back afterwards, so the 0755 check does not depend on
  // the umask the tests run with.
  mode_t saved = umask(022);
  // The source is named in lower case while the file on disk is Comp.OCX, so the source path is
  // matched without regard to case.
  EXPECT_TRUE(CopyFileA("E:\\work\\comp.ocx", "E:\\System\\Comp.OCX", false));
  umask(saved);
  EXPECT_EQ(Read("System/Comp.OCX"), Read("Work/Comp.OCX"));
  EXPECT_EQ(Info("System/Comp.OCX").st_mode & 07777, 0755u);
  EXPECT_EQ(Info("System/Comp.OCX").st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(GetFileAttributesA("E:\\System\\Comp.OCX"), FILE_ATTRIBUTE_ARCHIVE);

  // Replacing an existing copy, unless told not to.
  Write("Work/Comp.OCX", "newer", 0644);
  // With fail-if-exists set the call refuses, and the next checks show the 200000-byte copy is
  // untouched.
  EXPECT_FALSE(CopyFileA("E:\\Work\\Comp.OCX", "E:\\System\\Comp.OCX", true));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  EXPECT_EQ(Read("System/Comp.OCX").size(), 200000u);
  EXPECT_TRUE(CopyFileA("E:\\Work\\Comp.OCX", "E:\\System\\Comp.OCX", false));
  EXPECT_EQ(Read("System/Comp.OCX"), "newer");
  EXPECT_TRUE(CopyFileA("E:\\Work\\Comp.OCX", "E:\\System\\New.OCX", true));
  // Only the two targets are present, so no temporary file remains from the copies.
  EXPECT_EQ(Names("System"), (std::vector<std::string>{"Comp.OCX", "New.OCX"}));
}

TEST_F(CopyFileTest, FailuresLeaveTheTargetAsItWas) {
  Write("Work/a.dll", "a");
  // Mode 0444 makes the existing target unwritable, for the ERROR_ACCESS_DENIED case.
  Write("System/ro.dll", "read-only", 0444);
  std::filesystem::create_directories(Host("System/Folder.dll"));
  struct Case {
    const char* from;
    const char* to;
    DWORD error;
  };
  // A path on Q: gives ERROR_PATH_NOT_FOUND, as a missing folder does. Copying from a folder, onto
  // a read-only file or onto a folder gives ERROR_ACCESS_DENIED. The last pair names the same file
  // in other case, which is refused as ERROR_SHARING_VIOLATION.
  const Case cases[] = {
      {"E:\\Work\\missing.dll", "E:\\System\\a.dll", ERROR_FILE_NOT_FOUND},
      {"E:\\Nowhere\\a.dll", "E:\\System\\a.dll", ERROR_PATH_NOT_FOUND},
      {"Q:\\a.dll", "E:\\System\\a.dll", ERROR_PATH_NOT_FOUND},
      {"E:\\Work", "E:\\System\\a.dll", ERROR_ACCESS_DENIED},
      {"E:\\Work\\a.dll", "E:\\Nowhere\\a.dll", ERROR_PATH_NOT_FOUND},
      {"E:\\Work\\a.dll", "E:\\System\\ro.dll", ERROR_ACCESS_DENIED},
      {"E:\\Work\\a.dll", "E:\\System\\Folder.dll", ERROR_ACCESS_DENIED},
      {"E:\\Work\\a.dll", "E:\\WORK\\A.DLL", ERROR_SHARING_VIOLATION},
  };
  for (const Case& c : cases) {
    // Clearing the last error first keeps a code left by an earlier case from passing the check.
    SetLastError(0);
    EXPECT_FALSE(CopyFileA(c.from, c.to, false)) << c.from << " " << c.to;
    EXPECT_EQ(GetLastError(), c.error) << c.from << " " << c.to;
  }
  EXPECT_EQ(Read("System/ro.dll"), "read-only");
  EXPECT_EQ(Read("Work/a.dll"), "a");
  // After all eight failures, no partial or temporary file appears in either folder.
  EXPECT_EQ(Names("System"), (std::vector<std::string>{"Folder.dll", "ro.dll"}));
  EXPECT_EQ(Names("Work"), (std::vector<std::string>{"a.dll"}));
}

}  // namespace
}  // namespace platform
