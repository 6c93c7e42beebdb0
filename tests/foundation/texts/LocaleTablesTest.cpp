/*
 * Checks the tables that translate between locale names and ids, sort characters into code page
 * groups, and convert Mac Roman bytes to Unicode or Windows-1252. The locale table is walked as a
 * whole, while the other lookups are tried on chosen cases, many of them at the edges of a range.
 * These functions are called without any set-up and the tests share no state, so they can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/texts/LocaleTables.h"

namespace {

TEST(LocaleTablesTest, EveryLocaleNameRoundTripsThroughItsId) {
  ASSERT_EQ(LocaleTableSize(), 175u);
  std::set<uint32_t> ids;
  for (size_t i = 0; i < LocaleTableSize(); ++i) {
    const std::string name(LocaleTableName(i));
    const uint32_t id = LocaleNameToLcid(name);
    // An id of 0 stands for a name that is not known, so no entry of the table may have it.
    EXPECT_NE(id, 0u) << name;
    EXPECT_EQ(LcidToLocaleName(id), name) << name;
    ids.insert(id);
    if (i > 0) {
      // A strict comparison also rules out a name that occurs twice.
      EXPECT_LT(LocaleTableName(i - 1), LocaleTableName(i));  // ordinal order for the search
    }
  }
  EXPECT_EQ(ids.size(), LocaleTableSize());  // no id twice
}

TEST(LocaleTablesTest, NamesNumbersAndLanguagesGiveIds) {
  // An exact name wins. Otherwise a known two-letter language followed by a region gives that
  // language with sublanguage 1: pt-XX is 22 + 1024 = 1046. Without a region, or with a
  // three-letter language such as kok-XX, the answer is 0. A text made of digits is taken as the
  // id itself, but 12ab is not.
  struct Case {
    const char* text;
    uint32_t id;
  } cases[] = {
      {"en-US", 1033},         {"de-DE", 0x0407},      {"kok-IN", 0x0457},  {"ko-KR", 0x0412},  // needs real order
      {"es-ES-ts", 0x040A},    {"es-ES", 0x0C0A},      {"en-CB", 0x2409},   {"ca-AD", 0x0403},
      {"la-Latn", 0x0476},     {"zu-ZA", 0x0435},      {"af-ZA", 0x0436},
      {"pt", 0},               {"pt-XX", 22 + 1024},   {"sh-XX", 26 + 1024}, {"hr-XX", 26 + 1024},
      {"en-us", 9 + 1024},     {"xx-YY", 0},           {"kok-XX", 0},       {"1031", 1031},
      {"12ab", 0},             {"", 0},                {"-US", 0},          {"e-US", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(LocaleNameToLcid(c.text), c.id) << c.text;
  EXPECT_EQ(LcidToLocaleName(0x0409), "en-US");
  // An id without a name becomes its decimal digits, a form that LocaleNameToLcid reads back as a
  // number.
  EXPECT_EQ(LcidToLocaleName(12345), "12345");
}

TEST(LocaleTablesTest, CharactersBelongToTheirCodePages) {
  // Group 0 means that the character is placed in no group. Neighbours can differ, as 0x10F, 0x110
  // and 0x111 give 1, 3 and 1, so a range must not be widened without checking its edges.
  struct Case {
    uint32_t ch;
    int32_t group;
  } cases[] = {
      {'A', 3},    {0xE9, 3},   {0xFF, 3},   {0x100, 8},  {0x102, 1},  {0x10F, 1},  {0x110, 3},  {0x111, 1},
      {0x11E, 5},  {0x130, 5},  {0x141, 1},  {0x152, 3},  {0x160, 3},  {0x17D, 3},  {0x17B, 1},  {0x192, 3},
      {0x2C7, 1},  {0x2DC, 3},  {0x301, 3},  {0x303, 5},  {0x30D, 4},  {0x386, 4},  {0x3A9, 4},  {0x3CE, 4},
      {0x387, 0},  {0x401, 2},  {0x40D, 0},  {0x44F, 2},  {0x450, 0},  {0x491, 2},  {0x5D0, 6},  {0x5EA, 6},
      {0x627, 7},  {0x6D2, 7},  {0x2018, 3}, {0x201E, 3}, {0x2026, 3}, {0x20AC, 3}, {0x2122, 0}, {0x4E00, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CharCodePageGroup(c.ch), c.group) << std::hex << c.ch;
}

TEST(LocaleTablesTest, MacRomanBecomesTheRightUnicode) {
  struct Case {
    uint8_t mac;
    char16_t uni;
  } cases[] = {
      {'a', u'a'},      {0x80, u'Ä'},     {0xA0, u'†'},     {0xA5, u'•'},     {0xAA, u'™'},     {0xAD, u'≠'},
      {0xC4, u'ƒ'},     {0xC9, u'…'},     {0xCA, 0x00A0},   {0xCE, u'Œ'},     {0xCF, u'œ'},     {0xD0, u'–'},
      {0xD1, u'—'},     {0xD2, u'“'},     {0xD3, u'”'},     {0xD4, u'‘'},     {0xD5, u'’'},     {0xD9, u'Ÿ'},
      {0xDB, u'€'},     {0xDC, u'‹'},     {0xDD, u'›'},     {0xDE, 0xFB01},   {0xE0, u'‡'},     {0xE1, u'·'},
      {0xE2, u'‚'},     {0xE3, u'„'},     {0xE4, u'‰'},     {0xF0, 0xF8FF},   {0xF6, u'ˆ'},     {0xF7, u'˜'},
      {0xFF, u'ˇ'},
  };
  for (const Case& c : cases) EXPECT_EQ(MacRomanToUnicode(c.mac), c.uni) << std::hex << int(c.mac);
  // The hex escapes end where they should only because p and x are not hex digits; a letter from a
  // to f there would be read as part of the escape.
  EXPECT_EQ(MacRomanToUnicode(std::string_view("\x80pfel \xD2x\xD3")), u"Äpfel “x”");
}

TEST(LocaleTablesTest, MacRomanBecomesWindows1252WhereItCan) {
  // The two arrays pair up by position and must stay equally long. Characters that Windows-1252
  // lacks, such as ≠ at 0xAD, become a question mark.
  const uint8_t mac[] = {'A', 0x80, 0xA5, 0xAA, 0xC9, 0xD0, 0xD1, 0xD2, 0xD3, 0xDB, 0xCE, 0xC4, 0xA0, 0xAD, 0xB9, 0xF0};
  const uint8_t ansi[] = {'A', 0xC4, 0x95, 0x99, 0x85, 0x96, 0x97, 0x93, 0x94, 0x80, 0x8C, 0x83, 0x86, '?', '?', '?'};
  uint8_t out[sizeof mac];
  MacRomanToAnsi(mac, out, sizeof mac);
  for (size_t i = 0; i < sizeof mac; ++i) EXPECT_EQ(out[i], ansi[i]) << "byte " << std::hex << int(mac[i]);
  // In place.
  uint8_t buf[] = {0xD5, 0x8E};
  // Each byte gives exactly one byte, so input and output may be the same buffer.
  MacRomanToAnsi(buf, buf, 2);
  EXPECT_EQ(buf[0], 0x92);
  EXPECT_EQ(buf[1], 0xE9);
}

}  // namespace
