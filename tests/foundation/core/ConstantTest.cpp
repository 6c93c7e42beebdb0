/*
 * Checks the character classes, lookup lists and screen-dependent values that InitConstants
 * prepares, together with the plain lookups that need no preparation. Much of this is global
 * state: the delimiter classes, the apostrophe and email modes, the interface texts and the panel
 * settings. Tests that change it therefore use the Constants fixture, which builds everything
 * before a test and puts the defaults back after it. The list tests look a name up first and then
 * ask for the id stored with its position, as position and id are separate numbers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/texts/TextLocalization.h"

namespace {

bool gApostropheOption = false;
// Handed to RegisterApostropheOptionReader as a callback, so a test can change the answer through
// gApostropheOption.
bool ReadApostropheOption() { return gApostropheOption; }

// Gives each test the same starting state: 1024 wide, 96 dpi, monitor 1024.
class Constants : public ::testing::Test {
 protected:
  void SetUp() override { InitConstants(1024, 96, 1024); }
  void TearDown() override {
    RegisterApostropheOptionReader(nullptr);
    SetEmailDelimiterMode(false);
    // The texts go back before InitConstants runs, because it builds LocalizedStyleNames from
    // them; in the other order a heading changed by a test would stay in the list.
    ResetTxts();
    InitConstants(1024, 96, 1024);
  }
};

// Splits a text into words at the delimiters.
std::vector<std::u16string> Words(std::u16string_view text) {
  std::vector<std::u16string> words;
  std::u16string word;
  for (char16_t c : text) {
    // A run of delimiters adds nothing after the first one, since the word is empty by then. Thus
    // ">: " between two words still makes one break.
    if (IsWordDelimiter(c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no delimiter after it to push it, so it is added here.
  if (!word.empty()) words.push_back(word);
  return words;
}

TEST_F(Constants, TellsWordDelimiters) {
  const std::pair<char16_t, int> cases[] = {
      {u'a', 0},      {u'Z', 0},      {u'5', 0},      {u'\u00E9', 0}, {u'\u0431', 0}, {u'\u4E00', 0},
      {u'\u0301', 0},  // a combining accent belongs to its letter
      {u'\u000F', 0},  // the optional hyphen
      {u',', 1},      {u' ', 1},      {u'\t', 1},     {u'"', 1},      {u'\u00BD', 1}, {u'\u00B2', 1},
      {u'\u00BA', 1}, {u'\u2026', 1}, {u'\u3000', 1}, {u'\u0002', 1}, {u'\u00AD', 1},
  };
  for (auto& [c, expected] : cases) {
    // Asked twice on purpose: the first answer may be worked out, the second has to agree when it
    // comes from the cache.
    EXPECT_EQ(IsWordDelimiter(c), expected) << std::hex << int(c);
    EXPECT_EQ(IsWordDelimiter(c), expected) << "cached " << std::hex << int(c);
  }
  EXPECT_TRUE(IsWordDelimiterNotSpace(u','));
  EXPECT_FALSE(IsWordDelimiterNotSpace(u' '));
  EXPECT_FALSE(IsWordDelimiterNotSpace(u'a'));

  // Overrides the class of a single character. The override lasts until InitConstants drops it,
  // which the end of this test checks for a letter and for a comma.
  SetCharDelimiterClass(u'a', 1);
  EXPECT_EQ(IsWordDelimiter(u'a'), 1);
  SetCharDelimiterClass(u',', 0);
  EXPECT_EQ(IsWordDelimiter(u','), 0);
  InitConstants(1024, 96, 1024);  // starts the cache afresh
  EXPECT_EQ(IsWordDelimiter(u'a'), 0);
  EXPECT_EQ(IsWordDelimiter(u','), 1);
}

TEST_F(Constants, ApostrophesJoinOrSeparateWords) {
  for (char16_t apostrophe : {u'\'', u'\u0060', u'\u2018', u'\u2019'}) {
    std::u16string text = u"don";
    text += apostrophe;
    text += u"t go";
    SetApostropheIsDelimiter(0);
    // When the apostrophe joins, the text gives "don't" and "go"; when it separates, it gives
    // "don", "t" and "go".
    EXPECT_EQ(Words(text).size(), 2u) << std::hex << int(apostrophe);
    SetApostropheIsDelimiter(1);
    EXPECT_EQ(Words(text).size(), 3u) << std::hex << int(apostrophe);
  }
  RegisterApostropheOptionReader(ReadApostropheOption);
  gApostropheOption = true;
  // Mode 2 takes the answer from the registered reader instead of fixing it as 0 and 1 do. The
  // mode is set again after the option changes, so the new value is read.
  SetApostropheIsDelimiter(2);
  EXPECT_EQ(IsWordDelimiter(u'\''), 1);
  gApostropheOption = false;
  SetApostropheIsDelimiter(2);
  EXPECT_EQ(IsWordDelimiter(u'\''), 0);
}

TEST_F(Constants, EmailModeKeepsAddressesTogether) {
  SetEmailDelimiterMode(true);
  EXPECT_TRUE(EmailDelimiterMode());
  for (char16_t c : {u'.', u'@', u'-', u'_', u'a'}) EXPECT_EQ(IsWordDelimiter(c), 0) << char(c);
  for (char16_t c : {u' ', u'<', u'>', u':', u'"', u'\u00A0', u'\u0001'}) EXPECT_EQ(IsWordDelimiter(c), 1) << std::hex << int(c);
  // The words are "mail", the whole address and "ok": the dot and the at sign no longer split,
  // while the angle brackets, the colon and the spaces still do.
  EXPECT_EQ(Words(u"mail <jo.smith@example.org>: ok").size(), 3u);
  SetEmailDelimiterMode(false);
  EXPECT_EQ(IsWordDelimiter(u'.'), 1);
}

TEST_F(Constants, BuildsSortedCharacterSets) {
  // One row for each set: its exact size, characters that have to be in it and near neighbours
  // that must stay out. Adding a character to a set means changing the count here too.
  struct TCase {
    const char* Name;
    const TCharSetW& Set;
    int Count;
    // A std::u16string can hold the character zero. The rows that probe it build it with an
    // explicit length, as a zero inside a plain literal would end the text there.
    std::u16string In;
    std::u16string Out;
  };
  const TCase cases[] = {
      {"SpaceChars", SpaceChars, 20, u"\u000B \u00A0\u1680\u2000\u200B\u202F\u205F\u3000\uFEFF", u"\t\u200C\u00AD"},
      {"BlankChars", BlankChars, 21, u"\t \u00A0\uFEFF", u"\r\n"},
      {"NoBreakSpaceChars", NoBreakSpaceChars, 4, u"\u000B\u00A0\u202F\uFEFF", u" "},
      {"QuoteChars", QuoteChars, 10, u"\"'`\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E", u"\u201F"},
      {"DashChars", DashChars, 8, u"\u000C\u000F-\u2010\u2011\u2013\u2014\u2015", u"\u2012_"},
      {"DelimiterChars", DelimiterChars, 77, u"\u0002\n\u000C\u0010!%(/:@[_{~\u00A1\u00BF\u2011\u2026\u20AC\u2122 \uFEFF",
       u"&'`\u00A2\u00AD"},
      {"CodeOrSpaceChars", CodeOrSpaceChars, 28, u"\u0002\t\u000B \uFEFF", u"\u0001\n"},
      {"ObjectCodeChars", ObjectCodeChars, 7, u"\u0002\u0008", u"\u0001\t"},
      {"NameForbiddenChars", NameForbiddenChars, 45, std::u16string(1, u'\0') + u"\u001F\"*/:<>?[\\]{|}", u" .-'"},
      {"EmailDelimiterChars", EmailDelimiterChars, 65, std::u16string(1, u'\0') + u" <>:\u3000", u".@-"},
      {"LayoutCodeChars", LayoutCodeChars, 8, u"\u0002\u0004\u0005\u000B\u000C\u000F \u00A0", u"\u0003"},
      {"UrlChars", UrlChars, 89, u"!\"/09:@AZaz[]_~", u" `{|}"},
      {"UrlTrimChars", UrlTrimChars, 17, u"!\"%&()+,-.:;<>?@]", u"#$'*/=[_~"},
      {"SpellJoinChars", SpellJoinChars, 18, u"!\"'(),.:;?`\u00AB\u00BB\u2018\u2019\u201C\u201D\u201E", u"-&"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(c.Set.Count(), c.Count) << c.Name;
    // Ascending order is checked with equal neighbours allowed, so a repeated code passes here but
    // still adds to the count above.
    for (int i = 1; i < c.Set.Count(); ++i) ASSERT_LE(c.Set.IntItem(i - 1), c.Set.IntItem(i)) << c.Name << " at " << i;
    for (char16_t ch : c.In) EXPECT_TRUE(c.Set.Contains(ch)) << c.Name << " " << std::hex << int(ch);
    for (char16_t ch : c.Out) EXPECT_FALSE(c.Set.Contains(ch)) << c.Name << " " << std::hex << int(ch);
  }
}

