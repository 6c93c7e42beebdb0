/*
 * Checks the ISO text conversions and the day and second counts made from a TDateTime, which holds
 * days since 1899-12-30 with the time of day as the fraction. Parsing reports success through its
 * result and writes the date only then, which the table of good and bad texts checks row by row.
 */
#include <gtest/gtest.h>

#include "foundation/core/DateUtils.h"

namespace {

TEST(DateUtilsTest, IsoTextsRoundTrip) {
  const TDateTime dt = EncodeDate(2024, 3, 1) + EncodeTime(9, 5, 7, 0);
  EXPECT_EQ(FormatIsoDateTime(dt), "2024-03-01T09:05:07Z");
  TDateTime back = 0;
  ASSERT_TRUE(ParseIsoDateTime("2024-03-01T09:05:07Z", back));
  EXPECT_EQ(FormatIsoDateTime(back), "2024-03-01T09:05:07Z");
  // Allows half a millisecond, as the time is a binary fraction of a day and need not come back
  // bit for bit.
  EXPECT_NEAR(back, dt, 0.5 / 86400000);
}

TEST(DateUtilsTest, IsoTextsOfEveryForm) {
  struct Case {
    const char* text;
    bool ok;
    const char* formatted;
  } cases[] = {
      {"2024-03-01T09:05:07Z", true, "2024-03-01T09:05:07Z"},
      {"20240301T090507", true, "2024-03-01T09:05:07Z"},           // basic form
      {"2024-03-01T09:05:07.123Z", true, "2024-03-01T09:05:07Z"},  // fraction ignored
      {"1899-12-30T00:00:00Z", false, ""},                          // the zero date-time
      {"1899-12-29T06:00:00Z", true, "1899-12-29T06:00:00Z"},       // before day 0
      {"2024-03-01 09:05:07", false, ""},                           // no "T"
      {"2024-03-01", false, ""},
      {"2024-3-1T09:05:07", false, ""},                             // 6 digits of date
      {"2024-13-01T09:05:07", false, ""},                           // no such month
      {"2023-02-29T09:05:07", false, ""},                           // no such day
      {"2024-03-01T25:00:00", false, ""},
      {"2024-03-01T09:05:07+02:00", false, ""},                     // offsets are not read
      {"abcd-ef-ghTij:kl:mn", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // A marker value: it has to survive a failed parse.
    TDateTime dt = 42;
    EXPECT_EQ(ParseIsoDateTime(c.text, dt), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(FormatIsoDateTime(dt), c.formatted) << c.text;
    } else {
      EXPECT_EQ(dt, 42) << c.text;
    }
  }
}

TEST(DateUtilsTest, OrdinalsGrowWithTheDate) {
  // Each month takes 31 places and each year 12 * 31 = 372, so ordinals have gaps but keep their
  // order. The last day of 2023 gives 2024 * 372 + 31, one less than the first day of 2024.
  EXPECT_EQ(DateOrdinal(EncodeDate(2024, 3, 1)), 2024 * 372 + 3 * 31 + 1);
  const TDateTime days[] = {EncodeDate(2023, 12, 31), EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 31),
                            EncodeDate(2024, 2, 1), EncodeDate(2024, 2, 29) + 0.99};
  for (size_t i = 1; i < std::size(days); ++i) EXPECT_LT(DateOrdinal(days[i - 1]), DateOrdinal(days[i]));
  // The time of day does not count.
  EXPECT_EQ(DateOrdinal(EncodeDate(2024, 1, 1)), DateOrdinal(EncodeDate(2024, 1, 1) + 0.75));
}

TEST(DateUtilsTest, SecondsCountFromTheFirstOfJanuaryOfYearOne) {
  EXPECT_EQ(DateTimeToSeconds(EncodeDate(1, 1, 1)), 86400);  // that day is day 1
  EXPECT_EQ(DateTimeToSeconds(0), int64_t(DateDelta) * 86400);
  // 25569 is the number of days from 1899-12-30 to 1970-01-01. The 999 milliseconds are cut off,
  // not rounded up.
  EXPECT_EQ(DateTimeToSeconds(EncodeDate(1970, 1, 1) + EncodeTime(0, 0, 1, 999)),
            (int64_t(DateDelta) + 25569) * 86400 + 1);
}

}  // namespace
