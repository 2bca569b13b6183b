#include "tools/unpack/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tools {

namespace {

constexpr int kBarWidth = 30;
// The widest name shown beside the bar, so that the line fits an 80-column terminal.
constexpr std::size_t kNameWidth = 40;

}  // namespace

ProgressBar::ProgressBar(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}

void ProgressBar::Show(int percent, const std::string& name) {
  if (!enabled_ || (percent == percent_ && name == name_)) return;
  percent_ = percent;
  name_ = name;
  const int filled = percent * kBarWidth / 100;
  std::string shown =
      name.size() > kNameWidth ? "..." + name.substr(name.size() - kNameWidth + 3) : name;
  std::fprintf(stderr, "\r[%s%s] %3d%% %-*s", std::string(filled, '#').c_str(),
               std::string(kBarWidth - filled, ' ').c_str(), percent, static_cast<int>(kNameWidth),
               shown.c_str());
  std::fflush(stderr);
  shown_ = true;
}

void ProgressBar::Clear() {
  if (!shown_) return;
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 8 + static_cast<int>(kNameWidth), "");
  std::fflush(stderr);
  shown_ = false;
  percent_ = -1;
}

std::optional<std::string> AskPassword(const std::string& prompt) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios saved;
  const bool quiet = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (quiet) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  std::fprintf(stderr, "\n");
  if (!read) return std::nullopt;
  return line;
}

}  // namespace tools
