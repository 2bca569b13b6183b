// The name matcher's rules written as the classic backtracking matcher states them, step by
// step, with its result codes and its one star class shared by all nested calls. It takes
// exponential time on some inputs, so it serves only as the reference that the reader's own
// matcher (archive/name_matching.h) is checked against, on short patterns and texts.
#pragma once

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

#include "archive/helpers.h"

namespace archive::oracle {

// Result codes. MatchAfterStar also returns 0 when it tried no text position at all.
inline constexpr int MatchOk = 1;      // the whole text matches the whole pattern
inline constexpr int TextTooLong = 2;  // the pattern ended before the text
inline constexpr int TextEnded = 3;    // the text ended first, or a star could not be satisfied
inline constexpr int ClassMiss = 4;    // a character class did not admit the text character
inline constexpr int CharMiss = 5;     // a literal character differed
inline constexpr int BadPattern = 6;   // a malformed class

// The bytes a star may swallow, and whether the set is negated; empty when the star has no
// class.
struct StarClass {
  std::bitset<256> members;
  bool negated = false;
};

namespace detail {

inline thread_local StarClass star_class;

inline size_t BuildStarClass(std::string_view pattern, size_t open);

inline void ClearStarClass() {
  star_class.members.reset();
  star_class.negated = false;
}

inline unsigned char Byte(char c) {
  return static_cast<unsigned char>(c);
}

// May the star swallow `c`? Only a star with a class restricts what it swallows.
inline bool StarAdmits(char c) {
  return star_class.members.test(Byte(c)) != star_class.negated;
}

// The class whose "<" is at pattern[p], tested against the text character c. On success p is
// left on the class's ">" and the result is 0; otherwise ClassMiss or BadPattern.
inline int MatchClass(std::string_view pattern, size_t& p, char c) {
  const size_t end = pattern.size();
  if (++p >= end) return BadPattern;
  bool negated = false;
  if (pattern[p] == '!' || pattern[p] == '^') {
    negated = true;
    if (++p >= end) return BadPattern;
  }
  if (pattern[p] == '>') return BadPattern;  // an empty class, negated or not

  // Items up to ">": one character, or a range "c-d"; the scan stops at the first item that
  // admits c. A range whose first character is above its last admits nothing.
  bool admitted = false;
  for (;;) {
    const char first = pattern[p];
    if (p + 1 >= end) return BadPattern;
    if (pattern[p + 1] == '-') {
      if (p + 2 >= end || pattern[p + 2] == '>') return BadPattern;
      admitted = Byte(first) <= Byte(c) && Byte(c) <= Byte(pattern[p + 2]);
      p += 3;
    } else {
      admitted = first == c;
      p += 1;
    }
    if (p >= end) return BadPattern;  // a class must go on after each item
    if (admitted || pattern[p] == '>') break;
  }
  if (admitted == negated) return ClassMiss;
  if (admitted) {
    while (p < end && pattern[p] != '>')
      ++p;
    if (p >= end) return BadPattern;
  }
  return 0;
}

inline int MatchAfterStarLowered(std::string_view pattern, std::string_view text);

inline int MatchLowered(std::string_view pattern, std::string_view text) {
  ClearStarClass();
  if (pattern == "*") return MatchOk;  // also for an empty text

  size_t p = 0, t = 0;
  int result = 0;
  while (result == 0 && p < pattern.size()) {
    if (t >= text.size()) {
      return pattern[p] == '*' && p + 1 == pattern.size() ? MatchOk : TextEnded;
    }
    switch (pattern[p]) {
      case '*': {
        size_t rest = p;  // the star itself, or what follows its class
        if (p + 1 < pattern.size() && pattern[p + 1] == '<') {
          p = BuildStarClass(pattern, p + 1);
          rest = p + 1;
          if (star_class.members.none()) result = TextEnded;
        } else {
          ClearStarClass();
        }
        if (result == 0) {
          result =
              MatchAfterStarLowered(pattern.substr(std::min(rest, pattern.size())), text.substr(t));
        }
        break;
      }
      case '<':
        result = MatchClass(pattern, p, text[t]);
        break;
      default:
        if (pattern[p] != '?' && pattern[p] != text[t]) result = CharMiss;
        break;
    }
    ++p;
    ++t;
  }
  if (result == 0) result = t < text.size() ? TextTooLong : MatchOk;
  return result;
}

inline int MatchAfterStarLowered(std::string_view pattern, std::string_view text) {
  size_t p = 0, t = 0;
  int result = 0;
  // Further stars add nothing; each "?" takes one character of the text.
  while (t < text.size() && p < pattern.size() && (pattern[p] == '*' || pattern[p] == '?')) {
    if (pattern[p] == '?') ++t;
    ++p;
  }
  // A star needs text after it (a star that ends the pattern is settled by MatchLowered).
  if (t >= text.size()) return TextEnded;
  if (!pattern.empty() && p >= pattern.size()) return MatchOk;  // only "*" and "?" were left

  // Try the rest of the pattern at every text position where it could start; the characters
  // passed over are the star's. The first trial clears the star class.
  for (; t < text.size(); ++t) {
    if (!pattern.empty() && (pattern[p] == text[t] || pattern[p] == '<'))
      result = MatchLowered(pattern.substr(p), text.substr(t));
    if (result != MatchOk && star_class.members.any() && !StarAdmits(text[t])) return TextEnded;
    if (result == MatchOk) break;
  }
  if (pattern.empty()) return MatchOk;  // the class-bound star swallowed the whole text
  return result;
}

}  // namespace detail

// Reads the class that starts with the "<" at `open` (directly after a star) into the star
// class and returns the position of its closing ">" (the pattern's length when there is none,
// which leaves the class empty).
inline size_t detail::BuildStarClass(std::string_view pattern, size_t open) {
  ClearStarClass();
  size_t i = open + 1;
  if (i >= pattern.size()) return pattern.size();
  if (pattern[i] == '!' || pattern[i] == '^') {
    star_class.negated = true;
    ++i;
  }
  for (; i < pattern.size() && pattern[i] != '>'; ++i) {
    const unsigned char first = Byte(pattern[i]);
    if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != '>') {
      const unsigned char last = Byte(pattern[i + 2]);
      for (unsigned c = first; c <= last; ++c)
        star_class.members.set(c);
      i += 2;
    } else {
      star_class.members.set(first);
    }
  }
  if (i >= pattern.size()) {
    ClearStarClass();  // no ">": the class is void
    return pattern.size();
  }
  return i;
}

// Matches the whole text against the whole pattern; one of the codes above.
inline int MatchPattern(std::string_view pattern, std::string_view text) {
  return detail::MatchLowered(AsciiLower(pattern), AsciiLower(text));
}

// True exactly when MatchPattern(pattern, text) is MatchOk.
inline bool IsMatch(std::string_view pattern, std::string_view text) {
  return MatchPattern(pattern, text) == MatchOk;
}

}  // namespace archive::oracle
