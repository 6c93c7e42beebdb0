/*
 * Pins down how field instruction strings such as HYPERLINK, TOC or SYMBOL are split, parsed into
 * option structs and built back into text, and how their numbers, dates and letter case are
 * rendered. Input goes through the free functions first, and the last test drives the same
 * switches through TField objects. The tests build their own data, except that the ruler test
 * registers a process-wide unit reader and has to unregister it. Doubled backslashes are C++
 * escapes, so each pair is one backslash in the instruction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/core/MeasurementUnits.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

namespace {
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
std::u16string U16(const std::string& s) { return Utf8ToUtf16(s); }
}  // namespace

// The leading keyword is dropped from the tokens. A closing quote ends a token even with no space
// around it, so a"b" gives two, and an empty pair still gives an empty token. A curly opening
// quote may be closed by a straight one, and an unclosed quote runs to the end.
TEST(FieldCodes, TokenizerGroupsQuotesAndEscapes) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"HYPERLINK \"http://a b\" \\o tip", {"http://a b", "\\o", "tip"}},
      {"  KEY   a  b ", {"a", "b"}},
      {"KEY \"\" x", {"", "x"}},
      {"KEY \u201Copen\" rest", {"open", "rest"}},
      {"KEY a\"b\"", {"a", "b"}},
      {"KEY \"say \\\"hi\\\" \\\\ok\"", {"say \"hi\" \\ok"}},
      {"KEY \\h \\* MERGEFORMAT", {"\\h", "\\*", "MERGEFORMAT"}},
      {"KEY", {}},
      {"KEY \"unterminated", {"unterminated"}},
  };
  for (const auto& [code, expected] : cases) {
    std::vector<std::string> got;
    for (const auto& t : TokenizeFieldCode(U16(code))) got.push_back(U8(t));
    EXPECT_EQ(got, expected) << code;
  }
  EXPECT_EQ(U8(EscapeFieldArg(u"a\"b\\c")), "a\\\"b\\\\c");
}

TEST(FieldCodes, Hyperlinks) {
  // An address that starts with # holds no file or URL, so the part after it comes back as the
  // bookmark.
  THyperlinkParts p = ParseHyperlinkField(u"HYPERLINK \"#Chapter2\"");
  EXPECT_EQ(p.Address, u"");
  EXPECT_EQ(p.Bookmark, u"Chapter2");
  p = ParseHyperlinkField(u"HYPERLINK \"http://x/\\\"q\\\"\" \\l \"b m\" \\o \"Tip\"");
  EXPECT_EQ(p.Address, u"http://x/\"q\"");
  EXPECT_EQ(p.Bookmark, u"b m");
  EXPECT_EQ(p.ScreenTip, u"Tip");
  // An @ alone earns the mailto: prefix; an address that already has a scheme keeps its form.
  EXPECT_EQ(BuildHyperlinkField(u"me@example.com", u"", u""), u"HYPERLINK \"mailto:me@example.com\"");
  EXPECT_EQ(BuildHyperlinkField(u"http://a@b", u"", u""), u"HYPERLINK \"http://a@b\"");
  EXPECT_EQ(BuildHyperlinkField(u"", u"Intro", u""), u"HYPERLINK \\l \"Intro\"");
  EXPECT_EQ(BuildHyperlinkField(u"x.rtf", u"B", u"say \"hi\""),
            u"HYPERLINK \"x.rtf\" \\l \"B\" \\o \"say \\\"hi\\\"\"");
  // A built instruction parses back to its parts.
  p = ParseHyperlinkField(BuildHyperlinkField(u"a\\b \"c\".rtf", u"Mark", u"T"));
  // The address holds both a backslash and quotes, so this fails if building and parsing disagree
  // on escaping.
  EXPECT_EQ(p.Address, u"a\\b \"c\".rtf");
  EXPECT_EQ(p.Bookmark, u"Mark");
  EXPECT_EQ(AppendBookmarkAnchor(u"http://x", u"top"), u"http://x#top");
  EXPECT_EQ(AppendBookmarkAnchor(u"http://x", u""), u"http://x");
}

TEST(FieldCodes, TablesOfContents) {
  // Not read as twelve levels: the upper bound "12" yields 2. The "2-5" case below yields 3, the
  // count a default TTOC_Options also writes as "1-3".
  TTOC_Options o = ParseTocField(u"TOC \\o \"1-12\" \\h \\z");
  EXPECT_EQ(o.Levels, 2);
  EXPECT_EQ(o.UseOutlineLevels, 1);
  o = ParseTocField(u"TOC \\o \"2-5\"");
  EXPECT_EQ(o.Levels, 3);
  // The digit joined to \r is one above the leader it stands for: \r2 gives TabLeader 1, and the
  // builder writes TabLeader 1 back as \r2.
  o = ParseTocField(u"TOC \\t \"Head,1\" \\n \\b mark \\e \"Contents\" \\r2");
  EXPECT_EQ(o.Styles, u"Head,1");
  EXPECT_EQ(o.PageNumbers, 0);
  EXPECT_EQ(o.Bookmark, u"mark");
  EXPECT_EQ(o.TitleGiven, 1);
  EXPECT_EQ(o.Title, u"Contents");
  EXPECT_EQ(o.RightAlignedPageNumbers, 1);
  EXPECT_EQ(o.TabLeader, 1);
  // The same struct is changed step by step, so TabLeader is still 1 in the last case. It is not
  // written there, because the leader goes out only along with right alignment; \p " " appears
  // instead.
  TTOC_Options b;
  b.PageNumbers = 0;
  EXPECT_EQ(BuildTocField(b), u"TOC \\h \\o \"1-3\" \\u \\n");
  b.PageNumbers = 1;
  b.RightAlignedPageNumbers = 1;
  b.TabLeader = 1;
  EXPECT_EQ(BuildTocField(b), u"TOC \\h \\o \"1-3\" \\u \\r2");
  b.RightAlignedPageNumbers = 0;
  b.TitleGiven = 1;
  b.Title = std::u16string(1, u'T');
  EXPECT_EQ(BuildTocField(b), u"TOC \\h \\o \"1-3\" \\u \\p \" \" \\e \"T\"");
}

TEST(FieldCodes, IndexEntriesIndexesSymbolsAndReferences) {
  // Of two entry texts the later one wins and is trimmed. The word after \y is taken as that
  // switch's argument, otherwise "skip" would replace the entry.
  TXEOptions xe = ParseXEField(u"XE \"first\" \" Last \" \\b \\f x \\t \"see also\" \\r bm \\y skip");
  EXPECT_EQ(xe.Entry, u"Last");
  EXPECT_EQ(xe.Bold, 1);
  EXPECT_EQ(xe.EntryType, u"x");
  EXPECT_EQ(xe.CrossReference, u"see also");
  EXPECT_EQ(xe.BookmarkRange, u"bm");
  // Nine columns are cut to 4, and \y3 gives leader 2. The \t here is a real tab character inside
  // the \e argument, which is what sets TabSeparator.
  TIndexOptions ix = ParseIndexField(u"INDEX \\c \"9\" \\e \"\t\" \\h \"A\" \\r \\y3 \\z 1031 \\b bm");
  EXPECT_EQ(ix.Columns, 4);
  EXPECT_EQ(ix.TabSeparator, 1);
  EXPECT_EQ(ix.Headings, 1);
  EXPECT_EQ(ix.RunIn, 1);
  EXPECT_EQ(ix.TabLeader, 2);
  EXPECT_EQ(ix.Language, 1031);
  EXPECT_EQ(ix.Bookmark, u"bm");
  EXPECT_EQ(ParseIndexField(u"INDEX \\c x").Columns, 0);
  int32_t code = 0;
  std::u16string font;
  // With no character code given, the result is 63, a question mark.
  ParseSymbolField(u"SYMBOL", code, font);
  EXPECT_EQ(code, 63);
  // The callback tells the parser which fonts are symbol fonts. For those, a code in the 0xF000
  // range is brought down: 61623 - 61440 = 183.
  ParseSymbolField(u"SYMBOL 61623 \\f \"Symbol\" \\s 10", code, font,
                   [](const std::u16string& name) { return name == u"Symbol"; });
  EXPECT_EQ(code, 61623 - 0xF000);
  EXPECT_EQ(font, u"Symbol");
  EXPECT_EQ(BuildSymbolField(200, u"Wingdings"), u"SYMBOL 200 \\f \"Wingdings\" \\u");
  EXPECT_EQ(BuildSymbolField(65, u"Arial"), u"SYMBOL 65 \\f \"Arial\"");
  TRefSwitches r = ParsePageRefSwitches(u"PAGEREF target \\h \\p");
  EXPECT_TRUE(r.Hyperlink);
  EXPECT_TRUE(r.Relative);
  EXPECT_EQ(r.Bookmark, u"target");
  r = ParseNoteRefSwitches(u"NOTEREF \\f n1");
  EXPECT_TRUE(r.NoteMarkFormat);
  EXPECT_FALSE(r.Hyperlink);
  EXPECT_EQ(r.Bookmark, u"n1");
  // These results are not the type numbers FormatNumberInStyle takes: ROMAN gives 4 here, while
  // type 4 there writes lower-case letters. The second argument is the fallback when no switch is
  // present, with 255 turned into 0.
  EXPECT_EQ(ParseNumberFormatSwitch(u"PAGE \\* ROMAN", 0), 4);
  EXPECT_EQ(ParseNumberFormatSwitch(u"PAGE \\* alphabetic", 0), 1);
  EXPECT_EQ(ParseNumberFormatSwitch(u"PAGE", 255), 0);
  EXPECT_EQ(ParseNumberFormatSwitch(u"PAGE", 3), 3);
  EXPECT_EQ(ParseDatePictureSwitch(u"DATE \\@ \"d MMMM yyyy\" \\* Upper"), u"d MMMM yyyy");
  EXPECT_EQ(ParseDatePictureSwitch(u"DATE \\@"), u"");
  EXPECT_EQ(CaseSwitchOf(u"DATE \\* FirstCap"), 3);
}

// The font of a SYMBOL field: quoted, unquoted or empty, followed by
// other switches or not.
TEST(FieldCodes, SymbolFontNameEndsWhereItsArgumentEnds) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SYMBOL 65 \\f \"\" \\s 10", ""},
      {"SYMBOL 65 \\f \"\"", ""},
      {"SYMBOL 65 \\f \"\" \\h", ""},
      {"SYMBOL 65 \\f \"Times New Roman\" \\s 10", "Times New Roman"},
      {"SYMBOL 65 \\f   \" Wingdings \"", "Wingdings"},
      {"SYMBOL 65 \\f Wingdings \\s 10", "Wingdings"},
      {"SYMBOL 65 \\f Times New Roman", "Times New Roman"},
      {"SYMBOL 65 \\f \"Symbol", "Symbol"},
      {"SYMBOL 65 \\s 10", ""},
  };
  for (const auto& [code, name] : cases) {
    SCOPED_TRACE(code);
    int32_t ch = 0;
    // Prefilled so that the cases expecting an empty name fail if the parser leaves the old value
    // in place.
    std::u16string font = u"stale";
    ParseSymbolField(U16(code), ch, font);
    EXPECT_EQ(ch, 65);
    EXPECT_EQ(U8(font), name);
  }
}

TEST(FieldCodes, NumbersAsText) {
  // Letters repeat after 26, so 28 = 26 + 2 gives BB. The marks of type 9 repeat after four, so 5
  // doubles the first mark and 6 the second. Zero gives no text in letter style.
  const std::vector<std::tuple<int32_t, int32_t, std::string>> styles = {
      {28, 3, "BB"},
      {0, 3, ""},
      {3999, 1, "MMMCMXCIX"},
      {6, 9, "\u2020\u2020"},
      {5, 9, "**"},
      {4, 2, "iv"},
      {27, 4, "aa"},
      {7, 0, "7"},
      {2, 17, "b"},
      // Beyond the sane sizes the digits are written.
      {4000, 1, "4000"},
      {2600001, 3, "2600001"},
      {2147483647, 9, "2147483647"},
  };
  for (const auto& [n, type, expected] : styles) EXPECT_EQ(U8(FormatNumberInStyle(n, type)), expected) << n;
  // The largest number still written as letters: 2600000 / 26 = 100000 repeats of one letter. One
  // more falls back to digits, as in the table above.
  EXPECT_EQ(FormatNumberAs(2600000, 2).size(), 100000u);
  EXPECT_TRUE(IsBulletNumberingType(23));
  EXPECT_FALSE(IsBulletNumberingType(255));
  EXPECT_TRUE(IsNumberNumberingType(22));
  // Mode 4 capitalises each word and lowers the rest, and the x after the digits does not count as
  // a word start. Mode 3 raises just the first letter of the text.
  EXPECT_EQ(ApplyCaseSwitch(u"hello wORLD-42x", 4), u"Hello World-42x");
  EXPECT_EQ(ApplyCaseSwitch(u"hello WORLD", 3), u"Hello world");
  EXPECT_EQ(ApplyCaseSwitch(u"abc", 1), u"ABC");
  // Characters 0 and 1 are level placeholders in the text, and the result lists their 1-based
  // positions, 1 and 3. The explicit length is needed because the text starts with a null
  // character.
  EXPECT_EQ(LevelNumberOffsets(std::u16string(u"\u0000.\u0001)", 4)), std::u16string(u"\u0001\u0003", 2));
}

TEST(FieldCodes, TypedListNumbers) {
  struct TCase {
    std::string Text;
    bool Found;
    std::vector<std::pair<int32_t, int32_t>> Numbers;
  };
  // Each pair is a format and the value read under it, in the order reported. Ambiguous text
  // yields several: "cc." is roman 200 or letter 26 + 3 = 29. A leading zero leaves just format
  // 22, and a number without a closing delimiter, or with a mismatched pair, is refused.
  const std::vector<TCase> cases = {
      {"10.", true, {{0, 10}, {22, 10}}},
      {"05)", true, {{22, 5}}},
      {"(iv)", true, {{2, 4}}},
      {"i.", true, {{2, 1}, {4, 9}}},
      {"B)", true, {{3, 2}}},
      {"cc.", true, {{2, 200}, {4, 29}}},
      {"(3.", false, {}},
      {"3", false, {}},
      {".", false, {}},
      {"word.", false, {}},
  };
  for (const TCase& c : cases) {
    std::u16string levelText;
    std::vector<TTypedListNumber> numbers;
    EXPECT_EQ(DetectTypedListNumber(U16(c.Text), levelText, numbers), c.Found) << c.Text;
    std::vector<std::pair<int32_t, int32_t>> got;
    for (const auto& n : numbers) got.emplace_back(n.Format, n.Value);
    EXPECT_EQ(got, c.Numbers) << c.Text;
  }
  std::u16string levelText;
  std::vector<TTypedListNumber> numbers;
  ASSERT_TRUE(DetectTypedListNumber(u"(iv)", levelText, numbers));
  // The number itself becomes a null placeholder for the first level, so the length of 3 must be
  // given or the expected string would stop after the bracket.
  EXPECT_EQ(levelText, std::u16string(u"(\u0000)", 3));
}

TEST(FieldCodes, DatesByPicture) {
  const double date = EncodeDate(2026, 3, 1) + EncodeTime(14, 5, 9, 0);
  EXPECT_EQ(U8(FormatDateByPicture(u"yyyy-MM-dd HH:mm:ss", date, 0x409)), "2026-03-01 14:05:09");
  EXPECT_EQ(U8(FormatDateByPicture(u"d MMMM yyyy", date, 0x409)), "1 March 2026");
  // French writes the first of the month as "1er" with d; dd below keeps "01", and a quoted d
  // stays a literal letter.
  EXPECT_EQ(U8(FormatDateByPicture(u"d MMMM yyyy", date, 0x40C)), "1er mars 2026");
  EXPECT_EQ(U8(FormatDateByPicture(u"dd/'d'", date, 0x40C)), "01/d");
}

TEST(FieldCodes, RulerPositionsSnapToTheGridOrANearbyStop) {
  RegisterMeasurementUnitReader([]() -> uint8_t { return muInches; });
  // The grid step is 90 twips, so 1000 goes to 11/16 inch = 0.6875, rounded to 0.69 inch, which is
  // 993.6 twips and so 994.
  EXPECT_EQ(SnapRulerPosition(1000, INT32_MIN, {}, false), 994);       // 1/16 inch grid, through hundredths
  EXPECT_EQ(SnapRulerPosition(1000, INT32_MIN, {1090}, false), 1090);  // a stop 90 twips off wins
  EXPECT_EQ(SnapRulerPosition(1000, 1050, {1050}, false), 1050);
  EXPECT_EQ(SnapRulerPosition(1000, INT32_MIN, {1200}, false), 994);
  // The reader is shared by the whole process, so leaving it registered would force inches on
  // later tests.
  RegisterMeasurementUnitReader(nullptr);
}

TEST(FieldCodes, FieldNamesAndResults) {
  TField page(fkField, 33);
  // Two \* switches work together: ROMAN picks the numeral and Lower then changes its case, giving
  // xiv for 14.
  page.Code = u"PAGE \\* ROMAN \\* Lower";
  EXPECT_EQ(page.GetDisplayName(), u"Current Page Number");
  EXPECT_EQ(page.FormatNumberResult(14, 0), u"xiv");
  TField other(fkField, 50);
  other.Code = u"MACROBUTTON Go";
  // A field type with no label of its own shows the first word of its code.
  EXPECT_EQ(other.GetDisplayName(), u"MACROBUTTON");
  TField ref(fkField, 37);
  ref.Code = u"PAGEREF mark \\h";
  EXPECT_TRUE(ref.HasHyperlinkSwitch());
  ref.Code = u"PAGEREF mark";
  EXPECT_FALSE(ref.HasHyperlinkSwitch());
  TField date(fkField, 31);
  date.Code = u"DATE \\@ \"MMMM d\" \\* Upper";
  EXPECT_EQ(date.FormatDateResult(0x409, EncodeDate(2026, 7, 4)), u"JULY 4");
  // A zero date means no date and gives empty text, not the calendar's day zero.
  EXPECT_EQ(date.FormatDateResult(0x409, 0), u"");
}
