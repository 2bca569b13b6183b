/*
 * Runs shell scripts in the sandbox's E: drive as if they were Windows programs, to test the
 * process layer. The fixture writes Recorder.EXE, which saves its arguments and its working
 * folder, one per line, into the file named by $RECORD. Most tests start a program with
 * CreateProcessA, wait on its handle and then compare that file. Other tests check exit codes and
 * still-running processes, inherited versus replaced environments, the error code each kind of
 * failed start sets, and the module's own path and arguments.
 */
#include "platform/process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/pe_image.h"
#include "tests/platform/sandbox.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Small programs, written as shell scripts, in the sandbox.
class ProcessTest : public SandboxTest {
 protected:
  // These are the variables the tests change with setenv. The base class saves them when it is
  // built and restores them in TearDown, so one test's values never reach the next.
  ProcessTest() : SandboxTest({"RECORD", "EXIT_CODE", "RECORD_TOO"}) {}

  void SetUp() override {
    SandboxTest::SetUp();
    // The first test uses "E:\work" as the current folder. The recorded pwd is Host("Work"), which
    // shows the lower-case name still finds this folder.
    std::filesystem::create_directories(Host("Work"));
    // Records its arguments, one a line, and its current directory, then exits with $EXIT_CODE.
    Write("Recorder.EXE",
          "#!/bin/sh\n: > \"$RECORD\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$RECORD\"; "
          "done\n"
          "pwd >> \"$RECORD\"\nexit \"${EXIT_CODE:-0}\"\n",
          0755);
    // This is set after the base SetUp, so it points into this test's fresh folder. The script's
    // ": >" empties the file on every run, so Record() shows only the latest run.
    setenv("RECORD", Host("record.txt").c_str(), 1);
  }

  std::string Record() const { return Read("record.txt"); }

  // Runs and waits; the exit code, or -1 when it did not start.
  long long RunAndWait(const std::string& application, const std::string& command_line,
                       const std::string& folder = "") {
    PROCESS_INFORMATION process;
    // The handle is closed before returning, so no call leaves one open. The DWORD code is widened
    // to long long, which keeps -1 apart from every exit code.
    if (!CreateProcessA(application, command_line, folder, process)) return -1;
    EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(process.hProcess, code));
    CloseHandle(process.hProcess);
    return code;
  }
};

TEST_F(ProcessTest, PassesTheSplitCommandLineAndTheCurrentDirectory) {
  EXPECT_EQ(
      RunAndWait("E:\\recorder.exe", "\"E:\\recorder.exe\"  a \"b c\" /CDROM=E:\\", "E:\\work"), 0);
  EXPECT_EQ(Record(), "a\nb c\n/CDROM=E:\\\n" + Host("Work").string() + "\n");

  // No shell sees the command line: its special characters reach the program as they are.
  EXPECT_EQ(RunAndWait("", "E:\\Recorder.EXE ;touch\\ x $(touch y) `touch z` |&>w"), 0);
  EXPECT_EQ(Record(),
            ";touch\\\nx\n$(touch\ny)\n`touch\nz`\n|&>w\n" + fs::current_path().string() + "\n");
  // None of the files that a shell would have created exist, so no shell command ran.
  for (const char* name : {"x", "y", "z", "w"})
    EXPECT_FALSE(fs::exists(Host(name))) << name;

  // An empty command line gives the program no arguments.
  EXPECT_EQ(RunAndWait("E:\\Recorder.EXE", ""), 0);
  // Only the pwd line is there, so not even an empty argument was passed.
  EXPECT_EQ(Record(), fs::current_path().string() + "\n");
}

TEST_F(ProcessTest, ReportsExitCodesAndRunningProcesses) {
  for (int code : {0, 1, 7, 255}) {
    setenv("EXIT_CODE", std::to_string(code).c_str(), 1);
    // EXIT_CODE feeds the script's exit status. Each code, up to 255, comes back unchanged.
    EXPECT_EQ(RunAndWait("E:\\Recorder.EXE", "Recorder.EXE /Q"), code);
  }
  Write("Sleeper.EXE", "#!/bin/sh\nsleep 0.3\nexit 3\n", 0755);
  PROCESS_INFORMATION process;
  ASSERT_TRUE(CreateProcessA("E:\\Sleeper.EXE", "", "", process));
  EXPECT_GT(process.dwProcessId, 0u);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(process.hProcess, code));
  // While the 0.3-second sleep runs, the call succeeds but reports STILL_ACTIVE instead of a code.
  EXPECT_EQ(code, STILL_ACTIVE);
  // A zero timeout only polls. The next wait's 10-second bound is far above the sleep.
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_TRUE(GetExitCodeProcess(process.hProcess, code));
  EXPECT_EQ(code, 3u);
  CloseHandle(process.hProcess);
}

