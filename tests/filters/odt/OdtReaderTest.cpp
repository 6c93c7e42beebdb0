/*
 * Writes small OpenDocument packages from XML fragments, reads them with the ODT reader and checks
 * the document model that comes out. A test fills the parts of a TOdtTestPackage, hands its bytes
 * to TOdtLoad and must see Loaded hold before it uses Doc. Helpers turn the model into things that
 * compare easily: a story's text with its marks, a paragraph's inline codes, table rows and
 * fields. List sinks and picture inserters are installed through global setters, so they have to
 * be in place before the load and taken out again before they die. One test reads a package
 * written by LibreOffice and compares the text with LibreOffice's own export.
 */
#include "filters/odt/OdtReader.h"
#include "filters/odt/OdfUnits.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/lists/ListLabels.h"
#include "document/model/shapes/Shape.h"
#include "document/model/objects/Field.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "filters/odt/OdtModelSinks.h"
#include "tests/filters/odt/OdtTestPackage.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/PngBuilder.h"

namespace odtreadertest {

namespace {

// GoogleTest makes a new fixture object for each test, so a test starts with its own temporary
// folders. The registered readers are global instead, and outlive the object.
class OdtReader : public ::testing::Test {
 protected:
  // The character class tables are set up before any test body runs, and so before the reader
  // looks at a character.
  void SetUp() override { InitCharClasses(); }
  // Puts a null reader in the place of dfOdt, so that a registration made during one test, as by
  // RegisterFilterReaders, does not reach the next.
  void TearDown() override { RegisterDocumentReader(dfOdt, nullptr); }
  // Holds the packages that TOdtLoad reads and the files that tests write by Tmp.Path. A reference
  // to it goes into the loads, so it has to outlive them; as a fixture member it does.
  TTempFolders Tmp;
};

// The plain text of one story, paragraphs joined by their marks.
std::u16string StoryText(const TDoc& doc, int story) {
  std::u16string out;
  // GetStoryEnd gives the index of the story's last paragraph, not one past it, hence the <= in
  // the loop. When the end lies before the start the loop does not run and the text is empty.
  const int32_t first = DocCore(doc).StoryStart(story);
  for (int32_t i = first; i <= DocCore(doc).GetStoryEnd(story); ++i) out += TParText(*DocCore(doc).GetPar(i)).Text;
  return out;
}

// The inline codes of a paragraph in order: code byte and value.
std::vector<std::pair<uint8_t, int32_t>> CodesOf(const TPar& par) {
  std::vector<std::pair<uint8_t, int32_t>> codes;
  // The text is a run of bytes in which two-byte characters and inline codes of InlineCodeSize
  // bytes are mixed, so it has to be walked from the start; a jump into the middle could land
  // inside a code's value.
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (IsCodeAt(p)) {
      codes.emplace_back(CodeAt(p), CodeValueAt(p));
      // A code is stepped over whole. Going on by two bytes would take parts of its value for
      // characters or for further codes.
      p += InlineCodeSize;
    } else {
      p += 2;
    }
  }
  return codes;
}

// The row definitions of the main story's tables, in order.
std::vector<const TTableRow*> MainStoryRows(const TDoc& doc) {
  std::vector<const TTableRow*> rows;
  // The main story starts at paragraph 0, so its paragraph count also serves as the end index. A
  // row's definition hangs on the icRowEnd code as a handle; the code's value is signed and the
  // handle unsigned, hence the cast. FromHandle's result goes in unchecked, so callers test the
  // pointers for null before they use them.
  for (int32_t i = 0; i < DocCore(doc).StoryCounts[stMain]; ++i)
    for (const auto& [code, value] : CodesOf(*DocCore(doc).GetPar(i)))
      if (code == icRowEnd) rows.push_back(TTableRow::FromHandle(static_cast<uint32_t>(value)));
  return rows;
}

// Every field mark of the document, checked to come in pairs: each field
// that starts also ends, after its start.
bool FieldMarksBalanced(const TDoc& doc, std::string& why) {
  // Holds the handles of the fields started so far and not yet ended. It runs on over all
  // paragraphs of the document, so a field may start in one paragraph and end in a later one.
  std::vector<int32_t> open;
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i)
    for (const auto& [code, value] : CodesOf(*DocCore(doc).GetPar(i))) {
      if (code == icFieldStart) open.push_back(value);
      if (code != icFieldEnd) continue;
      // The end is looked up by its value and need not belong to the field opened last: a bookmark
      // and a link may overlap, as in start A, start B, end A, end B. Only an end that comes
      // before its start, or a second end, fails here.
      auto it = std::find(open.begin(), open.end(), value);
      if (it == open.end()) {
        why = "an end without its start in paragraph " + std::to_string(i);
        return false;
      }
      // Erasing the entry makes a second end with the same handle count as one without a start.
      open.erase(it);
    }
  if (!open.empty()) why = std::to_string(open.size()) + " fields never end";
  // The reason in why is written only on failure; after a success it keeps what the caller had in
  // it.
  return open.empty();
}

}  // namespace

TEST_F(OdtReader, ReadsParagraphTextWithOpenDocumentSpaces) {
  TOdtTestPackage p;
  // The second paragraph has spaces at both ends, a line feed and runs of spaces in its text,
  // which OpenDocument folds. Spaces that count are written as text:s, with a count of 3 in one
  // place and with none, meaning a single space, in the other.
  p.Body =
      "<text:p>One <text:span>two</text:span> three</text:p>"
      "<text:p>  lead\n   and   trail  </text:p>"
      "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d<text:s/>e</text:p>"
      "<text:h text:outline-level=\"1\">Title</text:h>"
      "<text:p>x\xC2\xA0y</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  EXPECT_EQ(DocFiles(*load.Doc).Format, dfOdt);
  EXPECT_EQ(StoryText(*load.Doc, stMain),
            u"One two three\u0002lead and trail \u0002a   b\tc\u0007d e\u0002Title\u0002x\u000By\u0002");
  // Folding white space and replacing characters loses nothing, so the document must not count as
  // read in part.
  EXPECT_FALSE(DocFiles(*load.Doc).LoadIncomplete);
}

TEST_F(OdtReader, LengthsAreConvertedToTwipsByTheirUnit) {
  struct TCase {
    std::u16string_view Text;
    int32_t Twips;
  };
  // Twips are twentieths of a point, 1440 to the inch: 2cm is 2 / 2.54 * 1440 = 1133.9, rounded to
  // 1134, and a pixel counts as 15. A bare number or a percentage keeps its number. The unit must
  // follow at once, so "2 cm" gives 2, and exponents are not read, so "1e9in" stops at the e and
  // gives 1. 9999999in would be over 14 billion twips and stays at the largest 32-bit value.
  const TCase cases[] = {
      {u"2cm", 1134},    {u"20mm", 1134},
      {u"1in", 1440},    {u"12pt", 240},
      {u"1pc", 240},     {u"10px", 150},
      {u"-0.5in", -720}, {u"0.3528cm", 200},
      {u"7", 7},         {u"120%", 120},
      {u"2 cm", 2},      {u"abc", 0},
      {u"", 0},          {u"9999999in", 2147483647},
      {u"1e9in", 1},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(OdfLengthToTwips(c.Text), c.Twips) << std::string(c.Text.begin(), c.Text.end());
  // Since OdfLengthToTwips gives 120 for "120%", a caller that treats shares differently from
  // lengths has to look at the unit from ParseOdfLength.
  EXPECT_EQ(ParseOdfLength(u"150%").Unit, ouPercent);
  // A unit without a number is invalid. OdfLengthToTwips alone cannot show that, as it turns text
  // without a number, such as "abc", into a plain 0.
  EXPECT_FALSE(ParseOdfLength(u"cm").Valid);
  // Colours in the model have red in the lowest byte, the reverse of the file's notation: #ff8000
  // has red FF, green 80 and blue 00 and becomes 0x0080FF. The other colour checks in these tests
  // turn the bytes round in the same way.
  EXPECT_EQ(ReadOdfColor(u"#ff8000"), 0x0080FF);
  EXPECT_EQ(ReadOdfColor(u"transparent"), AutoColor);
}

TEST_F(OdtReader, TemporaryFileExtensionsComeOnlyFromSafeMemberNames) {
  // The extension is what follows the last dot of the last path part, put in lower case. It is
  // kept only when it is short and plain: "x.p;ng" fails by its semicolon, "dot." by having
  // nothing after the dot, "x.verylongext" by its length. In "a.b/c" the dot belongs to the
  // folder, and in "x.png/../../e" the last part is "e", so both fall back to ".bin".
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Pictures/1000.PNG", ".png"},
      {"Pictures/a.jpeg", ".jpeg"},
      {"Pictures/noext", ".bin"},
      {"Pictures/x.p;ng", ".bin"},
      {"Pictures/x.png/../../e", ".bin"},
      {"x.verylongext", ".bin"},
      {"../../etc/passwd.sh$(rm)", ".bin"},
      {"a.b/c", ".bin"},
      {"dot.", ".bin"},
  };
  for (const auto& [member, extension] : cases) EXPECT_EQ(OdtTempExtension(member), extension) << member;
}

namespace {

// The paragraph holds a code of that kind and value.
bool HasCode(const TPar& par, uint8_t code, int32_t value) {
  // Only presence counts, not place or number: a value that is set twice, or set and changed later
  // in the paragraph, still matches.
  for (const auto& [c, v] : CodesOf(par))
    if (c == code && v == value) return true;
  return false;
}

// A styles part in the form a word processor writes: a page layout, the
// Standard master page with a header, named styles and header styles.
TOdtTestPackage StyledPackage() {
  // Returns a fresh package by value, so tests may append more styles to its parts with += without
  // touching one another. The fragments end with closed elements for that reason.
  TOdtTestPackage p;
  // Three styles in a chain test inheritance: Big takes its 120% from the 12pt of Base, not from
  // the 11pt default, and Base hangs on Standard. "Heading_20_2" has the display name "Heading 2",
  // which is the name that the style list is searched for.
  p.Styles =
      "<style:default-style style:family=\"paragraph\"><style:text-properties fo:font-size=\"11pt\"/>"
      "</style:default-style>"
      "<style:style style:name=\"Standard\" style:family=\"paragraph\"/>"
      "<style:style style:name=\"Base\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
      "<style:text-properties fo:font-size=\"12pt\" fo:font-weight=\"bold\"/></style:style>"
      "<style:style style:name=\"Big\" style:family=\"paragraph\" style:parent-style-name=\"Base\">"
      "<style:paragraph-properties fo:margin-left=\"2cm\" fo:line-height=\"150%\"/>"
      "<style:text-properties fo:font-size=\"120%\"/></style:style>"
      "<style:style style:name=\"Heading_20_2\" style:display-name=\"Heading 2\" style:family=\"paragraph\""
      " style:default-outline-level=\"2\"><style:text-properties fo:font-size=\"14pt\"/></style:style>"
      "<style:style style:name=\"Emphasis\" style:family=\"text\"><style:text-properties fo:font-style=\"italic\"/>"
      "</style:style>";
  // The margins are in four units on purpose: 2cm and 20mm both give 1134 twips, 1in and 72pt both
  // give 1440. This P1, centred, belongs to the styles part and is used by the header; the content
  // part has another P1.
  p.StylesAutomatic =
      "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"21cm\""
      " fo:page-height=\"29.7cm\" fo:margin-left=\"2cm\" fo:margin-right=\"20mm\" fo:margin-top=\"1in\""
      " fo:margin-bottom=\"72pt\" style:print-orientation=\"portrait\"/>"
      "<style:header-style><style:header-footer-properties fo:min-height=\"0cm\" fo:margin-bottom=\"10pt\"/>"
      "</style:header-style></style:page-layout>"
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
      "<style:paragraph-properties fo:text-align=\"center\"/></style:style>";
  p.MasterStyles =
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\">"
      "<style:header><text:p text:style-name=\"P1\">Head</text:p></style:header></style:master-page>";
  // The same name P1 as in the styles part, but based on Big and aligned to the end. If the reader
  // kept the automatic styles of both parts in one table, either the header or the body would get
  // the wrong alignment.
  p.AutomaticStyles =
      "<style:style style:name=\"P1\" style:family=\"paragraph\" style:parent-style-name=\"Big\">"
      "<style:paragraph-properties fo:text-align=\"end\"/></style:style>"
      "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties"
      " style:text-underline-style=\"solid\" style:text-underline-width=\"bold\" fo:color=\"#ff0000\"/>"
      "</style:style>";
  return p;
}

}  // namespace

