// Date-times as the class library keeps them: a double whose whole part
// counts days since 30 December 1899 and whose fraction is the time of day
// (for negative values the fraction's absolute value is the time).
#pragma once
#include <cstdint>

using TDateTime = double;

constexpr int32_t MSecsPerDay = 86400000;
// Days from 1 January of year 1 (day 1) to 30 December 1899 (day 0 of a
// TDateTime), as the run time's time stamps count them.
constexpr int32_t DateDelta = 693594;

// A date-time as whole days since 1 January of year 1 (that day is 1) and
// milliseconds since midnight.
struct TTimeStamp {
  int32_t Time = 0;
  int32_t Date = 0;
};

bool IsLeapYear(int32_t year);
int32_t DaysInMonth(int32_t year, int32_t month);
// False (and the result untouched) for a date outside 1-1-1 to 31-12-9999
// or a time outside 00:00:00.000 to 23:59:59.999.
bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& result);
bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& result);
// The same, raising EConvertError.
TDateTime EncodeDate(int32_t year, int32_t month, int32_t day);
TDateTime EncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec);
// Rounded to the millisecond first, so 09:05:06.9999 decodes as 09:05:07.
TTimeStamp DateTimeToTimeStamp(TDateTime dt);
void DecodeDate(TDateTime dt, int32_t& year, int32_t& month, int32_t& day);
void DecodeTime(TDateTime dt, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec);

// The current local date-time.
TDateTime Now();
// Seconds (and nanoseconds) since 1970 in UTC as a local date-time.
TDateTime UnixTimeToLocalDateTime(int64_t seconds, int32_t nanoseconds = 0);
