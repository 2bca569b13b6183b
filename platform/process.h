// Processes as CreateProcessA, WaitForSingleObject and GetExitCodeProcess give them, started
// without a shell, and the running program's own file and arguments (GetModuleFileNameA,
// ParamCount, ParamStr).
//
// A program is named by a DOS path and found through the drive table. Its command line is split
// into the new process's arguments by the Windows rules (platform/command_line.h), so no name or
// argument can run a command of its own. The new process gets the caller's environment (or the
// one given), its standard input and outputs, and no other open file, and starts with default
// signal handling. Failures set the Win32 error code Windows gives for them: ERROR_FILE_NOT_FOUND
// (2) for a missing program, ERROR_PATH_NOT_FOUND (3) for a missing folder or drive,
// ERROR_ACCESS_DENIED (5) for a file that may not be run (no execute permission, a folder),
// ERROR_BAD_EXE_FORMAT (193) for a file that is not a program of this system, ERROR_DIRECTORY (267)
// for a current directory that does not exist.
#pragma once

#include <string>
#include <vector>

#include "platform/handles.h"

namespace platform {

// The exit code of a process that has not ended yet.
inline constexpr DWORD STILL_ACTIVE = 259;

struct PROCESS_INFORMATION {
  HANDLE hProcess = nullptr;  // to wait on and close
  DWORD dwProcessId = 0;
};

// Starts `application_name` (a DOS path; relative paths start at the current directory; empty:
// the first argument of `command_line`) with the arguments split from `command_line` (empty:
// the program's name alone) in `current_directory` (a DOS path; empty: the caller's), with
// `environment` (NAME=VALUE entries; null: the caller's environment). Returns false with the
// last error set when it cannot start; the process handle must be closed with CloseHandle. A
// process whose handle is closed before it ends is left running.
bool CreateProcessA(const std::string& application_name, const std::string& command_line,
                    const std::string& current_directory, PROCESS_INFORMATION& information,
                    const std::vector<std::string>* environment = nullptr);

// The exit status of an ended process (a process ended by signal N gives 128 + N), or
// STILL_ACTIVE while it runs; false for a handle that is not a process.
bool GetExitCodeProcess(HANDLE process, DWORD& exit_code);

// The running program's file as a host path; empty, with the last error set, when the system
// does not tell it. It needs no drive table, so a program can name itself before it reads one.
std::string ModuleHostPath();

// The DOS path of the running program's file; empty, with ERROR_PATH_NOT_FOUND, when no drive
// holds it.
std::string GetModuleFileNameA();

// The number of arguments the program was started with, and argument `index` (1 to
// ParamCount(); 0 gives GetModuleFileNameA(), any other index ""). The arguments are the ones
// the host passed, already split: by CreateProcessA's Windows rules when one of our programs
// started this one, or by the shell that ran it.
int ParamCount();
std::string ParamStr(int index);

}  // namespace platform
