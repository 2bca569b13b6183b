// The wildcard matcher of the selection list, against the backtracking matcher whose rules it
// keeps: the cases with their exact result codes, random short cases, and long ones that the
// backtracking matcher would take minutes over.
#include "archive/name_matching.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fuzz/name_matching_oracle.h"

namespace {

using namespace archive;
using namespace archive::oracle;

TEST(NameMatching, PatternsGiveTheirResultCodes) {
  struct Case {
    const char* pattern;
    const char* text;
    int result;
  };
  const Case cases[] = {
      {"*", "", MatchOk},
      {"", "", MatchOk},
      {"", "a", TextTooLong},
      {"?", "", TextEnded},
      {"*.txt", "docs\\readme.txt", MatchOk},  // the star crosses the backslash
      {"readme.txt", "README.TXT", MatchOk},
      {"\xC3\xA4", "\xC3\x84", CharMiss},  // "ä" / "Ä": only ASCII letters fold
      {"a*", "a", MatchOk},
      {"a?", "a", TextEnded},
      {"<a-c>x", "bx", MatchOk},
      {"<a-c>x", "dx", ClassMiss},
      {"<!a-c>x", "dx", MatchOk},
      {"<^a-c>x", "bx", ClassMiss},
      {"<c-a>x", "bx", ClassMiss},  // a reversed range admits nothing
      {"<xa-c>y", "by", MatchOk},   // the second item admits
      {"<A-C>x", "bX", MatchOk},    // classes fold too
      {"<>x", "x", BadPattern},
      {"<!>x", "x", BadPattern},
      {"<", "x", BadPattern},
      {"<!", "x", BadPattern},
      {"<a", "a", BadPattern},  // an item must be followed by more
      {"<a-", "a", BadPattern},
      {"<a->x", "a", BadPattern},  // "-" before ">"
      {"<ab", "a", BadPattern},    // admitted, but no ">"
      {"*<0-9>.dat", "123.dat", MatchOk},
      {"*<0-9>.dat", "12a.dat", TextEnded},
      {"*<0-9>.dat", "1.2.dat", MatchOk},  // the class lapses after the first trial at "."
      {"*<0-9>", "12", MatchOk},
      {"*<0-9>", "", TextEnded},
      {"*<0-9>", "1a", TextEnded},
      {"*<!0-9>x", "abx", MatchOk},
      {"*<!0-9>x", "a1x", TextEnded},
      {"*<>x", "ax", TextEnded},  // a star class with no members
      {"*<0-9", "1", TextEnded},  // no ">": the class is void
      {"a[1].txt", "a[1].txt", MatchOk},
      {"a*b", "ab", MatchOk},
      {"a*b*c", "aXbYbZc", MatchOk},
      {"a*b", "acbd", TextTooLong},  // the last trial at "b" leaves "d" over
      {"**", "abc", MatchOk},
      {"*?", "ab", MatchOk},
      {"*?", "a", TextEnded},  // a star needs text after it
      {"x*", "y", CharMiss},
      {"abc", "ab", TextEnded},
      {"ab", "abc", TextTooLong},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
    EXPECT_EQ(oracle::MatchPattern(c.pattern, c.text), c.result);
    EXPECT_EQ(archive::IsMatch(c.pattern, c.text), c.result == MatchOk);
  }
}

// Random patterns and texts over the characters that matter, compared with the backtracking
// matcher.
TEST(NameMatching, AgreesWithTheBacktrackingMatcher) {
  std::mt19937 random(20261213);
  const std::string pattern_chars = "ab*?<>-!^.A";
  const std::string text_chars = "abB.-!";
  const auto draw = [&](const std::string& from, std::size_t longest) {
    std::string s(random() % (longest + 1), ' ');
    for (char& c : s)
      c = from[random() % from.size()];
    return s;
  };
  for (int i = 0; i < 200000; ++i) {
    const std::string pattern = draw(pattern_chars, 9);
    const std::string text = draw(text_chars, 10);
    ASSERT_EQ(archive::IsMatch(pattern, text), oracle::IsMatch(pattern, text))
        << "pattern \"" << pattern << "\" text \"" << text << "\"";
  }
}

// Long names and many stars: what took the backtracking matcher minutes is answered at once,
// with the answer it gives on shorter texts of the same kind.
TEST(NameMatching, LongTextsAndManyStars) {
  struct Case {
    std::string pattern;
    std::string text;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"*.*.*.txt", std::string(60000, '.'), false},
      {"*.*.*.txt", std::string(60000, '.') + "txt", true},
      {"*.*.txt", std::string(60000, '.'), false},
      {"*a*a*a*a*b", std::string(300, 'a'), false},
      {"*a*a*a*a*b", std::string(300, 'a') + "b", true},
      {"*<a>*<a>*<a>x", std::string(5000, 'a'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    EXPECT_EQ(archive::IsMatch(c.pattern, c.text), c.matches);
    const std::string shorter = c.text.substr(c.text.size() > 20 ? c.text.size() - 20 : 0);
    EXPECT_EQ(oracle::IsMatch(c.pattern, shorter), c.matches);
  }
}

// A name written as a literal pattern matches itself alone, and is looked up as a literal.
TEST(NameMatching, LiteralPatterns) {
  for (const std::string name : {"plain.dll", "a*b?.<x>.txt", "*", "<<", "??"}) {
    SCOPED_TRACE(name);
    const std::string pattern = LiteralPattern(name);
    EXPECT_TRUE(archive::IsMatch(pattern, name));
    EXPECT_FALSE(archive::IsMatch(pattern, name + "x"));
    EXPECT_EQ(LiteralText(pattern), AsciiLower(name));
  }
  EXPECT_FALSE(archive::IsMatch(LiteralPattern("a*"), "abc"));
  for (const char* pattern : {"a*", "a?", "<ab>", "<!a>", "<a-c>", "<a"})
    EXPECT_EQ(LiteralText(pattern), std::nullopt) << pattern;
}

}  // namespace