// A paragraph's background colour shades it; "transparent" and the
// background of text leave it unshaded.
TEST_F(OdtReader, ParagraphBackgroundsShadeTheParagraph) {
  TOdtTestPackage p;
  // P2 sets the green as a text property. That is the background of the characters, and it must
  // not turn up as the shading of the paragraph.
  p.AutomaticStyles =
      "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties"
      " fo:background-color=\"#0000ff\"/></style:style>"
      "<style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties"
      " fo:background-color=\"transparent\"/><style:text-properties fo:background-color=\"#00ff00\"/></style:style>";
  p.Body = "<text:p text:style-name=\"P1\">blue</text:p><text:p text:style-name=\"P2\">clear</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  // #0000ff with its bytes turned round is 0xFF0000.
  EXPECT_EQ(ParFormatGetProp(DocCore(*load.Doc).GetPar(0)->Format, ppShading), 0xFF0000);
  // "transparent" may leave the property unset or store the automatic colour; both draw nothing,
  // so the test takes either.
  const int32_t clear = ParFormatGetProp(DocCore(*load.Doc).GetPar(1)->Format, ppShading);
  EXPECT_TRUE(clear == UndefinedProp || clear == AutoColor) << clear;
}

// Borders of all four sides or of one, with their padding; "none" and a
// style's border taken away by the paragraph's own style.
TEST_F(OdtReader, ParagraphBordersAndPaddingAreRead) {
  TOdtTestPackage p;
  // A named style with a red box, used twice below: P3 inherits it and switches it off, and the
  // fourth paragraph uses it directly. That shows that P3 loses the border through its own "none"
  // and not because the style failed to load.
  p.Styles =
      "<style:style style:name=\"Boxed\" style:family=\"paragraph\"><style:paragraph-properties"
      " fo:border=\"1pt solid #ff0000\"/></style:style>";
  // The parts of a border value may come in any order: P2's top border names its colour first. Its
  // right side is not mentioned at all, while its left side is set to "none".
  p.AutomaticStyles =
      "<style:style style:name=\"P1\" style:family=\"paragraph\"><style:paragraph-properties"
      " fo:padding=\"0.1in\" fo:border=\"0.06pt solid #000000\"/></style:style>"
      "<style:style style:name=\"P2\" style:family=\"paragraph\"><style:paragraph-properties"
      " fo:border-top=\"#0000ff double 2pt\" fo:border-bottom=\"thin dashed\" fo:border-left=\"none\""
      " fo:padding-top=\"3pt\"/></style:style>"
      "<style:style style:name=\"P3\" style:family=\"paragraph\" style:parent-style-name=\"Boxed\">"
      "<style:paragraph-properties fo:border=\"none\"/></style:style>";
  p.Body =
      "<text:p text:style-name=\"P1\">box</text:p><text:p text:style-name=\"P2\">sides</text:p>"
      "<text:p text:style-name=\"P3\">none</text:p><text:p text:style-name=\"Boxed\">styled</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  // Gives the border set of a paragraph, or null when it has none. The property holds an index
  // into shared sets; an unset property and an index of 0 or less both mean no borders, so
  // GetBorderSet is not asked for them.
  auto sides = [&](int par) -> const TBorderSet* {
    const int32_t index = ParFormatGetProp(DocCore(*load.Doc).GetPar(par)->Format, ppBorderSet);
    return index == UndefinedProp || index <= 0 ? nullptr : GetBorderSet(index);
  };
  const TBorderSet* box = sides(0);
  ASSERT_NE(box, nullptr);
  // fo:border and fo:padding without a side apply to all four. 0.06pt is 1.2 twips and gives width
  // 1, and 0.1in of padding is 144 twips.
  for (int k : {bsLeft, bsTop, bsRight, bsBottom}) {
    EXPECT_EQ(box->Sides[k].Style, BorderSingle) << k;
    EXPECT_EQ(box->Sides[k].Width, 1) << "a hairline stays visible";
    EXPECT_EQ(box->Sides[k].Color, 0) << k;
    EXPECT_EQ(box->Sides[k].Spacing, 144) << k;
  }
  // The line between paragraphs is a side of its own in the model, which fo:border does not set.
  EXPECT_EQ(box->Sides[bsBetween].Style, BorderNone);
  const TBorderSet* some = sides(1);
  ASSERT_NE(some, nullptr);
  // The double line has style 3; 2pt are 40 twips and its 3pt of padding are 60.
  EXPECT_EQ(some->Sides[bsTop].Style, 3);
  EXPECT_EQ(some->Sides[bsTop].Width, 40);
  EXPECT_EQ(some->Sides[bsTop].Color, 0xFF0000);
  EXPECT_EQ(some->Sides[bsTop].Spacing, 60);
  // Dashed is style 7, and the width keyword "thin" counts as 10 twips. The padding was given for
  // the top only, so the spacing here stays 0.
  EXPECT_EQ(some->Sides[bsBottom].Style, 7);
  EXPECT_EQ(some->Sides[bsBottom].Width, 10);
  EXPECT_EQ(some->Sides[bsBottom].Spacing, 0);
  EXPECT_EQ(some->Sides[bsLeft].Style, BorderNone);
  EXPECT_EQ(some->Sides[bsRight].Style, BorderNone);
  // The paragraph's own "none" beats the inherited box on all sides, which leaves no border set at
  // all rather than a set with empty sides.
  EXPECT_EQ(sides(2), nullptr);
  const TBorderSet* styled = sides(3);
  ASSERT_NE(styled, nullptr);
  // 1pt is 20 twips, and #ff0000 turned round is 0x0000FF.
  EXPECT_EQ(styled->Sides[bsLeft].Width, 20);
  EXPECT_EQ(styled->Sides[bsLeft].Color, 0x0000FF);
}

TEST_F(OdtReader, StylesInheritAndAutomaticStylesOfEachPartStayApart) {
  TOdtTestPackage p = StyledPackage();
  // The two spans use an automatic text style and a named one, with a plain space between them.
  // The last element is a heading without a style name, so its style has to come from its level.
  p.Body =
      "<text:p text:style-name=\"Big\">Big <text:span text:style-name=\"T1\">red</text:span> "
      "<text:span text:style-name=\"Emphasis\">it</text:span></text:p>"
      "<text:p text:style-name=\"P1\">Body</text:p>"
      "<text:h text:outline-level=\"2\">Second</text:h>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  EXPECT_EQ(StoryText(doc, stMain), u"Big red it\u0002Body\u0002Second\u0002");
  const TStyleList& styles = *DocFormats(doc).Styles;
  // FindByName gives the index of a style, which is also what BasedOn and ppStyle hold. A missing
  // style gives a negative number, so big is checked before it serves as an index.
  const int32_t big = styles.FindByName(u"Big"), base = styles.FindByName(u"Base");
  ASSERT_GE(big, 0);
  EXPECT_EQ(styles.Style(big)->BasedOn, base);
  EXPECT_EQ(styles.Style(0)->BuiltInId, bsNormal);
  // 24 half-points of the parent times 120 percent, rounded.
  EXPECT_EQ(styles.Style(big)->CharFormat[cpSize], 29);
  // The paragraph formats are taken from the paragraph itself, so what it gets from Big has been
  // written out there as well as in the style.
  TPar& first = *DocCore(doc).GetPar(0);
  EXPECT_EQ(ParFormatGetProp(first.Format, ppStyle), big);
  EXPECT_EQ(ParFormatGetProp(first.Format, ppLeftIndent), 1134);
  // 150% of single spacing: 240 * 1.5 = 360, stored with line rule 1.
  EXPECT_EQ(ParFormatGetProp(first.Format, ppLineSpacing), 360);
  EXPECT_EQ(ParFormatGetProp(first.Format, ppLineRule), 1);
  // The character properties stand as inline codes in the paragraph's text. Size 29 and bold come
  // from the paragraph style and its parent, the others from the two spans.
  EXPECT_TRUE(HasCode(first, cpSize, 29));
  EXPECT_TRUE(HasCode(first, cpBold, 1));
  EXPECT_TRUE(HasCode(first, cpUnderline, 6));  // solid and bold: the thick underline
  // #ff0000 with red in the lowest byte.
  EXPECT_TRUE(HasCode(first, cpColor, 0x0000FF));
  EXPECT_TRUE(HasCode(first, cpItalic, 1));
  // The body's "P1" is right-aligned, the header's "P1" centred.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppAlignment), 2);
  // An automatic style does not become a style of its own in the model: the paragraph is put on
  // the named parent Big, and what P1 adds, the alignment, goes to the paragraph itself.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), big);
  // An assertion and not an expectation, as the next check takes the first paragraph of this
  // story, which has to exist.
  ASSERT_EQ(StoryText(doc, stHeadersFooters), u"Head\u0002");
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(DocCore(doc).StoryStart(stHeadersFooters))->Format, ppAlignment), 1);
  // A heading without a style takes "Heading 2" and level 1.
  TPar& heading = *DocCore(doc).GetPar(2);
  // The model counts outline levels from 0 and the file from 1, so the file's level 2 is stored as
  // 1.
  EXPECT_EQ(ParFormatGetProp(heading.Format, ppOutlineLevel), 1);
  EXPECT_EQ(ParFormatGetProp(heading.Format, ppStyle), styles.FindByName(u"Heading 2"));
  // The page of the master page, the header's space taken from the margin.
  const TSection& section = *DocSections(doc).GetSection(0);
  // Slot 1 is the one that the master page's style:header fills. The container's handle is read
  // from it below, so null has to stop the test here.
  ASSERT_NE(section.HeadersFooters[1], nullptr);
  // The header's container opens before its text and closes behind its
  // last paragraph mark.
  using TCode = std::pair<uint8_t, int32_t>;
  const auto headerCodes = CodesOf(*DocCore(doc).GetPar(DocCore(doc).StoryStart(stHeadersFooters)));
  const int32_t container = static_cast<int32_t>(section.HeadersFooters[1]->Handle());
  // With fewer than three codes the start, the paragraph mark and the end could not be three
  // different ones, and the index size - 2 could run below zero.
  ASSERT_GE(headerCodes.size(), 3u);
  EXPECT_EQ(headerCodes.front(), TCode(icFieldStart, container));
  EXPECT_EQ(headerCodes[headerCodes.size() - 2], TCode(icSpecialChar, chParMark));
  EXPECT_EQ(headerCodes.back(), TCode(icFieldEnd, container));
  // 21cm are 11905.5 twips and round up to 11906.
  EXPECT_EQ(section.PageParams.PageWidth, 11906);
  EXPECT_EQ(section.PageParams.LeftMargin, 1134);
  EXPECT_EQ(section.PageParams.RightMargin, 1134);
  // The file's top margin reaches down to the header, the model's down to the text. So the file's
  // 1440 becomes the header's distance, and the text starts below the header's minimum height of 0
  // and its gap of 10pt, at 1440 + 200 = 1640. The page has no footer, so its bottom margin stays
  // 1440.
  EXPECT_EQ(section.PageParams.HeaderDistance, 1440);
  EXPECT_EQ(section.PageParams.TopMargin, 1440 + 200);
  EXPECT_EQ(section.PageParams.BottomMargin, 1440);
  std::string why;
  EXPECT_TRUE(FieldMarksBalanced(doc, why)) << why;
}

namespace {

// Records the lists the reader hands over; handles count from 1.
class TRecordingListSink : public TOdtListSink {
 public:
  // The object installs itself as the global sink when it is made and clears it when it dies. It
  // must therefore be made before the TOdtLoad whose lists it should catch.
  TRecordingListSink() { SetOdtListSink(this); }
  ~TRecordingListSink() override { SetOdtListSink(nullptr); }
  // The number returned is the one that the reader puts in ppList of the list's paragraphs.
  // Counting from 1 keeps 0 free for "no list".
  int32_t AddList(TDoc&, const TOdtList& list) override {
    Lists.push_back(list);
    return static_cast<int32_t>(Lists.size());
  }
  std::vector<TOdtList> Lists;
};

// Records the pictures, with whether their file was there when inserted.
class TRecordingPictureInserter : public TOdtPictureInserter {
 public:
  // Works like the list sink: being alive means being installed, so the object has to be declared
  // ahead of the load.
  TRecordingPictureInserter() { SetOdtPictureInserter(this); }
  ~TRecordingPictureInserter() override { SetOdtPictureInserter(nullptr); }
  // The file is read at once, while the reader still keeps it; it is gone when the reader ends.
  // Contents and Pictures grow together, so the same index belongs to the same picture.
  void InsertPicture(TReaderContext&, const TOdtPicture& picture) override {
    Pictures.push_back(picture);
    Contents.push_back(ReadFileBytes(picture.File));
  }
  std::vector<TOdtPicture> Pictures;
  std::vector<std::string> Contents;
};

// Looks at the objects that the reader still owns, in the order in which they were stored. Fields
// that were handed to another part of the document are not found here; FieldsInText finds them by
// their marks.
std::vector<TField*> FieldsOf(const TDoc& doc, uint8_t kind) {
  std::vector<TField*> fields;
  for (const auto& object : DocFiles(doc).ReaderOwnedObjects)
    if (auto* f = dynamic_cast<TField*>(object.get()); f && f->Kind == kind) fields.push_back(f);
  return fields;
}

// The fields of a kind whose start marks lie in the text, in text order.
std::vector<TField*> FieldsInText(const TDoc& doc, uint8_t kind) {
  // Goes by the start marks, whoever owns the field. Handles that are no field give null and are
  // passed over, since other objects, such as a header's container, use the same codes.
  std::vector<TField*> fields;
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i)
    for (const auto& [code, value] : CodesOf(*DocCore(doc).GetPar(i)))
      if (TField* f = code == icFieldStart ? TField::FromHandle(static_cast<uint32_t>(value)) : nullptr;
          f && f->Kind == kind)
        fields.push_back(f);
  return fields;
}

}  // namespace

