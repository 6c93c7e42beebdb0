/*
 * Checks how list definitions turn into the labels shown before paragraphs. Small documents are
 * built from text descriptions, their paragraphs are put into lists, the levels are set up, and
 * renumbering then writes a label for each listed paragraph, which the tests read back as text or
 * as described codes. Changing a level's fields directly does not mark the labels stale, so tests
 * that do so renumber explicitly or set the stale mode themselves. The later tests work on the
 * definitions alone: number texts, comparison, copying with picture bullets between documents,
 * saving, and level samples.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ModelObjectServices.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "tests/support/FakeParServices.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestSupport.h"

namespace {

// A level: its number type, start, text ("%0" .. "%8" stand for the
// placeholders) and flags.
struct TLevelSpec {
  // Specs are written as positional brace lists, so the order of these fields matters: in
  // {ntLowerLetter, 1, "%1)", false, true} the last value is NoRestart.
  int32_t Type = ntArabic;
  int32_t Start = 1;
  const char* Text = "%0.";
  bool Legal = false;
  bool NoRestart = false;
};

// Turns each two-character mark into one character whose code is the level: "%0.%1" becomes code
// 0, a full stop and code 1, three characters in all. Level 0's placeholder is the zero character,
// which a plain C string could not carry in its middle.
std::u16string LevelText(const char* pattern) {
  std::u16string text = Utf8ToUtf16(pattern);
  // Testing i + 1 against the size keeps the look-ahead inside the text and copes with an empty
  // pattern, for which size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == u'%' && text[i + 1] >= u'0' && text[i + 1] <= u'8')
      text.replace(i, 2, 1, char16_t(text[i + 1] - u'0'));
  return text;
}

// Overwrites these five settings and leaves the follow character, character format and picture of
// the level as they were. It does not mark labels stale, so renumber after calling it on a list in
// use.
void SetLevel(TAutoList& list, int n, const TLevelSpec& spec) {
  TListLevel& level = list.Levels[n];
  level.NumberType = spec.Type;
  level.StartNumber = spec.Start;
  level.LevelText = LevelText(spec.Text);
  level.Legal = spec.Legal;
  level.NoRestart = spec.NoRestart;
}

// A document of one paragraph per level (-1: the paragraph is in no list),
// each holding "x" unless told to be empty, in one list.
struct TListDoc {
  // Paragraph i gets levels[i]. The newline after the last paragraph is dropped so that the
  // paragraph count matches the levels. If nothing is left, as for no levels or a single empty
  // paragraph, the document holds one "x" instead.
  TListDoc(const std::vector<int>& levels, bool emptyPars = false) {
    std::string description;
    for (size_t i = 0; i < levels.size(); ++i) description += std::string(emptyPars ? "" : "x") + "\n";
    if (!description.empty()) description.pop_back();
    Doc = std::make_unique<TTestDoc>(description.empty() ? "x" : description);
    List = DocLists(Doc->Doc()).AddAutoList(NewAutoList());
    for (size_t i = 0; i < levels.size(); ++i)
      if (levels[i] >= 0) DocLists(Doc->Doc()).SetParList(int32_t(i), List, levels[i]);
  }
  TDoc& D() { return Doc->Doc(); }
  // The label text of each paragraph without its follow character ("" when
  // it has no label text).
  std::vector<std::string> Labels() {
    // Renumbering is asked for directly, so level changes made after the paragraphs joined the
    // list are taken into account.
    DocLists(D()).RenumberListLabels();
    std::vector<std::string> out;
    for (int i = 0; i < Doc->ParCount(); ++i) out.push_back(Label(i));
    return out;
  }
  // Reads the label as it stands, without renumbering. A paragraph without a label and one whose
  // label was emptied both give "".
  std::string Label(int i) {
    TAutoListPar* label = GetListLabelPar(Doc->Par(i));
    if (!label || label->CharCount == 0) return "";
    std::u16string text;
    {
      TParText plain(*label);
      text = plain.Text;
    }
    // At most one trailing tab or space is removed, so "1." followed by a tab reads as "1.". A
    // space ending the level text itself would also go if nothing followed the label.
    if (!text.empty() && (text.back() == u'\t' || text.back() == u' ')) text.pop_back();
    return Utf16ToUtf8(text);
  }
  std::unique_ptr<TTestDoc> Doc;
  TAutoList* List;
};

// ParLevels and Expected run in parallel, one entry per paragraph; -1 puts a paragraph outside the
// list, where "" is expected.
struct TNumberingCase {
  const char* Name;
  bool Simple;
  std::vector<TLevelSpec> Levels;  // levels 0, 1, ...
  std::vector<int> ParLevels;
  std::vector<std::string> Expected;
};

TEST(ListNumbering, FixtureListsNumberAsExpected) {
  const TLevelSpec dec0{ntArabic, 1, "%0."};
  const TLevelSpec dec1{ntArabic, 1, "%0.%1"};
  // Some results need a trace. Paragraph levels 1, 0, 1 give "1.1", "2.", "2.1": a deeper item
  // that comes first counts its missing parent as 1, so the next parent is 2. Letters repeat after
  // z, so 26, 27, 28 are Z, AA, BB. A start of 2147483647 is the largest 32-bit value, and the
  // count stays there instead of overflowing.
  const std::vector<TNumberingCase> cases = {
      {"nested levels restart under a new parent",
       false,
       {dec0, dec1},
       {0, 0, 1, 1, 0, 1},
       {"1.", "2.", "2.1", "2.2", "3.", "3.1"}},
      {"first item deeper than the next", false, {dec0, dec1}, {1, 0, 1}, {"1.1", "2.", "2.1"}},
      {"no-restart level keeps counting",
       false,
       {dec0, {ntLowerLetter, 1, "%1)", false, true}},
       {0, 1, 1, 0, 1},
       {"1.", "a)", "b)", "2.", "c)"}},
      {"continues after a paragraph outside the list", false, {dec0}, {0, -1, 0, 0}, {"1.", "", "2.", "3."}},
      {"legal level shows a roman parent in arabic",
       false,
       {{ntUpperRoman, 1, "%0."}, {ntArabic, 1, "%0.%1", true}},
       {0, 1, 0, 1},
       {"I.", "1.1", "II.", "2.1"}},
      {"legal level keeps a leading-zero parent",
       false,
       {{ntArabicLeadingZero, 1, "%0."}, {ntLowerRoman, 1, "%0.%1", true}},
       {0, 1},
       {"01.", "01.1"}},
      {"non-legal level shows parents in their own type",
       false,
       {{ntUpperRoman, 1, "%0."}, {ntLowerLetter, 1, "%0.%1"}},
       {0, 1, 1},
       {"I.", "I.a", "I.b"}},
      {"roman from a start", true, {{ntUpperRoman, 4, "%0"}}, {0, 0, 0}, {"IV", "V", "VI"}},
      {"lower roman", true, {{ntLowerRoman, 8, "(%0)"}}, {0, 0}, {"(viii)", "(ix)"}},
      {"letters past z", true, {{ntUpperLetter, 26, "%0."}}, {0, 0, 0}, {"Z.", "AA.", "BB."}},
      {"huge start in roman falls back to decimal",
       true,
       {{ntUpperRoman, 2000000000, "%0."}},
       {0, 0},
       {"2000000000.", "2000000001."}},
      {"huge start in letters falls back to decimal", true, {{ntLowerLetter, 1000000, "%0"}}, {0}, {"1000000"}},
      {"largest start stays there", true, {{ntArabic, 2147483647, "%0"}}, {0, 0}, {"2147483647", "2147483647"}},
      {"simple list ignores paragraph levels", true, {dec0}, {0, 3, 1, 8}, {"1.", "2.", "3.", "4."}},
      {"types without text", true, {{9, 1, "[%0]"}}, {0}, {"[]"}},
      {"no number", true, {{ntNone, 1, "%0"}}, {0}, {""}},
      {"bullet", true, {{ntBullet, 1, "\xE2\x80\xA2"}}, {0, 0}, {"\xE2\x80\xA2", "\xE2\x80\xA2"}},
      {"a bullet parent shows nothing in a non-legal level",
       false,
       {{ntBullet, 1, "\xE2\x80\xA2"}, {ntArabic, 1, "%0%1."}},
       {0, 1},
       {"\xE2\x80\xA2", "1."}},
      {"a bullet parent shows nothing in a legal level either",
       false,
       {{ntBullet, 1, "\xE2\x80\xA2"}, {ntArabic, 1, "%0.%1", true}},
       {0, 1},
       {"\xE2\x80\xA2", ".1"}},
      {"leading zero and ordinals",
       false,
       {{ntArabicLeadingZero, 9, "%0"}, {ntOrdinal, 1, "%1"}},
       {0, 0, 1, 1},
       {"09", "10", "1st", "2nd"}},
      {"words", false, {{ntCardinalText, 1, "%0"}, {ntOrdinalText, 1, "%1"}}, {0, 1}, {"One", "First"}},
  };
  for (const TNumberingCase& c : cases) {
    TListDoc doc(c.ParLevels);
    // In a simple list level 0 serves all paragraphs, which is why paragraph levels 0, 3, 1, 8
    // still count 1 to 4.
    doc.List->Simple = c.Simple ? 1 : 0;
    for (size_t n = 0; n < c.Levels.size(); ++n) SetLevel(*doc.List, int(n), c.Levels[n]);
    EXPECT_EQ(doc.Labels(), c.Expected) << c.Name;
  }
}

TEST(ListNumbering, EmptyListParagraphIsCountedAndSeparateListsCountApart) {
  // Five paragraphs: "a", one with no characters at all, one with just its paragraph mark, "b" and
  // "c".
  TTestDoc d("a\n{nopar}\n\nb\nc");
  TDoc& doc = d.Doc();
  TAutoList* one = DocLists(doc).AddAutoList(NewAutoList());
  TAutoList* two = DocLists(doc).AddAutoList(NewAutoList());
  for (TAutoList* l : {one, two}) SetLevel(*l, 0, {ntArabic, 1, "%0."});
  DocLists(doc).SetParList(0, one, 0);
  DocLists(doc).SetParList(1, one, 0);  // no characters at all: no label
  DocLists(doc).SetParList(2, one, 0);  // only its paragraph mark: labelled
  DocLists(doc).SetParList(3, two, 0);
  DocLists(doc).SetParList(4, one, 0);
  DocLists(doc).RenumberListLabels();
  EXPECT_EQ(DocLists(doc).GetListLabelText(0), u"1. ");
  EXPECT_EQ(GetListLabelPar(d.Par(1)), nullptr);
  // This is number 2, not 3, because the paragraph before it has no characters and is not counted.
  // No space is added after the label of an empty paragraph.
  EXPECT_EQ(DocLists(doc).GetListLabelText(2), u"2.");
  EXPECT_EQ(DocLists(doc).GetListLabelText(3), u"1. ");
  // Paragraph 3 belongs to the other list and does not advance this one, so the count goes 1, 2, 3
  // over paragraphs 0, 2 and 4.
  EXPECT_EQ(DocLists(doc).GetListLabelText(4), u"3. ");
  EXPECT_EQ(d.Par(4).LabelNumber, 3);
  // Renumbering clears the stale mode, so a later read need not renumber.
  EXPECT_FALSE(DocCore(doc).Mode(mfListLabelsStale));
}

TEST(ListNumbering, ReadingALabelRenumbersFirstAndLeavingAListEmptiesTheLabel) {
  TListDoc doc({0, 0});
  SetLevel(*doc.List, 0, {ntArabic, 1, "%0."});
  // Nothing has renumbered the labels up to here; the read does it because joining the list left
  // them stale.
  EXPECT_EQ(DocLists(doc.D()).GetListLabelText(1), u"2. ");
  DocLists(doc.D()).SetParList(0, nullptr, 0);
  EXPECT_TRUE(DocCore(doc.D()).Mode(mfListLabelsStale));
  EXPECT_EQ(DocLists(doc.D()).GetListLabelText(1), u"1. ");
  ASSERT_NE(GetListLabelPar(doc.Doc->Par(0)), nullptr);
  // The label object stays attached with no characters, so code must check CharCount as well as
  // the pointer to know whether a label shows.
  EXPECT_EQ(GetListLabelPar(doc.Doc->Par(0))->CharCount, 0);
  // Bullets have no label text for other text.
  doc.List->Levels[0].NumberType = ntBullet;
  // Writing the number type directly marks nothing, so the mode is set by hand to make the next
  // read renumber.
  DocCore(doc.D()).SetMode(mfListLabelsStale, true);
  EXPECT_EQ(DocLists(doc.D()).GetListLabelText(1), u"");
}

TEST(ListNumbering, ParagraphListIsReadBackByHandle) {
  TListDoc doc({2});
  EXPECT_EQ(DocLists(doc.D()).GetParList(0), doc.List);
  EXPECT_EQ(DocLists(doc.D()).GetParListLevel(0), 2);
  // The paragraph format holds the list's handle as a signed integer, not a pointer, so a list
  // that goes away leaves a number that can be looked up and not found.
  EXPECT_EQ(ParFormatGetProp(doc.Doc->Par(0).Format, ppList), int32_t(doc.List->Handle()));
  EXPECT_EQ(DocLists(doc.D()).IndexOfAutoList(doc.List), 0);
  EXPECT_EQ(doc.List->Document, &doc.D());
  // A handle whose list is gone names no list.
  auto gone = NewAutoList();
  // The handle has to be read before the list is destroyed in the next step.
  const uint32_t handle = gone->Handle();
  gone.reset();
  ParFormatSetProp(doc.Doc->Par(0).Format, ppList, int32_t(handle));
  EXPECT_EQ(DocLists(doc.D()).GetParList(0), nullptr);
  DocLists(doc.D()).RenumberListLabels();  // no list: no label, no crash
  EXPECT_EQ(doc.Label(0), "");
}

TEST(ListLabels, LabelFormatFollowsTheParagraphMarkAndTheLevel) {
  // The paragraph mark is bold and underlined; the level sets the size.
  TTestDoc d("x{b}{ul=1}{par}");
  TDoc& doc = d.Doc();
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  SetLevel(*list, 0, {ntArabic, 1, "%0."});
  // Sizes are in half points, so 30 is 15 pt.
  list->Levels[0].CharFormat[cpSize] = 30;
  DocLists(doc).SetParList(0, list, 0);
  DocLists(doc).RenumberListLabels();
  TAutoListPar* label = GetListLabelPar(d.Par(0));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Owner, &d.Par(0));
  EXPECT_TRUE(label->Flags & pfListLabel);
  // Bold comes from the paragraph mark and the size from the level; the mark's underline is not
  // carried into the label.
  EXPECT_EQ(d.DescribeText(*label->Text), "{b}{size=30}1.{tab}");
  // The digit, the full stop and the tab count as characters; the format codes between them do
  // not.
  EXPECT_EQ(label->CharCount, 3);

  // A bullet drops bold; nothing follows: no tab and no codes after it.
  list->Levels[0].NumberType = ntBullet;
  list->Levels[0].LevelText = u"o";
  list->Levels[0].Follow = lfNothing;
  DocLists(doc).RenumberListLabels();
  // The pointer fetched before is still used here: renumbering rewrites the paragraph's existing
  // label instead of replacing it.
  EXPECT_EQ(d.DescribeText(*label->Text), "{size=30}o");
  // A space follows in the paragraph mark's format except for the size.
  list->Levels[0].Follow = lfSpace;
  list->Levels[0].CharFormat[cpItalic] = 1;
  DocLists(doc).RenumberListLabels();
  // Italic belongs to the level, so it is switched off before the space, while the size code stays
  // in force across it.
  EXPECT_EQ(d.DescribeText(*label->Text), "{i}{size=30}o{/i} ");
}

// The text of the first paragraph's label for a bullet (U+F0B7 unless
// given) in a font.
std::u16string BulletLabel(int32_t font, const char16_t* bullet = u"\uF0B7") {
  // Builds a fresh document per call, so fonts and services set up by the caller are consulted
  // anew and no label from an earlier call is reused.
  TTestDoc d("x{par}");
  TDoc& doc = d.Doc();
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = 1;
  list->Levels[0].NumberType = ntBullet;
  list->Levels[0].LevelText = bullet;
  // With nothing following the label, the returned text is exactly the converted bullet.
  list->Levels[0].Follow = lfNothing;
  list->Levels[0].CharFormat[cpFont] = font;
  DocLists(doc).SetParList(0, list, 0);
  DocLists(doc).RenumberListLabels();
  TAutoListPar* label = GetListLabelPar(d.Par(0));
  // A missing label returns a text of its own, so it cannot be mistaken for an empty label in a
  // comparison.
  if (!label) return u"(none)";
  TParText shown(*label);
  return std::u16string(shown.Text);
}

TEST(ListLabels, SymbolFontBulletsShowAsBodyTextInThatFontDoes) {
  // Fonts answer from the font list: charset and availability.
  InstallModelObjectServices();
  // The usual bullet of the readers, U+F0B7, in a symbol font; a font
  // that is not installed is drawn in a substitute.
  // "Symbol" may resolve to an installed face that has the character at its
  // own code (OpenSymbol does, once the fonts' coverage is known): it is
  // shown as it is then; otherwise it takes the 8-bit code.
  const std::u16string symbol = BulletLabel(FindFontByName(u"Symbol", SYMBOL_CHARSET)->Handle);
  // Both results are accepted because they depend on the fonts of the machine. The 8-bit code is
  // the character less 0xF000: U+F0B7 becomes U+00B7.
  EXPECT_TRUE(symbol == u"\u00B7" || symbol == u"\uF0B7") << static_cast<int>(symbol.empty() ? 0 : symbol[0]);
  EXPECT_EQ(BulletLabel(FindFontByName(u"Kestrane No Such Face", DEFAULT_CHARSET)->Handle), u"\u00B7");
  const int32_t text = FindFontByName(u"DejaVu Sans", DEFAULT_CHARSET)->Handle;
  // No font coverage is known yet, so the installed text font keeps the character unchanged; the
  // block below repeats the call with a font manager alive and gets the other result.
  EXPECT_EQ(BulletLabel(text), u"\uF0B7");
  {
    // With the fonts' coverage known, an installed text font without the
    // character at its symbol-font code shows the 8-bit code too.
    TFontManager fonts;
    EXPECT_EQ(BulletLabel(text), u"\u00B7");
  }
  // Clears the default fonts and the services again, so that tests run later in the same process
  // do not inherit them.
  SetDefaultFormatFonts(0, 0);
  SetParObjectServices(nullptr);
}

TEST(ListLabels, BulletsOfTheOfficeSuitesBulletFontShowAsUnicodeCharacters) {
  // Lowered to its 8-bit code the suites' usual bullet U+F095 would be a
  // C1 control code: a missing-glyph box.  Symbol and Wingdings keep the
  // 8-bit codes that body text in them shows.
  TFakeParServices services;
  const int32_t symbol = FindFontByName(u"Symbol", SYMBOL_CHARSET)->Handle;
  const int32_t wingdings = FindFontByName(u"Wingdings", SYMBOL_CHARSET)->Handle;
  const int32_t starBats = FindFontByName(u"StarBats", SYMBOL_CHARSET)->Handle;
  const int32_t openSymbol = FindFontByName(u"OpenSymbol", DEFAULT_CHARSET)->Handle;
  const int32_t starSymbol = FindFontByName(u"Star Symbol", DEFAULT_CHARSET)->Handle;
  const int32_t other = FindFontByName(u"Kestrane No Such Face", DEFAULT_CHARSET)->Handle;
  // Declaring these fonts unavailable makes the results independent of what is installed on the
  // machine.
  services.UnavailableFonts = {symbol, wingdings, starBats, openSymbol, starSymbol, other};
  struct TCase {
    int32_t Font;
    const char16_t* Bullet;
    const char16_t* Shown;
  };
  // Conversion goes character by character. For an ordinary font U+F095 drops to 0x95, a C1
  // control code, and Windows-1252 has the bullet U+2022 there. 0x96 becomes the dash U+2013 in
  // the same way, while 0x81 has no character in that code page and stays U+0081. The three office
  // bullet fonts first use a mapping of their own, which turns U+F0B5 into the arrow U+2192.
  const TCase missing[] = {
      {starBats, u"\uF095", u"\u2022"},
      {openSymbol, u"\uF095", u"\u2022"},
      {starSymbol, u"\uF0B5", u"\u2192"},
      {openSymbol, u"\uF024\uF095", u"\u25A0\u2022"},
      // Codes without a known bullet, and other fonts, keep the 8-bit code;
      // text outside the symbol-font codes is left alone.
      {openSymbol, u"\uF0F0", u"\u00F0"},
      // ...except for C1 control codes, which a substitute draws as nothing:
      // the Windows Western character there.
      {other, u"\uF095", u"\u2022"},
      {other, u"\uF096\uF081", u"\u2013\u0081"},
      {symbol, u"\uF080", u"\u20AC"},
      {symbol, u"\uF0B7", u"\u00B7"},
      {wingdings, u"\uF0A7", u"\u00A7"},
      {openSymbol, u"\u2022", u"\u2022"},
  };
  for (const TCase& c : missing)
    EXPECT_EQ(BulletLabel(c.Font, c.Bullet), c.Shown) << c.Font << " " << static_cast<int>(c.Bullet[0]);
  // Installed, and even taken for a symbol font, it draws no 8-bit codes.
  services.UnavailableFonts = {};
  services.SymbolFonts = {openSymbol};
  EXPECT_EQ(BulletLabel(openSymbol, u"\uF095"), u"\u2022");
  // An installed symbol font draws its own C1 codes; a text font without
  // the character at its symbol-font code does not.
  services.SymbolFonts = {wingdings};
  // 0x95 is kept here, although the same code in an uninstalled font became U+2022 above.
  EXPECT_EQ(BulletLabel(wingdings, u"\uF095"), u"\u0095");
}

TEST(ListLabels, UnchangedLabelIsLeftAloneAndIndentsOrTextChangeIt) {
  TListDoc doc({0, 0});
  SetLevel(*doc.List, 0, {ntArabic, 1, "%0."});
  doc.Labels();
  TAutoListPar* label = GetListLabelPar(doc.Doc->Par(1));
  ASSERT_NE(label, nullptr);
  // Sets the state that follows a finished layout by hand: no layout wanted, label and paragraph
  // both laid out. Any flag that differs after renumbering was then changed by it.
  DocLists(doc.D()).ListLabelsNeedLayout = false;
  label->Flags |= pfLaidOut;
  doc.Doc->Par(1).Flags |= pfLaidOut;
  DocLists(doc.D()).RenumberListLabels();
  EXPECT_FALSE(DocLists(doc.D()).ListLabelsNeedLayout);
  EXPECT_TRUE(label->Flags & pfLaidOut);
  EXPECT_TRUE(doc.Doc->Par(1).Flags & pfLaidOut);

  // The number text stays "2." here; the changed indent alone must be enough for the label to lose
  // its laid-out flag.
  ParFormatSetProp(doc.Doc->Par(1).Format, ppLeftIndent, 720);
  DocLists(doc.D()).RenumberListLabels();
  EXPECT_TRUE(DocLists(doc.D()).ListLabelsNeedLayout);
  EXPECT_FALSE(label->Flags & pfLaidOut);
  // The label takes the paragraph's left indent into its own format, which is how an indent change
  // reaches it.
  EXPECT_EQ(ParFormatGetProp(label->Format, ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(label->Format, ppAlignment), 0);
}

TEST(ListLabels, PictureBulletIsOneCharacterScaledToTheFont) {
  TListDoc doc({0});
  doc.List->Simple = 1;
  SetLevel(*doc.List, 0, {ntBullet, 1, "o"});
  auto picture = std::make_shared<TPictureBullet>();
  // These bytes are no real picture. The scale is worked out from the stored height and the font
  // size, so nothing has to be decoded.
  picture->Data = {1, 2, 3};
  picture->Height = 240;  // 16 pixels
  doc.List->Levels[0].Picture = picture;
  doc.List->Levels[0].CharFormat[cpSize] = 48;  // 24 pt, 32 pixels
  DocLists(doc.D()).RenumberListLabels();
  TAutoListPar* label = GetListLabelPar(doc.Doc->Par(0));
  ASSERT_NE(label, nullptr);
  // The level text "o" is not shown beside the picture, otherwise the count would be 3.
  EXPECT_EQ(label->CharCount, 2);  // the picture and the tab
  // A 32 pixel font over a 16 pixel picture would be 200 percent; the expected scale is 85 percent
  // of that, 170.
  EXPECT_EQ(label->PictureScale, 170);
  // A fixed size wins over the label's font: 12 pt is 16 pixels.
  doc.List->Levels[0].PictureSize = 24;
  DocLists(doc.D()).RenumberListLabels();
  // PictureSize is in half points too: 24 is 12 pt or 16 pixels, the picture's own height, so 85
  // percent of 100 remains although the font is still 24 pt.
  EXPECT_EQ(label->PictureScale, 85);
}

// ---------------------------------------------------------------------------
// Definitions

TEST(AutoLists, NumberTextsOfEveryType) {
  struct TCase {
    int32_t Number;
    int32_t Type;
    const char16_t* Expected;
  };
  // Letters repeat one letter (n - 1) / 26 + 1 times: 28 gives B twice, 780 gives z 30 times, and
  // 781 would need 31, so it falls back to decimal. Roman numbers end at 3999 and are empty for 0.
  // Ordinals drop the sign, so -2 reads "2nd". Types without a number text give an empty string,
  // not the decimal number.
  const TCase cases[] = {
      {12, ntArabic, u"12"},
      {-3, ntArabic, u"-3"},
      {14, ntUpperRoman, u"XIV"},
      {3999, ntUpperRoman, u"MMMCMXCIX"},
      {4000, ntUpperRoman, u"4000"},
      {9, ntLowerRoman, u"ix"},
      {0, ntUpperRoman, u""},
      {28, ntUpperLetter, u"BB"},
      {780, ntLowerLetter, u"zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
      {781, ntLowerLetter, u"781"},
      {2, ntOrdinal, u"2nd"},
      {-2, ntOrdinal, u"2nd"},
      {3, ntCardinalText, u"Three"},
      {3, ntOrdinalText, u"Third"},
      {5, ntArabicLeadingZero, u"05"},
      {123, ntArabicLeadingZero, u"123"},
      {5, 8, u""},
      {5, 21, u""},
      {5, ntBullet, u""},
      {5, ntNone, u""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FormatListNumber(c.Number, c.Type, 9), std::u16string(c.Expected)) << c.Number << " " << c.Type;
}

TEST(AutoLists, StartNumbersFromFilesAreBounded) {
  EXPECT_EQ(BoundListStartNumber(-5), 0);
  EXPECT_EQ(BoundListStartNumber(7), 7);
  // The value is bounded while it still has 64 bits. Cut to 32 bits first, 2^40 would become 0 and
  // pass for a valid start.
  EXPECT_EQ(BoundListStartNumber(int64_t(1) << 40), MaxListStartNumber);
}

TEST(AutoLists, KindsAndLevelMapping) {
  auto list = NewAutoList();
  EXPECT_EQ(list->GetKind(), lkOutline);
  EXPECT_EQ(list->MapLevel(5), 5);
  list->Simple = 1;
  // A simple list maps any level to 0, so code that looks up a level's settings should go through
  // this mapping.
  EXPECT_EQ(list->MapLevel(5), 0);
  EXPECT_EQ(list->GetKind(), lkSimpleNumbered);
  list->Levels[0].NumberType = ntBullet;
  // The kind follows from the Simple flag and the type of level 0, so changing that one level
  // turns a numbered list into a bulleted one.
  EXPECT_EQ(list->GetKind(), lkSimpleBulleted);
  EXPECT_TRUE(list->HasNoNumberedLevel());
  list->Simple = 0;
  // Level 0 is still a bullet; clearing Simple brings the other levels back into the check, and
  // their default types are numbers.
  EXPECT_FALSE(list->HasNoNumberedLevel());  // levels 1 to 8 are numbers
}

TEST(AutoLists, EqualityComparesWhatTheModeAsks) {
  auto base = NewAutoList();
  SetLevel(*base, 0, {ntArabic, 1, "%0."});
  // The three flags are the expected results for mode 0, for ignoring start numbers, and for
  // comparing types only.
  struct TCase {
    const char* Name;
    void (*Change)(TAutoList&);
    bool Full, IgnoringStart, TypesOnly;
  };
  // A changed start matters to the full comparison alone. A changed text or a picture on one side
  // is overlooked just when types are compared, while a changed type or kind makes the lists
  // differ in all three modes.
  const TCase cases[] = {
      {"same", [](TAutoList&) {}, true, true, true},
      {"start", [](TAutoList& l) { l.Levels[0].StartNumber = 5; }, false, true, true},
      {"type", [](TAutoList& l) { l.Levels[3].NumberType = ntUpperRoman; }, false, false, false},
      {"text", [](TAutoList& l) { l.Levels[0].LevelText = u"-"; }, false, false, true},
      {"kind", [](TAutoList& l) { l.Simple = 1; }, false, false, false},
      {"reader texts are not compared", [](TAutoList& l) { l.Levels[0].ReaderText[0] = "x"; }, true, true, true},
      {"picture on one side", [](TAutoList& l) { l.Levels[0].Picture = std::make_shared<TPictureBullet>(); }, false,
       false, true},
  };
  for (const TCase& c : cases) {
    // Each case changes its own clone, so differences do not add up. The picture case assigns a
    // new pointer, which leaves the base list's level untouched.
    auto other = CloneAutoList(*base);
    c.Change(*other);
    EXPECT_EQ(AutoListsEqual(*base, *other, 0), c.Full) << c.Name;
    EXPECT_EQ(AutoListsEqual(*base, *other, aleIgnoreStart), c.IgnoringStart) << c.Name;
    EXPECT_EQ(AutoListsEqual(*base, *other, aleTypesOnly), c.TypesOnly) << c.Name;
  }
  // A simple list compares level 0 only.
  auto a = NewAutoList(), b = NewAutoList();
  a->Simple = b->Simple = 1;
  b->Levels[4].NumberType = ntLowerRoman;
  EXPECT_TRUE(AutoListsEqual(*a, *b, 0));
  // Pictures are the same when their bytes are.
  a->Levels[0].Picture = std::make_shared<TPictureBullet>(TPictureBullet{{1, 2}, 10, 10, 0});
  b->Levels[0].Picture = std::make_shared<TPictureBullet>(TPictureBullet{{1, 2}, 20, 20, 0});
  // The pictures differ in size, 10 against 20, and are separate objects, yet count as equal
  // because the bytes match.
  EXPECT_TRUE(AutoListsEqual(*a, *b, 0));
  b->Levels[0].Picture->Data.push_back(3);
  EXPECT_FALSE(AutoListsEqual(*a, *b, 0));
}

TEST(AutoLists, CopiesNeverLoseAPictureTheSourceStillUses) {
  TTempFolders folders;  // picture files made for the copy
  auto source = NewAutoList();
  source->Levels[2].Picture = std::make_shared<TPictureBullet>(TPictureBullet{{9, 8, 7}, 100, 100, 0});
  // A weak pointer watches the picture without keeping it alive, so it would expire if the copy's
  // destruction took the last owner away.
  std::weak_ptr<TPictureBullet> original = source->Levels[2].Picture;
  {
    auto copy = CloneAutoList(*source);  // shares the picture
    EXPECT_EQ(copy->Levels[2].Picture, source->Levels[2].Picture);
  }
  ASSERT_FALSE(original.expired());
  EXPECT_EQ(source->Levels[2].Picture->Data, (std::vector<uint8_t>{9, 8, 7}));

  // A copy for another document duplicates the picture.
  TTestDoc other("x");
  auto copy = NewAutoList();
  // Naming a document is what separates this from cloning: the pictures are rebuilt for that
  // document instead of being shared.
  copy->AssignToDoc(*source, &other.Doc());
  ASSERT_NE(copy->Levels[2].Picture, nullptr);
  EXPECT_NE(copy->Levels[2].Picture, source->Levels[2].Picture);
  EXPECT_EQ(copy->Levels[2].Picture->Data, source->Levels[2].Picture->Data);
  // The three bytes are no picture, so no shape could be made from them and the copy keeps the
  // bytes with shape 0.
  EXPECT_EQ(copy->Levels[2].Picture->Shape, 0u);
  // With the source gone, the copy must still own its bytes.
  source.reset();
  EXPECT_EQ(copy->Levels[2].Picture->Data.size(), 3u);
}

TEST(AutoLists, ACopyForAnotherDocumentRegistersItsOwnBulletShape) {
  TTempFolders folders;
  TTestDoc from("x"), to("y");
  const std::string png = RedPngBytes(4, 4);
  TPictureSource source;
  source.Bytes = png;
  TShape* shape = NewPictureShape(from.Doc(), source);
  auto bullet = std::make_shared<TPictureBullet>();
  // The bullet carries the same PNG bytes as the shape, which lets the second round below build a
  // shape from the bytes alone.
  bullet->Data.assign(png.begin(), png.end());
  bullet->Width = bullet->Height = 60;
  bullet->Shape = shape->Handle();
  TAutoList* list = DocLists(from.Doc()).AddAutoList(NewAutoList());
  list->Simple = 1;
  list->Levels[0].Picture = bullet;
  list->Levels[0].NumberType = ntBullet;

  // The same document shares the shape; another gets a copy of it, and a
  // bullet without a shape gets one made from its bytes.
  auto same = NewAutoList();
  same->AssignToDoc(*list, &from.Doc());
  EXPECT_EQ(same->Levels[0].Picture->Shape, shape->Handle());
  for (const bool withShape : {true, false}) {
    // The list holds this same bullet object, so changing it here changes the source of the next
    // copy. The first round copies an existing shape, the second has none to copy.
    bullet->Shape = withShape ? shape->Handle() : 0;
    auto copy = NewAutoList();
    const size_t shapes = DocObjects(to.Doc()).Shapes.size();
    copy->AssignToDoc(*list, &to.Doc());
    const TShape* made = TShape::FromHandle(copy->Levels[0].Picture->Shape);
    ASSERT_NE(made, nullptr) << withShape;
    EXPECT_NE(made, shape);
    EXPECT_EQ(made->Document, &to.Doc());
    // Each round adds one shape to the target document, so a copy neither reuses the shape of the
    // round before nor leaves a spare one behind.
    EXPECT_EQ(DocObjects(to.Doc()).Shapes.size(), shapes + 1);
    EXPECT_EQ(made->Picture->Kind, gkPng);
  }
  // Bytes that are no picture give no shape.
  bullet->Shape = 0;
  bullet->Data = {1, 2, 3};
  auto broken = NewAutoList();
  broken->AssignToDoc(*list, &to.Doc());
  // Copying still succeeds for bytes that cannot be read as a picture; callers have to expect a
  // bullet whose shape is 0.
  EXPECT_EQ(broken->Levels[0].Picture->Shape, 0u);
}

TEST(AutoLists, SavedListsComeBackByIndex) {
  TTestDoc d("x");
  TDoc& doc = d.Doc();
  TAutoList* a = DocLists(doc).AddAutoList(NewAutoList());
  TAutoList* b = DocLists(doc).AddAutoList(NewAutoList());
  a->Levels[0].StartNumber = 3;
  b->Simple = 1;
  // The snapshot is independent of the live lists: the changes made next do not reach it.
  auto saved = DocLists(doc).SaveAutoLists();
  a->Levels[0].StartNumber = 7;
  b->Simple = 0;
  DocLists(doc).RestoreAutoLists(std::move(saved));
  // The old pointers are read on purpose: restoring writes the saved settings back into the
  // existing list objects by index, so pointers and handles held elsewhere keep their meaning.
  EXPECT_EQ(a->Levels[0].StartNumber, 3);
  EXPECT_EQ(b->Simple, 1);
  EXPECT_EQ(DocLists(doc).AutoListCount(), 2);
}

TEST(AutoLists, LevelSamples) {
  TTestDoc d("x");
  auto list = NewAutoList();
  SetLevel(*list, 0, {ntUpperRoman, 2, "%0."});
  SetLevel(*list, 1, {ntLowerLetter, 1, "%0.%1)"});
  SetLevel(*list, 2, {ntArabic, 4, "%0-%1-%2", true});
  std::u16string text;
  std::vector<std::pair<std::u16string, int32_t>> numbers;
  DocLists(d.Doc()).ExpandLevelSample(*list, 1, text, &numbers);
  // A sample shows each level at its own start number: level 0 starts at 2 and gives II, level 1
  // starts at 1 and gives a.
  EXPECT_EQ(text, u"II.a)");
  ASSERT_EQ(numbers.size(), 2u);
  // Each pair is a number's text and its level. The level's own number comes first and the parent
  // after it, the reverse of their order in the text.
  EXPECT_EQ(numbers[0], (std::pair<std::u16string, int32_t>{u"a", 1}));
  EXPECT_EQ(numbers[1], (std::pair<std::u16string, int32_t>{u"II", 0}));
  DocLists(d.Doc()).ExpandLevelSample(*list, 2, text);
  // Level 2 is legal, so its parents II and a are shown in arabic as 2 and 1, followed by its own
  // start, 4.
  EXPECT_EQ(text, u"2-1-4");
  list->Simple = 1;
  DocLists(d.Doc()).ExpandLevelSample(*list, 2, text);
  // The text and the roman type come from level 0 once the list is simple, while the number 4 is
  // the start of the level asked for.
  EXPECT_EQ(text, u"IV.");
}

TEST(AutoLists, StyleListIndentsComeFromTheLevel) {
  auto list = NewAutoList();
  ParFormatSetProp(list->Levels[1].ParFormat, ppFirstIndent, -360);
  ParFormatSetProp(list->Levels[1].ParFormat, ppLeftIndent, 1080);
  int32_t first = 0, left = 0;
  // The level is found through the list's handle, as stored in a format, and the indents are
  // returned in the last two arguments. Handle 0 names no list and gives false.
  ASSERT_TRUE(ReadListLevelIndents(int32_t(list->Handle()), 1, first, left));
  EXPECT_EQ(first, -360);
  EXPECT_EQ(left, 1080);
  EXPECT_FALSE(ReadListLevelIndents(0, 1, first, left));
}

}  // namespace
