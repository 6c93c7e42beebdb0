/*
 * Pins down the exact texts that numbers become (words, ordinals with suffixes, Roman and letter
 * numbers, grouped digits) and the values read back from Roman and hexadecimal text, then checks
 * line break, base64 and decimal mark conversions. The tests are driven by tables of inputs and
 * expected results. The word tests hand theirs to ExpectWords, which receives the function to call
 * as a pointer, so cardinals and ordinals share one loop. Two tests replace the format settings,
 * which outlive a test, and so end by setting default ones, or their separators would leak into
 * whatever runs next.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "foundation/core/NumberFormat.h"
#include "platform/base/Locale.h"

namespace {

// The functions under test take the language as a plain int. The suffix table further down passes
// more languages as bare numbers.
constexpr int kGerman = 7, kEnglish = 9, kSpanish = 10, kFrench = 12, kItalian = 16;

struct TWordsCase {
  int32_t N;
  const char* Expected;
};

// EXPECT rather than ASSERT lets the remaining rows run after a failure. All rows fail on the same
// source line, so the message has to name the language and the number.
void ExpectWords(std::string (*words)(int32_t, int), int language, std::initializer_list<TWordsCase> cases) {
  for (const TWordsCase& c : cases) EXPECT_EQ(words(c.N, language), c.Expected) << "language " << language << ", " << c.N;
}

// German is written as one word with only its first letter in upper case. One is "Eins" alone or
// at the end (101, 1001) but "ein" before "und", "hundert" and "tausend". A bare 100 is "Hundert",
// while 1100 spells the one: "Eintausendeinhundert". Words reach up to 99999; 100000 and negative
// numbers come back as digits.
TEST(NumberWords, GermanCardinals) {
  ExpectWords(CardinalWords, kGerman,
              {{0, "Null"},
               {1, "Eins"},
               {7, "Sieben"},
               {16, "Sechzehn"},
               {17, "Siebzehn"},
               {21, "Einundzwanzig"},
               {30, "Dreißig"},
               {99, "Neunundneunzig"},
               {100, "Hundert"},
               {101, "Hunderteins"},
               {111, "Hundertelf"},
               {200, "Zweihundert"},
               {999, "Neunhundertneunundneunzig"},
               {1000, "Eintausend"},
               {1001, "Eintausendeins"},
               {1100, "Eintausendeinhundert"},
               {2000, "Zweitausend"},
               {21000, "Einundzwanzigtausend"},
               {99999, "Neunundneunzigtausendneunhundertneunundneunzig"},
               {100000, "100000"},
               {-1, "-1"}});
}

// The last part of the number decides the ending: 103 is "Hundert" plus "dritte", as for 3 alone.
// 17 takes "te", while 20, 21, 100 and 1000 take "ste".
TEST(NumberWords, GermanOrdinals) {
  ExpectWords(OrdinalWords, kGerman,
              {{0, "Nullte"},
               {1, "Erste"},
               {2, "Zweite"},
               {3, "Dritte"},
               {7, "Siebente"},
               {8, "Achte"},
               {17, "Siebzehnte"},
               {20, "Zwanzigste"},
               {21, "Einundzwanzigste"},
               {100, "Hundertste"},
               {101, "Hunderterste"},
               {103, "Hundertdritte"},
               {1000, "Eintausendste"}});
}

// English covers the positive range up to INT32_MAX. A negative number gives an empty text here,
// where German falls back to digits. Tens and units are joined by a hyphen, and no "and" follows
// the hundreds: 105 is "One hundred five".
TEST(NumberWords, EnglishCardinals) {
  ExpectWords(CardinalWords, kEnglish,
              {{0, "Zero"},
               {13, "Thirteen"},
               {21, "Twenty-one"},
               {40, "Forty"},
               {105, "One hundred five"},
               {999, "Nine hundred ninety-nine"},
               {1000, "One thousand"},
               {1000001, "One million one"},
               {INT32_MAX, "Two billion one hundred forty-seven million four hundred eighty-three thousand six hundred forty-seven"},
               {-5, ""}});
  // Any other language is written in English.
  EXPECT_EQ(CardinalWords(0, kItalian), "Zero");
  EXPECT_EQ(OrdinalWords(2, kItalian), "Second");
}

// Only the last word becomes an ordinal, so 44 is "Forty-fourth" and 1000000 "One millionth". The
// rows for 5, 8, 9 and 12 hold the irregular spellings, and those for 20 and 40 the change from
// "y" to "ieth".
TEST(NumberWords, EnglishOrdinals) {
  ExpectWords(OrdinalWords, kEnglish,
              {{0, "Zeroth"},
               {1, "First"},
               {2, "Second"},
               {3, "Third"},
               {4, "Fourth"},
               {5, "Fifth"},
               {8, "Eighth"},
               {9, "Ninth"},
               {11, "Eleventh"},
               {12, "Twelfth"},
               {20, "Twentieth"},
               {21, "Twenty-first"},
               {40, "Fortieth"},
               {44, "Forty-fourth"},
               {100, "One hundredth"},
               {1000000, "One millionth"},
               {-1, ""}});
}

// An exact 100 is "Cien", but "Ciento" once something follows. 1000 is plain "Mil" without a one.
// Before "mil" a final "uno" is shortened, with an accent in 21000 ("Veintiún mil") but not in
// 31000 ("Treinta y un mil"). As in German, 100000 is already written in digits.
TEST(NumberWords, SpanishCardinals) {
  ExpectWords(CardinalWords, kSpanish,
              {{0, "Cero"},
               {1, "Uno"},
               {16, "Dieciséis"},
               {21, "Veintiuno"},
               {22, "Veintidós"},
               {31, "Treinta y uno"},
               {100, "Cien"},
               {101, "Ciento uno"},
               {115, "Ciento quince"},
               {200, "Doscientos"},
               {500, "Quinientos"},
               {555, "Quinientos cincuenta y cinco"},
               {700, "Setecientos"},
               {900, "Novecientos"},
               {1000, "Mil"},
               {1100, "Mil cien"},
               {1999, "Mil novecientos noventa y nueve"},
               {2000, "Dos mil"},
               {21000, "Veintiún mil"},
               {31000, "Treinta y un mil"},
               {99999, "Noventa y nueve mil novecientos noventa y nueve"},
               {100000, "100000"}});
  // Ordinals are the cardinal words.
  EXPECT_EQ(OrdinalWords(3, kSpanish), "Tres");
}

// Seventies and nineties count on from 60 and 80: 71 is 60 + 11 with "et", 91 is 80 + 11 without
// it. "Vingts" and "cents" keep their plural s only at the very end of the number, so 80, 200 and
// 280 have it while 201, 80000 and 200000 do not. Words reach up to 999999, further than in German
// or Spanish.
TEST(NumberWords, FrenchCardinals) {
  ExpectWords(CardinalWords, kFrench,
              {{0, "Zéro"},
               {1, "Un"},
               {17, "Dix-sept"},
               {21, "Vingt et un"},
               {22, "Vingt-deux"},
               {60, "Soixante"},
               {70, "Soixante-dix"},
               {71, "Soixante et onze"},
               {72, "Soixante-douze"},
               {80, "Quatre-vingts"},
               {81, "Quatre-vingt-un"},
               {91, "Quatre-vingt-onze"},
               {99, "Quatre-vingt-dix-neuf"},
               {100, "Cent"},
               {101, "Cent un"},
               {200, "Deux cents"},
               {201, "Deux cent un"},
               {280, "Deux cent quatre-vingts"},
               {1000, "Mille"},
               {1001, "Mille un"},
               {2000, "Deux mille"},
               {80000, "Quatre-vingt mille"},
               {200000, "Deux cent mille"},
               {999999, "Neuf cent quatre-vingt-dix-neuf mille neuf cent quatre-vingt-dix-neuf"},
               {1000000, "1000000"}});
}

// The last word loses a final e before "ième" (4, 11, 1000), five gains a u and nine turns its f
// into v. The plural s goes too: 80 is "Quatre-vingtième". Only 1 itself is "Premier"; 21 ends in
// "unième". Zero keeps its cardinal form.
TEST(NumberWords, FrenchOrdinals) {
  ExpectWords(OrdinalWords, kFrench,
              {{0, "Zéro"},
               {1, "Premier"},
               {2, "Deuxième"},
               {4, "Quatrième"},
               {5, "Cinquième"},
               {9, "Neuvième"},
               {11, "Onzième"},
               {21, "Vingt et unième"},
               {80, "Quatre-vingtième"},
               {200, "Deux centième"},
               {1000, "Millième"}});
}

// In English the last two digits are decisive: 11, 12, 13 and 111 take "th" although they end in
// 1, 2 or 3, while 22 and 101 follow their last digit. Language 29 makes the same exception, with
// 101 ending in "a" and 111 in "e".
TEST(NumberFormat, OrdinalSuffixesByLanguage) {
  struct TCase {
    int32_t N;
    int Language;
    const char* Expected;
  };
  const TCase cases[] = {
      {1, kEnglish, "1st"},   {2, kEnglish, "2nd"},   {3, kEnglish, "3rd"},   {4, kEnglish, "4th"},
      {11, kEnglish, "11th"}, {12, kEnglish, "12th"}, {13, kEnglish, "13th"}, {22, kEnglish, "22nd"},
      {101, kEnglish, "101st"}, {111, kEnglish, "111th"}, {0, kEnglish, "0th"},
      {1, 29, "1:a"},   {2, 29, "2:a"},   {3, 29, "3:e"},   {12, 29, "12:e"},  {101, 29, "101:a"}, {111, 29, "111:e"},
      {1, 6, "1ste"},   {2, 6, "2nden"},  {3, 6, "3dje"},   {4, 6, "4rde"},    {5, 6, "5te"},       {7, 6, "7nde"},
      {30, 6, "30te"},  {100, 6, "100ende"},
      {1, 3, "1."},     {2, 3, "2n"},     {3, 3, "3r"},     {4, 3, "4t"},      {5, 3, "5è"},        {14, 3, "14èh"},
      {5, 5, "5."},     {5, kGerman, "5."}, {5, 11, "5."},  {5, 20, "5."},
      {3, kSpanish, "3º"}, {3, kItalian, "3º"}, {3, 22, "3º"},
      {1, kFrench, "1er"}, {2, kFrench, "2e"}, {3, 19, "3e"},
  };
  for (const TCase& c : cases) EXPECT_EQ(FormatOrdinal(c.N, c.Language), c.Expected) << c.N << " in " << c.Language;
}

// Zero and negative numbers have no Roman form and give an empty text. From 4000 on the M is
// simply repeated.
TEST(NumberFormat, RomanNumbers) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""},      {-1, ""},        {1, "I"},       {4, "IV"},     {9, "IX"},         {14, "XIV"},
      {40, "XL"},   {49, "XLIX"},    {90, "XC"},     {400, "CD"},   {444, "CDXLIV"},   {1999, "MCMXCIX"},
      {2024, "MMXXIV"}, {3888, "MMMDCCCLXXXVIII"}, {4000, "MMMM"},
  };
  for (auto& [n, text] : cases) EXPECT_EQ(RomanNumber(n), text) << n;
  // Writing and reading must agree over the whole range. ASSERT stops at the first mismatch
  // instead of reporting thousands, and the fallback -1 can't equal any n tested.
  for (int32_t n = 1; n < 5000; ++n) ASSERT_EQ(ParseRoman(RomanNumber(n), -1), n);

  // The parser accepts more than RomanNumber writes: "IIII" adds up to 4, and "IM" is 1000 - 1 =
  // 999. Empty text is 0, not the fallback, whereas lower case letters and digits give the
  // fallback.
  const std::pair<const char*, int32_t> parsed[] = {
      {"MCMXCIX", 1999}, {"IIII", 4}, {"IM", 999}, {"", 0}, {"mcm", -1}, {"X5", -1}, {"XIV", 14},
  };
  for (auto& [text, value] : parsed) EXPECT_EQ(ParseRoman(text, -1), value) << text;
}

// The letter is repeated, not counted in base 26. For 28, (28 - 1) % 26 = 1 selects B and (28 - 1)
// / 26 + 1 = 2 is its count, giving "BB".
TEST(NumberFormat, LetterNumbers) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""}, {-3, ""}, {1, "A"}, {26, "Z"}, {27, "AA"}, {28, "BB"}, {52, "ZZ"}, {53, "AAA"},
  };
  for (auto& [n, text] : cases) EXPECT_EQ(LetterNumber(n), text) << n;
}

// Reading starts at the last character and ends at the first one that is no hex digit: "x1F" gives
// 15 + 16 = 31, but "1G" stops at once with 0. Empty text and nine digits give INT32_MIN, which is
// also the value of "80000000", where the eighth digit fills the sign bit.
TEST(NumberFormat, ParsesHexadecimalFromTheRight) {
  const std::pair<const char*, int32_t> cases[] = {
      {"1F", 31},          {"x1F", 31},         {"1G", 0},           {"", INT32_MIN},     {"123456789", INT32_MIN},
      {"80000000", INT32_MIN}, {"7FFFFFFF", INT32_MAX}, {"ff", 255}, {"00c0ffee", 0xC0FFEE},
  };
  for (auto& [text, value] : cases) EXPECT_EQ(ParseHex(text), value) << text;
}

// The separator is set to a period to prove that the grouping uses blanks whatever the settings
// say.
TEST(NumberFormat, GroupsThousandsBySpaces) {
  TFormatSettings settings;
  settings.ThousandSeparator = ".";
  SetFormatSettings(settings);
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0"}, {999, "999"}, {1000, "1 000"}, {1234567, "1 234 567"}, {-1234, "-1 234"}, {-999, "-999"},
  };
  for (auto& [n, text] : cases) EXPECT_EQ(FormatNumberGrouped(n), text) << n;
  // Grouping by blanks must not leave a changed separator behind in the shared settings.
  EXPECT_EQ(FormatSettings().ThousandSeparator, ".");
  SetFormatSettings(TFormatSettings());
}

// A pair of pipes stands for one break. In a run of three the spare pipe stays in front of the
// break. On the way back only a complete "\r\n" counts, so a lone "\n" or an extra "\r" is kept.
TEST(NumberFormat, TurnsPipesIntoLineBreaksAndBack) {
  const std::pair<const char*, const char*> toBreaks[] = {
      {"a||b", "a\r\nb"}, {"a|||b", "a|\r\nb"}, {"||||", "\r\n\r\n"}, {"|", "|"}, {"", ""},
  };
  for (auto& [in, out] : toBreaks) EXPECT_EQ(PipesToLineBreaks(in), out) << in;
  const std::pair<const char*, const char*> toPipes[] = {
      {"a\r\nb", "a||b"}, {"a\nb", "a\nb"}, {"\r\r\n", "\r||"}, {"x\r\n", "x||"},
  };
  for (auto& [in, out] : toPipes) EXPECT_EQ(LineBreaksToPipes(in), out);
  EXPECT_EQ(PipesToLineBreaksW(u"\u00E9|||x"), u"\u00E9|\r\nx");
  EXPECT_EQ(LineBreaksToPipesW(u"\u00E9\r\nx"), u"\u00E9||x");
}

// Four characters give three bytes, less one for each "=" at the end. Input that breaks the rules
// (a length that is no multiple of four, a foreign character, a misplaced "=") empties the whole
// text: "YQ==YWJj" gives nothing, although its first group is valid by itself. The expected text
// with a zero byte needs its explicit length.
TEST(NumberFormat, DecodesBase64InPlace) {
  const std::pair<const char*, std::string> cases[] = {
      {"YWJj", "abc"},     {"YWI=", "ab"},     {"YQ==", "a"},       {"", ""},
      {"AAEC/w==", std::string("\x00\x01\x02\xFF", 4)}, {"YWJjYWJj", "abcabc"},
      {"YWJ", ""},         {"YW#j", ""},       {"=WJj", ""},        {"YW=j", ""},
      {"YQ==YWJj", ""},    {"Y===", ""},
  };
  for (auto& [in, out] : cases) {
    // Decoding overwrites its argument, so each row works on its own copy.
    std::string text = in;
    Base64DecodeInPlace(text);
    EXPECT_EQ(text, out) << in;
  }
}

// Both the period and the comma become the separator of the settings, and a mark that already
// matches stays.
TEST(NumberFormat, UsesTheLocaleDecimalSeparator) {
  TFormatSettings settings;
  settings.DecimalSeparator = ",";
  SetFormatSettings(settings);
  EXPECT_EQ(UseLocaleDecimalSeparator("1.5;2,25"), "1,5;2,25");
  settings.DecimalSeparator = "\xD9\xAB";  // the Arabic decimal separator
  SetFormatSettings(settings);
  // This separator takes two bytes, so the text grows. The literal is split because the hex escape
  // would otherwise take in the 5.
  EXPECT_EQ(UseLocaleDecimalSeparator("3.5"), "3\xD9\xAB" "5");
  SetFormatSettings(TFormatSettings());
  EXPECT_EQ(UseLocaleDecimalSeparator("1,5"), "1.5");
}

}  // namespace
