// Wildcard matching of archive entry paths against the lines of a selection list.
//
// A pattern holds literal characters, "?" (any one character), "*" (any run of characters) and
// classes between "<" and ">" such as <a-c>, <!0-9> or <^xyz> ("!" or "^" negates). Square
// brackets are ordinary characters, since they are legal in file names. The matcher knows
// nothing of paths: "\" is an ordinary character, so "*" and "?" match across folders.
// Letters match in either case, ASCII letters only; other bytes compare as they are.
//
// A star directly followed by a class, as in "*<0-9>.dat", may swallow only members of that
// class: the star class. There is one star class per thread; MatchPattern clears it on entry,
// every star sets it again (to its class, or to nothing), and nested calls share it, so once the
// text after a star has been tried against the rest of the pattern the class no longer applies.
#pragma once

#include <bitset>
#include <cstddef>
#include <string_view>

namespace archive {

// Results of MatchPattern and MatchAfterStar. MatchAfterStar also returns 0 when it tried no
// text position at all.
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

// The star class in force for this thread's matching.
StarClass& CurrentStarClass();

// True exactly when MatchPattern(pattern, text) is MatchOk.
bool IsMatch(std::string_view pattern, std::string_view text);

// Matches the whole text against the whole pattern; one of the codes above.
int MatchPattern(std::string_view pattern, std::string_view text);

// The continuation after a star: `pattern` starts at the star (or behind the star's class),
// `text` at the first character the star may swallow.
int MatchAfterStar(std::string_view pattern, std::string_view text);

// Reads the class that starts with the "<" at `open` (directly after a star) into the star
// class and returns the position of its closing ">" (the pattern's length when there is none,
// which leaves the class empty).
size_t BuildStarClass(std::string_view pattern, size_t open);

}  // namespace archive
