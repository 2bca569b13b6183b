/*
 * Folds, scans and quotes the identifiers of record-source statements. NamesIn walks a statement
 * once from left to right. It skips string literals and comments, and it collects bare words and
 * quoted names, using SkipQuoted to read each quoted run and gather its inner text.
 */
#include "viewer/shell/data/names.h"

namespace viewer {

std::string FoldName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    // Only ASCII letters change; bytes of 0x80 and above stay as they are, so accented letters
    // fold only when written in the same case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return folded;
}

namespace {

bool IsNameCharacter(char c) {
  // Every byte of 0x80 and above counts, so a UTF-8 letter stays inside its word.
  auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
         (c >= 'a' && c <= 'z') || c == '_' || c == '$';
}

// The position just past the quoted run that starts at `begin` and ends with `close`; a
// doubled `close` stands for itself.
std::size_t SkipQuoted(std::string_view text, std::size_t begin, char close, std::string* inner) {
  std::size_t i = begin + 1;
  while (i < text.size()) {
    if (text[i] == close) {
      // A bracket cannot be doubled: "[a]]" ends at the first "]". Elsewhere 'it''s' gives the
      // inner text it's.
      if (close != ']' && i + 1 < text.size() && text[i + 1] == close) {
        if (inner) inner->push_back(close);
        i += 2;
        continue;
      }
      return i + 1;
    }
    if (inner) inner->push_back(text[i]);
    ++i;
  }
  // An unclosed run takes the rest of the text.
  return i;
}

}  // namespace

std::vector<std::string> NamesIn(std::string_view statement) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < statement.size()) {
    char c = statement[i];
    if (c == '\'') {
      i = SkipQuoted(statement, i, '\'', nullptr);
    } else if (c == '[' || c == '"' || c == '`') {
      std::string name;
      i = SkipQuoted(statement, i, c == '[' ? ']' : c, &name);
      names.push_back(std::move(name));
    } else if (statement.substr(i, 2) == "--") {
      std::size_t end = statement.find('\n', i);
      i = end == std::string_view::npos ? statement.size() : end + 1;
    } else if (statement.substr(i, 2) == "/*") {
      std::size_t end = statement.find("*/", i + 2);
      i = end == std::string_view::npos ? statement.size() : end + 2;
    } else if (IsNameCharacter(c)) {
      std::size_t begin = i;
      while (i < statement.size() && IsNameCharacter(statement[i]))
        ++i;
      // Keywords and numbers are collected too: "select 1 from t" gives select, 1, from and t.
      names.emplace_back(statement.substr(begin, i - begin));
    } else {
      ++i;
    }
  }
  return names;
}

std::string QuoteName(std::string_view name) {
  std::string quoted = "\"";
  for (char c : name) {
    // Inner quotes are doubled: a"b becomes "a""b".
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

}  // namespace viewer
