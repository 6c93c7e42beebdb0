/*
 * Checks the paragraph's text buffer and what is worked out from it: normalisation, conversion
 * between character indexes and byte offsets, lent plain texts, content queries and the division
 * into lines. The buffer mixes two-byte characters with nine-byte inline codes, and only some
 * codes count as characters, so many expected positions are sums of these sizes. TTestDoc turns a
 * description into paragraphs and Describe turns them back, which lets results be compared as
 * strings. Normalize does its work once and needs TextChanged after a direct edit of the buffer.
 * The lent texts and the text cache are global, so tests hand back what they take.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/model/formats/Sections.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Line.h"
#include "document/model/objects/ObjectHandles.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/FakeParServices.h"
#include "tests/support/TestSupport.h"

namespace {

struct TCase {
  const char* Before;
  const char* After;
};

// Only the first paragraph is normalised and described, so the cases hold a single paragraph each.
std::string Normalized(const char* description) {
  TTestDoc doc(description);
  doc.Par(0).Normalize();
  return doc.Describe(0);
}

// The returned string is built before the local TParText is destroyed, so the result does not
// depend on the lent buffer.
std::u16string PlainText(TPar& par) {
  TParText text(par);
  return std::u16string(text.Text);
}

// ---------------------------------------------------------------------------
// Normalisation

TEST(ParNormalize, RemovesFormatCodesThatChangeNothing) {
  // The cases with {nopar} have no paragraph mark and no text. There one format code survives, and
  // of {size=20}{i} it is the first.
  const TCase cases[] = {
      {"{b}{/b}{b}x", "{b}x"},         // on, off, on: one code stays
      {"{b}{/b}x", "x"},               // on then off cancel
      {"{b}{b}x", "{b}x"},             // a repeated value
      {"{size=24}x", "x"},             // the default value
      {"{size=20}{size=24}x", "x"},    // back to the value in effect
      {"{b}x{/b}{b}y", "{b}xy"},       // off and on between two runs
      {"{b}x{/b}y", "{b}x{/b}y"},      // a real change stays
      {"{b}{i}{/b}x", "{i}x"},         // other properties are kept apart
      {"{b}x{tab}{/b}{b}y", "{b}x{tab}y"},  // an object ends the run like text
      {"{b}{<f:1}{/b}x{>f}", "{<f}x{>f}"},  // field marks are not characters
      {"x{par}{b}", "x"},              // a code behind the paragraph mark
      {"x{par}{b}{i}", "x"},
      {"{size=20}{nopar}", "{size=20}{nopar}"},  // a lone code in an empty paragraph stays
      {"{size=20}{i}{nopar}", "{size=20}{nopar}"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Normalized(c.Before), c.After) << c.Before;
}

TEST(ParNormalize, PutsFieldMarksBeforeTheFormatCodesAtTheirPlace) {
  // Moving a mark over format codes changes the format of no character, since marks are not
  // characters. In the third case {>f} steps before {i}, so italic begins behind the field and z
  // still gets it.
  const TCase cases[] = {
      {"{b}{i}{<f:1}x{>f}", "{<f}{b}{i}x{>f}"},
      {"x{b}{<f:1}y{>f}", "x{<f}{b}y{>f}"},
      {"x{<f:1}y{i}{>f}z", "x{<f}y{>f}{i}z"},
      // Marks never pass text or objects.
      {"x{<f:1}y{>f}", "x{<f}y{>f}"},
      {"{<f:1}x{tab}{>f}", "{<f}x{tab}{>f}"},
      // Longer runs of text between them (read several characters at a time).
      {"abcdefghi{b}{<f:1}jklmnopq{>f}", "abcdefghi{<f}{b}jklmnopq{>f}"},
      {"abcde{b}{<f:1}fghijkl{i}{>f}mnopqrs{/b}{/i}{<g:1}tuvwxyzab{>g}",
       "abcde{<f}{b}fghijkl{>f}{i}mnopqrs{<g}{/b}{/i}tuvwxyzab{>g}"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Normalized(c.Before), c.After) << c.Before;
}

TEST(ParNormalize, OrdersTheMarksOfNotesBookmarksAndIndexEntries) {
  // In the first case both note rules act: {<nr} moves ahead of {<bm} and {>bm} ahead of {>nr}, so
  // the bookmark ends up wholly inside the note field. The starts {<nr} and {<nb} keep their
  // order, because a note body's start passes ends, not starts.
  const TCase cases[] = {
      // A note field's start passes the start of another field; the end of
      // another field passes a note field's end.
      {"{<bm:1}{<nr:3}x{>nr}{>bm}", "{<nr}{<bm}x{>bm}{>nr}"},
      {"{<bm:1}{b}{<nr:3}x{>nr}{>bm}", "{<nr}{<bm}{b}x{>bm}{>nr}"},
      // A note body's start passes the end of a bookmark or index entry.
      {"a{<bm:1}b{>bm}{<nb:2}c{>nb}", "a{<bm}b{<nb}{>bm}c{>nb}"},
      {"a{<x:0:4}b{>x}{<nb:2}c{>nb}", "a{<x}b{<nb}{>x}c{>nb}"},
      // An index entry's end passes the marks of other fields, never its own
      // start.
      {"{<x:0:4}{<bm:1}{>x}x{>bm}", "{<x}{>x}{<bm}x{>bm}"},
      {"a{<x:0:4}{>x}", "a{<x}{>x}"},
      // Other marks keep their order.
      {"{<a:1}{<b:1}x{>a}{>b}", "{<a}{<b}x{>a}{>b}"},
      {"{<nr:3}{<nb:2}x{>nb}{>nr}", "{<nr}{<nb}x{>nb}{>nr}"},
      {"{<h:0:88}{<bm:1}x{>bm}{>h}", "{<h}{<bm}x{>bm}{>h}"},
  };
  for (const TCase& c : cases) EXPECT_EQ(Normalized(c.Before), c.After) << c.Before;
}

TEST(ParNormalize, IndexEntryEndNeverPassesAnObject) {
  // The value of an object code may equal the handle of some field; the end
  // mark must not read it as one.
  TTestDoc doc("{<other:1}{>other}");
  const std::string other = std::to_string(doc.Field("other").Handle());
  int n = 0;
  for (const std::string& object : {"{shape=" + other + "}", "{sect=" + other + "}", std::string("{tab}")}) {
    TPar& par = *DocCore(doc.Doc()).NewPar();
    // Each round uses a field name of its own (x1, x2, x3), so the three paragraphs do not share a
    // field.
    const std::string x = "x" + std::to_string(++n);
    // The items are written straight into the buffer, so the character count that AppendItems
    // returns has to be stored by hand.
    par.CharCount = doc.AppendItems(*par.Text, "{<" + x + ":0:4}a" + object + "{>" + x + "}");
    DocCore(doc.Doc()).Pars->Add(&par);
    const int index = doc.ParCount() - 1;
    // The description taken before Normalize is the expected result: the end mark has an object in
    // front of it and must stay where it is.
    const std::string before = doc.Describe(index);
    par.Normalize();
    EXPECT_EQ(doc.Describe(index), before) << object;
  }
}

TEST(ParNormalize, RecomputesTheFlags) {
  TFakeParServices services;
  // The fake decides what the numbers in the cases mean: font 5 is a symbol font and shape 9 a
  // horizontal rule, so shape 7 counts as a picture.
  services.SymbolFonts = {5};
  services.Rules = {9};
  struct TFlagCase {
    const char* Text;
    // Holds only the bits that Normalize derives from the text; the bits that survive from before
    // are added in the comparison.
    uint32_t Flags;
  } cases[] = {
      {"plain", 0},
      {"a{page}b", pfHasBreak},
      {"a{col}b", pfHasBreak},
      {"a{sect}", pfHasBreak},
      {"a{br}b", 0},
      {"{offset=3}up", pfRaisedText},
      {"{font=5}x", pfSymbolFont},
      {"{shape=7}", pfPicture},
      {"{shape=9}", pfHorizontalRule},
      {"{<s:0:57}x{>s}", pfSymbolFont | pfProgramText | pfFieldMarks},
      {"{<h:0:88}x{>h}", pfProgramText | pfFieldMarks},
      {"{<n:3}x{>n}", pfProgramText | pfFieldMarks},
      {"{<n:4}1{>n}", pfProgramText | pfFieldMarks},
      {"{<bm:1}x{>bm}", pfFieldMarks},
      {"{<d:8}W{>d}ord", pfDropCap | pfProgramText | pfFieldMarks},
      {"a{<d:8}W{>d}", pfFieldMarks},
  };
  for (const TFlagCase& c : cases) {
    TTestDoc doc(c.Text);
    TPar& par = doc.Par(0);
    // The flags are preset to show which ones Normalize leaves alone. pfWordList is missing from
    // the expected value, so a word list counts as out of date afterwards; the other preset bits
    // stay.
    par.Flags = pfListLabel | pfWrapsShape | pfWordList | 0x4000 | 0x10000;
    par.Normalize();
    EXPECT_EQ(par.Flags, c.Flags | pfNormalized | pfListLabel | pfWrapsShape | 0x4000 | 0x10000) << c.Text;
  }
}

TEST(ParNormalize, RunsOnceUntilTheTextChanges) {
  TTestDoc doc("{b}{/b}x");
  TPar& par = doc.Par(0);
  par.Normalize();
  // Appending a code clears pfNormalized by itself, so the next Normalize does its work again.
  par.AppendCode(cpBold, 1);
  par.AppendCode(cpBold, 1);
  EXPECT_FALSE(par.Flags & pfNormalized);
  par.Normalize();
  // The two new codes stand after the paragraph mark: both go.
  EXPECT_EQ(doc.Describe(0), "x");
  const int32_t length = par.Text->Length();
  par.Flags |= pfNormalized;
  // Writing to the buffer directly does not clear the flag set just above. Normalize therefore
  // returns without work and the nine bytes behind the paragraph mark stay, though the same code
  // was removed earlier.
  par.Text->AppendBytes("\0\0\2\1\0\0\0\1\0", InlineCodeSize);
  par.Normalize();
  EXPECT_EQ(par.Text->Length(), length + InlineCodeSize);
}

TEST(ParNormalize, TellsShapesWhereTheyStand) {
  TFakeParServices services;
  TTestDoc doc("ab{shape=7}c{<a:7}d{>a}");
  // The second shape does not stand in the text as a code: it is attached to the field, and is
  // reported at the field's place together with the field.
  doc.Field("a").Object = 12;
  TPar& par = doc.Par(0);
  par.Normalize();
  ASSERT_EQ(services.Placed.size(), 2u);
  // The characters are a, b, shape, c, d, so the inline shape stands at 2. The start mark of the
  // field takes no index, which puts the second shape at 4.
  EXPECT_EQ(services.Placed[0], std::make_tuple(7u, &par, 2, static_cast<TField*>(nullptr)));
  EXPECT_EQ(services.Placed[1], std::make_tuple(12u, &par, 4, &doc.Field("a")));
  // The inline one is listed too, so that freeing the paragraph can tell
  // it that it stands nowhere.
  ASSERT_NE(par.FloatingShapes, nullptr);
  ASSERT_EQ(par.FloatingShapes->Count(), 2);
  EXPECT_EQ(par.FloatingShapes->IntItem(0), 7);
  EXPECT_EQ(par.FloatingShapes->IntItem(1), 12);
  EXPECT_TRUE(par.Flags & pfAnchors);
  // Normalising again starts the list afresh.
  par.TextChanged();
  // Without TextChanged this call would do nothing. With it the two shapes are listed anew, and a
  // count of 4 would mean the old entries had been kept.
  par.Normalize();
  EXPECT_EQ(par.FloatingShapes->Count(), 2);
}

TEST(ParNormalize, NotesDocumentsThatUseAnUnavailableFont) {
  TFakeParServices services;
  services.UnavailableFonts = {3};
  const struct {
    const char* Text;
    bool Noted;
  } cases[] = {
      {"{font=3}x", true},
      {"{font=3}{font=4}x", false},  // replaced before any text
      {"{font=3}{tab}x", false},     // an object comes first
      {"{font=4}x", false},
  };
  for (const auto& c : cases) {
    // The fake lives through the whole loop, so uses recorded by the case before must be removed
    // first.
    services.FontUses.clear();
    TTestDoc doc(c.Text);
    doc.Par(0).Normalize();
    if (c.Noted) {
      ASSERT_EQ(services.FontUses.size(), 1u) << c.Text;
      // A use is recorded as the font together with the serial of the document, not of the
      // paragraph.
      EXPECT_EQ(services.FontUses[0], std::make_pair(3, DocState(doc.Doc()).Serial));
    } else {
      EXPECT_TRUE(services.FontUses.empty()) << c.Text;
    }
  }
}

// ---------------------------------------------------------------------------
// Codes, characters and offsets

TEST(ParCodes, EveryKindRoundTripsThroughTheBuffer) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TPar& par = *DocCore(doc).GetPar(0);
  const int32_t values[] = {0, 1, -1, 0x7FFFFFFF, INT32_MIN, 0x12345678};
  int32_t chars = 0;
  // Goes through the code bytes from 0 to icFieldEnd, so format codes, objects and field marks are
  // covered alike.
  for (int code = 0; code <= icFieldEnd; ++code) {
    // A special character needs a valid kind as its value, because it is read back as text below.
    // The other codes take the extreme values in turn, so a sign or a byte lost in storage would
    // show.
    const int32_t value = code == icSpecialChar ? chTab : values[code % 6];
    const int32_t offset = par.Text->Length();
    par.AppendCode(static_cast<uint8_t>(code), value);
    // The codes from icSpecialChar to icShape take one character each. There are five of them,
    // which matches the five characters expected at the end.
    if (code >= icSpecialChar && code <= icShape) ++chars;
    EXPECT_EQ(par.CharCount, chars) << code;
    const uint8_t* p = par.Text->Data() + offset;
    ASSERT_EQ(par.Text->Length(), offset + InlineCodeSize);
    // 0, 0, code, value (little-endian), 1, 0.
    uint8_t expected[InlineCodeSize] = {0, 0, static_cast<uint8_t>(code), 0, 0, 0, 0, 1, 0};
    std::memcpy(expected + 3, &value, 4);
    EXPECT_EQ(std::memcmp(p, expected, InlineCodeSize), 0) << code;
    EXPECT_TRUE(IsCodeAt(p));
    // CodeEndsAt takes the position just behind the code, not that of its last byte.
    EXPECT_TRUE(CodeEndsAt(p + InlineCodeSize));
    EXPECT_EQ(CodeAt(p), code);
    EXPECT_EQ(CodeValueAt(p), value);
  }
  // Objects read as their characters, everything else as nothing.
  EXPECT_EQ(PlainText(par), std::u16string({chTab, chSectionBreak, chCellEnd, chRowEnd, chShape}));
}

TEST(ParCodes, DescribedParagraphsRoundTrip) {
  const std::string description =
      "[left=720 align=3]{font=2}{size=20}{b}{i}{strike}{dstrike}{ul=3}{ulcolor=0xFF}{cstyle=4}{smallcaps}{caps}"
      "{shadow}{outline}{emboss}{engrave}{color=0x123456}{highlight=0xFFFF}{script=1}{scale=90}{spacing=-20}"
      "{offset=-3}{kern=16}{lang=1031}x\\{y\\}\\\\\\[\\u0003\n"
      "{col}{br}{page}{tab}{nbsp}{nbhy}{opthy}{noteref}{shape=4}{<f:0:37}{>f}{code:23=17}{code:30=-2}{par}{>g:1}\n"
      "[table=1]cell{cell}\n"
      "[table=1]{row:r1}\n"
      "[before=-20 shading=0xFF]end{sect=3}\n"
      "{nopar}";
  TTestDoc doc(description);
  std::string expected = description;
  // Describe writes a field mark with its name alone, so the kinds given when the fields were
  // created are cut from the expected text.
  for (const char* kind : {":0:37", ":1"}) expected.erase(expected.find(kind), std::strlen(kind));
  EXPECT_EQ(doc.DescribeAll(), expected);
  // The text is x, {, y, }, a backslash, [ and U+0003, seven characters, and the paragraph mark
  // makes eight. The format codes in front add nothing.
  EXPECT_EQ(doc.Par(0).CharCount, 8);
  // Nine objects from {col} to {shape=4}, then {code:23=17}, which is a special character given by
  // number, and {par} make eleven. The field marks and {code:30=-2} count nothing.
  EXPECT_EQ(doc.Par(1).CharCount, 11);
  // A row end stores the handle of its row as the code's value, and FromHandle leads from it back
  // to the row object.
  EXPECT_EQ(&doc.Row("r1"), TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(doc.Par(3).Text->Data()))));
}

TEST(ParCodes, CharactersAndOffsetsSkipFormatCodesAndFieldMarks) {
  // a(0) b(2) {b}(4) c(13) {<f}(15) {tab}(24) d(33) {>f}(35) {par}(44)
  TTestDoc doc("ab{b}c{<f:1}{tab}d{>f}");
  TPar& par = doc.Par(0);
  EXPECT_EQ(par.CharCount, 6);
  EXPECT_EQ(PlainText(par), u"abc\td\x02");
  // Offset is where the character itself begins, behind the codes in front of it: b ends at 4, {b}
  // takes nine bytes, so c stands at 13. Indexes out of range are clamped by the two offset
  // functions but give 0 from GetChar, so a caller can tell them apart only by the character.
  const struct {
    int32_t Index, Offset, After;
    char16_t Char;
  } cases[] = {
      {0, 0, 2, u'a'},     {1, 2, 4, u'b'},    {2, 13, 15, u'c'},  {3, 24, 33, chTab},
      {4, 33, 35, u'd'},   {5, 44, 53, chParMark},
      {-5, 0, 2, 0},       // before the start: the first character
      {6, 44, 53, 0},      // past the end: the last character
      {1000, 44, 53, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(par.CharToOffset(c.Index), c.Offset) << c.Index;
    EXPECT_EQ(par.OffsetAfterChar(c.Index), c.After) << c.Index;
    EXPECT_EQ(par.GetChar(c.Index), c.Char) << c.Index;
  }
  EXPECT_EQ(DocCore(doc.Doc()).GetParChar(0, 3), chTab);
  EXPECT_EQ(DocCore(doc.Doc()).GetParLength(0), 6);
  // The layout's cached text answers the same, and a change of the text
  // is seen at once.
  CacheParText(&par);
  for (const auto& c : cases) EXPECT_EQ(par.GetChar(c.Index), c.Char) << "cached " << c.Index;
  // The text goes behind the paragraph mark, which has index 5, so the new character gets index 6.
  // An answer from the old cached text would be 0.
  par.AppendText(u"e");
  EXPECT_EQ(par.GetChar(6), u'e');
  CacheParText(&par);
  EXPECT_EQ(par.GetChar(6), u'e');
  EXPECT_EQ(par.GetChar(7), 0);
  ClearParTextCache();
}

// The one-walk forms answer what the separate walks answer, for every pair
// of places of a paragraph with format codes, field marks and an object.
TEST(ParCodes, OneWalkOffsetsAndFormatsMatchTheSeparateWalks) {
  TTestDoc doc("{b}ab{i}c{<f:1}{/b}{tab}d{>f}{ul=1}e");
  TPar& par = doc.Par(0);
  // The loops start two before the first character and end two past the count, so clamped indexes
  // and pairs with the larger index first are tried as well.
  for (int32_t a = -2; a <= par.CharCount + 2; ++a)
    for (int32_t b = -2; b <= par.CharCount + 2; ++b) {
      // No offset is ever -7, so an output that is not written would be noticed.
      int32_t first = -7, second = -7;
      par.CharsToOffsets(a, b, first, second);
      EXPECT_EQ(first, par.CharToOffset(a)) << a << " " << b;
      EXPECT_EQ(second, par.CharToOffset(b)) << a << " " << b;
    }
  const TMemory& text = *par.Text;
  std::vector<int32_t> bytes;  // every item boundary, the end and one byte inside an item
  for (int32_t at = 0; at < text.Length(); at += ItemSizeAt(text.Data() + at)) bytes.push_back(at);
  bytes.push_back(text.Length());
  bytes.push_back(text.Length() + 5);
  // Byte 3 lies inside the first {b}, which fills bytes 0 to 8.
  bytes.push_back(3);
  for (int32_t a : bytes)
    for (int32_t b : bytes) {
      // The byte forms are asked only for ordered pairs, unlike CharsToOffsets above.
      if (a > b) continue;
      TCharFormat atA{}, atB{};
      CharFormatsAtBytes(text, a, b, atA, atB);
      EXPECT_TRUE(CharFormatsEqual(atA, CharFormatAtByte(text, a))) << a << " " << b;
      EXPECT_TRUE(CharFormatsEqual(atB, CharFormatAtByte(text, b))) << a << " " << b;
      if (a == 3) continue;  // inside an item: no place to go on from
      // Carries the format known at a on to b by reading only what lies between, and must agree
      // with a walk from the start of the text.
      EXPECT_TRUE(CharFormatsEqual(FollowCharFormat(text, CharFormatAtByte(text, a), a, b), CharFormatAtByte(text, b)))
          << a << " " << b;
    }
}

TEST(ParCodes, InsertingAtACharacterOffset) {
  TTestDoc doc("abc");
  TPar& par = doc.Par(0);
  // Here b stands at offset 2, so the code fills bytes 2 to 10 and b moves to 11. The next line
  // looks up its offset in the changed buffer and gets 13, just behind b.
  InsertFormatCode(*par.Text, par.CharToOffset(1), cpBold, 1);
  InsertFormatCode(*par.Text, par.OffsetAfterChar(1), cpBold, 0);
  InsertFormatCode(*par.Text, 0, cpItalic, 1);
  // The codes went into the buffer without the paragraph's knowledge, so it has to be told before
  // it is used further.
  par.TextChanged();
  EXPECT_EQ(doc.Describe(0), "{i}a{b}b{/b}c");
  // The {i} code (9 bytes), a (2) and {b} (9) stand before b: 20.
  EXPECT_EQ(par.CharToOffset(1), 20);
  EXPECT_EQ(PlainText(par), u"abc\x02");
}

TEST(ParCodes, OneParagraphMark) {
  TTestDoc doc("");
  TPar& par = doc.Par(0);
  // An empty paragraph still holds its mark, which is one inline code of nine bytes and counts as
  // one character.
  EXPECT_EQ(par.Text->Length(), 9);
  EXPECT_EQ(par.CharCount, 1);
  EXPECT_EQ(PlainText(par), u"\x02");
}

TEST(ParCodes, TextNeverHoldsTheEdgesOfACode) {
  // U+0000 and U+0001 would read as the start and end of an inline code:
  // the paragraph keeps the rest of the text and its mark.
  TTestDoc doc("{nopar}");
  TPar& par = doc.Par(0);
  const char16_t text[] = {u'a', 0, u'b', 1, u'c', 1, 0};
  // The length is passed explicitly because the text contains zeros, at which a terminated string
  // would end. Of the seven characters a, b and c are kept, and the mark brings the count to 4.
  par.AppendText(std::u16string_view(text, 7));
  par.AppendCode(icSpecialChar, chParMark);
  EXPECT_TRUE(par.CheckText());
  EXPECT_EQ(par.CharCount, 4);
  EXPECT_EQ(PlainText(par), u"abc\x02");
  EXPECT_EQ(GetParEndChar(par), chParMark);
  par.Normalize();
  EXPECT_EQ(doc.Describe(0), "abc");
}

TEST(ParCodes, TheBufferCheckFindsDamage) {
  // Apart from the case about the count itself, the counts fit the damaged bytes. The case with
  // the unknown code has 1, for instance, because only "a" is a character there, so the failure
  // comes from the damage named beside it.
  const struct {
    const char* Bytes;
    int Length;
    int32_t Count;
    bool Valid;
  } cases[] = {
      {"a\0\0\0\x17\x02\0\0\0\1\0", 11, 2, true},   // "a" and a paragraph mark
      {"a\0\0\0\x17\x02\0\0\0\1\0", 11, 1, false},  // count wrong
      {"a\0\1\0", 4, 2, false},                     // U+0001 as text
      {"a\0\0\0\x17\x02\0", 7, 2, false},           // code cut short
      {"a\0\0\0\x40\x02\0\0\0\1\0", 11, 1, false},  // unknown code byte
      {"a\0\0\0\x17\x02\0\0\0\2\0", 11, 2, false},  // no trailing 1
      {"a\0b", 3, 1, false},                        // half a character
  };
  for (const auto& c : cases) {
    TTestDoc doc("{nopar}");
    TPar& par = doc.Par(0);
    // The bytes and the count are set directly, because the append functions would not produce
    // such a buffer.
    par.Text->SetLength(0);
    par.Text->AppendBytes(c.Bytes, c.Length);
    par.CharCount = c.Count;
    EXPECT_EQ(par.CheckText(), c.Valid) << c.Length << " " << c.Count;
  }
}

TEST(ParCodes, TheLastCharacterOfAParagraph) {
  // Field marks and format codes behind the last character are passed over, and an object is
  // returned as its own character. A paragraph without characters gives 0, even when it holds a
  // format code.
  const struct {
    const char* Text;
    char16_t End;
  } cases[] = {
      {"text", chParMark},           {"a{sect}", chSectionBreak}, {"x{cell}", chCellEnd},
      {"{row}", chRowEnd},           {"a{par}{>b:1}", chParMark}, {"a{par}{b}{i}", chParMark},
      {"ab{nopar}", u'b'},           {"{shape}{nopar}", chShape}, {"a{br}{nopar}", chLineBreak},
      {"{nopar}", 0},                {"{b}{nopar}", 0},
  };
  for (const auto& c : cases) {
    TTestDoc doc(c.Text);
    EXPECT_EQ(GetParEndChar(doc.Par(0)), c.End) << c.Text;
  }
}

TEST(ParCodes, UnicodeCharactersMapToSpecialKinds) {
  // A kind of 0 means that the character stays ordinary text. That holds for the hyphen U+2010 and
  // for 13 as well, while the non-breaking hyphen U+2011 has a special kind.
  const struct {
    char16_t In, Kind;
  } cases[] = {{9, chTab},
               {11, chLineBreak},
               {12, chPageBreak},
               {15, chColumnBreak},
               {16, chNonBreakingHyphen},
               {0x2011, chNonBreakingHyphen},
               {31, chOptionalHyphen},
               {0xAD, chOptionalHyphen},
               {0xA0, chNonBreakingSpace},
               {u'a', 0},
               {0x2010, 0},
               {13, 0}};
  for (const auto& c : cases) EXPECT_EQ(SpecialKindOfChar(c.In), c.Kind) << int(c.In);
}

// ---------------------------------------------------------------------------
// Plain-text ring

TEST(ParText, LentBuffersStayValidUntilReleased) {
  TTestDoc doc("one\ntwo");
  // The checks count from this base, so texts still lent from elsewhere do not disturb them.
  const int base = ParTextInUse();
  const char16_t* a = doc.Par(0).GetText();
  const char16_t* b = doc.Par(0).GetText();
  // Two texts of one paragraph lie in separate buffers, so the second call does not overwrite the
  // first.
  EXPECT_NE(a, b);
  const char16_t* c = doc.Par(1).GetText();
  EXPECT_EQ(ParTextInUse(), base + 3);
  EXPECT_EQ(std::u16string(a), u"one\x02");
  EXPECT_EQ(std::u16string(b), u"one\x02");
  EXPECT_EQ(std::u16string(c), u"two\x02");
  // A release names no buffer, so there has to be exactly one for each GetText.
  ReleaseParText();
  ReleaseParText();
  ReleaseParText();
  EXPECT_EQ(ParTextInUse(), base);
  // A released buffer is lent again.
  EXPECT_EQ(doc.Par(1).GetText(), a);
  ReleaseParText();
  // A release without a text lent leaves the counter at zero (debug builds
  // assert).
  while (ParTextInUse() > 0) ReleaseParText();
  // Counts the assertion of the surplus release, so that the test can go on after it.
  TCountedAssertions assertions;
  ReleaseParText();
  EXPECT_EQ(assertions.Count(), TCountedAssertions::Expected(1));
  EXPECT_EQ(ParTextInUse(), 0);
  EXPECT_NE(doc.Par(0).GetText(), nullptr);
  // The counter goes from 0 to 1. Had the surplus release taken it below zero, it would stand at 0
  // here with a buffer lent.
  EXPECT_EQ(ParTextInUse(), 1);
  ReleaseParText();
}

// Texts lent from the cache take no ring buffer; texts of other
// paragraphs lent while several cached ones are out still get buffers of
// their own.
TEST(ParText, OtherParagraphsStillGetBuffersWhileCachedTextsAreLent) {
  TTestDoc doc("cached\nalpha\nbeta");
  while (ParTextInUse() > 0) ReleaseParText();
  CacheParText(&doc.Par(0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(std::u16string(doc.Par(0).GetText()), u"cached\x02");
  const char16_t* a = doc.Par(1).GetText();
  const char16_t* b = doc.Par(2).GetText();
  EXPECT_EQ(std::u16string(a), u"alpha\x02");
  EXPECT_EQ(std::u16string(b), u"beta\x02");
  // Cached texts count as lent although they use no ring buffer: five of them and two from the
  // ring make 7. They need a release just like the others.
  EXPECT_EQ(ParTextInUse(), 7);
  while (ParTextInUse() > 0) ReleaseParText();
  ClearParTextCache();
}

TEST(ParText, TheLayoutsCurrentParagraphIsServedFromItsCache) {
  TTestDoc doc("cached\nother");
  TPar& par = doc.Par(0);
  CacheParText(&par);
  const int base = ParTextInUse();
  const char16_t* a = par.GetText();
  const char16_t* b = par.GetText();
  // Unlike texts from the ring, both pointers are the same here, since they lead into the one
  // cached text.
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::u16string(a), u"cached\x02");
  EXPECT_EQ(ParTextInUse(), base + 2);
  ReleaseParText();
  ReleaseParText();
  // A change of the text forgets the cache.
  par.AppendText(u"!");
  EXPECT_EQ(CachedTextPar(), nullptr);
  // The text is read anew from the buffer, where the appended character stands behind the
  // paragraph mark.
  EXPECT_EQ(PlainText(par), u"cached\x02!");
  CacheParText(&doc.Par(1));
  EXPECT_EQ(CachedTextPar(), &doc.Par(1));
}

TEST(ParText, DestroyingTheCachedParagraphForgetsTheCache) {
  {
    // The inner braces destroy the document, and its paragraph with it, before the check. A cache
    // that still named the paragraph would hold a dangling pointer.
    TTestDoc doc("gone");
    CacheParText(&doc.Par(0));
  }
  EXPECT_EQ(CachedTextPar(), nullptr);
}

// ---------------------------------------------------------------------------
// Queries

TEST(ParQueries, BreaksNotesAndEndingSections) {
  // A section of no document: the paragraphs only carry its handle.
  TSection sectionObject(nullptr);
  TSection* section = &sectionObject;
  const std::string h = std::to_string(section->Handle());
  // A section break counts as a break only when the caller asks for sections too. GetEndingSection
  // finds it behind field marks, but not behind a format code, so the case with {b} has a break
  // and no ending section.
  const struct {
    std::string Text;
    bool Break, BreakOrSection, Note;
    bool Section;
  } cases[] = {
      {"plain", false, false, false, false},
      {"a{page}b", true, true, false, false},
      {"a{col}b", true, true, false, false},
      {"a{br}b", false, false, false, false},
      {"a{sect=" + h + "}", false, true, false, true},
      {"{sect=" + h + "}{>f:1}{>g:1}", false, true, false, true},
      {"{sect=" + h + "}{b}{nopar}", false, true, false, false},
      {"a{noteref}b", false, false, true, false},
  };
  for (const auto& c : cases) {
    TTestDoc doc(c.Text);
    TPar& par = doc.Par(0);
    EXPECT_EQ(par.HasPageOrColumnBreak(false), c.Break) << c.Text;
    EXPECT_EQ(par.HasPageOrColumnBreak(true), c.BreakOrSection) << c.Text;
    EXPECT_EQ(par.HasNoteReference(), c.Note) << c.Text;
    EXPECT_EQ(par.GetEndingSection(), c.Section ? section : nullptr) << c.Text;
  }
}

TEST(ParQueries, LeadingBreaks) {
  TTestDoc doc("{page}{b}{col}x\n{page}");
  // N is the number of leading characters that have to be breaks, and the {b} between them is not
  // counted. With N = 3 the first paragraph reaches x, and with N = 2 the second reaches its
  // paragraph mark, so both fail. N = 0 asks for nothing and holds.
  const struct {
    int Par, N;
    bool Only;
  } cases[] = {{0, 0, true}, {0, 1, true}, {0, 2, true}, {0, 3, false}, {1, 1, true}, {1, 2, false}, {1, 3, false}};
  for (const auto& c : cases) EXPECT_EQ(doc.Par(c.Par).StartsWithBreaksOnly(c.N), c.Only) << c.Par << " " << c.N;
}

TEST(ParQueries, IndexInTheDocument) {
  TTestDoc doc("a\nb\nc");
  TPar& c = doc.Par(2);
  EXPECT_EQ(c.GetIndex(), 2);
  // The cached index is checked before it is used.
  std::unique_ptr<TPar> a(&doc.Par(0));
  // Delete only takes the paragraph off the list; it is still used below, and the unique_ptr frees
  // it. The paragraph c moves from 2 to 1 while its cached Index still says 2.
  DocCore(doc.Doc()).Pars->Delete(0);
  EXPECT_EQ(c.GetIndex(), 1);
  EXPECT_EQ(c.Index, 1);
  // A paragraph that is no longer in the list gets -1, not its former index.
  EXPECT_EQ(a->GetIndex(), -1);
}

TEST(ParQueries, TheStyleOfAParagraph) {
  TTestDoc doc("a\n[p15=1]b\n[p15=99]c");
  TStyleList& styles = *DocFormats(doc.Doc()).Styles;
  while (styles.Count() < 2) styles.AddStyle();
  EXPECT_EQ(doc.Par(0).GetStyle(), styles.Style(0));
  EXPECT_EQ(doc.Par(1).GetStyle(), styles.Style(1));
  // Index 99 lies past the end of the style list, and the answer is null, not a default style.
  EXPECT_EQ(doc.Par(2).GetStyle(), nullptr);
  // A paragraph without a document has no style list to look in, and gives null too.
  TPar loose(nullptr);
  EXPECT_EQ(loose.GetStyle(), nullptr);
}

TEST(ParQueries, SymbolFontCharacters) {
  TFakeParServices services;
  services.SymbolFonts = {5};
  TTestDoc doc(
      "a{font=5}bc{font=6}d{<s:0:57}e{font=5}f{font=6}g{>s}h\n"
      "{font=5}x{tab}y\n"
      "plain");
  TList* chars = doc.Par(0).GetSymbolFontChars();
  ASSERT_NE(chars, nullptr);
  std::vector<int32_t> got;
  for (int i = 0; i < chars->Count(); ++i) got.push_back(chars->IntItem(i));
  // Font 5 covers b and c (1 and 2). The field then makes e, f and g (4 to 6) symbols whatever
  // their font is, so g counts in spite of font 6, while d and h do not.
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 4, 5, 6}));
  // The list belongs to the caller, who has to release it.
  ReleaseList(chars);
  // Objects are not listed but counted.
  chars = doc.Par(1).GetSymbolFontChars();
  ASSERT_NE(chars, nullptr);
  ASSERT_EQ(chars->Count(), 2);
  // The tab at 1 is left out of the list but keeps its index, so y is entered as 2.
  EXPECT_EQ(chars->IntItem(1), 2);
  ReleaseList(chars);
  // With no symbol characters the result is null, not an empty list, so callers must test it
  // before use.
  EXPECT_EQ(doc.Par(2).GetSymbolFontChars(), nullptr);
}

TEST(ParQueries, ListLabels) {
  TTestDoc doc("item");
  TPar& par = doc.Par(0);
  EXPECT_FALSE(par.HasListLabel());
  par.ListLabel = DocCore(doc.Doc()).NewPar();
  par.ListLabel->Flags |= pfListLabel;
  EXPECT_TRUE(par.HasListLabel());
  // The label is itself a paragraph and carries pfListLabel, but that flag does not mean it has a
  // label of its own.
  EXPECT_FALSE(par.ListLabel->HasListLabel());
}

// ---------------------------------------------------------------------------
// Lines

class ParLines : public ::testing::Test {
 protected:
  // Lines of the given first characters, the last running to the end.
  void Lay(TPar& par, std::initializer_list<int32_t> starts) {
    par.FreeLines();
    par.Lines = NewList();
    std::vector<int32_t> s(starts);
    for (size_t i = 0; i < s.size(); ++i) {
      TLine* line = new TLine;
      line->Par = &par;
      line->Index = static_cast<int32_t>(i);
      line->FirstChar = s[i];
      // A line runs up to the start of the next one, and the last up to the paragraph's end. For
      // "abc def ghi" with 12 characters and the starts 0, 4 and 8, each line gets 4.
      line->Count = (i + 1 < s.size() ? s[i + 1] : par.CharCount) - s[i];
      par.Lines->Add(line);
    }
    // Without this flag the lines are ignored, and GetLineCount would return 0.
    par.Flags |= pfLaidOut;
  }
};

TEST_F(ParLines, AWrapPointBelongsToTheLineThePreferenceAsksFor) {
  TTestDoc doc("abc def ghi\nabc{br}def{page}g");
  TPar& wrapped = doc.Par(0);
  Lay(wrapped, {0, 4, 8});
  TPar& broken = doc.Par(1);
  Lay(broken, {0, 4, 8});
  const struct {
    TPar* Par;
    int32_t Char, Preference;
    bool Earlier;
    int32_t Line;
  } cases[] = {
      {&wrapped, 0, 0, false, 0},       {&wrapped, 3, MaxInt, false, 0},
      {&wrapped, 4, MaxInt, false, 1},  {&wrapped, 4, 0, false, 0},
      {&wrapped, 4, 1, false, 1},       {&wrapped, 8, 1, false, 1},
      {&wrapped, 11, 0, false, 2},      {&wrapped, 50, 0, false, 2},
      // Line 0 ends with a line break, line 1 with a page break.
      {&broken, 4, 0, false, 1},        {&broken, 4, 0, true, 0},
      {&broken, 8, 0, false, 2},        {&broken, 8, MaxInt, true, 2},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Par->FindLineOfChar(c.Char, c.Preference, c.Earlier), c.Line)
        << c.Char << " " << c.Preference << " " << c.Earlier;
  EXPECT_EQ(wrapped.GetLineCount(), 3);
  EXPECT_EQ(DocCore(doc.Doc()).GetLine(1, 2)->FirstChar, 8);
  EXPECT_FALSE(wrapped.IsPlaced());
  // Only the address matters: a line counts as placed once its Box is not null.
  static char box;
  static_cast<TLine*>(wrapped.Lines->Items(0))->Box = &box;
  EXPECT_TRUE(wrapped.IsPlaced());
  // The lines and the box are still there, but without the flag they no longer count.
  wrapped.Flags &= ~pfLaidOut;
  EXPECT_EQ(wrapped.GetLineCount(), 0);
  EXPECT_FALSE(wrapped.IsPlaced());
}

TEST_F(ParLines, EndsWithBreak) {
  TTestDoc doc("a{br}b{col}c{page}d{page}{tab}e");
  TPar& par = doc.Par(0);
  // The fourth line holds d, {page} and {tab}, characters 6 to 8. It ends with a break although
  // the tab comes after it. The last line has only e and the paragraph mark, which is not such a
  // break.
  Lay(par, {0, 2, 4, 6, 9});
  const bool expected[] = {true, true, true, true, false};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(DocCore(doc.Doc()).GetLine(0, i)->EndsWithBreak(), expected[i]) << i;
}

TEST_F(ParLines, SnapshotsRestoreTextAndLines) {
  TTestDoc doc("before");
  TPar& par = doc.Par(0);
  Lay(par, {0, 3});
  par.Flags |= pfNormalized;
  TList* lines = par.Lines;
  TParSnapshot snapshot;
  // The lines move into the snapshot and are not copied: the paragraph has none afterwards, and
  // the restore brings back the very same list.
  par.SaveState(snapshot);
  EXPECT_EQ(par.Lines, nullptr);
  EXPECT_FALSE(par.Flags & pfLaidOut);
  par.AppendText(u" and after");
  // Gives the paragraph a second set of lines, which the restore has to replace by the saved one.
  Lay(par, {0});
  par.RestoreState(snapshot);
  EXPECT_EQ(par.Lines, lines);
  // The flags return as they were saved, so the paragraph counts as laid out and normalised again,
  // although its text was changed in between.
  EXPECT_EQ(par.Flags, pfLaidOut | pfNormalized);
  EXPECT_EQ(par.CharCount, 7);
  EXPECT_EQ(doc.Describe(0), "before");
  // The snapshot gives its text up on restoring, so it does not share a buffer with the paragraph.
  EXPECT_EQ(snapshot.Text, nullptr);
}

}  // namespace