TEST_F(ProcessTest, GivesTheCallersEnvironmentOrTheOneAskedFor) {
  Write("Env.EXE",
        "#!/bin/sh\nprintf '%s|%s' \"${GIVEN-unset}\" \"${RECORD_TOO-unset}\" > \"$RECORD\"\n",
        0755);
  setenv("RECORD_TOO", "inherited", 1);
  // RECORD_TOO is inherited from the caller, and GIVEN was never set, so the script prints "unset"
  // for it.
  EXPECT_EQ(RunAndWait("E:\\Env.EXE", ""), 0);
  EXPECT_EQ(Record(), "unset|inherited");

  // A given environment replaces the caller's altogether.
  const std::vector<std::string> environment = {"RECORD=" + Host("record.txt").string(),
                                                "GIVEN=a b=c"};
  PROCESS_INFORMATION process;
  // The given list must hold RECORD itself, or the script would have no file to write. RECORD_TOO
  // is missing from it, so it reads as unset. "GIVEN=a b=c" shows that only the first '=' splits
  // the name from the value.
  ASSERT_TRUE(CreateProcessA("E:\\Env.EXE", "", "", process, &environment));
  EXPECT_EQ(WaitForSingleObject(process.hProcess, INFINITE), WAIT_OBJECT_0);
  CloseHandle(process.hProcess);
  EXPECT_EQ(Record(), "a b=c|unset");
}

TEST_F(ProcessTest, FailuresGiveTheWindowsErrorCodes) {
  Write("NoExec.EXE", "#!/bin/sh\nexit 0\n", 0644);
  Write("Text.EXE", "no interpreter line, not a program\n", 0755);
  const pe_image::Bytes pe = pe_image::Image(pe_image::VersionInfo("040904E4", {}));
  Write("Windows.EXE", std::string(pe.begin(), pe.end()), 0755);
  Write("Empty.EXE", "", 0755);
  struct Case {
    const char* application;
    const char* folder;
    DWORD error;
  };
  // A missing file and a missing folder give different codes. A path through a file, and the
  // unmapped drive Q:, both count as a missing path. A file without the execute bit, or a folder,
  // gives access denied. A missing start folder gives ERROR_DIRECTORY. Text without an interpreter
  // line, the PE image and an empty file are all bad formats.
  const Case cases[] = {
      {"E:\\Missing.EXE", "", ERROR_FILE_NOT_FOUND},
      {"E:\\NoFolder\\Recorder.EXE", "", ERROR_PATH_NOT_FOUND},
      {"E:\\Recorder.EXE\\x.EXE", "", ERROR_PATH_NOT_FOUND},
      {"Q:\\Recorder.EXE", "", ERROR_PATH_NOT_FOUND},
      {"E:\\NoExec.EXE", "", ERROR_ACCESS_DENIED},
      {"E:\\Work", "", ERROR_ACCESS_DENIED},
      {"E:\\Text.EXE", "", ERROR_BAD_EXE_FORMAT},
      {"E:\\Windows.EXE", "", ERROR_BAD_EXE_FORMAT},
      {"E:\\Empty.EXE", "", ERROR_BAD_EXE_FORMAT},
      {"E:\\Recorder.EXE", "E:\\NoFolder", ERROR_DIRECTORY},
      {"", "", ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    PROCESS_INFORMATION process;
    // The error is cleared first, so a code left by an earlier case cannot pass.
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(c.application, "", c.folder, process)) << c.application;
    EXPECT_EQ(GetLastError(), c.error) << c.application;
    EXPECT_EQ(process.hProcess, nullptr);
  }
}

TEST_F(ProcessTest, KnowsItsOwnFileAndArguments) {
  char own[4096];
  // readlink returns a length and adds no terminating NUL, so the path is built from that length.
  ssize_t length = readlink("/proc/self/exe", own, sizeof own - 1);
  ASSERT_GT(length, 0);
  fs::path exe(std::string(own, static_cast<std::size_t>(length)));
  setenv("YESARIA_DRIVES", ("C=/;F=" + exe.parent_path().string()).c_str(), 1);
  EXPECT_EQ(GetModuleFileNameA(), "F:\\" + exe.filename().string());
  EXPECT_EQ(ParamStr(0), GetModuleFileNameA());

  const std::vector<std::string> argv = ::testing::internal::GetArgvs();
  // ParamCount leaves out the program itself, so it is one less than gtest's saved argv.
  ASSERT_EQ(ParamCount(), static_cast<int>(argv.size()) - 1);
  for (int i = 1; i <= ParamCount(); ++i)
    EXPECT_EQ(ParamStr(i), argv[static_cast<std::size_t>(i)]);
  // Asking for the argument one past the last gives an empty string.
  EXPECT_EQ(ParamStr(ParamCount() + 1), "");

  // Once no drive covers the binary, its name comes back empty and the error is
  // ERROR_PATH_NOT_FOUND.
  setenv("YESARIA_DRIVES", "F=/nonexistent-folder", 1);
  EXPECT_EQ(GetModuleFileNameA(), "");
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace platform