TEST_F(OdtReader, ListsGiveLevelsLabelsAndIndentsAndContinueTheirNumbering) {
  // Only records the lists, so this test sees what the reader itself hands over, before the
  // model's sink changes it.
  TRecordingListSink sink;
  TOdtTestPackage p;
  // 1.27cm are 720 twips and 0.635cm are 360. Level 2 shows two levels, counts in letters and
  // starts at 3. L2 has no level properties, so its paragraphs are expected without indents.
  p.AutomaticStyles =
      "<text:list-style style:name=\"L1\">"
      "<text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" style:num-format=\"1\">"
      "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
      "<style:list-level-label-alignment text:label-followed-by=\"listtab\" fo:margin-left=\"1.27cm\""
      " fo:text-indent=\"-0.635cm\"/></style:list-level-properties></text:list-level-style-number>"
      "<text:list-level-style-number text:level=\"2\" style:num-suffix=\")\" style:num-format=\"a\""
      " text:display-levels=\"2\" text:start-value=\"3\">"
      "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
      "<style:list-level-label-alignment text:label-followed-by=\"space\" fo:margin-left=\"2.54cm\""
      " fo:text-indent=\"-0.635cm\"/></style:list-level-properties></text:list-level-style-number>"
      "</text:list-style>"
      "<text:list-style style:name=\"L2\"><text:list-level-style-bullet text:level=\"1\""
      " text:bullet-char=\"\xE2\x80\xA2\"/></text:list-style>";
  // Covers the cases in which a paragraph of a list has no label of its own: a second paragraph in
  // an item and a list header. The second L1 list continues the first one across the paragraph
  // between them.
  p.Body =
      "<text:list xml:id=\"list1\" text:style-name=\"L1\"><text:list-item><text:p>One</text:p>"
      "<text:list><text:list-item><text:p>Sub</text:p><text:p>Sub more</text:p></text:list-item></text:list>"
      "</text:list-item></text:list>"
      "<text:p>Between</text:p>"
      "<text:list text:style-name=\"L1\" text:continue-numbering=\"true\"><text:list-item><text:p>Two</text:p>"
      "</text:list-item></text:list>"
      "<text:list text:style-name=\"L2\"><text:list-header><text:p>Head</text:p></text:list-header>"
      "<text:list-item><text:p>Dot</text:p></text:list-item></text:list>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  EXPECT_EQ(StoryText(doc, stMain), u"One\u0002Sub\u0002Sub more\u0002Between\u0002Two\u0002Head\u0002Dot\u0002");
  // Two lists, not three: continue-numbering makes the second use of L1 go on with the list
  // already handed over.
  ASSERT_EQ(sink.Lists.size(), 2u);
  const TOdtList& numbered = sink.Lists[0];
  EXPECT_EQ(numbered.Id, u"list1");
  EXPECT_EQ(numbered.Levels[0].NumberingType, 0);
  // A character with the value k in the level text stands for the number of level k, counted from
  // 0. The first character is therefore a NUL, which would end a plain literal at once; the length
  // has to be given.
  EXPECT_EQ(numbered.Levels[0].LevelText, std::u16string(u"\0.", 2));
  EXPECT_EQ(numbered.Levels[1].NumberingType, 4);
  // Shows both levels with a dot between them and the bracket of level 2 behind, giving labels
  // such as "1.c)".
  EXPECT_EQ(numbered.Levels[1].LevelText, std::u16string(u"\0.\1)", 4));
  // The start value 3 makes the first label of this level a "c".
  EXPECT_EQ(numbered.Levels[1].StartAt, 3);
  EXPECT_EQ(numbered.Levels[1].FollowChar, 1);
  EXPECT_EQ(sink.Lists[1].Levels[0].NumberingType, 23);
  EXPECT_EQ(sink.Lists[1].Levels[0].LevelText, u"\u2022");
  struct TExpected {
    int32_t List, Level, Left, First;
  };
  // In text order: "Sub more" has no list but keeps the indents of its item, 1440 and -360, so
  // that it lines up with "Sub". "Two" is in list 1 again, and "Head" has neither a list nor
  // indents.
  const TExpected expected[] = {{1, 0, 720, -360}, {1, 1, 1440, -360}, {0, 0, 1440, -360}, {0, 0, 0, 0},
                                {1, 0, 720, -360}, {0, 0, 0, 0},       {2, 0, 0, 0}};
  for (int32_t i = 0; i < 7; ++i) {
    const TParFormat& f = DocCore(doc).GetPar(i)->Format;
    EXPECT_EQ(ParFormatGetProp(f, ppList), expected[i].List) << i;
    // The level means nothing without a list, so it is compared only for paragraphs that have one.
    if (expected[i].List) {
      EXPECT_EQ(ParFormatGetProp(f, ppListLevel), expected[i].Level) << i;
    }
    EXPECT_EQ(ParFormatGetProp(f, ppLeftIndent), expected[i].Left) << i;
    EXPECT_EQ(ParFormatGetProp(f, ppFirstIndent), expected[i].First) << i;
  }
}

TEST_F(OdtReader, PictureBulletsCarryTheirPictureAndLabelSize) {
  TOdtModelListSink sink;
  // The sink is a local object and the setter keeps its address, so it has to be cleared before
  // this test ends.
  SetOdtListSink(&sink);
  // 40 x 20 pixels: 300 twips high, so the label's size is the first even
  // size whose 85 percent reaches 30 points: 36 half-points.
  const std::string png = pngtest::Build(pngtest::Noise(40, 20, 8, 2), false);
  TOdtTestPackage p;
  // The junk member exists and can be read, but is no image; level 3 points to a name outside the
  // package. The two test different ways of getting no picture.
  p.Extra = {{"Pictures/dot.png", png}, {"Pictures/junk.png", "no picture"}};
  p.AutomaticStyles =
      "<text:list-style style:name=\"L1\">"
      "<text:list-level-style-image text:level=\"1\" xlink:href=\"Pictures/dot.png\"/>"
      "<text:list-level-style-image text:level=\"2\" xlink:href=\"Pictures/junk.png\"/>"
      "<text:list-level-style-image text:level=\"3\" xlink:href=\"../outside.png\"/>"
      // Shown 0.5 inch (720 twips) high: a fixed size of 85 half-points
      // rounded up to 86, whose 85 percent reach it.
      "<text:list-level-style-image text:level=\"4\" xlink:href=\"Pictures/dot.png\">"
      "<style:list-level-properties fo:width=\"1in\" fo:height=\"0.5in\"/></text:list-level-style-image>"
      "</text:list-style>";
  p.Body = "<text:list text:style-name=\"L1\"><text:list-item><text:p>Dot</text:p></text:list-item></text:list>";
  TOdtLoad load(Tmp, p.Bytes());
  // Cleared before the first assertion. A failing ASSERT leaves the test at once, and the global
  // would then keep the address of a dead sink.
  SetOdtListSink(nullptr);
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  // The body uses the list at level 1 only, yet the levels 2 to 4 are checked as well: the whole
  // list style becomes one list.
  ASSERT_EQ(DocLists(doc).AutoListCount(), 1);
  const TAutoList& list = *DocLists(doc).GetAutoList(0);
  const TPictureBullet* bullet = list.Levels[0].Picture.get();
  ASSERT_NE(bullet, nullptr);
  EXPECT_TRUE(list.IsBulletLevel(0));
  // The image bytes go into the bullet unchanged, not decoded and written anew.
  EXPECT_EQ(std::string(bullet->Data.begin(), bullet->Data.end()), png);
  EXPECT_EQ(bullet->Width, 600);
  EXPECT_EQ(bullet->Height, 300);
  ASSERT_NE(TShape::FromHandle(bullet->Shape), nullptr);
  EXPECT_EQ(list.Levels[0].CharFormat[cpSize], 36);
  // A level without a size in the file is marked as variable; one with a height of its own gets a
  // fixed size, as level 4 does.
  EXPECT_EQ(list.Levels[0].PictureSize, VariablePictureSize);
  ASSERT_NE(list.Levels[3].Picture, nullptr);
  // 720 twips are 72 half-points. 84 gives 71.4 by its 85 percent, too little; the next even size,
  // 86, gives 73.1.
  EXPECT_EQ(list.Levels[3].PictureSize, 86);
  EXPECT_EQ(list.Levels[3].CharFormat[cpSize], 86);
  // A member that holds no picture, or one outside the package, gives a
  // plain bullet.
  EXPECT_EQ(list.Levels[1].Picture, nullptr);
  EXPECT_EQ(list.Levels[2].Picture, nullptr);
  // Losing the picture must not turn the level into a numbered one.
  EXPECT_TRUE(list.IsBulletLevel(1));
}

TEST_F(OdtReader, ListsBecomeDocumentListsWithTheirLevelsAndLabels) {
  TOdtModelListSink sink;
  // The sink of the model itself, so this test covers the way from the XML to the finished labels.
  // It is cleared right after the load, ahead of the assertions.
  SetOdtListSink(&sink);
  TOdtTestPackage p;
  p.AutomaticStyles =
      "<text:list-style style:name=\"L1\">"
      "<text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" style:num-format=\"1\">"
      "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
      "<style:list-level-label-alignment text:label-followed-by=\"listtab\" fo:margin-left=\"1.27cm\""
      " fo:text-indent=\"-0.635cm\"/></style:list-level-properties></text:list-level-style-number>"
      "<text:list-level-style-number text:level=\"2\" style:num-suffix=\")\" style:num-format=\"a\""
      " text:display-levels=\"2\" text:start-value=\"3\">"
      "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
      "<style:list-level-label-alignment text:label-followed-by=\"space\" fo:margin-left=\"2.54cm\""
      " fo:text-indent=\"-0.635cm\"/></style:list-level-properties></text:list-level-style-number>"
      "</text:list-style>"
      "<text:list-style style:name=\"L2\"><text:list-level-style-bullet text:level=\"1\""
      " text:bullet-char=\"\xE2\x80\xA2\"/></text:list-style>";
  // Two items on level 2 and a return to level 1 make the numbering count up, start a lower level
  // and go on with the upper one.
  p.Body =
      "<text:list text:style-name=\"L1\"><text:list-item><text:p>One</text:p>"
      "<text:list><text:list-item><text:p>Sub</text:p></text:list-item>"
      "<text:list-item><text:p>Sub two</text:p></text:list-item></text:list>"
      "</text:list-item><text:list-item><text:p>Two</text:p></text:list-item></text:list>"
      "<text:p>Between</text:p>"
      "<text:list text:style-name=\"L2\"><text:list-item><text:p>Dot</text:p></text:list-item></text:list>";
  TOdtLoad load(Tmp, p.Bytes());
  SetOdtListSink(nullptr);
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  // The lists come in the order in which the text first uses their styles, so index 0 is L1 and
  // index 1 is L2.
  ASSERT_EQ(DocLists(doc).AutoListCount(), 2);
  const TAutoList* numbered = DocLists(doc).GetAutoList(0);
  const TAutoList* bulleted = DocLists(doc).GetAutoList(1);
  EXPECT_EQ(numbered->Document, &doc);
  EXPECT_EQ(numbered->Levels[0].NumberType, ntArabic);
  EXPECT_EQ(numbered->Levels[1].NumberType, ntLowerLetter);
  EXPECT_EQ(numbered->Levels[1].StartNumber, 3);
  EXPECT_EQ(numbered->Levels[1].Follow, lfSpace);
  EXPECT_EQ(numbered->Levels[1].LevelText, std::u16string(u"\0.\1)", 4));
  EXPECT_TRUE(bulleted->IsBulletLevel(0));
  EXPECT_EQ(bulleted->Levels[0].LevelText, u"\u2022");

  // Each paragraph names its list and level, and the numbering pass gives
  // the labels the file shows.
  DocLists(doc).RenumberListLabels();
  struct TExpected {
    const TAutoList* List;
    int32_t Level;
    std::u16string Label;
  };
  // Level 2 starts at 3 and shows both levels, so its first label is "1.c)" and the next "1.d)".
  // The character at the end is the level's follower: a tab for "listtab", a space for "space",
  // and also a space for the bullet level, which names none.
  const TExpected expected[] = {{numbered, 0, u"1.\t"}, {numbered, 1, u"1.c) "}, {numbered, 1, u"1.d) "},
                                {numbered, 0, u"2.\t"}, {nullptr, 0, u""},       {bulleted, 0, u"\u2022 "}};
  for (int32_t i = 0; i < 6; ++i) {
    const TPar& par = *DocCore(doc).GetPar(i);
    // Here ppList holds the handle of a TAutoList. For the paragraph without a list the lookup has
    // to give null.
    EXPECT_EQ(TAutoList::FromHandle(static_cast<uint32_t>(ParFormatGetProp(par.Format, ppList))), expected[i].List)
        << i;
    // A paragraph without a list has no level or label to compare.
    if (!expected[i].List) continue;
    EXPECT_EQ(ParFormatGetProp(par.Format, ppListLevel), expected[i].Level) << i;
    TAutoListPar* label = GetListLabelPar(par);
    // The label is taken apart in the next line, so a missing one must stop the test.
    ASSERT_NE(label, nullptr) << i;
    TParText text(*label);
    EXPECT_EQ(text.Text, expected[i].Label) << i;
  }
}

