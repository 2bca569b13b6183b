#include "platform/semaphore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/platform/sandbox.h"

namespace platform {
namespace {

// Each test gets its own runtime folder, so lock files of other runs never meet it.
class SemaphoreTest : public SandboxTest {
 protected:
  SemaphoreTest() : SandboxTest({"XDG_RUNTIME_DIR"}) {}
  void SetUp() override {
    SandboxTest::SetUp();
    setenv("XDG_RUNTIME_DIR", Host().c_str(), 1);
  }
};

TEST_F(SemaphoreTest, OneHolderAtATime) {
  HANDLE first = CreateSemaphoreA(0, 1, "LAUNCH.EXE");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  HANDLE second = CreateSemaphoreA(0, 1, "LAUNCH.EXE");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(second, 20), WAIT_TIMEOUT);

  // Names are case-sensitive and any characters will do.
  HANDLE other = CreateSemaphoreA(0, 1, "launch.exe/\\ \xC3\xA9");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS);

  EXPECT_TRUE(ReleaseSemaphore(first, 1));
  EXPECT_EQ(WaitForSingleObject(second, 2000), WAIT_OBJECT_0);
  // The count is 1 at most: a second release through the first handle fails without effect.
  EXPECT_FALSE(ReleaseSemaphore(first, 1));
  EXPECT_EQ(GetLastError(), ERROR_TOO_MANY_POSTS);
  EXPECT_EQ(WaitForSingleObject(first, 20), WAIT_TIMEOUT);
  // Waiting for ever on the unit one holds oneself is refused rather than hanging.
  EXPECT_EQ(WaitForSingleObject(second, INFINITE), WAIT_FAILED);
  EXPECT_EQ(GetLastError(), ERROR_POSSIBLE_DEADLOCK);

  // Closing the holding handle frees the semaphore.
  EXPECT_TRUE(CloseHandle(second));
  EXPECT_EQ(WaitForSingleObject(first, INFINITE), WAIT_OBJECT_0);
  long previous = -1;
  EXPECT_TRUE(ReleaseSemaphore(first, 1, &previous));
  EXPECT_EQ(previous, 0);
  CloseHandle(first);
  CloseHandle(other);
}

TEST_F(SemaphoreTest, AKilledHolderLeavesItFree) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    HANDLE held = CreateSemaphoreA(0, 1, "KILLED.EXE");
    char ok = held != nullptr && GetLastError() == ERROR_SUCCESS ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  ASSERT_EQ(ok, 'y');

  HANDLE waiter = CreateSemaphoreA(0, 1, "KILLED.EXE");
  ASSERT_NE(waiter, nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(WaitForSingleObject(waiter, 50), WAIT_TIMEOUT);

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(WaitForSingleObject(waiter, 10000), WAIT_OBJECT_0);
  CloseHandle(waiter);
  close(ready[0]);
  close(ready[1]);
}

TEST_F(SemaphoreTest, RefusesWhatItCannotBe) {
  EXPECT_EQ(CreateSemaphoreA(0, 2, "A"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(CreateSemaphoreA(0, 1, ""), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(ReleaseSemaphore(nullptr, 1));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);

  // A runtime folder that others can write to is not trusted.
  std::filesystem::create_directories(Host("yesaria"));
  std::filesystem::permissions(Host("yesaria"), std::filesystem::perms::all);
  EXPECT_EQ(CreateSemaphoreA(0, 1, "A"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace platform
