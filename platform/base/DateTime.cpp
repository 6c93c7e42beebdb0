/*
 * Converts between calendar fields and TDateTime values by integer arithmetic on days counted from
 * 1970. Encoding checks the fields, turns them into such a day count and moves it to the 1899
 * base. Decoding goes through DateTimeToTimeStamp, so date and time come from the same rounded
 * millisecond count. The clock functions take local fields from the C library and pass them
 * through the same encoders.
 */
#include "platform/base/DateTime.h"

#include <cmath>
#include <ctime>

#include "platform/base/SysUtils.h"

namespace {

// Days since 1 January 1970 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 1 January 1970 becomes y 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 is
  // 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int32_t& year, int32_t& month, int32_t& day) {
  z += 719468;
  // Division truncates towards zero, so negative values are shifted first to get the floor.
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // Takes the leap days out of doe, so that dividing by 365 gives a year from 0 to 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int32_t>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int32_t>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int32_t>(yoe + era * 400 + (month <= 2));
}

// TDateTime day 0 (30 December 1899) counted from 1 January 1970.
constexpr int64_t kUnixDay0 = -25569;

}  // namespace

bool IsLeapYear(int32_t year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int32_t DaysInMonth(int32_t year, int32_t month) {
  static const int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int32_t year, int32_t month, int32_t day, TDateTime& result) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) return false;
  result = static_cast<double>(DaysFromCivil(year, month, day) - kUnixDay0);
  return true;
}

bool TryEncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec, TDateTime& result) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
    return false;
  result = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / MSecsPerDay;
  return true;
}

TDateTime EncodeDate(int32_t year, int32_t month, int32_t day) {
  TDateTime r;
  if (!TryEncodeDate(year, month, day, r)) throw EConvertError("Invalid argument to date encode");
  return r;
}

TDateTime EncodeTime(int32_t hour, int32_t minute, int32_t second, int32_t msec) {
  TDateTime r;
  if (!TryEncodeTime(hour, minute, second, msec, r)) throw EConvertError("Invalid argument to time encode");
  return r;
}

TTimeStamp DateTimeToTimeStamp(TDateTime dt) {
  const auto ms = static_cast<int64_t>(std::llround(dt * MSecsPerDay));
  TTimeStamp t;
  t.Date = static_cast<int32_t>(DateDelta + ms / MSecsPerDay);
  // The quotient above truncates towards zero and the time ignores the sign: -1.25 gives DateDelta
  // - 1 and 21600000 ms, which is 06:00 on 29 December 1899.
  t.Time = static_cast<int32_t>((ms < 0 ? -ms : ms) % MSecsPerDay);
  return t;
}

void DecodeDate(TDateTime dt, int32_t& year, int32_t& month, int32_t& day) {
  const TTimeStamp t = DateTimeToTimeStamp(dt);
  CivilFromDays(static_cast<int64_t>(t.Date) - DateDelta + kUnixDay0, year, month, day);
}

void DecodeTime(TDateTime dt, int32_t& hour, int32_t& minute, int32_t& second, int32_t& msec) {
  const int32_t t = DateTimeToTimeStamp(dt).Time;
  hour = t / 3600000;
  minute = t / 60000 % 60;
  second = t / 1000 % 60;
  msec = t % 1000;
}

TDateTime UnixTimeToLocalDateTime(int64_t seconds, int32_t nanoseconds) {
  const auto t = static_cast<time_t>(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return 0;
  TDateTime d = 0, tod = 0;
  if (!TryEncodeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, d)) return 0;
  // TryEncodeTime refuses second 60, which would leave tod at 0 and turn the time into midnight.
  const int32_t sec = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second
  TryEncodeTime(tm.tm_hour, tm.tm_min, sec, nanoseconds / 1000000, tod);
  return d + tod;
}

TDateTime Now() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return UnixTimeToLocalDateTime(ts.tv_sec, static_cast<int32_t>(ts.tv_nsec));
}