// The other suite's headings carry an outline level with no number: they
// show no label, and no empty label's tab pushes their text in; a numbered
// level still makes a list.
TEST_F(OdtReader, OutlineLevelsWithoutANumberGiveHeadingsNoLabel) {
  TOdtModelListSink sink;
  SetOdtListSink(&sink);
  TOdtTestPackage p;
  // Both outline levels share these properties with a tab behind the label. The difference in the
  // result can then only come from the number format.
  const std::string level =
      "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
      "<style:list-level-label-alignment text:label-followed-by=\"listtab\"/></style:list-level-properties>";
  // Level 1 has an empty num-format, which means no number; level 2 counts "1." and so on. The
  // heading styles are tied to the levels by their default outline level.
  p.Styles =
      "<style:style style:name=\"Heading_20_1\" style:display-name=\"Heading 1\" style:family=\"paragraph\""
      " style:default-outline-level=\"1\"/>"
      "<style:style style:name=\"Heading_20_2\" style:display-name=\"Heading 2\" style:family=\"paragraph\""
      " style:default-outline-level=\"2\"/>"
      "<text:outline-style style:name=\"Outline\"><text:outline-level-style text:level=\"1\" style:num-format=\"\">" +
      level + "</text:outline-level-style><text:outline-level-style text:level=\"2\" style:num-format=\"1\"" +
      " style:num-suffix=\".\">" + level + "</text:outline-level-style></text:outline-style>";
  p.Body =
      "<text:h text:style-name=\"Heading_20_1\" text:outline-level=\"1\">Plain</text:h>"
      "<text:h text:style-name=\"Heading_20_2\" text:outline-level=\"2\">Numbered</text:h>";
  TOdtLoad load(Tmp, p.Bytes());
  // Cleared before any assertion can leave the test while the global still points to the local
  // sink.
  SetOdtListSink(nullptr);
  ASSERT_TRUE(load.Loaded);
  const TDoc& doc = *load.Doc;
  ASSERT_EQ(StoryText(doc, stMain), u"Plain\u0002Numbered\u0002");
  // The list of a heading may be set on the paragraph or come from its style, so both are looked
  // at, the paragraph's own first. 0 stands for no list in either place.
  auto list = [&](int32_t par) {
    const int32_t own = ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppList);
    const int32_t style = ParFormatGetProp(
        DocFormats(doc).Styles->Style(ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppStyle))->ParFormat, ppList);
    return own > 0 ? own : style > 0 ? style : 0;
  };
  EXPECT_EQ(list(0), 0);
  EXPECT_NE(list(1), 0);
}

TEST_F(OdtReader, NotesGoToTheirStoriesWithBalancedFields) {
  TOdtTestPackage p;
  // Three notes: a counted footnote, one with a label of its own, and an endnote with an empty
  // body. The bookmark "inner" starts inside the first note and ends in the main text, so its
  // marks would fall into two stories.
  p.Body =
      "<text:p>See<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
      "<text:note-body><text:p>Foot <text:bookmark-start text:name=\"inner\"/>text</text:p></text:note-body>"
      "</text:note> and<text:note text:note-class=\"footnote\"><text:note-citation text:label=\"*\">*"
      "</text:note-citation><text:note-body><text:p>Star</text:p><text:p>Two</text:p></text:note-body></text:note>"
      " end<text:note text:note-class=\"endnote\"><text:note-citation>i</text:note-citation><text:note-body/>"
      "</text:note>.<text:bookmark-end text:name=\"inner\"/></text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  EXPECT_EQ(StoryText(doc, stMain), u"See\u0010 and* end\u0010.\u0002");
  // A note's text starts with the same mark or label as its reference, and only in its first
  // paragraph: "Two" has none.
  EXPECT_EQ(StoryText(doc, stFootnotes), u"\u0010Foot text\u0002*Star\u0002Two\u0002");
  // A note without paragraphs keeps its mark in a paragraph of its own.
  EXPECT_EQ(StoryText(doc, stEndnotes), u"\u0010 \u0002");
  std::string why;
  EXPECT_TRUE(FieldMarksBalanced(doc, why)) << why;
  // The notes are the document's: bodies linked both ways with their
  // references, the endnote's body of class 1, the automatic references
  // numbered (the starred one is not), a number field in each body.
  const std::vector<TField*> bodies = FieldsInText(doc, fkNoteBody);
  ASSERT_EQ(bodies.size(), 3u);
  for (TField* body : bodies) {
    ASSERT_NE(body->Link, nullptr);
    // The link goes both ways: the body leads to its reference and the reference back to the same
    // body.
    EXPECT_EQ(body->Link->Link, body);
    EXPECT_EQ(body->Link->Kind, fkNoteReference);
  }
  EXPECT_EQ(bodies[0]->NoteClass, 0);
  EXPECT_EQ(bodies[1]->NoteClass, 0);
  EXPECT_EQ(bodies[2]->NoteClass, 1);
  const std::vector<TField*> references = FieldsInText(doc, fkNoteReference);
  ASSERT_EQ(references.size(), 3u);
  // Footnotes and endnotes are counted apart, so the first of either kind has the number 1.
  EXPECT_EQ(references[0]->Number, 1);
  EXPECT_EQ(references[2]->Number, 1);
  // The lowest bit of Flags marks a reference that is numbered automatically.
  EXPECT_EQ(references[0]->Flags & 1, 1);
  EXPECT_EQ(references[1]->Flags & 1, 0);
  EXPECT_EQ(FieldsInText(doc, fkNoteNumber).size(), 3u);
  // The bodies are in the text but no longer among the reader's objects: ownership went over to
  // the document, and leaving them in both places would give them two owners.
  EXPECT_TRUE(FieldsOf(doc, fkNoteBody).empty());
}

TEST_F(OdtReader, FieldsBookmarksAndLinks) {
  TOdtTestPackage p;
  p.Styles = "<style:style style:name=\"Chapter\" style:family=\"paragraph\" style:default-outline-level=\"1\"/>";
  // The parts of the date style become a picture for the DATE field one after the other: the long
  // day "dd", the literal dot, the short month name "MMM", a space, and the year, which becomes
  // "yyyy".
  p.AutomaticStyles =
      "<number:date-style style:name=\"N1\"><number:day number:style=\"long\"/><number:text>.</number:text>"
      "<number:month number:textual=\"true\" number:style=\"short\"/><number:text> </number:text>"
      "<number:year/></number:date-style>";
  // Covers bookmarks in four states: b1 with both ends, "nope" with an end only, "pt" as a point
  // and "open" with a start only. The page count has no content at all.
  p.Body =
      "<text:p><text:bookmark-start text:name=\"b1\"/>Page <text:page-number style:num-format=\"i\">iv"
      "</text:page-number> of <text:page-count/> <text:date style:data-style-name=\"N1\">5.Jan 2024</text:date>"
      "<text:bookmark-end text:name=\"b1\"/><text:bookmark-end text:name=\"nope\"/><text:bookmark text:name=\"pt\"/>"
      "</text:p><text:p><text:bookmark-start text:name=\"open\"/>Go <text:a xlink:href=\"http://x.org/p#frag\">"
      "there</text:a> <text:chapter text:display=\"name\" text:outline-level=\"1\">Intro</text:chapter></text:p>"
      "<text:h text:style-name=\"Chapter\" text:outline-level=\"1\">Intro</text:h>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  // The fields show the text saved in the file, "iv" and "5.Jan 2024". There are three spaces
  // after "of": one on either side of the page count and one in place of its empty result.
  EXPECT_EQ(StoryText(doc, stMain), u"Page iv of   5.Jan 2024\u0002Go there Intro\u0002Intro\u0002");
  std::string why;
  EXPECT_TRUE(FieldMarksBalanced(doc, why)) << why;
  std::vector<std::u16string> codes;
  // The codes come in the order in which the reader made the fields, which here is the order of
  // the text.
  for (TField* f : FieldsOf(doc, fkField)) codes.push_back(f->Code);
  // The roman number format turns into a switch of PAGE. The link is split at the "#" into its
  // address and its place. The chapter field names the style with outline level 1, since STYLEREF
  // looks for a style and not for a level.
  const std::vector<std::u16string> expected = {u"PAGE \\* roman", u"NUMPAGES", u"DATE \\@ \"dd.MMM yyyy\"",
                                                BuildHyperlinkField(u"http://x.org/p", u"frag", u""),
                                                u"STYLEREF \"Chapter\""};
  EXPECT_EQ(codes, expected);
  std::vector<std::u16string> bookmarks;
  for (TField* f : FieldsOf(doc, fkBookmark)) bookmarks.push_back(f->Code);
  // "nope" gives no bookmark, as an end alone has nothing to close. "open" is kept, and the
  // balance check above shows that it got an end.
  EXPECT_EQ(bookmarks, (std::vector<std::u16string>{u"b1", u"pt", u"open"}));
}

TEST_F(OdtReader, TableOfContentsLinksBecomeBookmarksAtTheHeadings) {
  TOdtTestPackage p;
  // The links point to names that occur nowhere else in the body, so their targets can only be
  // found by working out which headings they mean.
  p.Body =
      "<text:table-of-content><text:table-of-content-source text:outline-level=\"3\"/><text:index-body>"
      "<text:index-title><text:p>Contents</text:p></text:index-title>"
      "<text:p><text:a xlink:href=\"#__RefHeading___Toc1_1|outline\">Intro\t1</text:a></text:p>"
      "<text:p><text:a xlink:href=\"#__RefHeading___Toc2_1|outline\">Part\t2</text:a></text:p>"
      "</text:index-body></text:table-of-content>"
      "<text:h text:outline-level=\"1\">Intro</text:h><text:p>body</text:p><text:h "
      "text:outline-level=\"2\">Part</text:h>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  std::string why;
  EXPECT_TRUE(FieldMarksBalanced(doc, why)) << why;
  std::vector<std::u16string> targets;
  std::u16string toc;
  for (TField* f : FieldsOf(doc, fkField)) {
    if (f->TypeId == ftHyperlink) targets.push_back(ParseHyperlinkField(f->Code).Bookmark);
    if (f->TypeId == 13) toc = f->Code;
  }
  // The reader makes up names of its own, one for each heading that a link leads to.
  EXPECT_EQ(targets, (std::vector<std::u16string>{u"h1", u"h2"}));
  EXPECT_EQ(toc, u"TOC \\h \\o \"1-9\"");
  // Each bookmark stands at the start of its heading.
  const std::vector<TField*> bookmarks = FieldsOf(doc, fkBookmark);
  ASSERT_EQ(bookmarks.size(), 2u);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i) {
    const std::u16string text = TParText(*DocCore(doc).GetPar(i)).Text;
    // The whole text with its mark is compared, so the contents lines "Intro\t1" and "Part\t2" do
    // not match; only the two headings remain.
    if (text != u"Intro\u0002" && text != u"Part\u0002") continue;
    const auto codes = CodesOf(*DocCore(doc).GetPar(i));
    ASSERT_FALSE(codes.empty());
    // The bookmark has to open ahead of any formatting code or character, so it is the very first
    // code of the heading.
    EXPECT_EQ(codes[0].first, icFieldStart);
    EXPECT_EQ(TField::FromHandle(static_cast<uint32_t>(codes[0].second))->Code, text == u"Intro\u0002" ? u"h1" : u"h2");
  }
}

