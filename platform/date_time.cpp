/*
 * Converts between three time forms, the packed 32-bit DOS stamp, a day-count double with day 0 at
 * 30 December 1899, and host time_t, by going through a shared Fields record of local calendar
 * date and time. Every conversion first unpacks its input into Fields, then builds the output from
 * them, so range checks (IsValid, InDateRange, the 1980-2107 test) happen at the Fields stage.
 * Calendar dates map to day counts through DaysFromCivil and CivilFromDays, and host times pass
 * through localtime_r and mktime, so the host time zone decides local time. The last two functions
 * read and set a file's modification time as a stamp.
 */
#include "platform/date_time.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cmath>

#include "platform/paths.h"

namespace platform {
namespace {

// Fractions of a day are turned into whole milliseconds with this, so rounding happens once, at
// millisecond precision.
constexpr int64_t kMillisecondsPerDay = 86400000;

// The fields of a date and a time of day.
struct Fields {
  int year, month, day, hour, minute, second;
};

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Month must already be 1 to 12; IsValid checks the month before calling this, so the table
  // index stays in range.
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

bool IsValid(const Fields& f) {
  // Only upper bounds are checked for hour, minute and second because stamp fields are unsigned
  // bit-fields and cannot be negative; a stamp's 5-bit hour can reach 31 and its 6-bit minute 63.
  return f.month >= 1 && f.month <= 12 && f.day >= 1 && f.day <= DaysInMonth(f.year, f.month) &&
         f.hour <= 23 && f.minute <= 59 && f.second <= 59;
}

// Days from 1 January 1970 to a civil date (proleptic Gregorian calendar), and back.
int64_t DaysFromCivil(int year, int month, int day) {
  // Counting years from March puts 29 February at the end of the year. Example for 1 January 1970:
  // year 1969, era 4, year_of_era 369, day_of_year 306, day_of_era 135080, and 4*146097 + 135080 -
  // 719468 = 0.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era - 719468;
}

void CivilFromDays(int64_t days, Fields& f) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era =
      (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year =
      day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t mp = (5 * day_of_year + 2) / 153;
  f.day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  f.year = static_cast<int>(year_of_era + era * 400 + (f.month <= 2));
}

// Day 0 of date-time values, 30 December 1899, counted from 1 January 1970.
const int64_t kDateTimeEpoch = DaysFromCivil(1899, 12, 30);

// Example: 0x00210000 gives year 0+1980, month 1, day 1, 00:00:00, which is 1 January 1980.
Fields FieldsOfStamp(uint32_t stamp) {
  return {static_cast<int>(stamp >> 25) + 1980,   static_cast<int>((stamp >> 21) & 0x0F),
          static_cast<int>((stamp >> 16) & 0x1F), static_cast<int>((stamp >> 11) & 0x1F),
          static_cast<int>((stamp >> 5) & 0x3F),  static_cast<int>((stamp & 0x1F) * 2)};
}

uint32_t StampOfFields(const Fields& f) {
  // The year field holds 7 bits, so only 1980 + 0 to 1980 + 127 = 2107 fit; 0 marks no stamp.
  if (f.year < 1980 || f.year > 2107) return 0;
  return static_cast<uint32_t>(f.year - 1980) << 25 | static_cast<uint32_t>(f.month) << 21 |
         static_cast<uint32_t>(f.day) << 16 | static_cast<uint32_t>(f.hour) << 11 |
         static_cast<uint32_t>(f.minute) << 5 | static_cast<uint32_t>(f.second / 2);
}

// Date-time values this code turns into fields: about 27000 years either side of day 0, far
// beyond every stamp and host time; NaN and infinities fail the test.
bool InDateRange(double date_time) {
  return date_time > -1e7 && date_time < 1e7;
}

Fields FieldsOfDateTime(double date_time) {
  const int64_t ms = std::llround(date_time * kMillisecondsPerDay);
  // Floor division, so that a time of day is never negative.
  int64_t days = ms / kMillisecondsPerDay;
  int64_t in_day = ms % kMillisecondsPerDay;
  // Example: -0.25 gives ms = -21600000, and truncation gives days 0 and in_day -21600000; the
  // correction yields day -1 at 64800000 ms, that is 29 December 1899 18:00.
  if (in_day < 0) {
    in_day += kMillisecondsPerDay;
    --days;
  }
  Fields f{};
  CivilFromDays(days + kDateTimeEpoch, f);
  const int64_t seconds = in_day / 1000;
  f.hour = static_cast<int>(seconds / 3600);
  f.minute = static_cast<int>(seconds / 60 % 60);
  f.second = static_cast<int>(seconds % 60);
  return f;
}

double DateTimeOfFields(const Fields& f) {
  // The time of day becomes the fraction, e.g. 12:00:00 gives 43200 / 86400 = 0.5.
  return static_cast<double>(DaysFromCivil(f.year, f.month, f.day) - kDateTimeEpoch) +
         (f.hour * 3600 + f.minute * 60 + f.second) / 86400.0;
}

Fields LocalFields(std::time_t file_time) {
  std::tm tm{};
  localtime_r(&file_time, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::time_t FileTimeOfFields(const Fields& f) {
  std::tm tm{};
  tm.tm_year = f.year - 1900;
  tm.tm_mon = f.month - 1;
  tm.tm_mday = f.day;
  tm.tm_hour = f.hour;
  tm.tm_min = f.minute;
  tm.tm_sec = f.second;
  tm.tm_isdst = -1;  // let the time zone say whether summer time applies
  return std::mktime(&tm);
}

}  // namespace

std::optional<double> DosDateTimeToDateTime(uint32_t stamp) {
  Fields f = FieldsOfStamp(stamp);
  if (!IsValid(f)) return std::nullopt;
  return DateTimeOfFields(f);
}

uint32_t DateTimeToDosDateTime(double date_time) {
  if (!InDateRange(date_time)) return 0;
  return StampOfFields(FieldsOfDateTime(date_time));
}

std::optional<std::time_t> DosDateTimeToFileTime(uint32_t stamp) {
  Fields f = FieldsOfStamp(stamp);
  if (!IsValid(f)) return std::nullopt;
  return FileTimeOfFields(f);
}

uint32_t FileTimeToDosDateTime(std::time_t file_time) {
  return StampOfFields(LocalFields(file_time));
}

double FileTimeToDateTime(std::time_t file_time) {
  return DateTimeOfFields(LocalFields(file_time));
}

std::time_t DateTimeToFileTime(double date_time) {
  if (!InDateRange(date_time)) return -1;
  return FileTimeOfFields(FieldsOfDateTime(date_time));
}

std::optional<uint32_t> FileDosDateTime(std::string_view dos_path) {
  struct stat st;
  if (!StatHost(dos_path, st)) return std::nullopt;
  return FileTimeToDosDateTime(st.st_mtime);
}

bool SetFileDosDateTime(std::string_view dos_path, uint32_t stamp) {
  std::optional<std::string> host = HostPath(dos_path);
  std::optional<std::time_t> file_time = DosDateTimeToFileTime(stamp);
  if (!host || !file_time) return false;
  // The first entry is the access time, left untouched by UTIME_OMIT; the second sets the
  // modification time to the stamp's second with zero nanoseconds.
  const timespec times[2] = {{0, UTIME_OMIT}, {*file_time, 0}};
  return utimensat(AT_FDCWD, host->c_str(), times, 0) == 0;
}

}  // namespace platform
