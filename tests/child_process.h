// Test helper: runs a program as a child process without a shell, with its output and errors
// caught in files, waited for at once or later; and a poll for things a child does on its own.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tests {

struct ProcessResult {
  int status = -1;  // the exit status; -1 when it did not exit normally (or did not start)
  std::string out;
  std::string err;
};

// A child started with `arguments` (the program first, found on PATH when it has no "/") in
// the caller's environment, in `working_folder` (the caller's current directory when empty);
// its stdin is /dev/null, so there is no terminal to ask, and its stdout and stderr go to files
// in `output_folder`.
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& arguments,
               const std::filesystem::path& output_folder,
               const std::filesystem::path& working_folder = {}) {
    static int serial = 0;
    const std::string stem = "child-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    out_ = output_folder / (stem + ".out");
    err_ = output_folder / (stem + ".err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!working_folder.empty())
      posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return pid_; }

  // Waits for the end, at most `limit` (then the child is killed and the status is -1).
  ProcessResult Wait(std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    ProcessResult result;
    if (pid_ > 0) {
      int status = 0;
      const auto end = std::chrono::steady_clock::now() + limit;
      pid_t done = 0;
      while ((done = waitpid(pid_, &status, WNOHANG)) == 0 &&
             std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (done == 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        status = -1;
      }
      pid_ = -1;
      result.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    result.out = Slurp(out_);
    result.err = Slurp(err_);
    std::error_code ignored;
    std::filesystem::remove(out_, ignored);
    std::filesystem::remove(err_, ignored);
    return result;
  }

  // Ends the child at once, as a crash would.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  static std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  pid_t pid_ = -1;
  std::filesystem::path out_;
  std::filesystem::path err_;
};

// Runs the program to its end (at most `limit`).
inline ProcessResult RunChild(const std::vector<std::string>& arguments,
                              const std::filesystem::path& output_folder,
                              std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  return ChildProcess(arguments, output_folder).Wait(limit);
}

// Polls `done` until it holds or `limit` passed; its last answer.
inline bool Eventually(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tests