TEST_F(OdtReader, MasterPagesAndSectionsMakeSectionsWithTheirPages) {
  TOdtTestPackage p = StyledPackage();
  // The second page has its sides swapped, is marked as landscape and counts its pages in roman
  // numbers, so that several properties differ from the first page.
  p.StylesAutomatic +=
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"29.7cm\""
      " fo:page-height=\"21cm\" style:print-orientation=\"landscape\" style:num-format=\"i\"/></style:page-layout>";
  p.MasterStyles += "<style:master-page style:name=\"Landscape\" style:page-layout-name=\"pm2\"/>";
  // P2 names a master page, which makes its paragraph start a new page style. The gap of the
  // columns is given as the end indent of one and the start indent of the next, 0.25in from each.
  p.AutomaticStyles +=
      "<style:style style:name=\"P2\" style:family=\"paragraph\" style:master-page-name=\"Landscape\"/>"
      "<style:style style:name=\"Sect1\" style:family=\"section\"><style:section-properties>"
      "<style:columns fo:column-count=\"2\" fo:column-gap=\"0.5in\"><style:column style:rel-width=\"1*\""
      " fo:start-indent=\"0in\" fo:end-indent=\"0.25in\"/><style:column style:rel-width=\"1*\""
      " fo:start-indent=\"0.25in\" fo:end-indent=\"0in\"/></style:columns></style:section-properties></style:style>";
  p.Body =
      "<text:p>A</text:p><text:p text:style-name=\"P2\">B</text:p>"
      "<text:section text:style-name=\"Sect1\" text:name=\"S\"><text:p>C</text:p><text:p>D</text:p></text:section>"
      "<text:p>E</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  EXPECT_EQ(StoryText(doc, stMain), u"A\u0003B\u0003C\u0002D\u0003E\u0002");
  ASSERT_EQ(DocSections(doc).SectionCount(), 4);
  const TSection& portrait = *DocSections(doc).GetSection(0);
  const TSection& landscape = *DocSections(doc).GetSection(1);
  const TSection& columns = *DocSections(doc).GetSection(2);
  EXPECT_EQ(portrait.PageParams.Orientation, 0);
  EXPECT_EQ(landscape.PageParams.Orientation, 1);
  // 29.7cm are 16838 twips.
  EXPECT_EQ(landscape.PageParams.PageWidth, 16838);
  // Format 3 stands for the small roman numbers that the "i" asks for.
  EXPECT_EQ(landscape.PageNumberFormat, 3);
  EXPECT_EQ(landscape.PageNumberStart, 1);  // a new number format restarts the numbering
  // A master page without a header after one with a header: an empty one.
  ASSERT_NE(landscape.HeadersFooters[1], nullptr);
  // A container of its own, not the one of the first section: sharing it would show "Head" on
  // pages that have no header in the file.
  EXPECT_NE(landscape.HeadersFooters[1], portrait.HeadersFooters[1]);
  EXPECT_EQ(StoryText(doc, stHeadersFooters), u"Head\u0002\u0002");
  EXPECT_EQ(landscape.Props.BreakKind, sbContinuous);
  EXPECT_EQ(columns.Props.ColumnCount, 2);
  // 0.25in are 360 twips, and the two indents that meet between the columns add up to 720.
  EXPECT_EQ(columns.Props.Columns[0].Spacing, 360 + 360);
  const int32_t text = columns.PageParams.PageWidth - columns.PageParams.LeftMargin - columns.PageParams.RightMargin;
  // The reader has to fit the columns to the page, so the two widths and the gap must fill the
  // text width exactly, with no rounding left over.
  EXPECT_EQ(columns.Props.Columns[0].Width + columns.Props.Columns[1].Width + columns.Props.Columns[0].Spacing, text);
  // The text after the section goes back to the single column of the page.
  EXPECT_EQ(DocSections(doc).GetSection(3)->Props.ColumnCount, 1);
  std::string why;
  EXPECT_TRUE(FieldMarksBalanced(doc, why)) << why;
}

TEST_F(OdtReader, ADocumentEndingInASectionGetsNoEmptyLastSection) {
  TOdtTestPackage p;
  // The section is the last thing in the body. Its end would ask for a break, and a break needs a
  // paragraph behind it.
  p.Body = "<text:p>Before</text:p><text:section text:name=\"S\"><text:p>In</text:p></text:section>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  EXPECT_EQ(StoryText(*load.Doc, stMain), u"Before\u0003In\u0002");
  EXPECT_EQ(DocSections(*load.Doc).SectionCount(), 2);
  // ParCount covers the whole document, so this also shows that no empty paragraph was added in
  // another story.
  EXPECT_EQ(DocCore(*load.Doc).ParCount(), 2);
}

TEST_F(OdtReader, SettingsAndPropertiesOfTheDocument) {
  TOdtTestPackage p;
  p.Body = "<text:p>x</text:p>";
  // The settings part is written as a whole document of its own, so it needs the namespace
  // declarations that the other fragments get from the package builder.
  p.Settings = std::string("<office:document-settings") + TOdtTestPackage::kNamespaces +
               "><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
               "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
               "<config:config-item config:name=\"ZoomType\" config:type=\"short\">2</config:config-item>"
               "<config:config-item config:name=\"ZoomFactor\" config:type=\"short\">80</config:config-item>"
               "</config:config-item-map-entry></config:config-item-map-indexed></config:config-item-set>"
               "</office:settings></office:document-settings>";
  // The last change has a fraction of a second in its time, one keyword is empty, and the title
  // has a character outside ASCII.
  p.Meta =
      "<meta:initial-creator>Ann Author</meta:initial-creator><dc:creator>Bo Editor</dc:creator>"
      "<meta:creation-date>2021-03-04T05:06:07</meta:creation-date><dc:date>2022-01-02T03:04:05.123</dc:date>"
      "<dc:title>Quarterly report \xc2\xbd</dc:title><dc:subject>Sales</dc:subject>"
      "<dc:description>Draft for the board</dc:description><meta:keyword>sales</meta:keyword>"
      "<meta:keyword></meta:keyword><meta:keyword>north</meta:keyword>"
      "<meta:print-date>2022-02-03T00:00:00</meta:print-date>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  // The zoom type 2 asks for the whole page, and that wins over the factor of 80 beside it.
  EXPECT_EQ(DocView(*load.Doc).FitMode, zfWholePage);
  EXPECT_EQ(DocFiles(*load.Doc).Author, u"Ann Author");
  EXPECT_EQ(DocFiles(*load.Doc).LastSavedBy, u"Bo Editor");
  // 2022 against 2021: were the two dates mixed up, or the time with the fraction not read, the
  // order would not hold.
  EXPECT_GT(DocFiles(*load.Doc).LastSaveTime, DocFiles(*load.Doc).CreationTime);
  EXPECT_GT(DocFiles(*load.Doc).CreationTime, 0);
  const TDocProps& props = DocInfo(*load.Doc).Properties;
  EXPECT_EQ(props.Title, u"Quarterly report \u00BD");
  EXPECT_EQ(props.Subject, u"Sales");
  EXPECT_EQ(props.Comments, u"Draft for the board");
  // The keywords are joined with a comma and a space. The empty one is left out, so no double
  // comma appears.
  EXPECT_EQ(props.Keywords, u"sales, north");
  EXPECT_EQ(props.Author, u"Ann Author");
  // The author and the dates are kept in two places, in the file data and in the properties, and
  // both have to agree.
  EXPECT_EQ(props.Auto.LastSavedBy, u"Bo Editor");
  EXPECT_EQ(props.Auto.Created, DocFiles(*load.Doc).CreationTime);
  EXPECT_GT(props.Auto.Printed, props.Auto.Modified);
}

TEST_F(OdtReader, FramesGiveTheirPictureAndTheirTextAfterTheParagraph) {
  TRecordingPictureInserter pictures;
  TOdtTestPackage p;
  p.Extra = {{"Pictures/photo.PNG", "picture bytes"}};
  // Three frames in one paragraph: a picture in the package, one whose path leads out of it, and a
  // text box.
  p.Body =
      "<text:p>Before<draw:frame svg:width=\"2cm\" svg:height=\"1in\"><draw:image xlink:href=\"Pictures/photo.PNG\"/>"
      "</draw:frame><draw:frame svg:width=\"2cm\" svg:height=\"1cm\"><draw:image xlink:href=\"../../photo.PNG\"/>"
      "</draw:frame><draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:text-box><text:p>Boxed</text:p>"
      "</draw:text-box></draw:frame> after</text:p><text:p>Next</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  // A text box's paragraphs cannot stand inside another paragraph. They wait until the one with
  // the anchor is finished, so " after" still belongs to "Before".
  EXPECT_EQ(StoryText(*load.Doc, stMain), u"Before after\u0002Boxed\u0002Next\u0002");
  // The picture with the path that leads outside never reaches the inserter.
  ASSERT_EQ(pictures.Pictures.size(), 1u);
  EXPECT_EQ(pictures.Contents[0], "picture bytes");
  EXPECT_EQ(pictures.Pictures[0].WidthTwips, 1134);
  EXPECT_EQ(pictures.Pictures[0].HeightTwips, 1440);
  const std::string& file = pictures.Pictures[0].File;
  // The inserter gets a temporary file: its extension is the member's in lower case, and nothing
  // else of the member's name is in it.
  EXPECT_TRUE(file.ends_with(".png")) << file;
  EXPECT_EQ(file.find("photo"), std::string::npos) << file;
  EXPECT_FALSE(std::filesystem::exists(file));  // removed when the reader ended
}

// A frame anchored to its paragraph, a character or the page floats with
// the wrap and place of its graphic style (its own or one it inherits
// from); a frame in the line stays there.
TEST_F(OdtReader, FramesAnchoredOutsideTheLineFloatAsTheirStylesSay) {
  TRecordingPictureInserter pictures;
  TOdtTestPackage p;
  p.Extra = {{"Pictures/p.png", "picture bytes"}};
  // The wrap, the place and the margin of this parent must reach the style "inherits", which sets
  // nothing itself.
  p.Styles =
      "<style:style style:name=\"Graphics\" style:family=\"graphic\"><style:graphic-properties"
      " style:wrap=\"parallel\" style:horizontal-pos=\"center\" style:horizontal-rel=\"paragraph\""
      " fo:margin-left=\"0.1in\"/></style:style>";
  p.AutomaticStyles =
      "<style:style style:name=\"none\" style:family=\"graphic\"><style:graphic-properties style:wrap=\"none\""
      " style:vertical-pos=\"from-top\" style:vertical-rel=\"page\"/></style:style>"
      "<style:style style:name=\"left\" style:family=\"graphic\"><style:graphic-properties"
      " style:wrap=\"left\"/></style:style>"
      "<style:style style:name=\"dynamic\" style:family=\"graphic\"><style:graphic-properties"
      " style:wrap=\"dynamic\" style:wrap-contour=\"true\"/></style:style>"
      "<style:style style:name=\"behind\" style:family=\"graphic\"><style:graphic-properties"
      " style:wrap=\"run-through\" style:run-through=\"background\"/></style:style>"
      "<style:style style:name=\"inherits\" style:family=\"graphic\" style:parent-style-name=\"Graphics\"/>";
  const struct {
    const char* Style;
    const char* Anchor;
    bool Floating;
    int32_t WrapKind, WrapSide;
    bool Behind;
    int32_t AlignH, RelativeH, RelativeV, Left, Top, DistLeft;
  } cases[] = {
      {"none", "paragraph", true, wkTopBottom, wsBoth, false, 0, 2, 1, 720, 1440, 0},
      {"left", "char", true, wkSquare, wsLeftOnly, false, 0, 2, 2, 720, 1440, 0},
      {"dynamic", "paragraph", true, wkTight, wsLarger, false, 0, 2, 2, 720, 1440, 0},
      {"behind", "page", true, wkNone, wsBoth, true, 0, 1, 1, 720, 1440, 0},
      {"inherits", "paragraph", true, wkSquare, wsBoth, false, 2, 2, 2, 0, 1440, 144},
      {"none", "as-char", false, 0, 0, false, 0, 2, 2, 0, 0, 0},
  };
  // One paragraph for each case, so the pictures arrive in the order of the table and can be
  // compared by index.
  for (const auto& c : cases) {
    p.Body += std::string("<text:p><draw:frame draw:style-name=\"") + c.Style + "\" text:anchor-type=\"" + c.Anchor +
              "\" svg:x=\"0.5in\" svg:y=\"1in\" svg:width=\"1in\" svg:height=\"0.5in\">"
              "<draw:image xlink:href=\"Pictures/p.png\"/></draw:frame>Text</text:p>";
  }
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  // The loop reads the pictures by the index of the case, so the number has to be right first.
  ASSERT_EQ(pictures.Pictures.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    const TOdtPicture& got = pictures.Pictures[i];
    SCOPED_TRACE(std::string(c.Style) + " " + c.Anchor);
    EXPECT_EQ(got.Floating, c.Floating);
    EXPECT_EQ(got.WidthTwips, 1440);
    // The row with "as-char" is in the line; wrap and place have no meaning there and its other
    // numbers only fill the table.
    if (!c.Floating) continue;
    EXPECT_EQ(got.WrapKind, c.WrapKind);
    EXPECT_EQ(got.WrapSide, c.WrapSide);
    EXPECT_EQ(got.BehindText, c.Behind);
    // With a centred style the place comes from the alignment, so Left is 0 although the frame
    // gives svg:x. In the other floating cases 0.5in and 1in arrive as 720 and 1440.
    EXPECT_EQ(got.AlignH, c.AlignH);
    EXPECT_EQ(got.RelativeH, c.RelativeH);
    EXPECT_EQ(got.RelativeV, c.RelativeV);
    EXPECT_EQ(got.Left, c.Left);
    EXPECT_EQ(got.Top, c.Top);
    // Only "inherits" has a margin: the 0.1in of its parent is 144 twips.
    EXPECT_EQ(got.DistLeft, c.DistLeft);
  }
}

