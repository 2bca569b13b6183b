// The three ways time is kept here, and the conversions between them:
//
// - a DOS date-time stamp, as ZIP archives store it: 32 bits, the time in the low word (hour in
//   bits 11-15, minute in bits 5-10, seconds / 2 in bits 0-4), the date in the high word
//   (year - 1980 in bits 9-15, month in bits 5-8, day in bits 0-4);
// - a date-time value: days since 30 December 1899 as a double, the time of day its fraction;
// - a host file time: seconds since the Unix epoch (time_t).
//
// Stamps and date-time values carry local time, as the original platform keeps file times;
// host file times are turned into local time with the host's time zone. A stamp keeps seconds
// in two-second steps: an odd second is rounded down.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

#include "platform/exception.h"

namespace platform {

// A date or time that does not convert, raised by callers that cannot go on without it; the
// class library's text is "Invalid argument to date encode".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// The date-time value of a stamp; nothing when a field is out of range (day 31 of a 30-day
// month, month 0, hour 24, ...).
std::optional<double> DosDateTimeToDateTime(uint32_t stamp);

// The stamp of a date-time value, rounded to the millisecond first and then down to two
// seconds; 0 (no valid stamp) for a date before 1980 or after 2107.
uint32_t DateTimeToDosDateTime(double date_time);

// The host time of a stamp read as local time; nothing when a field is out of range.
std::optional<std::time_t> DosDateTimeToFileTime(uint32_t stamp);

// The stamp of a host time in local time; 0 outside 1980-2107.
uint32_t FileTimeToDosDateTime(std::time_t file_time);

// The date-time value of a host time in local time, and back (rounded to the second; -1 for a
// value beyond any calendar, NaN included).
double FileTimeToDateTime(std::time_t file_time);
std::time_t DateTimeToFileTime(double date_time);

// The last-write time of a file or folder as a stamp (0 outside 1980-2107); nothing when it
// does not exist.
std::optional<uint32_t> FileDosDateTime(std::string_view dos_path);

// Sets a file's last-write time from a stamp (the last-access time stays); false when the stamp
// is not a valid date or the file cannot be touched.
bool SetFileDosDateTime(std::string_view dos_path, uint32_t stamp);

}  // namespace platform
