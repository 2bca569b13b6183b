// The wildcard matcher of the selection list: every case with its exact result code.
#include <gtest/gtest.h>

#include "archive/name_matching.h"

namespace {

using namespace archive;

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
    EXPECT_EQ(MatchPattern(c.pattern, c.text), c.result);
    EXPECT_EQ(IsMatch(c.pattern, c.text), c.result == MatchOk);
  }
}

TEST(NameMatching, TheStarClassIsSharedAndClearedByEveryMatch) {
  const size_t close = BuildStarClass("*<!a-c9>", 1);
  EXPECT_EQ(close, 7u);
  StarClass& star = CurrentStarClass();
  EXPECT_TRUE(star.negated);
  EXPECT_EQ(star.members.count(), 4u);
  EXPECT_TRUE(star.members.test('b') && star.members.test('9'));

  // MatchAfterStar alone keeps the class in force for the characters it passes over...
  EXPECT_EQ(MatchAfterStar("x", "dex"), MatchOk);
  BuildStarClass("*<!a-c9>", 1);
  EXPECT_EQ(MatchAfterStar("x", "dbx"), TextEnded);
  // ...and MatchPattern starts afresh.
  BuildStarClass("*<a>", 1);
  EXPECT_EQ(MatchPattern("b", "b"), MatchOk);
  EXPECT_TRUE(star.members.none());
  EXPECT_FALSE(star.negated);
}

}  // namespace