// A frame cannot break a page: page breaks, page styles and sections of
// the text in its text box (a table's or a paragraph's break, as the other
// suite's business card has; a section, as its letters have) stay out of
// the text that flows in at the anchor, whether the frame stands at the page
// or in a paragraph.
TEST_F(OdtReader, FrameTextStartsNoPageOrPageStyle) {
  TOdtTestPackage p = StyledPackage();
  p.StylesAutomatic +=
      "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"29.7cm\""
      " fo:page-height=\"21cm\" style:print-orientation=\"landscape\"/></style:page-layout>";
  p.MasterStyles += "<style:master-page style:name=\"Landscape\" style:page-layout-name=\"pm2\"/>";
  // PB and TB ask for a new page, PL for another page style and SC for two columns. Outside a
  // frame PL really makes a new section, which the end of this test shows.
  p.AutomaticStyles +=
      "<style:style style:name=\"PB\" style:family=\"paragraph\"><style:paragraph-properties"
      " fo:break-before=\"page\"/></style:style>"
      "<style:style style:name=\"PL\" style:family=\"paragraph\" style:master-page-name=\"Landscape\"/>"
      "<style:style style:name=\"TB\" style:family=\"table\"><style:table-properties"
      " fo:break-before=\"page\"/></style:style>"
      "<style:style style:name=\"SC\" style:family=\"section\"><style:section-properties><style:columns"
      " fo:column-count=\"2\"/></style:section-properties></style:style>";
  // The first frame stands directly in the body, ahead of any paragraph; the second is in the line
  // of "Body".
  p.Body =
      "<draw:frame text:anchor-type=\"page\"><draw:text-box><text:section text:style-name=\"SC\" text:name=\"C\">"
      "<text:p text:style-name=\"PB\">Card</text:p></text:section></draw:text-box></draw:frame>"
      "<text:p>Body<draw:frame text:anchor-type=\"as-char\"><draw:text-box><text:section text:name=\"S\">"
      "<table:table table:style-name=\"TB\"><table:table-row><table:table-cell><text:p>Cell</text:p>"
      "</table:table-cell></table:table-row></table:table></text:section><text:p text:style-name=\"PL\">Wide</text:p>"
      "<text:p text:style-name=\"PB\">Break</text:p></draw:text-box></draw:frame></text:p><text:p>After</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  const TDoc& doc = *load.Doc;
  EXPECT_EQ(StoryText(doc, stMain), u"Card\u0002Body\u0002Cell\u0002Wide\u0002Break\u0002After\u0002");
  EXPECT_EQ(DocSections(doc).SectionCount(), 1);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.Orientation, 0);
  for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i)
    EXPECT_NE(ParFormatGetProp(DocCore(doc).GetPar(i)->Format, ppPageBreakBefore), 1) << i;
  // Outside frames the same styles still break.
  TOdtTestPackage plain = p;
  // The same styles without a frame. Without this check the test would also pass if the reader
  // ignored PL everywhere.
  plain.Body = "<text:p>A</text:p><text:p text:style-name=\"PL\">B</text:p>";
  TOdtLoad wide(Tmp, plain.Bytes());
  ASSERT_TRUE(wide.Loaded);
  ASSERT_EQ(DocSections(*wide.Doc).SectionCount(), 2);
  EXPECT_EQ(DocSections(*wide.Doc).GetSection(1)->PageParams.Orientation, 1);
}

// A text box of empty paragraphs (fold marks drawn as paragraph borders)
// flows in as nothing, not as blank lines; one with text or a field does.
TEST_F(OdtReader, TextBoxesWithNothingToShowAddNoBlankParagraphs) {
  // The first box has spaces, an empty span, a section and a table, none of which shows anything.
  // In the second, the text "x" makes the whole box count, so its empty first paragraph is kept
  // too. In the third, a field's result alone is enough.
  const std::pair<std::string, std::u16string> cases[] = {
      {"<text:p/><text:p> <text:s/></text:p><text:section text:name=\"M\"><text:p><text:span/></text:p></text:section>"
       "<table:table><table:table-row><table:table-cell><text:p/></table:table-cell></table:table-row></table:table>",
       u"A\u0002B\u0002"},
      {"<text:p/><text:p>x</text:p>", u"\u0002x\u0002A\u0002B\u0002"},
      {"<text:p><text:page-number>1</text:page-number></text:p>", u"1\u0002A\u0002B\u0002"},
  };
  for (const auto& [box, text] : cases) {
    SCOPED_TRACE(box);
    TOdtTestPackage p;
    p.Body = "<draw:frame text:anchor-type=\"page\"><draw:text-box>" + box +
             "</draw:text-box></draw:frame><text:p>A</text:p><text:p>B</text:p>";
    TOdtLoad load(Tmp, p.Bytes());
    ASSERT_TRUE(load.Loaded);
    EXPECT_EQ(StoryText(*load.Doc, stMain), text);
  }
}

TEST_F(OdtReader, FramePicturesBecomeInlinePicturesScaledToTheFrame) {
  // The reader tells the shapes where they stand, through the model's services.
  TModelObjectServicesScope services;
  TOdtModelPictureInserter inserter;
  SetOdtPictureInserter(&inserter);
  // 40 x 20 pixels: 600 x 300 twips natural size.
  const std::string png = pngtest::Build(pngtest::Noise(40, 20, 8, 2), false);
  TOdtTestPackage p;
  // The junk member is there and is handed on, but holds no image.
  p.Extra = {{"Pictures/a.png", png}, {"Pictures/junk.png", "no picture"}};
  // Frames of 2cm x 1in (189 and 480 percent), of 0.01mm x 30in (both
  // limits), and a frame whose member holds no picture.
  p.Body =
      "<text:p>A<draw:frame svg:width=\"2cm\" svg:height=\"1in\"><draw:image xlink:href=\"Pictures/a.png\"/>"
      "</draw:frame>B<draw:frame svg:width=\"0.01mm\" svg:height=\"30in\"><draw:image xlink:href=\"Pictures/a.png\"/>"
      "</draw:frame>C<draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"Pictures/junk.png\"/>"
      "</draw:frame></text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  // Cleared ahead of the assertions, since inserter is a local object that the global would
  // outlive.
  SetOdtPictureInserter(nullptr);
  ASSERT_TRUE(load.Loaded);
  const TDoc& doc = *load.Doc;
  std::vector<TShape*> shapes;
  for (const auto& [code, value] : CodesOf(*DocCore(doc).GetPar(0)))
    if (code == icShape) shapes.push_back(TShape::FromHandle(static_cast<uint32_t>(value)));
  ASSERT_EQ(shapes.size(), 3u);
  struct TExpected {
    int32_t Width, Height, ScaleX, ScaleY;
  };
  // 2cm are 1134 twips and 1134 / 600 gives 189 percent; 1in is 1440 and 1440 / 300 gives 480. In
  // the second frame the width comes to far less than 1 percent and is raised to 1, while 43200 /
  // 300 would be 14400 percent and is cut to 1000.
  const TExpected expected[] = {{600, 300, 189, 480}, {600, 300, 1, 1000}};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_NE(shapes[i], nullptr) << i;
    EXPECT_EQ(shapes[i]->AnchorPar, DocCore(doc).GetPar(0)) << i;
    EXPECT_FALSE(shapes[i]->IsFloating()) << i;
    // The picture keeps its natural size, and the frame's size is only in the scale. Writing the
    // frame's size here as well would count it twice.
    EXPECT_EQ(shapes[i]->Props.PictureWidth, expected[i].Width) << i;
    EXPECT_EQ(shapes[i]->Props.PictureHeight, expected[i].Height) << i;
    EXPECT_EQ(shapes[i]->Props.ScaleX, expected[i].ScaleX) << i;
    EXPECT_EQ(shapes[i]->Props.ScaleY, expected[i].ScaleY) << i;
  }
  // Bytes that are no picture still keep their place in the text.
  EXPECT_NE(shapes[2], nullptr);
}

