/*
 * Checks the text services that depend on a code page or a locale: bytes turned into UTF-8, dates
 * written from a picture, and text comparison with or without case.
 */
#include <gtest/gtest.h>

#include "platform/base/CodePages.h"
#include "platform/base/DateFormat.h"
#include "platform/base/Locale.h"

namespace {

TEST(CodePages, EightBitPagesToUtf8) {
  EXPECT_EQ(CodePageToUtf8("\xE8", 1250), "\xC4\x8D");       // c with caron
  EXPECT_EQ(CodePageToUtf8("\xC6", 1251), "\xD0\x96");       // Cyrillic Zhe
  EXPECT_EQ(CodePageToUtf8("\x80", 1252), "\xE2\x82\xAC");   // euro sign
  // Byte 81 has no character in page 1252, so U+FFFD takes its place and the text around it
  // survives.
  EXPECT_EQ(CodePageToUtf8("a\x81z", 1252), "a\xEF\xBF\xBDz") << "an unmapped byte";
  EXPECT_EQ(CodePageToUtf8("\x93\xFA", 932), "\xE6\x97\xA5");  // Japanese "day"
  EXPECT_EQ(CodePageToUtf8("", 1250), "");
}

TEST(DateFormat, PicturesInALocale) {
  const TCalendarTime t{2024, 3, 5, 14, 7, 9};  // a Tuesday
  // Case matters in pictures: M is the month and m the minute, HH counts 24 hours and h 12, so 14
  // becomes "2" or, with hh, "02". Quoted text is copied, and a doubled quote inside it gives one
  // quote. A single y still gives two digits, "24".
  struct {
    const char* Locale;
    const char* Picture;
    const char* Expected;
  } cases[] = {
      {"en-US", "dd/MM/yy", "05/03/24"},
      {"en-US", "d.M.yyyy", "5.3.2024"},
      {"en-US", "dddd, MMMM dd, yyyy", "Tuesday, March 05, 2024"},
      {"en-US", "ddd MMM", "Tue Mar"},
      {"en-US", "h:mm:ss tt", "2:07:09 PM"},
      {"en-US", "HH:mm t", "14:07 P"},
      {"fr-FR", "'le' d MMMM yyyy", "le 5 mars 2024"},
      {"fr-FR", "hh 'h' mm", "02 h 07"},
      {"fr-FR", "'it''s' y", "it's 24"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatDateTimePicture(c.Locale, c.Picture, t), c.Expected) << c.Picture;
  EXPECT_FALSE(FormatDateTimePicture("en-US", "ddddd", t).empty());
}

TEST(LocaleCompare, IgnoringCase) {
  EXPECT_EQ(CompareTextForLocale("en-US", u"Apple", u"apple", true), 0);
  EXPECT_NE(CompareTextForLocale("en-US", u"Apple", u"apple", false), 0);
  // Plain code unit order would put "Banana" first, because capital B (42 hex) is below small a
  // (61 hex).
  EXPECT_LT(CompareTextForLocale("en-US", u"apple", u"Banana", true), 0);
  EXPECT_EQ(CompareTextForLocale("", u"\u00C9t\u00E9", u"\u00E9T\u00C9", true), 0);
}

}  // namespace