TEST(CharClasses, TellsCJKCharacters) {
  // The probes sit on both sides of the range borders: U+9FFF is in and U+A000 out, U+FAFF in and
  // U+FB00 out, and U+2FE5 falls in a gap between two ranges.
  const std::pair<char16_t, bool> cases[] = {
      {u'\u2E80', true},  {u'\u2FDF', true},  {u'\u2FE5', false}, {u'\u2FF0', true},  {u'\u3000', true},
      {u'\u9FFF', true},  {u'\uA000', false}, {u'\uF900', true},  {u'\uFAFF', true},  {u'\uFB00', false},
      {u'\uFE30', true},  {u'\uFE4F', true},  {u'\uFE50', false}, {u'a', false},
  };
  for (auto& [c, expected] : cases) EXPECT_EQ(IsCJKChar(c), expected) << std::hex << int(c);
}

TEST(CharClasses, MapsControlCharactersToInternalCodes) {
  // The result 0 means that the character has no internal code. Two characters may share a code:
  // U+0010 and U+2011 both give 12, U+001F and U+00AD both give 15.
  const std::pair<char16_t, char16_t> cases[] = {
      {u'\t', 9},      {u'\u000B', 7},  {u'\u000C', 8}, {u'\u000F', 6}, {u'\u0010', 12},
      {u'\u2011', 12}, {u'\u001F', 15}, {u'\u00AD', 15}, {u'\u00A0', 11}, {u'\r', 0}, {u'a', 0}, {u'\u2010', 0},
  };
  for (auto& [c, code] : cases) EXPECT_EQ(MapCharToInternalCode(c), code) << std::hex << int(c);
}

