// What unpack shows and asks on a terminal: a progress bar on stderr, and a password typed
// without echo.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tools {

// A one-line progress bar on stderr, drawn only when stderr is a terminal and it is enabled.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled);

  // Shows `percent` of the whole and the entry being worked on; redraws only on a change.
  void Show(int percent, const std::string& name);
  // Removes the bar, so that a message or a question can take the line.
  void Clear();

 private:
  bool enabled_;
  bool shown_ = false;
  int percent_ = -1;
  std::string name_;
};

// `text` safe to show on a terminal, as `ls -b` shows names: control characters, DEL and bytes
// that are not UTF-8 become C escapes ("\n", "\033"), and a backslash becomes "\\".
std::string Escaped(std::string_view text);

// Asks for a password on the terminal without echoing it; nothing when stdin is no terminal
// or the input ends.
std::optional<std::string> AskPassword(const std::string& prompt);

}  // namespace tools
