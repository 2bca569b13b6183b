#include "platform/register_server.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/system_message.h"

extern char** environ;

namespace platform {
namespace {

// The child is known by its first argument, which no user types; the second is the library.
constexpr const char* kChildName = "yesaria-register-server";
// The child's report goes to this descriptor, a pipe to the caller.
constexpr int kReportFd = 3;

// The child's reports: one line each.
constexpr const char* kNotLoaded = "not-loaded";
constexpr const char* kNoEntryPoint = "no-entry-point";
constexpr const char* kReturned = "returned";

void Report(const std::string& line) {
  const std::string text = line + "\n";
  if (write(kReportFd, text.data(), text.size()) < 0) _exit(127);
}

// Runs in the child, before the program's own globals are made, so it takes a host path and
// needs nothing but the C library: loads the library, calls its DllRegisterServer, reports,
// and ends. The report is written only once the call has returned, so a library that ends the
// process itself leaves none.
[[noreturn]] void ServeChild(const char* host_path) {
  void* module = dlopen(host_path, RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    Report(kNotLoaded);
    _exit(0);
  }
  void* entry = dlsym(module, "DllRegisterServer");
  if (entry == nullptr) {
    Report(kNoEntryPoint);
    _exit(0);
  }
  const HRESULT result = reinterpret_cast<DllRegisterServerFunction>(entry)();
  Report(std::string(kReturned) + " " + std::to_string(result));
  _exit(0);
}

// Every program that links this file serves a registration child before its own start: the C
// library passes the arguments to initialisers.
__attribute__((constructor)) void ServeChildIfAsked(int argc, char** argv, char**) {
  if (argc == 2 && std::strcmp(argv[0], kChildName) == 0) ServeChild(argv[1]);
}

ServerRegistration Failure(std::string failure) {
  return {ServerRegistration::Outcome::Failed, std::move(failure)};
}

// The report read from the pipe once the child has ended.
std::string ReadReport(int fd) {
  std::string report;
  char buffer[256];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
    report.append(buffer, static_cast<size_t>(got));
  return report;
}

std::string HexCode(HRESULT result) {
  char hex[11];
  std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(result));
  return hex;
}

// "30 seconds", "200 milliseconds".
std::string Duration(std::chrono::milliseconds limit) {
  if (limit.count() % 1000 != 0) return std::to_string(limit.count()) + " milliseconds";
  return std::to_string(limit.count() / 1000) + " seconds";
}

ServerRegistration Verdict(int status, const std::string& report) {
  if (WIFSIGNALED(status))
    return Failure("the registration crashed (signal " + std::to_string(WTERMSIG(status)) + ")");
  if (report == std::string(kNotLoaded) + "\n") return {ServerRegistration::Outcome::NotLoaded, ""};
  if (report == std::string(kNoEntryPoint) + "\n")
    return {ServerRegistration::Outcome::NoEntryPoint, ""};
  HRESULT result = 0;
  if (std::sscanf(report.c_str(), "returned %d\n", &result) == 1) {
    if (result < 0)
      return Failure("DllRegisterServer returned the failure code " + HexCode(result));
    return {ServerRegistration::Outcome::Registered, ""};
  }
  return Failure("the library ended the process during its registration (exit code " +
                 std::to_string(WEXITSTATUS(status)) + ")");
}

}  // namespace

ServerRegistration RegisterServerInChild(const std::string& library,
                                         std::chrono::milliseconds limit) {
  const std::optional<std::string> host = HostPath(library);
  if (!host) return {ServerRegistration::Outcome::NotLoaded, ""};
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return Failure(SystemMessage(ErrorFromErrno(errno)));

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, report[1], kReportFd);
  posix_spawn_file_actions_addclosefrom_np(&actions, kReportFd + 1);
  std::vector<char*> argv = {const_cast<char*>(kChildName), const_cast<char*>(host->c_str()),
                             nullptr};
  pid_t pid;
  const int error = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(report[1]);
  if (error != 0) {
    close(report[0]);
    return Failure("the registration could not be started: " +
                   SystemMessage(ErrorFromErrno(error)));
  }

  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  pid_t done;
  while ((done = waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  if (done == 0 || (done < 0 && errno != ECHILD)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(report[0]);
    return Failure("the registration did not finish within " + Duration(limit));
  }
  // A process the library started may hold the pipe open: read what is there without waiting.
  fcntl(report[0], F_SETFL, O_NONBLOCK);
  const std::string text = ReadReport(report[0]);
  close(report[0]);
  return Verdict(status, text);
}

}  // namespace platform
