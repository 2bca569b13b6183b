/*
 * Starts a tool with posix_spawnp, with its input on /dev/null and both its output and error on
 * one pipe. It reads the pipe to its end, then waits for the tool. A failed start or any exit
 * other than status 0 becomes DiscError carrying the captured text.
 */
#include "tools/mkdisc/host_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/mkdisc/disc_content.h"

extern char** environ;

namespace tools {

std::string RunHostTool(const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  // O_CLOEXEC keeps both pipe ends out of the tool, except where dup2 places the write end on its
  // output and error.
  if (pipe2(pipe_ends, O_CLOEXEC) != 0)
    throw DiscError("cannot run " + arguments[0] + ": " + std::strerror(errno));
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed at once, so that read sees end of file as soon as the tool's
  // own copies close.
  close(pipe_ends[1]);
  if (error != 0) {
    close(pipe_ends[0]);
    throw DiscError("cannot run " + arguments[0] + ": " + std::strerror(error));
  }
  std::string output;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(pipe_ends[0], buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  close(pipe_ends[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const std::string& argument : arguments)
      command += (command.empty() ? "" : " ") + argument;
    throw DiscError(command + " failed:\n" + output);
  }
  return output;
}

}  // namespace tools
