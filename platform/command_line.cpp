/*
 * Parses a command line character by character. SplitCommandLine skips blanks, reads the program
 * name with ProgramName, then reads each later argument with Argument. Each helper advances the
 * shared index i past what it consumed and stops on the first blank outside quotes, where
 * SkipBlanks takes over.
 */
#include "platform/command_line.h"

namespace platform {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// The program name: up to the closing quote or the first blank, with no escapes.
std::string ProgramName(std::string_view text, std::size_t& i) {
  std::string name;
  bool quoted = false;
  for (; i < text.size(); ++i) {
    char c = text[i];
    // Quotes are dropped and only toggle the quoted state, so "a b"c gives the name a bc.
    if (c == '"') {
      quoted = !quoted;
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      name += c;
    }
  }
  return name;
}

// One later argument, starting at a non-blank character.
std::string Argument(std::string_view text, std::size_t& i) {
  std::string argument;
  bool quoted = false;
  while (i < text.size()) {
    char c = text[i];
    if (c == '\\') {
      std::size_t run = 0;
      while (i < text.size() && text[i] == '\\') {
        ++run;
        ++i;
      }
      // Example: three backslashes then a quote give one backslash and a literal quote; four give
      // two backslashes, and i stays on the quote so the next pass toggles quoting.
      if (i < text.size() && text[i] == '"') {
        argument.append(run / 2, '\\');
        if (run % 2 == 1) {
          argument += '"';
          ++i;
        }
      } else {
        argument.append(run, '\\');
      }
    } else if (c == '"') {
      // Inside quotes, a doubled quote gives one literal quote and quoting stays on.
      if (quoted && i + 1 < text.size() && text[i + 1] == '"') {
        argument += '"';
        i += 2;
      } else {
        quoted = !quoted;
        ++i;
      }
    } else if (IsBlank(c) && !quoted) {
      break;
    } else {
      argument += c;
      ++i;
    }
  }
  return argument;
}

void SkipBlanks(std::string_view text, std::size_t& i) {
  while (i < text.size() && IsBlank(text[i]))
    ++i;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> arguments;
  std::size_t i = 0;
  SkipBlanks(command_line, i);
  // A line of only blanks gives an empty list, not one empty program name.
  if (i == command_line.size()) return arguments;
  arguments.push_back(ProgramName(command_line, i));
  // SkipBlanks runs before each test, so trailing blanks end the loop without an extra empty
  // argument.
  for (SkipBlanks(command_line, i); i < command_line.size(); SkipBlanks(command_line, i)) {
    arguments.push_back(Argument(command_line, i));
  }
  return arguments;
}

}  // namespace platform
