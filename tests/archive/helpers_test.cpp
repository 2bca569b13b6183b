/*
 * Table-driven checks of the archive helpers: repair of DOS date-time stamps, rounded percentages,
 * string slicing, slash conversion, volume lookup through the YESARIA_DRIVES variable, and
 * conversion between std::string and owned C text. Each table pairs an input with its expected
 * output, and every failure prints the input so the failing row can be found.
 */
#include "archive/helpers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

namespace archive {
namespace {

// Packs the fields in DOS layout: years since 1980 from bit 25, month from bit 21, day from bit
// 16, hour from bit 11, minute from bit 5, and seconds halved into the low five bits, so 58
// seconds is stored as 29. Values are packed unchecked, so the tests can build out-of-range
// stamps.
uint32_t Stamp(int year, int month, int day, int hour, int minute, int second) {
  return static_cast<uint32_t>((year - 1980) << 25 | month << 21 | day << 16 | hour << 11 |
                               minute << 5 | second / 2);
}

TEST(HelpersTest, RepairDosDateTimeClampsEachField) {
  struct Case {
    uint32_t stamp;
    uint32_t repaired;
  };
  // All-ones puts every field at its bit maximum: year 127 (2107) is capped at 2099, month 15
  // becomes 12, hour 31 becomes 23, minute 63 becomes 59 and the seconds field 31 becomes 29,
  // while day 31 already fits. Zero raises month and day from 0 to 1.
  const Case cases[] = {
      {Stamp(2024, 2, 29, 13, 45, 58), Stamp(2024, 2, 29, 13, 45, 58)},
      {Stamp(1980, 1, 1, 0, 0, 0), Stamp(1980, 1, 1, 0, 0, 0)},
      {Stamp(2001, 5, 6, 25, 61, 62), Stamp(2001, 5, 6, 23, 59, 58)},
      {Stamp(2001, 0, 6, 10, 0, 0), Stamp(2001, 1, 6, 10, 0, 0)},
      {Stamp(2001, 13, 6, 10, 0, 0), Stamp(2001, 12, 6, 10, 0, 0)},
      {Stamp(2001, 3, 0, 10, 0, 0), Stamp(2001, 3, 1, 10, 0, 0)},
      {Stamp(2107, 3, 4, 10, 0, 0), Stamp(2099, 3, 4, 10, 0, 0)},
      {Stamp(2001, 2, 31, 10, 0, 0), Stamp(2001, 2, 31, 10, 0, 0)},  // not a month-length check
      {0, Stamp(1980, 1, 1, 0, 0, 0)},
      {0xFFFFFFFF, Stamp(2099, 12, 31, 23, 59, 58)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RepairDosDateTime(c.stamp), c.repaired) << std::hex << c.stamp;
  }
}

TEST(HelpersTest, PercentagesRoundHalfToEvenAndStopAt100) {
  struct Case {
    int64_t a;
    int64_t b;
    int compression;  // CompressionPercent(a, b): b of a
    int clamped;      // ClampedPercent(b, a): b of a
  };
  // The rounding rows are 0.5 to 0, 1.5 to 2, 2.5 to 2, 12.5 to 12 and 37.5 to 38. A total of zero
  // or below gives 0, and a part larger than the total gives 100.
  const Case cases[] = {
      {0, 5, 0, 0},         {-3, 5, 0, 0},    {200, 1, 0, 0}, {200, 3, 2, 2},
      {200, 5, 2, 2},       {8, 1, 12, 12},   {8, 3, 38, 38}, {3, 1, 33, 33},
      {100, 150, 100, 100}, {7, 7, 100, 100}, {7, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompressionPercent(c.a, c.b), c.compression) << c.b << " of " << c.a;
    EXPECT_EQ(ClampedPercent(c.b, c.a), c.clamped) << c.b << " of " << c.a;
  }
  // big * 2 still fits in int64, but big * 100 would overflow, so a correct 50 shows the
  // percentage does not depend on that product.
  const int64_t big = std::numeric_limits<int64_t>::max() / 2;
  EXPECT_EQ(ClampedPercent(big, big * 2), 50) << "no overflow in 64-bit totals";
}

TEST(HelpersTest, PartsAndSlashes) {
  struct Case {
    int count;
    std::string left;
    std::string right;
  };
  // A count larger than the length yields the whole string, and a negative count yields an empty
  // one.
  for (const Case& c : {Case{0, "", ""}, Case{2, "ab", "ef"}, Case{6, "abcdef", "abcdef"},
                        Case{9, "abcdef", "abcdef"}, Case{-1, "", ""}}) {
    EXPECT_EQ(LeftPart("abcdef", c.count), c.left) << c.count;
    EXPECT_EQ(RightPart("abcdef", c.count), c.right) << c.count;
  }
  std::string name = "docs/sub/readme.txt";
  SlashesToBackslashes(name);
  EXPECT_EQ(name, "docs\\sub\\readme.txt");
}

TEST(HelpersTest, VolumeLabelOfAMissingDriveIsEmpty) {
  // The variable is saved first and restored or removed afterwards, so later tests see the
  // environment unchanged.
  const char* saved = std::getenv("YESARIA_DRIVES");
  const std::string previous = saved ? saved : "";
  setenv("YESARIA_DRIVES", "C=/", 1);
  EXPECT_EQ(VolumeLabel("Q:\\"), "");
  if (saved) {
    setenv("YESARIA_DRIVES", previous.c_str(), 1);
  } else {
    unsetenv("YESARIA_DRIVES");
  }
}

TEST(HelpersTest, TextConversions) {
  EXPECT_EQ(TextToString(nullptr), "");
  EXPECT_EQ(TextToString("comment"), "comment");
  // An empty string converts to a null pointer rather than to an empty C string.
  EXPECT_EQ(StringToText(""), nullptr);
  std::string text = "comment";
  const auto copy = StringToText(text);
  // Changing the source after conversion leaves the result intact, so StringToText returns its own
  // copy.
  text[0] = 'C';
  EXPECT_STREQ(copy.get(), "comment");
}

}  // namespace
}  // namespace archive