TEST_F(Constants, WideScreensShowMorePanels) {
  struct TCase {
    int Width, Dpi, Monitor;
    // The panels depend on the width converted to 96 dpi. At 1200 the bits 0x20A join the basic
    // set, and 1400 is wide enough for 0x1800 as well. A width of 1440 at 144 dpi counts as 960
    // and gets neither.
    uint32_t Panels;
    // The rows fit half the monitor width, held between 300 and 800 at 96 dpi, with both bounds
    // scaled by the dpi. A monitor of 400 gives 200, raised to 300; 1000 at 192 dpi gives 500,
    // raised to 600.
    int MessageWidth;
  };
  const TCase cases[] = {
      {1199, 96, 1000, 0x1FC075, 500},
      {1366, 96, 400, 0x1FC075 | 0x20A, 300},
      {1440, 96, 2000, 0x1FC075 | 0x20A | 0x1800, 800},
      {2400, 192, 2400, 0x1FC075 | 0x20A, 1200},  // 1200 at 96 dpi
      {2799, 192, 1000, 0x1FC075 | 0x20A | 0x1800, 600},  // 1399.5 rounds up
      {1440, 144, 2000, 0x1FC075, 1000},
  };
  for (const TCase& c : cases) {
    InitConstants(c.Width, c.Dpi, c.Monitor);
    EXPECT_EQ(DefaultStatusBarPanels, c.Panels) << c.Width << " at " << c.Dpi;
    EXPECT_EQ(StatusMessageBaseWidth, c.MessageWidth) << c.Width << " at " << c.Dpi;
  }
}

