/*
 * Checks dates held as day numbers, with the time of day as the fraction. Encoding and decoding
 * are run against each other, impossible values are refused, and the current time is compared with
 * the C library's local time.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <ctime>

#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {

TEST(DateTimeTest, DatesEncodeToTheirDayNumbersAndBack) {
  // Day 0 is 30 December 1899, so the day before it is -1 and 1 January 1900 is 2. The first and
  // last rows are joined by the limits of the tested range, years 1 and 9999.
  struct Case {
    int y, m, d;
    double serial;
  } cases[] = {
      {1899, 12, 30, 0},     {1899, 12, 29, -1},   {1900, 1, 1, 2},       {1970, 1, 1, 25569},
      {2000, 2, 29, 36585},  {2024, 3, 1, 45352},  {1, 1, 1, -693593},    {9999, 12, 31, 2958465},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d), c.serial) << c.y << "-" << c.m << "-" << c.d;
    int32_t y, m, d;
    DecodeDate(c.serial, y, m, d);
    EXPECT_EQ((std::array<int, 3>{y, m, d}), (std::array<int, 3>{c.y, c.m, c.d})) << c.serial;
  }
}

TEST(DateTimeTest, ImpossibleDatesAndTimesAreRefused) {
  TDateTime r = 7;
  EXPECT_FALSE(TryEncodeDate(2023, 2, 29, r));  // not a leap year
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, r));  // centuries are not, unless divisible by 400
  EXPECT_TRUE(TryEncodeDate(2000, 2, 29, r));
  EXPECT_FALSE(TryEncodeDate(2024, 13, 1, r));
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, r));
  EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, r));
  EXPECT_FALSE(TryEncodeTime(12, 60, 0, 0, r));
  // The Try functions report a bad value by returning false, while EncodeDate raises.
  EXPECT_THROW(EncodeDate(2024, 4, 31), EConvertError);
}

TEST(DateTimeTest, TimesDecodeRoundedToTheMillisecond) {
  // A tenth of a millisecond is taken off; cutting the fraction instead of rounding it would give
  // 09:05:06.999.
  const TDateTime t = EncodeTime(9, 5, 7, 0) - 0.1 / MSecsPerDay;  // a hair before 09:05:07
  int32_t h, m, s, ms;
  DecodeTime(t, h, m, s, ms);
  EXPECT_EQ((std::array<int, 4>{h, m, s, ms}), (std::array<int, 4>{9, 5, 7, 0}));
  // Before 1899 the fraction's absolute value is the time of day.
  DecodeTime(-1.25, h, m, s, ms);
  EXPECT_EQ(h, 6);
  const TTimeStamp ts = DateTimeToTimeStamp(-1.25);
  // The day is cut toward zero: -1.25 is day -1 plus 0.25 of a day, which is 6 hours. Rounding
  // down would give day -2.
  EXPECT_EQ(ts.Date, DateDelta - 1);
  EXPECT_EQ(ts.Time, 6 * 3600000);
}

TEST(DateTimeTest, NowIsTodayInLocalTime) {
  const time_t t = time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  int32_t y, m, d;
  DecodeDate(Now(), y, m, d);
  EXPECT_EQ(y, tm.tm_year + 1900);
  EXPECT_EQ(m, tm.tm_mon + 1);
  // The two clock readings happen at different moments, so five seconds, written as a fraction of
  // a day, are allowed between them.
  EXPECT_NEAR(UnixTimeToLocalDateTime(t), Now(), 5.0 / 86400);
}

}  // namespace
