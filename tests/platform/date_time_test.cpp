// DOS stamps, date-time values and host file times, in a fixed time zone with summer time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <ctime>

#include "platform/date_time.h"
#include "tests/temp_tree.h"

namespace {

// Central European time: UTC+1, UTC+2 from the last Sunday of March to the last of October.
class CentralEuropeanTime : public testing::Test {
 protected:
  // The zone member is built before this body runs, so tzset already sees the TZ value it sets.
  CentralEuropeanTime() { tzset(); }
  ~CentralEuropeanTime() override {
    // The ScopedEnv is dropped before tzset so the C library rereads TZ after the test's value is
    // gone; members would otherwise be destroyed only after this body.
    zone.reset();
    tzset();
  }
  std::optional<tests::ScopedEnv> zone{std::in_place, "TZ", "CET-1CEST,M3.5.0,M10.5.0/3"};
};

TEST(DosDateTime, ValidStampsGiveDayCountsAndBack) {
  struct Case {
    uint32_t stamp;
    double date_time;
  };
  // A stamp holds the date in its high 16 bits (years since 1980, month, day) and the time in its
  // low 16 (hours, minutes, seconds halved). 0x28213000 is date 0x2821 = year 20, month 1, day 1
  // and time 0x3000 = 6 hours. The day count's fraction is the time of day, so 06:00 adds 0.25.
  const Case cases[] = {
      {0x00210000, 29221.0},            // 1 January 1980, 00:00:00
      {0x28213000, 36526.25},           // 1 January 2000, 06:00:00
      {0x585D645C, 45351.52425925926},  // 29 February 2024, 12:34:56
      {0xFF9FBF7D, 75971.99997685185},  // 31 December 2107, 23:59:58
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    // An empty optional marks a stamp that names no real date or time.
    ASSERT_TRUE(platform::DosDateTimeToDateTime(c.stamp));
    EXPECT_DOUBLE_EQ(*platform::DosDateTimeToDateTime(c.stamp), c.date_time);
    EXPECT_EQ(platform::DateTimeToDosDateTime(c.date_time), c.stamp);
  }
}

TEST(DosDateTime, OutOfRangeFieldsDoNotConvert) {
  // Each stamp has one field out of range and all the others valid.
  const uint32_t cases[] = {
      0x565F0000,  // 31 February 2023
      0x565D0000,  // 29 February 2023 (not a leap year)
      0x58010000,  // month 0
      0x58200000,  // day 0
      0x5821C000,  // hour 24
      0x58210780,  // minute 60
      0x5821001E,  // second 60
  };
  for (uint32_t stamp : cases) {
    SCOPED_TRACE(stamp);
    EXPECT_FALSE(platform::DosDateTimeToDateTime(stamp));
    EXPECT_FALSE(platform::DosDateTimeToFileTime(stamp));
  }
}

TEST(DosDateTime, DateTimesRoundToTheMillisecondThenDownToTwoSeconds) {
  const double second = 1.0 / 86400;
  EXPECT_EQ(platform::DateTimeToDosDateTime(36526.25 + second), 0x28213000u);  // 06:00:01
  // 06:00:03 drops to 06:00:02, whose halved seconds give 1 in the low bits.
  EXPECT_EQ(platform::DateTimeToDosDateTime(36526.25 + 3 * second), 0x28213001u);
  // A value 0.4 ms before 06:00 first rounds to 06:00:00.000, so it stays 06:00:00 instead of
  // falling to 05:59:58.
  EXPECT_EQ(platform::DateTimeToDosDateTime(36526.25 - 0.0004 * second), 0x28213000u);
  // Values outside 1980 to 2107, and NaN, give 0.
  EXPECT_EQ(platform::DateTimeToDosDateTime(29220.99), 0u);  // 31 December 1979
  EXPECT_EQ(platform::DateTimeToDosDateTime(75972.0), 0u);   // 1 January 2108
  EXPECT_EQ(platform::DateTimeToDosDateTime(std::nan("")), 0u);
}

TEST_F(CentralEuropeanTime, FileTimesAreLocal) {
  struct Case {
    uint32_t stamp;
    std::time_t file_time;
  };
  const Case cases[] = {
      {0x582F6000, 1705316400},  // 15 January 2024, 12:00:00 = 11:00 UTC (winter)
      {0x58E16000, 1719828000},  // 1 July 2024, 12:00:00 = 10:00 UTC (summer)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stamp);
    EXPECT_EQ(platform::DosDateTimeToFileTime(c.stamp), c.file_time);
    EXPECT_EQ(platform::FileTimeToDosDateTime(c.file_time), c.stamp);
    EXPECT_EQ(platform::FileTimeToDosDateTime(c.file_time + 1), c.stamp);  // two-second steps
    // The date-time value and the host time agree through the same stamp in both directions.
    EXPECT_EQ(platform::DateTimeToFileTime(*platform::DosDateTimeToDateTime(c.stamp)), c.file_time);
    EXPECT_DOUBLE_EQ(platform::FileTimeToDateTime(c.file_time),
                     *platform::DosDateTimeToDateTime(c.stamp));
  }
  EXPECT_EQ(platform::FileTimeToDosDateTime(0), 0u);  // 1970: before any stamp
}

TEST_F(CentralEuropeanTime, FileStampsAreReadAndSet) {
  tests::TempTree tree;
  tree.File("c/a.txt");
  // Drive C: maps to the tree's c folder, so C:\A.TXT finds a.txt without regard to case.
  tests::ScopedEnv drives("YESARIA_DRIVES", "C=" + tree.Path("c"));
  ASSERT_TRUE(platform::SetFileDosDateTime(R"(C:\A.TXT)", 0x58E16000));
  struct stat st;
  ASSERT_EQ(stat(tree.Path("c/a.txt").c_str(), &st), 0);
  // The stamp's 12:00 local summer time is stored as 10:00 UTC.
  EXPECT_EQ(st.st_mtime, 1719828000);
  EXPECT_EQ(platform::FileDosDateTime(R"(C:\a.txt)"), 0x58E16000u);
  EXPECT_FALSE(platform::FileDosDateTime(R"(C:\missing.txt)"));
  EXPECT_FALSE(platform::SetFileDosDateTime(R"(C:\missing.txt)", 0x58E16000));
  // An invalid stamp is refused rather than written.
  EXPECT_FALSE(platform::SetFileDosDateTime(R"(C:\a.txt)", 0x565F0000));  // 31 February
}

}  // namespace
