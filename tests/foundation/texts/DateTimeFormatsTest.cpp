/*
 * Checks the date and time formats offered for each language: the built-in tables, the user's
 * overrides, the defaults, the lists made from them and the store with one entry per language. A
 * table holds its dates first and its times after them, and defaults and list rows refer to
 * positions in that table, counted from zero. Its first two positions are the locale formats,
 * which are offered only for the user's own language. Since that language, the text renderer and
 * the store are global, the fixture fixes the language before each test and resets all three
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/texts/DateTimeFormats.h"

namespace {

// Windows language identifiers in decimal. The low ten bits name the main language: 1036 and 3084
// share them, and both get the French table.
constexpr uint32_t kUsEnglish = 1033, kFrench = 1036, kGerman = 1031, kCanadianFrench = 3084;

class DateTimeFormatsTest : public ::testing::Test {
 protected:
  // Results depend on whether a language is the user's own, so the tests must not follow the
  // machine they run on.
  void SetUp() override { SetUserLocaleLanguage(kUsEnglish); }
  void TearDown() override {
    SetUserLocaleLanguage(0);
    SetDatePictureRenderer(nullptr);
    DateTimeFormats().Clear();
  }
};

TEST_F(DateTimeFormatsTest, TablesByLanguage) {
  struct {
    uint32_t Language;
    int Formats, Dates;
    const char* Third;
  } cases[] = {{kUsEnglish, 22, 18, "MMMM dd, yyyy"},
               {kFrench, 31, 28, "dd/MM/yy"},
               {kCanadianFrench, 31, 28, "dd/MM/yy"},
               {kGerman, 22, 18, "dd MMMM yyyy"},
               {2057, 22, 18, "dd MMMM yyyy"}};  // British English: not the U.S. table
  for (const auto& c : cases) {
    // An empty override text and -1 for current, time and date ask for the built-in values.
    TLangDateTimeFormatInfo info(c.Language, "", -1, -1, -1);
    EXPECT_EQ(info.FormatCount(), c.Formats) << c.Language;
    EXPECT_EQ(info.DateCount(), c.Dates) << c.Language;
    EXPECT_EQ(info.Format(2), c.Third) << c.Language;
    // The times follow the dates, so the number of dates is also the position of the first time:
    // 18 for U.S. English, 28 for French.
    EXPECT_EQ(info.DefaultTime, c.Dates) << "the first time format";
  }
  TLangDateTimeFormatInfo french(kFrench, "", -1, -1, -1);
  // The last of the 31 French formats.
  EXPECT_EQ(french.Format(30), "hh 'h' mm");
}

TEST_F(DateTimeFormatsTest, OnlyTheUsersOwnLanguageOffersTheLocaleFormats) {
  TLangDateTimeFormatInfo own(kUsEnglish, "", -1, -1, -1), other(kFrench, "", -1, -1, -1);
  EXPECT_EQ(own.DefaultDate, 0);
  EXPECT_EQ(own.Current, 0);
  EXPECT_EQ(other.DefaultDate, 2);
  EXPECT_EQ(other.Current, 2);
  TStringList list;
  // The second argument selects the kind: 1 gives dates, 2 times and 3 both.
  GetDateTimeFormatList(own, 1, false, list);
  ASSERT_EQ(list.Count(), 18);
  EXPECT_EQ(list[0], "ddddd");
  GetDateTimeFormatList(other, 3, false, list);
  // 31 formats less the two locale formats.
  ASSERT_EQ(list.Count(), 29);
  // Translates a row of the list back to its position in the table. As the list leaves out the
  // first two formats, row 0 is position 2.
  EXPECT_EQ(FormatListIndex(list, 0), 2);
  GetDateTimeFormatList(other, 2, false, list);
  ASSERT_EQ(list.Count(), 3);
  // 31 - 28 = 3 times, and the first of them stands at position 28.
  EXPECT_EQ(FormatListIndex(list, 0), 28);
}

TEST_F(DateTimeFormatsTest, DefaultsOutsideTheirRangesAreReplaced) {
  // In the U.S. table dates lie at 0 to 17, times at 18 to 21, and the current format may be
  // either. A value outside its range falls back to 0, 18 and 0 respectively; the last case uses
  // the upper ends, which are still allowed.
  struct {
    int32_t Current, Time, Date;
    int32_t WantCurrent, WantTime, WantDate;
  } cases[] = {
      {5, 20, 7, 5, 20, 7},
      {99, 3, 30, 0, 18, 0},    // current beyond the table, a date as the time, a time as the date
      {-1, 22, -5, 0, 18, 0},
      {21, 21, 17, 21, 21, 17},
  };
  for (const auto& c : cases) {
    TLangDateTimeFormatInfo info(kUsEnglish, "", c.Current, c.Time, c.Date);
    EXPECT_EQ(info.Current, c.WantCurrent);
    EXPECT_EQ(info.DefaultTime, c.WantTime);
    EXPECT_EQ(info.DefaultDate, c.WantDate);
  }
  // Each line of the text replaces the format at the same position, and an empty line keeps the
  // built-in one.
  TLangDateTimeFormatInfo german(kGerman, "a\r\n\r\nc\r\n", 1, -1, 0);
  EXPECT_EQ(german.DefaultDate, 2) << "another language never defaults to the locale formats";
  EXPECT_EQ(german.Current, 2);
  // The three lines are filled up to the length of the table.
  EXPECT_EQ(german.Overrides.Count(), 22);
  EXPECT_EQ(german.Format(0), "a");
  EXPECT_EQ(german.Format(1), "dddddd");
  EXPECT_EQ(german.Format(2), "c");
  // The empty rows at the end are dropped again, the empty one in the middle stays because it
  // holds the position of "c".
  EXPECT_EQ(german.OverridesText(), "a\r\n\r\nc");
}

TEST_F(DateTimeFormatsTest, WhatCountsAsChanged) {
  EXPECT_FALSE(DateTimeInfoDiffers(TLangDateTimeFormatInfo(kUsEnglish, "", -1, -1, -1)));
  // Position 2 is already the default date for French, so giving it explicitly is no change, while
  // 3 is.
  EXPECT_FALSE(DateTimeInfoDiffers(TLangDateTimeFormatInfo(kFrench, "", -1, -1, 2)));
  EXPECT_TRUE(DateTimeInfoDiffers(TLangDateTimeFormatInfo(kFrench, "", -1, -1, 3)));
  EXPECT_TRUE(DateTimeInfoDiffers(TLangDateTimeFormatInfo(kUsEnglish, "", -1, 19, -1)));
  EXPECT_TRUE(DateTimeInfoDiffers(TLangDateTimeFormatInfo(kUsEnglish, "\r\nx", -1, -1, -1)));
  EXPECT_FALSE(DateTimeInfoDiffers(TLangDateTimeFormatInfo(kUsEnglish, "", 7, -1, -1))) << "the last choice alone";
}

TEST_F(DateTimeFormatsTest, DuplicatesByRenderedTextAreLeftOut) {
  // A renderer in which the year is always shown with four digits.
  SetDatePictureRenderer([](uint32_t, std::string_view picture) {
    std::string s(picture);
    // The long form must be replaced first: otherwise "yyyy" would turn into "YY" and differ from
    // a rendered "yy". The capital Y is not found again, so both loops end.
    for (size_t p; (p = s.find("yyyy")) != std::string::npos;) s.replace(p, 4, "Y");
    for (size_t p; (p = s.find("yy")) != std::string::npos;) s.replace(p, 2, "Y");
    return s;
  });
  TLangDateTimeFormatInfo french(kFrench, "", -1, -1, -1);
  TStringList all, unique;
  GetDateTimeFormatList(french, 1, false, all);
  GetDateTimeFormatList(french, 1, true, unique);
  // 28 dates less the two locale formats; the four repeats leave 22.
  EXPECT_EQ(all.Count(), 26);
  // "dd/MM/yyyy", "'le' dd/MM/yyyy", "dd.MM.yy", "dd-MMM-yy" repeat earlier ones.
  EXPECT_EQ(unique.Count(), 22);
  // Of two formats with the same rendered text the earlier stays, here "dd/MM/yy" at position 2.
  for (int i = 0; i < unique.Count(); ++i) EXPECT_NE(unique[i], "dd/MM/yyyy");
}

TEST_F(DateTimeFormatsTest, LanguageEntriesAreMadeOnRequestAndCopied) {
  TDateTimeFormatInfo& store = DateTimeFormats();
  store.Clear();
  TLangDateTimeFormatInfo* fr = store.GetLangInfo(kFrench);
  // A second request returns the same entry, so changes made through the pointer are kept in the
  // store.
  EXPECT_EQ(store.GetLangInfo(kFrench), fr);
  fr->DefaultDate = 9;
  store.Options[0] = 3;
  TDateTimeFormatInfo copy;
  copy.Assign(store);
  ASSERT_EQ(copy.Count(), 1);
  // The copy has an entry of its own with the same values, not a pointer into the store.
  EXPECT_NE(copy.Entry(0), fr);
  EXPECT_EQ(copy.Entry(0)->DefaultDate, 9);
  EXPECT_EQ(copy.Options[0], 3);
}

}  // namespace