TEST_F(Constants, FillsTheRtfByteTables) {
  for (int b = 0; b < 256; ++b) {
    // Backslash and braces are RTF syntax, so they cannot pass as plain text. Control bytes and
    // 0xA0 are kept out too, while the other bytes from 0x80 up count as plain.
    const bool plain = b >= 0x20 && b != '\\' && b != '{' && b != '}' && b != 0xA0;
    ASSERT_EQ(RtfPlainByteTable[b], plain ? 1 : 0) << b;
    // Adding 32 turns 'A' (65) into 'a' (97). A byte that is no ASCII letter gives 0, so the table
    // also tells letters from the rest.
    const int lower = b >= 'A' && b <= 'Z' ? b + 32 : b >= 'a' && b <= 'z' ? b : 0;
    ASSERT_EQ(AsciiLowerTable[b], lower) << b;
  }
}

TEST_F(Constants, LooksUpFieldNames) {
  EXPECT_EQ(FieldNameList.Count(), 98);
  const std::pair<const char*, int> cases[] = {
      {"PAGEREF", 37}, {"pageref", 37}, {"XE", 4}, {"E", 4}, {"ex", 4}, {"=", 34}, {"BOOKMARK", 2}, {"SHAPE", 95},
      {"LISTNUM", 90},
  };
  // Case does not matter for field names, and several names can lead to one id: "XE", "E" and "ex"
  // all give 4.
  for (auto& [name, id] : cases) {
    const int i = FieldNameList.IndexOf(name);
    // Stops the test on a miss, so that -1 is not passed on as a list position.
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(ListItemId(FieldNameList, i), id) << name;
  }
  EXPECT_EQ(FieldNameList.IndexOf("NOSUCHFIELD"), -1);

  // Switch names keep their case apart.
  const std::pair<const char*, int> switches[] = {
      {"alphabetique", 0}, {"ALPHABETIQUE", 1}, {"alfabético", 0}, {"ALFABÉTICO", 1}, {"Arabisch", 2},
      {"Initial", 3},      {"PrimeraMayús", 4}, {"FORMATVERBINDEN", 5},
  };
  EXPECT_EQ(FieldSwitchTranslations.Count(), 18);
  // Translations of one switch share an id, and the id also carries the case: the small forms
  // "alphabetique" and "alfabético" give 0, the capital forms 1.
  for (auto& [name, id] : switches) {
    const int i = FieldSwitchTranslations.IndexOf(name);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(ListItemId(FieldSwitchTranslations, i), id) << name;
  }
  EXPECT_EQ(FieldSwitchTranslations.IndexOf("arabisch"), -1);
  // The way back from an id gives one fixed name, whichever translation was looked up:
  // "FORMATVERBINDEN" has id 5 and comes back as "MERGEFORMAT".
  EXPECT_STREQ(FieldSwitchName(5), "MERGEFORMAT");
}

TEST_F(Constants, ListsTheBuiltInStyleNames) {
  EXPECT_EQ(BuiltinStyleNames.Count(), 92);
  const std::pair<const char*, int> cases[] = {
      {"Normal", 0},        {"heading 1", 1},  {"Index 9", 18},        {"TOC 1", 19},          {"Normal Indent", 28},
      {"List Bullet 5", 56}, {"Title", 62},    {"Default Paragraph Font", 65}, {"List Continue 5", 72},
      {"Body Text First Indent 2", 78},        {"Hyperlink", 85},      {"Plain Text", 90},     {"TOC Title", 91},
  };
  for (auto& [name, id] : cases) {
    const int i = BuiltinStyleNames.IndexOf(name);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(ListItemId(BuiltinStyleNames, i), id) << name;
    // Compared without case, because the name kept for an id may be capitalised differently from
    // the name used for the lookup.
    EXPECT_STRCASEEQ(BuiltinStyleName(id), name);
  }
  // The localized names are the interface texts as they stand when built.
  SetTxt(txtStyleHeading1, "Überschrift 1");
  // Builds the localized list again, now with the changed heading text.
  InitConstants(1024, 96, 1024);
  const int i = LocalizedStyleNames.IndexOf("Überschrift 1");
  ASSERT_GE(i, 0);
  EXPECT_EQ(ListItemId(LocalizedStyleNames, i), 1);
  EXPECT_EQ(LocalizedStyleNames.IndexOf("Heading 1"), -1);
  EXPECT_GE(BuiltinStyleNames.IndexOf("Heading 1"), 0);
  // The new text took the place of the old one, so the number of styles is unchanged.
  EXPECT_EQ(LocalizedStyleNames.Count(), 92);
}