// Elements that show their content: a template's placeholders, variables
// and expressions, annotated text, the base of ruby text (not its
// annotation); comments and tracked deletions stay out.
TEST_F(OdtReader, PlaceholdersVariablesAndMetadataShowTheirText) {
  // What shows is the text saved in the file: the formula 1+1 is not worked out, its stored "2" is
  // taken. The placeholder's "<" and ">" are part of its text.
  const struct {
    const char* Body;
    const char16_t* Text;
  } cases[] = {
      {"<text:p>Dear <text:placeholder text:placeholder-type=\"text\" text:description=\"d\">&lt;Name&gt;"
       "</text:placeholder>,</text:p>",
       u"Dear <Name>,\u0002"},
      {"<text:p><text:variable-set text:name=\"v\" office:value-type=\"string\">set</text:variable-set> "
       "<text:variable-get text:name=\"v\">got</text:variable-get> <text:variable-input text:name=\"v\">in"
       "</text:variable-input> <text:user-field-input text:name=\"u\">user</text:user-field-input> "
       "<text:expression text:formula=\"ooow:1+1\">2</text:expression></text:p>",
       u"set got in user 2\u0002"},
      {"<text:p>a <text:meta xml:id=\"m1\">annotated</text:meta> <text:meta-field xml:id=\"m2\">field</text:meta-field>"
       " <text:ruby><text:ruby-base>base</text:ruby-base><text:ruby-text>above</text:ruby-text></text:ruby>"
       "<office:annotation><text:p>comment</text:p></office:annotation></text:p>",
       u"a annotated field base\u0002"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    TOdtTestPackage p;
    p.Body = c.Body;
    TOdtLoad load(Tmp, p.Bytes());
    ASSERT_TRUE(load.Loaded);
    EXPECT_EQ(StoryText(*load.Doc, stMain), c.Text);
  }
}

// A table of the main text is a table: its columns' widths give the cells'
// edges, a cell spanning columns covers the cells after it, one spanning
// rows starts a vertical merge that the covered cells below continue,
// header rows repeat, cell borders and backgrounds are kept, an empty cell
// is an empty paragraph of its own.  A table nested in a cell and one in a
// header are read as their cells' paragraphs.
TEST_F(OdtReader, TablesOfTheMainTextAreReadAsTables) {
  TOdtTestPackage p;
  // Edges are sums of the column widths: 1in is 1440, 2in is 2880. The cell style sets a border
  // for all sides and then takes the top one away.
  p.AutomaticStyles =
      "<style:style style:name=\"T.A\" style:family=\"table-column\"><style:table-column-properties"
      " style:column-width=\"1in\"/></style:style>"
      "<style:style style:name=\"T.B\" style:family=\"table-column\"><style:table-column-properties"
      " style:column-width=\"2in\"/></style:style>"
      "<style:style style:name=\"T.C\" style:family=\"table-cell\"><style:table-cell-properties"
      " fo:background-color=\"#ff0000\" fo:border=\"1pt solid #0000ff\" fo:border-top=\"none\"/></style:style>";
  p.MasterStyles =
      "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"><style:header>"
      "<table:table><table:table-column/><table:table-row><table:table-cell><text:p>hc</text:p></table:table-cell>"
      "</table:table-row></table:table><text:p>Head</text:p></style:header></style:master-page>";
  // The header row has a cell over two columns. In the second row a cell spans two rows, the next
  // is empty and the third holds a table. The last row starts with the covered cell and then has
  // one cell written once but repeated twice.
  p.Body =
      "<text:p>before</text:p>"
      "<table:table table:name=\"T\"><table:table-column table:style-name=\"T.A\"/>"
      "<table:table-column table:style-name=\"T.B\" table:number-columns-repeated=\"2\"/>"
      "<table:table-header-rows><table:table-row><table:table-cell table:style-name=\"T.C\"><text:p>h1</text:p>"
      "</table:table-cell><table:table-cell table:number-columns-spanned=\"2\"><text:p>h2</text:p></table:table-cell>"
      "<table:covered-table-cell/></table:table-row></table:table-header-rows>"
      "<table:table-row><table:table-cell table:number-rows-spanned=\"2\"><text:p>a</text:p><text:p>a2</text:p>"
      "</table:table-cell><table:table-cell/><table:table-cell><table:table><table:table-column/><table:table-row>"
      "<table:table-cell><text:p>in</text:p></table:table-cell></table:table-row></table:table></table:table-cell>"
      "</table:table-row>"
      "<table:table-row><table:covered-table-cell/><table:table-cell table:number-columns-repeated=\"2\">"
      "<text:p>r</text:p></table:table-cell></table:table-row></table:table><text:p>after</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  TDoc& doc = *load.Doc;
  EXPECT_EQ(StoryText(doc, stMain),
            u"before\u0002h1\u0004h2\u0004\u0005a\u0002a2\u0004\u0004in\u0004\u0005\u0004r\u0004r\u0004\u0005"
            u"after\u0002");
  // The text alone can look right while the model behind it does not hold together, so the model's
  // own check runs too.
  EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
  // The rows' definitions.
  const std::vector<const TTableRow*> rows = MainStoryRows(doc);
  ASSERT_EQ(rows.size(), 3u);
  for (const TTableRow* row : rows) ASSERT_NE(row, nullptr);
  const TRowDefinition& head = rows[0]->Def;
  // The cell over two columns is one cell in the definition, so this row has two where the others
  // have three.
  ASSERT_EQ(head.CellCount(), 2);
  EXPECT_EQ(head.Header, 1);
  EXPECT_EQ(head.Cells[0].RightEdge, 1440);
  // The spanning cell ends where the third column does, at 1440 + 5760 = 7200, in line with the
  // last edge of the rows below.
  EXPECT_EQ(head.Cells[1].RightEdge, 1440 + 2 * 2880);
  EXPECT_EQ(head.Cells[0].BgColor, 0x0000FF);
  EXPECT_EQ(head.Cells[0].Borders[bsLeft].Style, BorderSingle);
  EXPECT_EQ(head.Cells[0].Borders[bsLeft].Width, 20);
  EXPECT_EQ(head.Cells[0].Borders[bsLeft].Color, 0xFF0000);
  EXPECT_EQ(head.Cells[0].Borders[bsTop].Style, BorderNone);
  const TRowDefinition& middle = rows[1]->Def;
  ASSERT_EQ(middle.CellCount(), 3);
  EXPECT_EQ(middle.Header, 0);
  // The first cell of a vertical merge has MergeFirst and the cells below it have Merged. The two
  // are never set together here, which the checks of the last row show.
  EXPECT_EQ(middle.Cells[0].MergeFirst, 1);
  EXPECT_EQ(middle.Cells[2].RightEdge, 1440 + 2 * 2880);
  const TRowDefinition& last = rows[2]->Def;
  ASSERT_EQ(last.CellCount(), 3);
  EXPECT_EQ(last.Cells[0].MergeFirst, 0);
  EXPECT_EQ(last.Cells[0].Merged, 1);
  // The header's table: paragraphs.
  EXPECT_EQ(StoryText(doc, stHeadersFooters), u"hc\u0002Head\u0002");

  // Repeated rows and cells are read again, within a budget: a large cell
  // repeated across a row that is repeated does not multiply without end.
  TOdtTestPackage big;
  std::string spans;
  // 5000 spans in a cell that is repeated 63 times in 64 rows would mean reading more than 20
  // million spans from a few hundred thousand bytes.
  for (int i = 0; i < 5000; ++i) spans += "<text:span>x</text:span>";
  big.Body =
      "<table:table><table:table-column/><table:table-row table:number-rows-repeated=\"64\">"
      "<table:table-cell table:number-columns-repeated=\"63\"><text:p>" +
      spans + "</text:p></table:table-cell></table:table-row></table:table>";
  TOdtLoad bounded(Tmp, big.Bytes(), "big.odt");
  ASSERT_TRUE(bounded.Loaded);
  // All 64 rows would give over 4000 paragraphs. The budget stops the repeating long before that,
  // yet the load succeeds.
  EXPECT_LT(DocCore(*bounded.Doc).ParCount(), 100);
  // The cut must not fall inside a row: what has been read still has to be a whole table.
  EXPECT_TRUE(CheckDocumentModel(*bounded.Doc).Sound());
}

// A section cannot end at a row's end: a section with columns that starts
// or ends with a table gets an empty paragraph to carry the break, and the
// text before it keeps its single column; one without columns is read as
// the text around it.
// A table with no width of its own spans its pages' text width or the share
// of it that it asks for, placed as it asks; columns that give only relative
// widths (as the other suite's templates have them) share it by those, not
// equally.
TEST_F(OdtReader, TablesWithoutWidthsFillTheTextWidthByRelativeColumnWidths) {
  TOdtTestPackage p;
  // 8in less two margins of 1in leaves 6in of text, 8640 twips, from which all the expected edges
  // follow.
  p.StylesAutomatic =
      "<style:page-layout style:name=\"pm1\"><style:page-layout-properties fo:page-width=\"8in\""
      " fo:page-height=\"11in\" fo:margin-left=\"1in\" fo:margin-right=\"1in\"/></style:page-layout>";
  p.MasterStyles = "<style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>";
  // The relative widths are 1 to 3, so the first column gets a quarter of the table: 2160 of 8640.
  const std::string columnStyles =
      "<style:style style:name=\"T.A\" style:family=\"table-column\"><style:table-column-properties"
      " style:rel-column-width=\"1000*\"/></style:style>"
      "<style:style style:name=\"T.B\" style:family=\"table-column\"><style:table-column-properties"
      " style:rel-column-width=\"3000*\"/></style:style>";
  const std::string row =
      "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell><table:table-cell><text:p>b</text:p>"
      "</table:table-cell></table:table-row>";
  struct TCase {
    std::string Table, Columns;
    int32_t Left, FirstEdge, LastEdge;
  };
  const std::string relative =
      "<table:table-column table:style-name=\"T.A\"/><table:table-column table:style-name=\"T.B\"/>";
  // Left and the edges are measured from the start of the text, not from the table. Half the width
  // is 4320: at the right the table starts at 8640 - 4320 = 4320, in the middle at 2160. The first
  // column is a quarter of that, 1080. With a width of 3in and a margin of 0.5in it starts at 720
  // and ends at 5040.
  const TCase cases[] = {
      {"", relative, 0, 2160, 8640},
      // A column without even a relative width: both share equally.
      {"", "<table:table-column table:style-name=\"T.A\"/><table:table-column/>", 0, 4320, 8640},
      // A share of the text width, placed at the right, in the middle, or
      // by its left margin.
      {"style:rel-width=\"50%\" table:align=\"right\"", relative, 4320, 4320 + 1080, 8640},
      {"style:rel-width=\"50%\" table:align=\"center\"", relative, 2160, 2160 + 1080, 2160 + 4320},
      {"style:width=\"3in\" table:align=\"left\" fo:margin-left=\"0.5in\"", relative, 720, 720 + 1080, 720 + 4320},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Table + c.Columns);
    // The table style is written anew for each case, so only the properties under test change
    // between the loads.
    p.AutomaticStyles = columnStyles + "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties " +
                        c.Table + "/></style:style>";
    p.Body = "<text:p>before</text:p><table:table table:style-name=\"T\">" + c.Columns + row + "</table:table>";
    TOdtLoad load(Tmp, p.Bytes());
    ASSERT_TRUE(load.Loaded);
    const std::vector<const TTableRow*> rows = MainStoryRows(*load.Doc);
    // The first row is taken next, which an empty list does not have.
    ASSERT_FALSE(rows.empty());
    const TTableRow* table = rows.front();
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Def.CellCount(), 2);
    EXPECT_EQ(table->Def.Left, c.Left);
    EXPECT_EQ(table->Def.Cells[0].RightEdge, c.FirstEdge);
    EXPECT_EQ(table->Def.Cells[1].RightEdge, c.LastEdge);  // 6 in of text
  }
}

// Cells keep their padding (the four sides or each of its own) and the
// vertical place of their text; a cell that sets none takes the row's.
TEST_F(OdtReader, TableCellsKeepTheirPaddingAndVerticalAlignment) {
  TOdtTestPackage p;
  // T.A sets all sides and then overrides one of them; T.B sets the bottom only. The third cell
  // has no style.
  p.AutomaticStyles =
      "<style:style style:name=\"T.A\" style:family=\"table-cell\"><style:table-cell-properties fo:padding=\"0.1in\""
      " fo:padding-left=\"0.2in\" style:vertical-align=\"middle\"/></style:style>"
      "<style:style style:name=\"T.B\" style:family=\"table-cell\"><style:table-cell-properties"
      " fo:padding-bottom=\"2pt\" style:vertical-align=\"bottom\"/></style:style>";
  p.Body =
      "<table:table><table:table-column table:number-columns-repeated=\"3\"/><table:table-row>"
      "<table:table-cell table:style-name=\"T.A\"><text:p>a</text:p></table:table-cell>"
      "<table:table-cell table:style-name=\"T.B\"><text:p>b</text:p></table:table-cell>"
      "<table:table-cell><text:p>c</text:p></table:table-cell></table:table-row></table:table>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  const std::vector<const TTableRow*> rows = MainStoryRows(*load.Doc);
  ASSERT_FALSE(rows.empty());
  const TTableRow* row = rows.front();
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Def.CellCount(), 3);
  const TTableCell& a = row->Def.Cells[0];
  const TTableCell& b = row->Def.Cells[1];
  const TTableCell& c = row->Def.Cells[2];
  // 0.1in is 144 twips and 0.2in is 288. The value for the left side stands at index 1 and has to
  // win over the general one.
  EXPECT_EQ(std::vector<int32_t>(a.Padding, a.Padding + 4), (std::vector<int32_t>{144, 288, 144, 144}));
  EXPECT_EQ(a.VertAlign, 1);
  // The bottom stands at index 3, with 2pt as 40 twips. The other sides stay unset rather than 0,
  // because a 0 would override the row's padding.
  EXPECT_EQ(std::vector<int32_t>(b.Padding, b.Padding + 4),
            (std::vector<int32_t>{UndefinedProp, UndefinedProp, UndefinedProp, 40}));
  EXPECT_EQ(b.VertAlign, 2);
  for (int32_t side : c.Padding) EXPECT_EQ(side, UndefinedProp);
  EXPECT_EQ(c.VertAlign, 0);
}

