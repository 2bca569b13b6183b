/*
 * Runs DOS-named programs as host processes and reports on the running program itself.
 * CreateProcessA resolves the program and current directory through HostPath, splits the command
 * line and calls Spawn, then wraps the pid in a heap-allocated Process that the returned handle
 * owns. Wait and GetExitCodeProcess collect the child's status through Reap, which keeps it once
 * the child has ended. ParamCount and ParamStr read the host's own argument list once and reuse
 * it.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/command_line.h"
#include "platform/paths.h"

extern char** environ;

namespace platform {
namespace {

// A started child seen as a waitable kernel object; its exit status is collected at most once and
// kept in status_.
class Process : public KernelObject {
 public:
  explicit Process(pid_t pid) : pid_(pid) {}

  // INFINITE blocks in waitpid; any other time-out polls with WNOHANG and sleeps at most 5 ms
  // between polls, so Wait(0) checks once and returns WAIT_TIMEOUT if the child still runs.
  DWORD Wait(DWORD milliseconds) override {
    if (milliseconds == INFINITE) {
      return Reap(0) ? WAIT_OBJECT_0 : WAIT_FAILED;
    }
    // waitpid has no time-out: poll, a few milliseconds at a time.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
      if (!Reap(WNOHANG)) return WAIT_FAILED;
      if (ended_) return WAIT_OBJECT_0;
      auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return WAIT_TIMEOUT;
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
          deadline - now, std::chrono::milliseconds(5)));
    }
  }

  // A child killed by signal 9 reports 137 (128 + 9); one still running reports STILL_ACTIVE.
  bool ExitCode(DWORD& exit_code) {
    if (!Reap(WNOHANG)) return false;
    if (!ended_) {
      exit_code = STILL_ACTIVE;
    } else if (WIFEXITED(status_)) {
      exit_code = static_cast<DWORD>(WEXITSTATUS(status_));
    } else {
      exit_code = 128 + static_cast<DWORD>(WTERMSIG(status_));
    }
    return true;
  }

 private:
  // Collects the exit status once the process has ended; `flags` 0 waits for that. False when
  // the status cannot be had.
  bool Reap(int flags) {
    if (ended_) return true;
    for (;;) {
      pid_t done = waitpid(pid_, &status_, flags);
      if (done == pid_) {
        ended_ = true;
        return true;
      }
      // Only WNOHANG can return 0: the child still runs, which is not a failure.
      if (done == 0) return true;
      // An interrupted wait is retried; any other error is reported through FailWithErrno.
      if (errno != EINTR) return FailWithErrno(errno);
    }
  }

  pid_t pid_;
  int status_ = 0;
  // Once set, waitpid is never called again, because the reaped pid no longer belongs to this
  // child.
  bool ended_ = false;
};

bool IsFolder(const std::string& host_path) {
  struct stat info;
  return stat(host_path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The host path of the program to run, or false with the error Windows gives.
bool FindProgram(const std::string& dos_path, std::string& host_path) {
  auto found = HostPath(dos_path);
  if (!found) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  host_path = *found;
  struct stat info;
  // The program must exist on the host; a failed stat sets the error that FailWithPathErrno
  // derives from errno and the path.
  return stat(host_path.c_str(), &info) == 0 || FailWithPathErrno(errno, host_path);
}

// The null-terminated list of pointers into `texts` that exec takes.
std::vector<char*> TextPointers(const std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (const std::string& text : texts)
    pointers.push_back(const_cast<char*>(text.c_str()));
  // The pointers refer into `texts`, so those strings must outlive the spawn call.
  pointers.push_back(nullptr);
  return pointers;
}

// Spawns `program` with `arguments` in `folder` (empty: ours) and `environment` (null: ours);
// false with the last error set.
bool Spawn(const std::string& program, const std::vector<std::string>& arguments,
           const std::string& folder, const std::vector<std::string>* environment, pid_t& pid) {
  std::vector<char*> argv = TextPointers(arguments);
  // Left empty when no environment is given; posix_spawn then gets environ instead.
  std::vector<char*> envp = environment ? TextPointers(*environment) : std::vector<char*>();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // Every descriptor above standard error is closed in the child, so it inherits only its standard
  // input and outputs.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t signals;
  sigemptyset(&signals);
  posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  posix_spawnattr_setsigdefault(&attributes, &signals);
  // An empty signal mask and default handling for every signal, whatever the caller has blocked or
  // caught.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  int error = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(),
                          environment ? envp.data() : environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return FailWithErrno(error);
  return true;
}

const std::vector<std::string>& HostArguments() {
  // Read once, on first use, from the process's NUL-separated command line.
  static const std::vector<std::string> arguments = [] {
    std::vector<std::string> list;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string argument;
    while (std::getline(in, argument, '\0'))
      list.push_back(argument);
    return list;
  }();
  return arguments;
}

}  // namespace

bool CreateProcessA(const std::string& application_name, const std::string& command_line,
                    const std::string& current_directory, PROCESS_INFORMATION& information,
                    const std::vector<std::string>* environment) {
  std::vector<std::string> arguments = SplitCommandLine(command_line);
  std::string name = application_name;
  // With no application name, the first split argument names the program; with neither, the call
  // fails.
  if (name.empty() && !arguments.empty()) name = arguments.front();
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // An empty command line still gives the child its own name as its first argument.
  if (arguments.empty()) arguments.push_back(name);

  std::string program;
  if (!FindProgram(name, program)) return false;
  std::string folder;
  if (!current_directory.empty()) {
    auto found = HostPath(current_directory);
    if (!found || !IsFolder(*found)) {
      SetLastError(ERROR_DIRECTORY);
      return false;
    }
    folder = *found;
  }
  pid_t pid;
  if (!Spawn(program, arguments, folder, environment, pid)) return false;
  // The caller owns this object through the handle and releases it with CloseHandle.
  information.hProcess = new Process(pid);
  information.dwProcessId = static_cast<DWORD>(pid);
  return true;
}

bool GetExitCodeProcess(HANDLE process, DWORD& exit_code) {
  // HANDLE points to a polymorphic object, so any handle that is not a Process fails with
  // ERROR_INVALID_HANDLE.
  auto* object = dynamic_cast<Process*>(process);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return object->ExitCode(exit_code);
}

std::string ModuleHostPath() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink does not terminate the text; a result that fills the buffer may be cut short, so it
  // counts as too long, as does an empty one.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
    FailWithErrno(length < 0 ? errno : ENAMETOOLONG);
    return "";
  }
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string GetModuleFileNameA() {
  const std::string host = ModuleHostPath();
  if (host.empty()) return "";
  auto dos = DosPath(host);
  if (!dos) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return "";
  }
  return *dos;
}

int ParamCount() {
  // The first host argument is the program itself, so it is not counted.
  return HostArguments().empty() ? 0 : static_cast<int>(HostArguments().size()) - 1;
}

std::string ParamStr(int index) {
  // Index 0 is the program's DOS path, not the first host argument.
  if (index == 0) return GetModuleFileNameA();
  if (index < 0 || index > ParamCount()) return "";
  return HostArguments()[static_cast<std::size_t>(index)];
}

}  // namespace platform