TEST(Constant, ChoosesTheDateFormatSet) {
  // The values are Windows language ids. Both French ones, 0x040C and 0x0C0C, choose set 2, but
  // English depends on the region: 0x0409 chooses 1 and 0x0809 falls back to 0, as does an id of
  // zero.
  const std::pair<uint32_t, int> cases[] = {{0x0C0C, 2}, {0x040C, 2}, {0x0409, 1}, {0x0809, 0}, {0x0407, 0}, {0, 0}};
  for (auto& [id, index] : cases) EXPECT_EQ(DateFormatLangIndex(id), index) << std::hex << id;
}

TEST(Constant, KnowsShapePropertiesByName) {
  // Name, id and default value of each property. ShapePropUndefined in the last column means that
  // the property has no default of its own, which differs from a default of 0.
  const std::tuple<const char*, int32_t, int32_t> props[] = {
      {"alignHR", 916, 0},
      {"dxHeightHR", 917, ShapePropUndefined},
      {"dxWidthHR", 918, ShapePropUndefined},
      {"dxWrapDistLeft", 900, 114305},
      {"dxWrapDistRight", 902, 114305},
      {"dyWrapDistBottom", 903, 0},
      {"dyWrapDistTop", 901, 0},
      {"fBehindDocument", 954, 0},
      {"fFilled", 443, ShapePropUndefined},
      {"fHorizRule", 948, ShapePropUndefined},
      {"fillColor", 385, 0xFFFFFF},
      {"fLayoutInCell", 944, 1},
      {"fLine", 508, ShapePropUndefined},
      {"fLockAspectRatio", 120, 0},
      {"fNoshadeHR", 947, ShapePropUndefined},
      {"fStandardHR", 946, ShapePropUndefined},
      {"pctHR", 915, ShapePropUndefined},
      {"pib", 260, ShapePropUndefined},
      {"posh", 911, 0},
      {"posrelh", 912, 2},
      {"posrelv", 914, 2},
      {"posv", 913, 0},
      {"pWrapPolygonVertices", 899, ShapePropUndefined},
      {"shapeType", 1, ShapePropUndefined},
  };
  for (auto& [name, id, value] : props) {
    // Each row is followed in both directions, so a name paired with the wrong id shows up even if
    // only one of the lookups is wrong.
    EXPECT_EQ(ShapePropIdByName(name), id) << name;
    EXPECT_EQ(ShapePropNameById(id), name) << id;
    EXPECT_EQ(DefaultShapePropValue(id), value) << name;
  }
  EXPECT_EQ(ShapePropIdByName("FILLCOLOR"), 385);
  EXPECT_EQ(ShapePropIdByName("pwrappolygonvertices"), 899);
  EXPECT_EQ(ShapePropIdByName(""), -1);
  // The beginning of a known name such as "fillColor" is not a match; the whole name is needed.
  EXPECT_EQ(ShapePropIdByName("fill"), -1);
  EXPECT_EQ(ShapePropIdByName("zzz"), -1);
  EXPECT_EQ(ShapePropNameById(999), "");
  // An unknown id gives the same value as a known property without a default. To tell the two
  // apart, look at the name, which is empty only for the unknown id here.
  EXPECT_EQ(DefaultShapePropValue(999), ShapePropUndefined);
}

}  // namespace