TEST_F(OdtReader, SectionsNextToTablesKeepTheirColumnsToThemselves) {
  const std::string table =
      "<table:table><table:table-column/><table:table-row><table:table-cell><text:p>c</text:p>"
      "</table:table-cell></table:table-row></table:table>";
  const struct {
    std::string Body;
    const char16_t* Text;
    std::vector<int32_t> Columns;  // of each section
  } cases[] = {
      {table +
           "<text:section text:style-name=\"S2\" text:name=\"a\"><text:p>two</text:p></text:section><text:p>x</text:p>",
       u"c\u0004\u0005\u0003two\u0003x\u0002",
       {1, 2, 1}},
      {"<text:p>x</text:p><text:section text:style-name=\"S2\" text:name=\"a\">" + table +
           "</text:section><text:p>y</text:p>",
       u"x\u0003c\u0004\u0005\u0003y\u0002",
       {1, 2, 1}},
      {table + "<text:section text:name=\"a\"><text:p>plain</text:p></text:section>", u"c\u0004\u0005plain\u0002", {1}},
      // A new page style after a table.
      {table + "<text:p text:style-name=\"P2\">wide</text:p>", u"c\u0004\u0005\u0003wide\u0002", {1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Body);
    // A fresh package for each case, as the styles are appended with += and would otherwise pile
    // up.
    TOdtTestPackage p = StyledPackage();
    p.StylesAutomatic +=
        "<style:page-layout style:name=\"pm2\"><style:page-layout-properties fo:page-width=\"29.7cm\""
        " fo:page-height=\"21cm\"/></style:page-layout>";
    p.MasterStyles += "<style:master-page style:name=\"Landscape\" style:page-layout-name=\"pm2\"/>";
    p.AutomaticStyles +=
        "<style:style style:name=\"P2\" style:family=\"paragraph\" style:master-page-name=\"Landscape\"/>"
        "<style:style style:name=\"S2\" style:family=\"section\"><style:section-properties><style:columns"
        " fo:column-count=\"2\" fo:column-gap=\"0.5cm\"/></style:section-properties></style:style>";
    p.Body = c.Body;
    TOdtLoad load(Tmp, p.Bytes());
    ASSERT_TRUE(load.Loaded);
    TDoc& doc = *load.Doc;
    std::u16string text = StoryText(doc, stMain);
    EXPECT_EQ(text, c.Text);
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    // Collected first and compared as a whole, so a wrong number of sections shows up along with
    // wrong columns.
    std::vector<int32_t> columns;
    for (int32_t i = 0; i < DocSections(doc).SectionCount(); ++i)
      columns.push_back(DocSections(doc).GetSection(i)->Props.ColumnCount);
    EXPECT_EQ(columns, c.Columns);
  }
}

namespace {

// Repeats open and close around the inner text. With an empty close and an empty inner it simply
// repeats one element, which the case with the many spaces uses.
std::string Nested(int depth, const std::string& open, const std::string& close, const std::string& inner) {
  std::string s;
  for (int i = 0; i < depth; ++i) s += open;
  s += inner;
  for (int i = 0; i < depth; ++i) s += close;
  return s;
}

std::string PackageWithContent(const TTestZipMember& content) {
  TTestZip zip;
  // An OpenDocument package has its mimetype member first. Apart from that there is only the
  // content member, so a case can change how that one is stored.
  zip.Add("mimetype", "application/vnd.oasis.opendocument.text", false);
  zip.Add(content);
  return zip.Bytes();
}

}  // namespace

TEST_F(OdtReader, HostilePackagesReadAsFarAsTheyCanWithoutBreakingTheDocument) {
  TOdtTestPackage good;
  good.Body = "<text:p>Hello</text:p>";
  // Good content in itself: where it is packed with a wrong checksum or size, only the packing can
  // be the reason for the result.
  const std::string content = good.ContentXml();
  auto body = [](const std::string& xml) {
    TOdtTestPackage p;
    p.Body = xml;
    return p.Bytes();
  };
  struct TCase {
    const char* Name;
    std::string Bytes;
    // True where part of the content could not be read. Input that is merely odd, and is read
    // within the reader's limits, must not set it.
    bool Incomplete;
  };
  std::vector<TCase> cases = {
      {"no content member",
       [] {
         TOdtTestPackage p;
         p.WithContent = false;
         return p.Bytes();
       }(),
       true},
      {"content with a wrong CRC", PackageWithContent({"content.xml", content, true, 0, -1, 0x12345678}), true},
      {"content larger than it says", PackageWithContent({"content.xml", content, false, 0, -1, -1, 0xFFFFFFF0}), true},
      {"content that is not XML", PackageWithContent({"content.xml", "\x01\x02 no markup", true}), true},
      {"elements nested too deep", body(Nested(1200, "<text:span>", "</text:span>", "deep")), true},
      {"many expanded spaces", body("<text:p>" + Nested(100, "<text:s text:c=\"65535\"/>", "", "") + "</text:p>"),
       false},
      {"style parents in a cycle",
       [] {
         // A and B are each other's parent and the font size is a share of the parent's, so
         // following the parents has to stop at some point. The text style B names itself; it is
         // apart from the paragraph style B, as the families have separate names.
         TOdtTestPackage p;
         p.Styles =
             "<style:style style:name=\"A\" style:family=\"paragraph\" style:parent-style-name=\"B\">"
             "<style:text-properties fo:font-size=\"50%\"/></style:style>"
             "<style:style style:name=\"B\" style:family=\"paragraph\" style:parent-style-name=\"A\"/>"
             "<style:style style:name=\"B\" style:family=\"text\" style:parent-style-name=\"B\"/>";
         p.Body = "<text:p text:style-name=\"A\">x<text:span text:style-name=\"B\">y</text:span></text:p>";
         return p.Bytes();
       }(),
       false},
      {"lists nested deeper than nine levels",
       body(Nested(40, "<text:list><text:list-item>", "</text:list-item></text:list>", "<text:p>deep</text:p>")),
       false},
      {"notes inside notes and headers",
       body("<text:p>a<text:note text:note-class=\"footnote\"><text:note-body><text:p>b<text:note "
            "text:note-class=\"endnote\"><text:note-body><text:p>c</text:p></text:note-body></text:note></text:p>"
            "<text:bookmark-start text:name=\"x\"/></text:note-body></text:note>d<text:bookmark-end text:name=\"x\"/>"
            "<text:bookmark-start text:name=\"y\"/></text:p>"),
       false},
      {"a column count far too high",
       [] {
         // The test expects only that the load ends with a sound document, not a certain number of
         // columns.
         TOdtTestPackage p;
         p.AutomaticStyles =
             "<style:style style:name=\"S\" style:family=\"section\"><style:section-properties>"
             "<style:columns fo:column-count=\"100000\" fo:column-gap=\"-5cm\"/></style:section-properties>"
             "</style:style>";
         p.Body = "<text:p>a</text:p><text:section text:style-name=\"S\"><text:p>b</text:p></text:section><text:p/>";
         return p.Bytes();
       }(),
       false},
      {"members that step outside the package",
       [] {
         // The members do exist in the package under these names. They are turned down because of
         // their names, not because nothing is found there.
         TOdtTestPackage p;
         p.Extra = {{"../evil.png", "x"}, {"/abs.png", "x"}};
         p.Body =
             "<text:p><draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"../evil.png\"/>"
             "</draw:frame><draw:frame svg:width=\"1cm\" svg:height=\"1cm\"><draw:image xlink:href=\"/abs.png\"/>"
             "</draw:frame>ok</text:p>";
         return p.Bytes();
       }(),
       false},
      {"fields and links without content at the ends of paragraphs",
       body("<text:p><text:a xlink:href=\"#x\"/></text:p><text:table-of-content/><text:p><text:page-count/></text:p>"
            "<text:p><text:bookmark-end text:name=\"never\"/><text:chapter text:outline-level=\"99\"/></text:p>"),
       false},
  };
  for (const TCase& c : cases) {
    TRecordingPictureInserter pictures;
    TOdtLoad load(Tmp, c.Bytes);
    // Even without any content the load succeeds and gives a document; what is missing shows in
    // LoadIncomplete.
    ASSERT_TRUE(load.Loaded) << c.Name;
    TDoc& doc = *load.Doc;
    EXPECT_EQ(DocFiles(doc).LoadIncomplete, c.Incomplete) << c.Name;
    // A document read in part counts as never saved, and one read in full does not, so both have
    // to follow the same flag.
    EXPECT_EQ(DocCore(doc).Mode(mfNeverSaved), c.Incomplete) << c.Name;
    std::string why;
    EXPECT_TRUE(FieldMarksBalanced(doc, why)) << c.Name << ": " << why;
    for (int32_t i = 0; i < DocCore(doc).ParCount(); ++i)
      EXPECT_TRUE(DocCore(doc).GetPar(i)->CheckText()) << c.Name << " " << i;
    // The case with the spaces asks for 100 * 65535, over 6.5 million. The reader stops at
    // OdtMaxExpandedSpaces, and the 100 more leave room for the little text that the cases have.
    EXPECT_LE(DocumentText(doc).size(), size_t(OdtMaxExpandedSpaces + 100)) << c.Name;
    // None of the cases holds a picture that may be inserted, so a single call of the inserter is
    // already a failure.
    EXPECT_TRUE(pictures.Pictures.empty()) << c.Name;
    // Nothing may have been unpacked under the member's own name.
    EXPECT_FALSE(std::filesystem::exists(Tmp.Path("evil.png"))) << c.Name;
  }
}

TEST_F(OdtReader, APartReadDocumentIsReportedToTheUser) {
  TOdtTestPackage p;
  p.WithContent = false;
  const std::string path = Tmp.Path("cut.odt");
  WriteFileBytes(path, p.Bytes());
  // LoadDocument picks its reader from the global table, so the filters have to be registered
  // first. The fixture takes the one for dfOdt out again.
  RegisterFilterReaders();
  // From here to End message boxes are recorded by the script. What was shown is copied before
  // End.
  TMessageBoxScript::Instance().Begin();
  TDocPtr doc(NewWindowedDoc());
  // Keeps a question about sharing the file from being asked, so that the only box to expect is
  // the one about the document.
  DocFiles(*doc).NoSharingQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  // Reading in part is still a success for the caller; the user learns of it from the message.
  EXPECT_TRUE(DocFiles(*doc).LoadDocument(options));
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  EXPECT_TRUE(DocCore(*doc).Mode(mfNeverSaved));
  // The message is checked only when the document really has a window. It has to name the file, so
  // that the user knows which one is meant.
  if (DocState(*doc).Window) {
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].Text.find("cut.odt"), std::string::npos) << shown[0].Text;
  }
}

namespace {

// Converts a file with LibreOffice into the format of the extension; the
// path of the result, empty when the conversion failed.
std::string ConvertWithLibreOffice(const std::string& office, const TTempFolders& tmp, const std::string& file,
                                   const std::string& format, const std::string& extension) {
  const std::string out = tmp.Path("converted");
  std::filesystem::create_directories(out);
  // A profile of its own in the temporary folder keeps the run apart from the user's settings and
  // from a LibreOffice that is already open.
  const std::string profile = "-env:UserInstallation=file://" + tmp.Path("lo-profile");
  if (!RunProgramAndWait(office, {profile, "--headless", "--convert-to", format, "--outdir", out, file})) return {};
  // LibreOffice names the result after the input, so "real.fodt" becomes "converted/real.odt". The
  // file must also exist, as the end of the program alone does not prove that it wrote one.
  const std::string stem = std::filesystem::path(file).stem().string();
  const std::string result = out + "/" + stem + extension;
  return std::filesystem::exists(result) ? result : std::string();
}

std::vector<std::string> SplitLines(std::string text) {
  // Takes off the UTF-8 byte order mark, which would otherwise stick to the first line and make it
  // differ.
  if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The last line need not end with a line feed. A line feed at the very end adds no empty line:
    // "a\nb\n" gives "a" and "b".
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Carriage returns and spaces at the end are gone by now. Both texts of the comparison pass
    // through here, so such differences do not count.
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

TEST_F(OdtReader, ReadsPackagesLibreOfficeWritesWithItsText) {
  const std::string office = FindLibreOffice();
  // The test needs an installed program, so without one it is skipped and not failed.
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  TOdtTestPackage p = StyledPackage();
  p.AutomaticStyles +=
      "<style:style style:name=\"T9\" style:family=\"text\"><style:text-properties"
      " fo:font-weight=\"bold\"/></style:style>";
  p.Body =
      "<text:h text:outline-level=\"1\">A heading</text:h>"
      "<text:p text:style-name=\"Big\">One <text:span text:style-name=\"T9\">bold</text:span> and<text:s text:c=\"3\"/>"
      "spaced<text:tab/>tabbed, caf\xC3\xA9 \xE2\x80\x94 \xF0\x9F\x98\x80 done.</text:p>"
      "<table:table><table:table-column table:number-columns-repeated=\"2\"/><table:table-row><table:table-cell>"
      "<text:p>c1</text:p></table:table-cell><table:table-cell><text:p>c2</text:p></table:table-cell></table:table-row>"
      "</table:table>"
      "<text:section text:name=\"S1\"><text:p>In a section</text:p></text:section>"
      "<text:p>Page <text:page-number>1</text:page-number>, <text:a xlink:href=\"http://example.org/\">a link</text:a>"
      "</text:p><text:p>Last line</text:p>";
  // LibreOffice reads the flat XML and writes the package itself, so the reader meets names, parts
  // and packing as a real program makes them.
  const std::string flat = Tmp.Path("real.fodt");
  WriteFileBytes(flat, p.FlatXml());
  const std::string odt = ConvertWithLibreOffice(office, Tmp, flat, "odt", ".odt");
  ASSERT_FALSE(odt.empty()) << "LibreOffice could not write the package";
  // The text is taken from the written package and not from the flat file, so both sides of the
  // comparison start from the same input.
  const std::string txt = ConvertWithLibreOffice(office, Tmp, odt, "txt:Text (encoded):UTF8", ".txt");
  ASSERT_FALSE(txt.empty()) << "LibreOffice could not write the text";
  TOdtLoad load(odt);
  ASSERT_TRUE(load.Loaded);
  // Whatever LibreOffice adds to its packages has to be read without a gap.
  EXPECT_FALSE(DocFiles(*load.Doc).LoadIncomplete) << odt;
  std::string ours;
  // Rebuilds the text export from the model: one line for each paragraph, with cells as lines of
  // their own.
  for (int32_t i = 0; i < DocCore(*load.Doc).StoryCounts[stMain]; ++i) {
    std::u16string text = TParText(*DocCore(*load.Doc).GetPar(i)).Text;
    if (text.size() == 1 && text[0] == chRowEnd) continue;  // a row's end is no line of text
    // Only the mark at the end is taken off. The same character values are not looked for inside
    // the text.
    if (!text.empty() && (text.back() == chParMark || text.back() == chSectionBreak || text.back() == chCellEnd))
      text.pop_back();
    ours += Utf16ToUtf8(text) + "\n";
  }
  // Empty lines at the end are dropped from the expected text only, so empty paragraphs that the
  // reader added at the end would still be noticed.
  std::vector<std::string> expected = SplitLines(ReadFileBytes(txt));
  std::vector<std::string> read = SplitLines(ours);
  while (!expected.empty() && expected.back().empty()) expected.pop_back();
  EXPECT_EQ(read, expected);
  // The header is not part of the main story compared above, so it gets a check of its own.
  EXPECT_EQ(StoryText(*load.Doc, stHeadersFooters), u"Head\u0002");
}

}  // namespace odtreadertest
