/*
 * Terminal helpers for unpack: a one-line progress bar on standard error, an escaping of names for
 * display, and a password prompt without echo. ProgressBar redraws its line in place with a
 * carriage return, and Clear blanks that line so later output starts clean. Escaped, with its
 * helper PrintableSequence, keeps printable ASCII and valid printable UTF-8 and spells every other
 * byte as a backslash escape.
 */
#include "tools/unpack/terminal.h"

#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iostream>

namespace tools {

namespace {

constexpr int kBarWidth = 30;
// The widest name shown beside the bar, so that the line fits an 80-column terminal.
constexpr std::size_t kNameWidth = 40;

}  // namespace

// The bar is disabled when standard error is not a terminal, so redirected output gets no
// carriage-return lines.
ProgressBar::ProgressBar(bool enabled) : enabled_(enabled && isatty(STDERR_FILENO)) {}

void ProgressBar::Show(int percent, const std::string& name) {
  if (!enabled_ || (percent == percent_ && name == name_)) return;
  percent_ = percent;
  name_ = name;
  // At 50 percent this gives 15 '#' and 15 spaces; a long name keeps its last 37 characters behind
  // "...", so it is at most 40 wide.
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
  // The 78 spaces cover "[", the 30 bar cells, "] ", three digits, "% " and the 40-column name.
  // Resetting percent_ makes the next Show draw even if its values are unchanged.
  std::fprintf(stderr, "\r%*s\r", kBarWidth + 8 + static_cast<int>(kNameWidth), "");
  std::fflush(stderr);
  shown_ = false;
  percent_ = -1;
}

namespace {

// The length of the UTF-8 sequence at `text[i]` of a printable character (C1 controls are not),
// or 0.
std::size_t PrintableSequence(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  const std::size_t length = lead >= 0xF0 && lead <= 0xF4   ? 4
                             : lead >= 0xE0                 ? 3
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                                                            : 0;
  if (length == 0 || i + length > text.size()) return 0;
  // This keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three and 0x07 for
  // four.
  uint32_t code = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // Overlong forms, values beyond U+10FFFF, surrogates and code points below 0xA0 are refused, the
  // last covering the C1 controls. For example, "\xC2\x85" decodes to 0x85 and is escaped.
  if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ||
      code < 0xA0) {
    return 0;
  }
  return length;
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
      ++i;
      continue;
    }
    if (const std::size_t length = c >= 0x80 ? PrintableSequence(text, i) : 0; length > 0) {
      shown.append(text.substr(i, length));
      i += length;
      continue;
    }
    static constexpr std::string_view kLetters = "abtnvfr";
    // Bytes 7 to 13 map in order onto a, b, t, n, v, f and r. The backslash itself is doubled so
    // escapes stay unambiguous, and any other byte, such as 0x1B, becomes three octal digits,
    // \033.
    if (c >= '\a' && c <= '\r') {
      shown += '\\';
      shown += kLetters[c - '\a'];
    } else if (c == '\\') {
      shown += "\\\\";
    } else {
      char octal[8];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      shown += octal;
    }
    ++i;
  }
  return shown;
}

std::optional<std::string> AskPassword(const std::string& prompt) {
  if (!isatty(STDIN_FILENO)) return std::nullopt;
  std::fprintf(stderr, "%s", prompt.c_str());
  std::fflush(stderr);
  termios saved;
  // Echo is turned off only if the terminal settings could be read, so that they can be restored;
  // TCSAFLUSH also drops any input typed before the prompt.
  const bool quiet = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (quiet) {
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  if (quiet) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  // With echo off, the user's Enter is not shown, so the line is ended here.
  std::fprintf(stderr, "\n");
  if (!read) return std::nullopt;
  return line;
}

}  // namespace tools
