// Wildcard matching of archive entry paths against the lines of a selection list.
//
// A pattern holds literal characters, "?" (any one character), "*" (any run of characters) and
// classes between "<" and ">" such as <a-c>, <!0-9> or <^xyz> ("!" or "^" negates). Square
// brackets are ordinary characters, since they are legal in file names. The matcher knows
// nothing of paths: "\" is an ordinary character, so "*" and "?" match across folders.
// Letters match in either case, ASCII letters only; other bytes compare as they are.
//
// The rules are those of the reader's classic backtracking matcher, whose quirks they keep:
// - a star needs at least one character after it unless it ends the pattern ("a**" does not
//   match "a", "*?" does not match "a");
// - a star directly followed by a class, as in "*<0-9>.dat", may swallow only members of that
//   class, but only until the rest of the pattern has first been tried at some place: from then
//   on the class of the star met last in that trial applies, or none;
// - stars and question marks that follow a star form one run with it, and a class behind such
//   a run (rather than right behind the first star) is an ordinary class;
// - where the rest of the pattern cannot even start anywhere after a star, the star stands for
//   one character and matching goes on behind it.
// Matching takes time in proportion to the pattern's length times the text's, never more.
#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// A pattern compiled once and matched against many texts.
class NamePattern {
 public:
  explicit NamePattern(std::string_view pattern);

  // True when the whole text matches the whole pattern.
  bool Matches(std::string_view text) const;

 private:
  struct Outcome;
  class Run;

  // What stands at a pattern position that consumes one text character: the position behind
  // it and the characters it admits.
  struct Atom {
    std::size_t next = 0;
    std::bitset<256> admits;
  };
  // A star: where its class (if any) ends, which characters it may swallow, and where the
  // rest of the pattern that follows it starts, past its run of "*" and "?".
  struct Star {
    std::size_t end = 0;        // the star, or the ">" of its class
    bool has_class = false;     // a class follows the star
    bool class_empty = false;   // ... and admits nothing (or has no ">")
    std::bitset<256> admits;    // the members, negation applied
    std::size_t rest = 0;       // where the continuation after the star starts
    std::size_t after_run = 0;  // past the "*" and "?" run that begins at `rest`
    std::size_t run_questions = 0;
  };

  std::string pattern_;
  std::vector<Atom> atoms_;   // by pattern position (meaningful where an atom starts)
  std::vector<int> star_at_;  // by pattern position: index into stars_, or -1
  std::vector<Star> stars_;
};

// True exactly when the whole text matches the whole pattern (NamePattern).
bool IsMatch(std::string_view pattern, std::string_view text);

// A pattern that matches exactly `name` and nothing else: "*", "?" and "<" are written as
// one-character classes.
std::string LiteralPattern(std::string_view name);

// The one text that `pattern` matches, when it holds no wildcard (every class in it admits a
// single character, as LiteralPattern writes them), lowered; empty otherwise. Such lines are
// looked up rather than matched.
std::optional<std::string> LiteralText(std::string_view pattern);

}  // namespace archive
