/*
 * Feeds small DOCX packages, built in memory by the test support, to the reader and checks the
 * document model that comes out. A test fills a package with XML fragments, reads its bytes
 * through TDocxRead, asserts that the read succeeded and only then looks at paragraphs, styles,
 * lists, rows, fields, sections and shapes. The helpers at the top flatten a story to a string in
 * which structural marks stay visible as control characters, and collect fields and rows from the
 * objects the document owns. Some tests replace global services for the time of a read, and these
 * must be put back before an assertion can leave the test.
 */
#include "filters/docx/DocxReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/lists/AutoList.h"
#include "document/model/objects/Field.h"
#include "document/model/shapes/Shape.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/HotKeyService.h"
#include "platform/testing/TestSeams.h"
#include "tests/filters/docx/DocxTestSupport.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/PngBuilder.h"
#include "tests/support/TestSupport.h"

namespace docxreadertest {

using namespace docxtest;

namespace {

// Fixture of the tests in this file. Googletest makes a new one for each test, so character
// classes and constants are set up again each time, before a package is read.
class DocxReader : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
  }
};

// The index counts paragraphs of the whole document, not those of one story.
std::u16string ParText(const TDoc& doc, int i) { return TParText(*DocCore(doc).GetPar(i)).Text; }

// The text of a story, paragraph marks as "|".
std::u16string StoryText(const TDoc& doc, int story) {
  std::u16string out;
  // The stories lie one behind another in one list of paragraphs: a story begins at StoryStart and
  // runs for its StoryCounts entries. Marks other than the paragraph mark stay as they are, so
  // tests can see cell ends, row ends and section breaks in the string.
  const int first = DocCore(doc).StoryStart(story);
  for (int i = first; i < first + DocCore(doc).StoryCounts[story]; ++i)
    for (char16_t c : ParText(doc, i)) out += c == chParMark ? u'|' : c;
  return out;
}

// The document keeps its objects in one mixed list, and the cast picks the fields from it. The
// pointers are borrowed: they are good only while the document that owns the list lives.
std::vector<TField*> Fields(const TDoc& doc) {
  std::vector<TField*> out;
  for (const auto& object : DocFiles(doc).ReaderOwnedObjects)
    if (auto* f = dynamic_cast<TField*>(object.get())) out.push_back(f);
  return out;
}

// The codes of the document's fields (bookmarks and other marks aside), in
// reading order.
std::vector<std::u16string> FieldCodes(const TDoc& doc) {
  std::vector<std::u16string> out;
  for (TField* f : Fields(doc))
    if (f->Kind == fkField) out.push_back(f->Code);
  return out;
}

// Works as Fields does, for table rows. The rows come in the order of the owning list, which is
// why the tests can take the first entry as the first row of the first table.
std::vector<TTableRow*> Rows(const TDoc& doc) {
  std::vector<TTableRow*> out;
  for (const auto& object : DocFiles(doc).ReaderOwnedObjects)
    if (auto* r = dynamic_cast<TTableRow*>(object.get())) out.push_back(r);
  return out;
}

// The character format in force at the first character of a text.
TCharFormat FormatAt(const TDoc& doc, std::u16string_view text) {
  // Replays the inline codes of a paragraph over the default format until the text has been seen.
  // The match is noticed at its last character, so the format returned also has the codes that
  // stand between the first and last characters. The tests therefore search for text from a single
  // run.
  TCharFormat f = GetDefaultCharFormat();
  for (int i = 0; i < DocCore(doc).ParCount(); ++i) {
    // Formats do not carry over from one paragraph to the next, so each one starts from the
    // default again.
    f = GetDefaultCharFormat();
    const TMemory& buffer = *DocCore(doc).GetPar(i)->Text;
    const uint8_t* p = buffer.Data();
    const uint8_t* end = p + buffer.Length();
    std::u16string seen;
    while (p < end) {
      // Codes and characters share one byte buffer: a code takes InlineCodeSize bytes and a
      // character two. A wrong step would make the rest of the paragraph unreadable.
      if (IsCodeAt(p)) {
        // A code sets its property to a value and does not add to the old one, so the last code in
        // front of a character decides. Codes that are not formats are stepped over.
        if (IsFormatCode(CodeAt(p))) f[CodeAt(p)] = CodeValueAt(p);
        p += InlineCodeSize;
        continue;
      }
      seen += CharAt(p);
      p += 2;
      // Compares the end of what has been seen with the text. For "Bold" the first three
      // characters cannot match, and the fourth completes it.
      if (seen.size() >= text.size() && seen.compare(seen.size() - text.size(), text.size(), text) == 0) return f;
    }
  }
  // Marks the test as failed but goes on, so the caller still gets a format to compare.
  ADD_FAILURE() << "text not found";
  return f;
}

// Gives the first paragraph that contains the text, or -1. Texts of one test must therefore not
// turn up inside an earlier paragraph: "strong" has to stand before "notstrong" to be found as
// itself by a search of this kind.
int FindPar(const TDoc& doc, std::u16string_view text) {
  for (int i = 0; i < DocCore(doc).ParCount(); ++i)
    if (ParText(doc, i).find(text) != std::u16string::npos) return i;
  return -1;
}

}  // namespace

// Covers the plain path from runs to text and from properties to formats, with direct formatting
// only and no styles part.
TEST_F(DocxReader, ReadsTextRunsAndParagraphFormats) {
  TDocxPackage pkg;
  pkg.Body = Par("Plain") +
             "<w:p><w:pPr><w:jc w:val=\"center\"/><w:spacing w:line=\"360\"/><w:ind w:left=\"720\" "
             "w:hanging=\"360\"/></w:pPr><w:r><w:rPr><w:b/></w:rPr><w:t>Bold</w:t></w:r><w:r><w:tab/><w:t "
             "xml:space=\"preserve\"> tail\u00A0x</w:t></w:r></w:p>" +
             Par("Exact", "<w:spacing w:line=\"360\" w:lineRule=\"exact\"/>", "<w:i/><w:sz w:val=\"28\"/>") +
             "<w:p><w:r><w:t>gone</w:t></w:r><w:del><w:r><w:delText>deleted</w:delText></w:r></w:del>"
             "<w:ins><w:r><w:t>inserted</w:t></w:r></w:ins><w:r><w:br/><w:t>x</w:t></w:r></w:p>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TDoc& doc = *r.Doc;
  // Special characters have their own codes in the model: the tab stays \t, the no-break space
  // becomes \x0B and the line break \x07. The deleted run leaves nothing behind, while the
  // inserted one is read as ordinary text and joins "gone".
  EXPECT_EQ(StoryText(doc, stMain), u"Plain|Bold\t tail\x0Bx|Exact|goneinserted\x07x|");
  const TParFormat& centred = DocCore(doc).GetPar(1)->Format;
  EXPECT_EQ(ParFormatGetProp(centred, ppAlignment), 1);
  // Line spacing has two forms. Without a rule in the file, 360 stays positive with line rule 1;
  // the exact spacing of the next paragraph is stored as -360 with rule 0.
  EXPECT_EQ(ParFormatGetProp(centred, ppLineSpacing), 360);
  EXPECT_EQ(ParFormatGetProp(centred, ppLineRule), 1);
  EXPECT_EQ(ParFormatGetProp(centred, ppLeftIndent), 720);
  // A hanging indent is a negative first line indent, so hanging 360 gives -360.
  EXPECT_EQ(ParFormatGetProp(centred, ppFirstIndent), -360);
  const TParFormat& exact = DocCore(doc).GetPar(2)->Format;
  EXPECT_EQ(ParFormatGetProp(exact, ppLineSpacing), -360);
  EXPECT_EQ(ParFormatGetProp(exact, ppLineRule), 0);
  EXPECT_EQ(FormatAt(doc, u"Bold")[cpBold], 1);
  // Bold belongs to the first run only, and the next run in the same paragraph must turn it off
  // again.
  EXPECT_EQ(FormatAt(doc, u" tail")[cpBold], 0);
  EXPECT_EQ(FormatAt(doc, u"Exact")[cpItalic], 1);
  // Sizes keep the half points of the file: 28 means 14 points.
  EXPECT_EQ(FormatAt(doc, u"Exact")[cpSize], 28);
  EXPECT_EQ(FormatAt(doc, u"Plain")[cpBold], 0);
}

// Follows properties through a chain of paragraph styles, C on B on A on Normal, and through a
// character style. The paragraph named "chain" has no direct formatting, so what it shows comes
// from the chain or from the document defaults.
TEST_F(DocxReader, StylesChainsAndCharacterStyles) {
  TDocxPackage pkg;
  pkg.Styles =
      "<w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val=\"22\"/></w:rPr></w:rPrDefault></w:docDefaults>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Heading2\"><w:name w:val=\"heading 2\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"A\"><w:name w:val=\"A\"/><w:basedOn w:val=\"Normal\"/>"
      "<w:pPr><w:ind w:left=\"100\"/><w:jc w:val=\"right\"/></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"B\"><w:name w:val=\"B\"/><w:basedOn w:val=\"A\"/>"
      "<w:pPr><w:ind w:left=\"200\"/><w:tabs><w:tab w:val=\"right\" w:pos=\"2000\" w:leader=\"dot\"/>"
      "<w:tab w:val=\"center\" w:pos=\"3000\"/></w:tabs></w:pPr><w:rPr><w:i/></w:rPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"C\"><w:name w:val=\"C\"/><w:basedOn w:val=\"B\"/>"
      "<w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1000\"/><w:tab w:val=\"clear\" w:pos=\"3000\"/></w:tabs></w:pPr>"
      "</w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Orphan\"><w:name w:val=\"Orphan\"/><w:basedOn "
      "w:val=\"Missing\"/></w:style>"
      "<w:style w:type=\"character\" w:styleId=\"Strong\"><w:name w:val=\"Strong\"/><w:rPr><w:b/></w:rPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"T\"><w:name w:val=\"T\"/></w:style>";
  // The four texts after "chain" try the character style alone, with bold turned off directly,
  // with bold given again, and a paragraph style that is not defined.
  pkg.Body = Par("chain", "<w:pStyle w:val=\"C\"/>") + Par("strong", "", "<w:rStyle w:val=\"Strong\"/>") +
             Par("notstrong", "", "<w:rStyle w:val=\"Strong\"/><w:b w:val=\"0\"/>") +
             Par("both", "", "<w:rStyle w:val=\"Strong\"/><w:b/>") + Par("unknown", "<w:pStyle w:val=\"Nope\"/>");
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TDoc& doc = *r.Doc;
  const TStyleList& styles = *DocFormats(doc).Styles;
  // Styles are searched by display name, and -1 lets the assertions after the loop tell a missing
  // style from one at index 0.
  int c = -1, orphan = -1;
  for (int i = 0; i < styles.Count(); ++i) {
    if (styles.Style(i)->DisplayName == u"C") c = i;
    if (styles.Style(i)->DisplayName == u"Orphan") orphan = i;
    EXPECT_NE(styles.Style(i)->DisplayName, u"T") << "table styles stay out of the list";
  }
  ASSERT_GE(c, 0);
  ASSERT_GE(orphan, 0);
  // A base that is not in the part leaves the style without one; the style itself is kept.
  EXPECT_EQ(styles.Style(orphan)->BasedOn, NoStyle);
  // Built-in styles are known by name, whatever the case.
  EXPECT_EQ(styles.Style(0)->BuiltInId, bsNormal);
  // The result is an index into the list: "heading 2" is the second style of the part, so 1. Its
  // built-in number is one more than that of heading 1.
  EXPECT_EQ(styles.FindByBuiltInId(bsHeading1 + 1), 1);
  // The nearest ancestor first: the left indent of B, the alignment of A.
  const TParFormat& chain = DocCore(doc).GetPar(FindPar(doc, u"chain"))->Format;
  // A has 100 and B has 200. C gives no indent, so the search from C upwards meets B first.
  EXPECT_EQ(ParFormatGetProp(chain, ppLeftIndent), 200);
  EXPECT_EQ(ParFormatGetProp(chain, ppAlignment), 2);
  // Tab stops merge along the chain; a clear stop keeps the inherited one
  // at its position out and goes itself.
  const TTabTable& tabs = GetTabManager().Get(ParFormatGetProp(chain, ppTabTable));
  // B brings stops at 2000 and 3000, C adds 1000 and clears 3000. Two are left, ordered by
  // position and not by the style they came from.
  ASSERT_EQ(tabs.Count(), 2);
  EXPECT_EQ(tabs.Stop(0), PackTabStop(1000, taLeft, tlNone));
  EXPECT_EQ(tabs.Stop(1), PackTabStop(2000, taRight, tlDots));
  EXPECT_EQ(FormatAt(doc, u"chain")[cpItalic], 1);
  // No style of the chain sets a size, so the 22 of the document defaults shows through.
  EXPECT_EQ(FormatAt(doc, u"chain")[cpSize], 22);
  EXPECT_EQ(FormatAt(doc, u"strong")[cpBold], 1);
  // A direct bold of 0 beats the bold of the character style.
  EXPECT_EQ(FormatAt(doc, u"notstrong")[cpBold], 0);
  // Bold in the style and bold on the run do not cancel each other out.
  EXPECT_EQ(FormatAt(doc, u"both")[cpBold], 1);
  // An unknown style id falls back to style 0, which is Normal here, and the paragraph is still
  // read.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(FindPar(doc, u"unknown"))->Format, ppStyle), 0);
}

// Varies how the package declares its main part, then takes away the part itself and last the ZIP
// structure.
TEST_F(DocxReader, PackagesFindTheirMainPart) {
  struct TCase {
    const char* Name;
    std::string MainType;
    bool ContentTypes;
    bool Reads;
  };
  // MainType is the tail of the declared content type. Documents and templates are read alike, and
  // an empty string stands for a package without such a declaration. Without the content types
  // member the read fails.
  const TCase cases[] = {
      {"document", "document.main+xml", true, true},
      {"template", "template.main+xml", true, true},
      {"no override: the usual member name", "", true, true},
      {"no content types", "document.main+xml", false, false},
  };
  for (const TCase& c : cases) {
    TDocxPackage pkg;
    pkg.Body = Par("Hello");
    pkg.MainType = c.MainType;
    pkg.ContentTypes = c.ContentTypes;
    TDocxRead r(pkg.Bytes());
    EXPECT_EQ(r.Ok, c.Reads) << c.Name;
    if (c.Reads) {
      // The text is checked only where a read was expected to succeed.
      EXPECT_EQ(StoryText(*r.Doc, stMain), u"Hello|") << c.Name;
    }
  }
  // A package whose main part is missing or holds no element.
  TTestZip zip;
  // The type is declared before the member exists. The same archive then gets the member with no
  // element in it, so the two reads fail for different reasons.
  zip.Add("[Content_Types].xml", "<Types><Override PartName=\"/word/document.xml\" ContentType=\"" +
                                     std::string(kTypePrefix) + "document.main+xml\"/></Types>");
  EXPECT_FALSE(TDocxRead(zip.Bytes()).Ok);
  zip.Add("word/document.xml", "not xml at all");
  EXPECT_FALSE(TDocxRead(zip.Bytes()).Ok);
  // The first four bytes are the signature of a ZIP entry, but no archive follows them.
  EXPECT_FALSE(TDocxRead("PK\x03\x04 not a zip").Ok);
  EXPECT_FALSE(TDocxRead("").Ok);
}

// Covers the default tab interval, which is held within limits, and the page, line number and
// column properties of two sections.
TEST_F(DocxReader, SettingsAndSectionsTakeTheirLimits) {
  struct TCase {
    int32_t TabStop;
    int32_t Expected;
  };
  // The interval is raised to 15 twips or cut to 31680, which is 22 inches; a value between, such
  // as 360, passes unchanged.
  for (const TCase& c : {TCase{5, 15}, TCase{40000, 31680}, TCase{360, 360}}) {
    TDocxPackage pkg;
    pkg.Settings = "<w:defaultTabStop w:val=\"" + std::to_string(c.TabStop) + "\"/>";
    pkg.Body = Par("x");
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(DocFormats(*r.Doc).DefaultTabInterval, c.Expected) << c.TabStop;
  }
  TDocxPackage pkg;
  // Section properties stand at the end of their section. Those inside the first paragraph close
  // the first section with that paragraph, and those at the end of the body belong to the last
  // one.
  pkg.Body =
      "<w:p><w:pPr><w:sectPr><w:pgMar w:top=\"-1440\" w:bottom=\"1000\" w:left=\"1200\" w:right=\"1300\"/>"
      "<w:lnNumType w:countBy=\"5\" w:start=\"0\"/><w:pgNumType w:fmt=\"upperRoman\" w:start=\"3\"/>"
      "</w:sectPr></w:pPr><w:r><w:t>one</w:t></w:r></w:p>" +
      Par("two") +
      "<w:sectPr><w:type w:val=\"nextColumn\"/><w:pgSz w:w=\"15840\" w:h=\"12240\" w:orient=\"landscape\"/>"
      "<w:cols w:num=\"2\" w:space=\"360\"/><w:titlePg/></w:sectPr>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok);
  const TDoc& doc = *r.Doc;
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  const TSection& first = *DocSections(doc).GetSection(0);
  // The top margin loses its sign: -1440 in the file gives 1440 here.
  EXPECT_EQ(first.PageParams.TopMargin, 1440);
  EXPECT_EQ(first.PageParams.BottomMargin, 1000);
  EXPECT_EQ(first.PageParams.LeftMargin, 1200);
  EXPECT_EQ(first.PageParams.LineNumberStep, 5);
  // The start value 0 of the file gives 1 as the first line number.
  EXPECT_EQ(first.PageParams.LineNumberStart, 1);
  EXPECT_EQ(first.PageNumberFormat, 4);
  EXPECT_EQ(first.PageNumberStart, 3);
  // The first section names no type and gets the next page break.
  EXPECT_EQ(first.Props.BreakKind, sbNextPage);
  const TSection& second = *DocSections(doc).GetSection(1);
  EXPECT_EQ(second.PageParams.PageWidth, 15840);
  EXPECT_EQ(second.PageParams.Orientation, 1);
  EXPECT_EQ(second.Props.ColumnCount, 2);
  EXPECT_EQ(second.Props.Spacing, 360);
  EXPECT_EQ(second.PageParams.TitlePage, 1);
  // The paragraph that carries section properties ends with the section mark \x03 in place of its
  // paragraph mark, so "one" has no "|" after it.
  EXPECT_EQ(StoryText(doc, stMain), u"one\x03two|");
}

// Indents under their later names "start" and "end", as LibreOffice writes
// them in list levels and paragraphs; "left" wins when both are there.
TEST_F(DocxReader, IndentsNamedStartAndEnd) {
  TDocxPackage pkg;
  // Instance 2 points at definition 1, whose two levels give their indents with "start" only. The
  // paragraphs "one" and "two" have no indents of their own and must get them from there.
  pkg.Numbering =
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/>"
      "<w:lvlText w:val=\"%1.\"/><w:pPr><w:ind w:start=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"lowerLetter\"/><w:lvlText w:val=\"%2)\"/>"
      "<w:pPr><w:ind w:start=\"1440\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>";
  pkg.Body = Par("one", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>") +
             Par("two", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"2\"/></w:numPr>") +
             Par("plain", "<w:ind w:start=\"300\" w:end=\"400\" w:firstLine=\"100\"/>") +
             Par("both", "<w:ind w:left=\"500\" w:start=\"600\" w:right=\"700\" w:end=\"800\"/>");
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok);
  const TDoc& doc = *r.Doc;
  // Reads one property of the paragraph that contains the text, whichever place it has in the
  // document.
  auto prop = [&](std::u16string_view text, int p) {
    return ParFormatGetProp(DocCore(doc).GetPar(FindPar(doc, text))->Format, p);
  };
  EXPECT_EQ(prop(u"one", ppLeftIndent), 720);
  EXPECT_EQ(prop(u"one", ppFirstIndent), -360);
  EXPECT_EQ(prop(u"two", ppLeftIndent), 1440);
  EXPECT_EQ(prop(u"plain", ppLeftIndent), 300);
  EXPECT_EQ(prop(u"plain", ppRightIndent), 400);
  EXPECT_EQ(prop(u"plain", ppFirstIndent), 100);
  // Both names are present with different values: left 500 wins over start 600, and right 700 over
  // end 800 below.
  EXPECT_EQ(prop(u"both", ppLeftIndent), 500);
  EXPECT_EQ(prop(u"both", ppRightIndent), 700);
}

// Shows where a paragraph in a list gets its indents from: its own properties first, then the
// level of its list, which it may reach through its style and the bases of that style.
TEST_F(DocxReader, ListLevelsGiveTheirIndents) {
  TDocxPackage pkg;
  // Instance 7 uses definition 4, with one numbered and one bulleted level. Instance 8 names
  // definition 99, which is not there.
  pkg.Numbering =
      "<w:abstractNum w:abstractNumId=\"4\"><w:multiLevelType w:val=\"hybridMultilevel\"/>"
      "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText w:val=\"%1.\"/>"
      "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:numFmt w:val=\"bullet\"/><w:lvlText w:val=\"o\"/>"
      "<w:pPr><w:ind w:left=\"1440\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"4\"/></w:num>"
      "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"99\"/></w:num>";
  // "Derived" has no numbering itself and takes level 1 of instance 7 from "Listed".
  pkg.Styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Listed\"><w:name w:val=\"Listed\"/><w:pPr><w:numPr>"
      "<w:ilvl w:val=\"1\"/><w:numId w:val=\"7\"/></w:numPr></w:pPr></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Derived\"><w:name w:val=\"Derived\"/>"
      "<w:basedOn w:val=\"Listed\"/></w:style>";
  // "own" sits on the same level as "second" but has a direct left indent, and "nolist" combines
  // the instance without a definition with a level beyond the last.
  pkg.Body = Par("styled", "<w:pStyle w:val=\"Derived\"/>") +
             Par("first", "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"7\"/></w:numPr>") +
             Par("second", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"7\"/></w:numPr>") +
             Par("own", "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"7\"/></w:numPr><w:ind w:left=\"50\"/>") +
             Par("nolist", "<w:numPr><w:ilvl w:val=\"12\"/><w:numId w:val=\"8\"/></w:numPr>");
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok);
  const TDoc& doc = *r.Doc;
  auto format = [&](std::u16string_view text) { return DocCore(doc).GetPar(FindPar(doc, text))->Format; };
  // A style's list (through its base) gives its level's indents.
  EXPECT_EQ(ParFormatGetProp(format(u"styled"), ppLeftIndent), 1440);
  // Level 0 of the definition has left 720 and hanging 360, which gives 720 and -360.
  EXPECT_EQ(ParFormatGetProp(format(u"first"), ppLeftIndent), 720);
  EXPECT_EQ(ParFormatGetProp(format(u"first"), ppFirstIndent), -360);
  EXPECT_EQ(ParFormatGetProp(format(u"second"), ppLeftIndent), 1440);
  EXPECT_EQ(ParFormatGetProp(format(u"second"), ppListLevel), 1);
  // The direct 50 beats the 1440 of the level.
  EXPECT_EQ(ParFormatGetProp(format(u"own"), ppLeftIndent), 50);
  // Levels run from 0 to 8, so level 12 is cut to 8, even though the paragraph ends up in no list.
  EXPECT_EQ(ParFormatGetProp(format(u"nolist"), ppListLevel), 8);
  EXPECT_EQ(ParFormatGetProp(format(u"nolist"), ppLeftIndent), 0);
  // Numbering instance 7 is one list of the document with the levels of its
  // definition; instance 8 names no definition and makes no list.
  const int32_t list = ParFormatGetProp(format(u"first"), ppList);
  ASSERT_NE(list, 0);
  EXPECT_EQ(ParFormatGetProp(format(u"second"), ppList), list);
  EXPECT_EQ(ParFormatGetProp(format(u"nolist"), ppList), 0);
  // The list found by paragraph must be the very one whose handle is stored in the format of that
  // paragraph.
  const TAutoList* made = DocLists(doc).GetParList(FindPar(doc, u"first"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(static_cast<int32_t>(made->Handle()), list);
  EXPECT_EQ(made->Levels[0].NumberType, ntArabic);
  // The "%1" of the file becomes one character whose value is the level's index, 0 here. The
  // length is given because the string would otherwise end at that zero character.
  EXPECT_EQ(made->Levels[0].LevelText, std::u16string(u"\x00.", 2));
  EXPECT_EQ(made->Levels[1].NumberType, ntBullet);
}

// Reads a table of three grid columns in which the first row has a cell over two columns and one
// that continues into the row below.
TEST_F(DocxReader, TablesWithMergedCells) {
  TDocxPackage pkg;
  // The grid columns are 1000, 2000 and 3000 wide and the table is indented by 100. The second row
  // has one cell per column, the last of them with a bare vMerge that continues the cell above.
  pkg.Body =
      "<w:tbl><w:tblPr><w:tblInd w:w=\"100\" w:type=\"dxa\"/><w:tblBorders><w:top w:val=\"single\" w:sz=\"8\"/>"
      "</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w=\"1000\"/><w:gridCol w:w=\"2000\"/>"
      "<w:gridCol w:w=\"3000\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:tblHeader/><w:trHeight w:val=\"400\" w:hRule=\"exact\"/></w:trPr>"
      "<w:tc><w:tcPr><w:gridSpan w:val=\"2\"/></w:tcPr>" +
      Par("a") +
      "</w:tc>"
      "<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/><w:vAlign w:val=\"center\"/></w:tcPr>" +
      Par("b") + Par("b2") +
      "</w:tc></w:tr>"
      "<w:tr><w:tc>" +
      Par("c") + "</w:tc><w:tc>" + Par("d") +
      "</w:tc><w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p/></w:tc></w:tr>"
      "</w:tbl>" +
      Par("after");
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TDoc& doc = *r.Doc;
  const std::vector<TTableRow*> rows = Rows(doc);
  ASSERT_EQ(rows.size(), 2u);
  const TRowDefinition& first = rows[0]->Def;
  // The cell that spans two columns counts once, so the first row has two cells and the second has
  // three.
  ASSERT_EQ(first.CellCount(), 2);
  EXPECT_EQ(first.Left, 100);
  // Edges are running sums from the indent: 100 + 1000 + 2000 = 3100 for the spanning cell, and
  // 3000 more give 6100 for the next.
  EXPECT_EQ(first.Cells[0].RightEdge, 3100);
  EXPECT_EQ(first.Cells[1].RightEdge, 6100);
  // "restart" marks the first cell of a vertical merge. The continuing cell in the second row has
  // Merged set instead, not both.
  EXPECT_EQ(first.Cells[1].MergeFirst, 1);
  EXPECT_EQ(first.Cells[1].VertAlign, 1);
  EXPECT_EQ(first.Header, 1);
  // An exact row height is stored as a negative number, here -400.
  EXPECT_EQ(first.Height, -400);
  // The top border is set for the table and reaches the cells of its first row, at index 1. Its
  // width is in eighths of a point in the file: 8 is one point, or 20 twips.
  EXPECT_EQ(first.Cells[0].Borders[1].Style, 1);
  EXPECT_EQ(first.Cells[0].Borders[1].Width, 20);
  const TRowDefinition& second = rows[1]->Def;
  ASSERT_EQ(second.CellCount(), 3);
  EXPECT_EQ(second.Cells[2].Merged, 1);
  EXPECT_EQ(second.Cells[2].MergeFirst, 0);
  // Cells end with cell-end marks, rows with a row-end paragraph.
  EXPECT_EQ(StoryText(doc, stMain),
            u"a\x04"
            u"b|b2\x04\x05"
            u"c\x04"
            u"d\x04\x04\x05"
            u"after|");
  // The flag is set on the document as a whole. The paragraphs carry their own table level, which
  // drops back to 0 behind the table.
  EXPECT_TRUE(DocFiles(doc).HasTables);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(FindPar(doc, u"b2"))->Format, ppTableLevel), 1);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(FindPar(doc, u"after"))->Format, ppTableLevel), 0);
}

// Tries tables that leave something out or go beyond what a row of the model can hold.
TEST_F(DocxReader, TableEdgeCases) {
  // No grid: 180 twips a cell, the table 100 percent wide; a nested table's
  // text becomes paragraphs of the outer cell; a page break in a cell is a
  // line break.
  TDocxPackage pkg;
  pkg.Body = "<w:tbl><w:tr><w:tc>" + Par("x") + "<w:tbl><w:tr><w:tc>" + Par("in1") + "</w:tc><w:tc>" + Par("in2") +
             "</w:tc></w:tr></w:tbl></w:tc><w:tc><w:p><w:r><w:t>p</w:t><w:br w:type=\"page\"/>"
             "<w:t>q</w:t></w:r></w:p></w:tc></w:tr></w:tbl>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok);
  // The nested table makes no row of its own, so only the outer one is counted.
  const std::vector<TTableRow*> rows = Rows(*r.Doc);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0]->Def.CellCount(), 2);
  EXPECT_EQ(rows[0]->Def.Cells[0].RightEdge, 180);
  EXPECT_EQ(rows[0]->Def.Cells[1].RightEdge, 360);
  // The width is in fiftieths of a percent: 5000 / 50 = 100 percent.
  EXPECT_EQ(rows[0]->Def.PreferredWidth, 5000);
  // The cells of the inner table become the paragraphs "in1" and "in2" behind "x", and \x04 comes
  // only once the outer cell ends. The page break between "p" and "q" shows as the line break
  // \x07.
  EXPECT_EQ(StoryText(*r.Doc, stMain), u"x|in1|in2\x04p\x07q\x04\x05");

  // A cell without paragraphs still takes its place in the row.
  TDocxPackage empty;
  empty.Body = "<w:tbl><w:tr><w:tc/><w:tc>" + Par("z") + "</w:tc></w:tr></w:tbl>";
  TDocxRead e(empty.Bytes());
  ASSERT_TRUE(e.Ok);
  ASSERT_EQ(Rows(*e.Doc).size(), 1u);
  EXPECT_EQ(Rows(*e.Doc)[0]->Def.CellCount(), 2);
  // The cell without content still gives a cell mark, so marks and cells agree in number.
  EXPECT_EQ(StoryText(*e.Doc, stMain), u"\x04z\x04\x05");
  // Paragraph 0 is the one made for the empty cell, and it must count as table text too.
  EXPECT_EQ(ParFormatGetProp(DocCore(*e.Doc).GetPar(0)->Format, ppTableLevel), 1);

  // A row of 70 cells keeps 63; the content of the rest joins the last.
  std::string cells;
  // Each cell has its own text, c0 to c69, so that the checks can tell where the content of a cell
  // went.
  for (int i = 0; i < 70; ++i) cells += "<w:tc>" + Par("c" + std::to_string(i)) + "</w:tc>";
  TDocxPackage wide;
  wide.Body = "<w:tbl><w:tblGrid><w:gridCol w:w=\"100\"/></w:tblGrid><w:tr>" + cells + "</w:tr></w:tbl>";
  TDocxRead w(wide.Bytes());
  ASSERT_TRUE(w.Ok);
  const std::vector<TTableRow*> wideRows = Rows(*w.Doc);
  ASSERT_EQ(wideRows.size(), 1u);
  EXPECT_EQ(wideRows[0]->Def.CellCount(), MaxRowCells);
  const std::u16string text = StoryText(*w.Doc, stMain);
  // Cell marks must match the cells kept in the row definition, or text and row would not fit
  // together.
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\x04'), MaxRowCells);
  // "c62" is in the 63rd cell, the last one kept. It now ends with a paragraph mark because the
  // texts of the further cells follow it, up to "c69", which gets the cell mark.
  EXPECT_NE(text.find(u"c62|c63|"), std::u16string::npos);
  EXPECT_NE(text.find(u"c69\x04\x05"), std::u16string::npos);
  // The last cell reaches the right edge of the whole row: 100 from the single grid column and 180
  // for each of the other 69 cells, 12520 in all.
  EXPECT_EQ(wideRows[0]->Def.Cells[MaxRowCells - 1].RightEdge, 100 + 69 * 180);
}

// Notes and headers come from parts of their own and must end up in their own stories, joined to
// the main text by fields.
TEST_F(DocxReader, FootnotesAndHeadersGoToTheirStories) {
  TDocxPackage pkg;
  // The separator is a special note that nobody refers to; it leaves no text in the footnote
  // story.
  pkg.Footnotes =
      "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p></w:footnote>"
      "<w:footnote w:id=\"1\"><w:p><w:r><w:footnoteRef/></w:r><w:r><w:t xml:space=\"preserve\"> Note "
      "text</w:t></w:r></w:p></w:footnote>";
  pkg.Header = Par("Head");
  // Note 9 does not exist and the relationship of the first page header is missing, so both kinds
  // of broken reference are tried next to a good one.
  pkg.Body =
      "<w:p><w:r><w:t>Body</w:t></w:r><w:r><w:footnoteReference w:id=\"1\"/></w:r>"
      "<w:r><w:footnoteReference w:id=\"9\"/></w:r></w:p>"
      "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHdr\"/>"
      "<w:headerReference w:type=\"first\" r:id=\"rIdNone\"/></w:sectPr>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TDoc& doc = *r.Doc;
  // Each reference takes one \x10 character in the text, also the one whose note is missing.
  EXPECT_EQ(StoryText(doc, stMain), u"Body\x10\x10|");
  // The first note has its own mark and text. For the missing note a paragraph with a single space
  // is made, so that its reference has a body to point to.
  EXPECT_EQ(StoryText(doc, stFootnotes), u"\x10 Note text| |");
  EXPECT_EQ(StoryText(doc, stHeadersFooters), u"Head|");
  const TSection& section = *DocSections(doc).GetSection(0);
  // Slot 1 holds the default header. Slot 4, for the first page, stays empty because its
  // relationship was not found.
  ASSERT_NE(section.HeadersFooters[1], nullptr);
  EXPECT_EQ(section.HeadersFooters[1]->Kind, fkHeaderFooter);
  EXPECT_EQ(section.HeadersFooters[4], nullptr);
  int references = 0, bodies = 0;
  for (TField* f : Fields(doc)) {
    if (f->Kind == fkNoteReference) {
      ++references;
      ASSERT_NE(f->Link, nullptr);
      // Reference and body point at each other, so following the link twice must come back to the
      // start.
      EXPECT_EQ(f->Link->Link, f);
    }
    if (f->Kind == fkNoteBody) ++bodies;
  }
  EXPECT_EQ(references, 2);
  // Both references are numbered automatically, in text order.
  std::vector<int32_t> numbers;
  for (TField* f : Fields(doc))
    if (f->Kind == fkNoteReference) numbers.push_back((f->Flags & 1) ? f->Number : -1);
  // A reference without the automatic flag would enter -1 and fail the comparison. The numbers
  // count the references and ignore the ids of the file: ids 1 and 9 give 1 and 2.
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(bodies, 2);
}

// Puts the ways to write a field into one paragraph, along with two bookmarks and an end mark that
// has no begin.
TEST_F(DocxReader, FieldsHyperlinksAndBookmarks) {
  TDocxPackage pkg;
  pkg.Rels = {{"rIdLink", "hyperlink", "https://example.org/a", true}};
  // The first instruction is split over two runs in the middle of a word, and the hyperlink has no
  // text of its own.
  pkg.Body =
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText xml:space=\"preserve\"> PAGE"
      "</w:instrText></w:r><w:r><w:instrText xml:space=\"preserve\">REF x </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>3</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:hyperlink r:id=\"rIdLink\" w:tooltip=\"tip\"></w:hyperlink>"
      "<w:bookmarkStart w:id=\"1\" w:name=\"Mark\"/><w:r><w:t>in</w:t></w:r><w:bookmarkEnd w:id=\"1\"/>"
      "<w:bookmarkStart w:id=\"2\" w:name=\"mark\"/><w:bookmarkEnd w:id=\"2\"/>"
      "<w:fldSimple w:instr=\" NUMPAGES \"><w:r><w:t>5</w:t></w:r></w:fldSimple>"
      "<w:fldSimple w:instr=\"NOSUCHFIELD\"><w:r><w:t>kept</w:t></w:r></w:fldSimple>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  // The pieces in order are the result "3", one space for the empty hyperlink, the bookmarked
  // "in", the result "5", and "kept" from a field name the reader does not know. The stray end
  // mark adds nothing.
  EXPECT_EQ(StoryText(*r.Doc, stMain), u"3 in5kept|");
  const std::vector<std::u16string> codes = FieldCodes(*r.Doc);
  int bookmarks = 0;
  for (TField* f : Fields(*r.Doc))
    if (f->Kind == fkBookmark) ++bookmarks;
  ASSERT_EQ(codes.size(), 3u);
  // The parts " PAGE" and "REF x " are joined before the field is recognised, and the outer spaces
  // go. Recognising it run by run would have given a PAGE field.
  EXPECT_EQ(codes[0], u"PAGEREF x");
  // A hyperlink becomes a field whose code has both the target and the tooltip.
  EXPECT_NE(codes[1].find(u"https://example.org/a"), std::u16string::npos);
  EXPECT_NE(codes[1].find(u"tip"), std::u16string::npos);
  EXPECT_EQ(codes[2], u"NUMPAGES");
  // The two names differ only in case, and just one bookmark is made.
  EXPECT_EQ(bookmarks, 1);
}

TEST_F(DocxReader, ASetFieldShowsNoResult) {
  // As another program writes a variable: its value as the SET's result,
  // in a bookmark, then a REF showing it.  Only the REF shows it.
  TDocxPackage pkg;
  // The result of the first SET is split by a tab and lies in a bookmark, so the tab must
  // disappear with the text. The second paragraph has the same kind of field in its short form.
  pkg.Body =
      "<w:p><w:r><w:t xml:space=\"preserve\">Before </w:t></w:r><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
      "<w:r><w:instrText xml:space=\"preserve\"> SET myvar &quot;varvalue&quot; </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:bookmarkStart w:id=\"0\" w:name=\"myvar\"/>"
      "<w:r><w:t>var</w:t><w:tab/><w:t>value</w:t></w:r><w:bookmarkEnd w:id=\"0\"/>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r><w:r><w:instrText> REF &quot;myvar&quot; </w:instrText></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>varvalue</w:t></w:r>"
      "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r><w:r><w:t xml:space=\"preserve\"> after</w:t></w:r></w:p>"
      "<w:p><w:fldSimple w:instr=\" SET other 2 \"><w:r><w:t>2</w:t></w:r></w:fldSimple><w:r><w:t>z</w:t></w:r></w:p>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  // Only one "varvalue" is left, the result of the REF. The 2 of the short form is gone too, and
  // the "z" behind it stays.
  EXPECT_EQ(StoryText(*r.Doc, stMain), u"Before varvalue after|z|");
  // Fields without a visible result still exist with their codes. The quotes inside the code are
  // kept.
  EXPECT_EQ(FieldCodes(*r.Doc),
            (std::vector<std::u16string>{u"SET myvar \"varvalue\"", u"REF \"myvar\"", u"SET other 2"}));
}

namespace {

// Takes the place of the code that makes shapes, and keeps a copy of each picture so that the test
// can look at them when the read is over. It returns 0, so no shape handle reaches the text.
class TRecordingInserter : public TDocxPictureInserter {
 public:
  uint32_t InsertPicture(TReaderContext&, const TDocxPicture& picture) override {
    Pictures.push_back(picture);
    return 0;
  }
  std::vector<TDocxPicture> Pictures;
};

// One paragraph with one inline picture of 914400 by 457200 EMU, which is 1 by 0.5 inch, with
// locked proportions.
std::string Drawing(const std::string& relId) {
  return "<w:p><w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:cNvGraphicFramePr>"
         "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr><a:graphic><a:graphicData><pic:pic>"
         "<pic:blipFill><a:blip r:embed=\"" +
         relId + "\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>";
}

}  // namespace

TEST_F(DocxReader, PicturesGoToTheSeamAndLinkedOnesStayFields) {
  TRecordingInserter inserter;
  SetDocxPictureInserter(&inserter);
  TDocxPackage pkg;
  // Targets are resolved against the folder of the main part. The odd one climbs from
  // word/media/a.b by three steps to the root of the package, so it names the member "evil.p-n g".
  pkg.Rels = {{"rIdPic", "image", "media/image1.PNG"},
              {"rIdOdd", "image", "media/a.b/../../../evil.p-n g"},
              {"rIdOut", "image", "file:///etc/passwd", true}};
  pkg.Members.push_back({"word/media/image1.PNG", "\x89PNG picture bytes"});
  pkg.Members.push_back({"evil.p-n g", "odd"});
  pkg.Body = Drawing("rIdPic") + Drawing("rIdOdd") + Drawing("rIdOut") + Drawing("rIdMissing");
  TDocxRead r(pkg.Bytes());
  // The inserter is global and points at a local object, so it is taken out before the first
  // assertion that can leave the test.
  SetDocxPictureInserter(nullptr);
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  // Member names never reach a file name: the odd one's extension is not
  // letters and digits, so none is given.
  ASSERT_EQ(inserter.Pictures.size(), 2u);
  EXPECT_EQ(inserter.Pictures[1].Data, "odd");
  EXPECT_EQ(inserter.Pictures[1].Extension, "");
  EXPECT_EQ(inserter.Pictures[0].Data, "\x89PNG picture bytes");
  // The extension comes from the member name and is put in lower case: "PNG" gives "png".
  EXPECT_EQ(inserter.Pictures[0].Extension, "png");
  EXPECT_EQ(inserter.Pictures[0].WidthEmu, 914400);
  EXPECT_TRUE(inserter.Pictures[0].LockAspectRatio);
  // The external picture is a field naming it, with a one-space result.
  int linked = 0;
  for (TField* f : Fields(*r.Doc))
    if (f->Kind == fkField && f->TypeId == 67) {
      ++linked;
      EXPECT_EQ(f->Code, u"INCLUDEPICTURE \"file:///etc/passwd\"");
    }
  // Only the external target makes a field. The relationship that does not exist gives neither a
  // picture nor a field.
  EXPECT_EQ(linked, 1);
  // Four paragraphs, and the one space is the result of the linked picture in the third.
  EXPECT_EQ(StoryText(*r.Doc, stMain), u"|| ||");
}

// Each block builds one damaged or extreme package. What matters is that the read comes back,
// either with the usable text or with an error message.
TEST_F(DocxReader, HostilePackagesEndCleanly) {
  // A header whose relationship points back at the main part, and a header
  // part that refers to itself.
  {
    TDocxPackage pkg;
    pkg.Rels = {{"rIdSelf", "header", "document.xml"}, {"rIdH2", "header", "header2.xml"}};
    pkg.Members.push_back({"word/header2.xml", TDocxPackage::Root("hdr", Par("H2") + "<w:sectPr><w:headerReference "
                                                                                     "r:id=\"rIdH2\"/></w:sectPr>")});
    pkg.Members.push_back({"word/_rels/header2.xml.rels",
                           "<Relationships><Relationship Id=\"rIdH2\" Target=\"header2.xml\"/></Relationships>"});
    pkg.Body = Par("x") +
               "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdSelf\"/>"
               "<w:headerReference w:type=\"even\" r:id=\"rIdH2\"/></w:sectPr>";
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    // The header that points at the main part adds nothing, so "x" is not read twice.
    EXPECT_EQ(StoryText(*r.Doc, stMain), u"x|");
    // The second header names itself in its own section properties and is still read just once.
    EXPECT_EQ(StoryText(*r.Doc, stHeadersFooters), u"H2|");
  }
  // A member that claims to unpack to far more than a part may hold: the
  // part is not read.
  {
    TDocxPackage pkg;
    pkg.Body = Par("small");
    // The spaces alone are one byte over the limit, even before the tags around them.
    const std::string huge(static_cast<size_t>(MaxDocxPartSize) + 1, ' ');
    pkg.Members.push_back({"word/styles.xml", "<w:styles>" + huge + "</w:styles>"});
    // The override declares the member as the styles part; the document is then read as if it had
    // no styles.
    pkg.Overrides.push_back({"/word/styles.xml", "styles+xml"});
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok);
    EXPECT_EQ(StoryText(*r.Doc, stMain), u"small|");
  }
  // Nested as deep as the parser allows: read without running out of stack,
  // the content below the walk's limit passed over.
  {
    TDocxPackage pkg;
    std::string deep = Par("top");
    // 990 levels still pass the XML parser, so the read succeeds, but "bottom" lies deeper than
    // the walk goes.
    for (int i = 0; i < 990; ++i) deep += "<w:sdt>";
    deep += Par("bottom");
    for (int i = 0; i < 990; ++i) deep += "</w:sdt>";
    pkg.Body = deep;
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    EXPECT_EQ(StoryText(*r.Doc, stMain), u"top|");
  }
  // Elements nested 10,000 deep: a clean failure, never a crash.
  {
    TDocxPackage pkg;
    std::string deep;
    for (int i = 0; i < 10000; ++i) deep += "<w:sdt>";
    for (int i = 0; i < 10000; ++i) deep += "</w:sdt>";
    pkg.Body = deep;
    TDocxRead r(pkg.Bytes());
    EXPECT_FALSE(r.Ok);
    // A failed read must leave a message in the context, not only a false result.
    EXPECT_FALSE(r.Context->Error.empty());
  }
  // Fields and bookmarks that never close, ends without starts.
  {
    TDocxPackage pkg;
    // An end and a separator come before the one begin, which has an instruction but is never
    // finished. The bookmark end and start do not belong together, and the row stands outside a
    // table.
    pkg.Body =
        "<w:p><w:r><w:fldChar w:fldCharType=\"end\"/><w:fldChar w:fldCharType=\"separate\"/>"
        "<w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText></w:r>"
        "<w:bookmarkEnd w:id=\"5\"/><w:bookmarkStart w:id=\"6\" w:name=\"open\"/></w:p>"
        "<w:tr><w:tc>" +
        Par("loose") + "</w:tc></w:tr>";
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok);
    // The open field leaves no text, so the first paragraph is empty. The content of the stray row
    // is kept as an ordinary paragraph without cell marks.
    EXPECT_EQ(StoryText(*r.Doc, stMain), u"|loose|");
  }
}

// Goes the way a file takes when it is opened: from a file on disk through the table of readers
// into an empty document, not through the helper that calls the reader.
TEST_F(DocxReader, OpensThroughTheOpenPipeline) {
  TTempFolders tmp;
  TDocxPackage pkg;
  pkg.Body = Par("Opened") + Par("twice");
  const std::string path = tmp.Path("letter.docx");
  WriteFileBytes(path, pkg.Bytes());
  // LoadDocument finds the reader in the table, so the readers have to be registered first.
  RegisterFilterReaders();
  TMessageBoxScript::Instance().Begin();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).NoSharingQuestion = true;
  DocFiles(doc).NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  const bool loaded = DocFiles(doc).LoadDocument(options);
  // The message box script is a shared instance, so it is ended before an assertion can leave the
  // test.
  TMessageBoxScript::Instance().End();
  // Takes the DOCX reader out of the table again, ahead of the assertions, so that later tests do
  // not find it there.
  RegisterDocumentReader(dfDocx, nullptr);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(DocFiles(doc).Format, dfDocx);
  // "Opened|twice|" has 13 characters, and what may follow them is not compared.
  EXPECT_EQ(StoryText(doc, stMain).substr(0, 13), u"Opened|twice|");
}

namespace {

// A hot key service in which just one key, 16900, belongs to a command of the program. It gives
// the style shortcuts something to clash with.
class TCommandKeys : public THotKeyService {
 public:
  bool IsChordPrefix(uint32_t) override { return false; }
  std::string HotKeyToText(uint32_t) override { return ""; }
  bool IsCommandHotKey(uint32_t hotKey) override { return hotKey == 16900; }
};

}  // namespace

TEST_F(DocxReader, StyleShortcutsTakenOnlyWithoutAClash) {
  // The program's own shortcuts travel as private comments.
  TDocxPackage pkg;
  pkg.Styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Free\"><w:name w:val=\"Free\"/><!-- kdr:hotKey=16901 --></w:style>"
      "<w:style w:type=\"paragraph\" w:styleId=\"Taken\"><w:name w:val=\"Taken\"/><!-- kdr:hotKey=16900 -->"
      "</w:style>";
  pkg.Body = Par("x");
  TCommandKeys keys;
  // The service is global and the object local, so it is set only around the read and cleared
  // before the assertions.
  SetHotKeyService(&keys);
  TDocxRead r(pkg.Bytes());
  SetHotKeyService(nullptr);
  ASSERT_TRUE(r.Ok);
  const TStyleList& styles = *DocFormats(*r.Doc).Styles;
  int found = 0;
  for (int i = 0; i < styles.Count(); ++i) {
    if (styles.Style(i)->DisplayName == u"Free") {
      EXPECT_EQ(styles.Style(i)->Shortcut, 16901);
      ++found;
    }
    if (styles.Style(i)->DisplayName == u"Taken") {
      // A shortcut that belongs to a command is dropped to 0, while the style itself stays in the
      // list.
      EXPECT_EQ(styles.Style(i)->Shortcut, 0);
      ++found;
    }
  }
  // Without this count the test would pass if neither style had been read, since the checks in the
  // loop would not run.
  EXPECT_EQ(found, 2);
}

// Joins three cases in which the structure of the file and that of the model differ: a letter in a
// frame, a box inside a run, and a field inside the instruction of another.
TEST_F(DocxReader, DropCapsTextBoxesAndNestedFields) {
  TDocxPackage pkg;
  // The drop cap letter is a framed paragraph of its own in front of the rest of its word. The box
  // stands in the middle of a paragraph, between "before " and "after".
  pkg.Body =
      Par("D", "<w:framePr w:dropCap=\"drop\" w:lines=\"3\" w:hSpace=\"40\"/>") + Par("rop cap") +
      "<w:p><w:r><w:t xml:space=\"preserve\">before </w:t></w:r><w:r><mc:AlternateContent "
      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><mc:Choice Requires=\"wps\">"
      "<w:drawing/></mc:Choice><mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent>" +
      Par("box one") + Par("box two") +
      "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>"
      "<w:r><w:t>after</w:t></w:r></w:p>"
      // Alternatives of one content: the text is read once.
      "<w:p><mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
      "<mc:Choice Requires=\"w14\"><w:r><w:t>once</w:t></w:r></mc:Choice><mc:Fallback><w:r><w:t>once</w:t>"
      "</w:r></mc:Fallback></mc:AlternateContent></w:p>"
      // A field inside another's instruction is never made.
      "<w:p><w:r><w:fldChar w:fldCharType=\"begin\"/><w:instrText xml:space=\"preserve\">IF </w:instrText>"
      "<w:fldChar w:fldCharType=\"begin\"/><w:instrText>PAGE</w:instrText><w:fldChar w:fldCharType=\"separate\"/>"
      "<w:t>2</w:t><w:fldChar w:fldCharType=\"end\"/><w:instrText xml:space=\"preserve\"> = 2 yes</w:instrText>"
      "<w:fldChar w:fldCharType=\"separate\"/><w:t>yes</w:t><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TDoc& doc = *r.Doc;
  // The nested field's result lies inside the outer instruction: it is not
  // text of the document.
  EXPECT_EQ(StoryText(doc, stMain), u"Drop cap|before box one|box two|after|once|yes|");
  int dropCaps = 0;
  for (TField* f : Fields(doc))
    if (f->Kind == fkDropCap) ++dropCaps;
  EXPECT_EQ(dropCaps, 1);
  // The code is put together from "IF " and " = 2 yes", so two spaces meet where the inner field
  // was. The PAGE field must not appear in the list.
  EXPECT_EQ(FieldCodes(doc), std::vector<std::u16string>{u"IF  = 2 yes"});
  // The drop cap must also be found from its paragraph, the first of the document.
  EXPECT_NE(DocFormats(const_cast<TDoc&>(doc)).GetDropCapField(0), nullptr);
}

// Text boxes in every form writers give them keep their text: another word
// processor's frames as a VML rectangle, a text box shape with no VML
// fallback, and VML or DrawingML text boxes outside any alternative.
TEST_F(DocxReader, TextBoxesOfEveryShapeKeepTheirText) {
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  // The same shape is used in three of the cases, so a difference in the result comes from what
  // surrounds it.
  const std::string wps = "<wps:wsp><wps:txbx><w:txbxContent>" + Par("box") + "</w:txbxContent></wps:txbx></wps:wsp>";
  const std::string inDrawing = "<w:drawing><wp:anchor><wp:extent cx=\"10\" cy=\"10\"/><a:graphic><a:graphicData>" +
                                wps + "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
  // The first case has the text in both the choice and the fallback, the second only in the
  // choice. The last two use no alternatives at all.
  const std::string cases[] = {
      "<mc:AlternateContent " + mc + "><mc:Choice Requires=\"wps\">" + inDrawing +
          "</mc:Choice><mc:Fallback><w:pict><v:rect><v:textbox><w:txbxContent>" + Par("box") +
          "</w:txbxContent></v:textbox></v:rect></w:pict></mc:Fallback></mc:AlternateContent>",
      "<mc:AlternateContent " + mc + "><mc:Choice Requires=\"wps\">" + inDrawing + "</mc:Choice></mc:AlternateContent>",
      "<w:pict><v:roundrect><v:textbox><w:txbxContent>" + Par("box") +
          "</w:txbxContent></v:textbox></v:roundrect></w:pict>",
      "<w:drawing><wp:inline><wp:extent cx=\"10\" cy=\"10\"/><a:graphic><a:graphicData>" + wps +
          "</a:graphicData></a:graphic></wp:inline></w:drawing>",
  };
  for (const std::string& run : cases) {
    SCOPED_TRACE(run);
    TDocxPackage pkg;
    pkg.Body = "<w:p><w:r><w:t xml:space=\"preserve\">before </w:t></w:r><w:r>" + run +
               "</w:r><w:r><w:t>after</w:t></w:r></w:p>";
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    // One expected text serves the four cases: the box text appears once and ends its paragraph,
    // so "after" begins a new one.
    EXPECT_EQ(StoryText(*r.Doc, stMain), u"before box|after|");
  }
}

// Checks that table styles reach the text in the cells and the row definitions, through a base
// style, a format for the first row, and the default table style.
TEST_F(DocxReader, TableStylesAndConditionalFormats) {
  TDocxPackage pkg;
  // "Plain" is the default table style and has only a left cell margin. "Grid" takes its italics
  // from "Base" and adds bold for first rows. "Loop" is based on itself, so following its bases
  // without a stop would not end.
  pkg.Styles =
      "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:name w:val=\"Normal\"/></w:style>"
      "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"Plain\"><w:tblPr><w:tblCellMar>"
      "<w:left w:w=\"108\" w:type=\"dxa\"/></w:tblCellMar></w:tblPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Base\"><w:rPr><w:i/></w:rPr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Grid\"><w:basedOn w:val=\"Base\"/><w:tblPr><w:jc w:val=\"center\"/>"
      "</w:tblPr><w:tblStylePr w:type=\"firstRow\"><w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>"
      "<w:style w:type=\"table\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>";
  // The first row says through the first digit of its cnfStyle that it is a first row; the second
  // row has no such mark.
  pkg.Body =
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tblGrid><w:gridCol w:w=\"500\"/></w:tblGrid>"
      "<w:tr><w:trPr><w:cnfStyle w:val=\"100000000000\"/></w:trPr><w:tc>" +
      Par("head") + "</w:tc></w:tr><w:tr><w:tc>" + Par("body") +
      "</w:tc></w:tr></w:tbl>"
      "<w:tbl><w:tblPr><w:tblStyle w:val=\"Loop\"/></w:tblPr><w:tr><w:tc>" +
      Par("loop") + "</w:tc></w:tr></w:tbl>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TDoc& doc = *r.Doc;
  // Bold comes from the first row format of "Grid", and the italics checked next from its base.
  EXPECT_EQ(FormatAt(doc, u"head")[cpBold], 1);
  EXPECT_EQ(FormatAt(doc, u"head")[cpItalic], 1);
  // The body row gets the italics but not the bold.
  EXPECT_EQ(FormatAt(doc, u"body")[cpBold], 0);
  EXPECT_EQ(FormatAt(doc, u"body")[cpItalic], 1);
  const std::vector<TTableRow*> rows = Rows(doc);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]->Def.Alignment, 1);
  // The 108 comes from the default table style, although the table names "Grid", which is not
  // based on it.
  EXPECT_EQ(rows[0]->Def.Padding[0], 108);
  // The table with the circular style is read like the others and its text stays plain.
  EXPECT_EQ(FormatAt(doc, u"loop")[cpBold], 0);
}

// Follows values from the settings and property parts to the places that use them: the document,
// its first section, its zoom and the context of the load.
TEST_F(DocxReader, PropertiesAndSettingsReachTheLoad) {
  TDocxPackage pkg;
  // The caps setting is a negative one and is switched off here, so hyphenating capitals must come
  // out as allowed.
  pkg.Settings =
      "<w:zoom w:percent=\"150\"/><w:autoHyphenation/><w:doNotHyphenateCaps w:val=\"0\"/>"
      "<w:hyphenationZone w:val=\"300\"/><w:evenAndOddHeaders/>";
  // The property parts are found by their declared content types, so both need an override beside
  // the member.
  pkg.Overrides = {{"/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml"},
                   {"/docProps/app.xml", "application/vnd.openxmlformats-officedocument.extended-properties+xml"}};
  // The caret position travels in private comments, as the style shortcuts do. Its paragraph is
  // counted from 0.
  pkg.Members.push_back({"docProps/core.xml",
                         "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\" xmlns:dcterms=\"t\"><dc:creator>Ann "
                         "Author</dc:creator><cp:lastModifiedBy>Bob</cp:lastModifiedBy>"
                         "<dcterms:created>2020-01-02T03:04:05Z</dcterms:created><!-- kdr:caretPosPar=1 -->"
                         "<!-- kdr:caretPosChar=2 --></cp:coreProperties>"});
  pkg.Members.push_back({"docProps/app.xml", "<Properties><Words>12</Words><Pages>x</Pages></Properties>"});
  pkg.Body = Par("one") + Par("two");
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  EXPECT_EQ(DocFiles(*r.Doc).Author, u"Ann Author");
  EXPECT_EQ(DocFiles(*r.Doc).LastSavedBy, u"Bob");
  // Times count in days from 30 December 1899, so 2 January 2020 is day 43832. The window around
  // it leaves the time of day open.
  EXPECT_GT(DocFiles(*r.Doc).CreationTime, 43800.0);  // early 2020
  EXPECT_LT(DocFiles(*r.Doc).CreationTime, 43900.0);
  EXPECT_EQ(r.Context->Settings.Words, 12);
  // "x" is no number and gives 0, without failing the read.
  EXPECT_EQ(r.Context->Settings.Pages, 0);
  EXPECT_EQ(r.Context->CaretPar, 1);
  EXPECT_EQ(r.Context->CaretOffset, 2);
  EXPECT_EQ(r.Context->Settings.HyphenateAuto, 1);
  EXPECT_EQ(r.Context->Settings.HyphenateCaps, 1);
  EXPECT_EQ(r.Context->Settings.HyphenationZone, 300);
  // In the file the setting holds for the whole document; in the model it is kept with the page
  // properties of the section.
  EXPECT_EQ(DocSections(*r.Doc).GetSection(0)->PageParams.OddEvenHeaders, 1);
  EXPECT_EQ(DocZoom(*r.Doc).Zoom, 150);
}

namespace {

// A 40 x 20 pixel PNG: a natural size of 600 x 300 twips.
std::string SmallPng() { return pngtest::Build(pngtest::Noise(40, 20, 8, 2), false); }

// A picture wrapped in alternatives (as another word processor writes
// every picture) is read from one branch: the DrawingML choice when the
// namespaces it requires are understood and it holds the picture (which
// then floats as its anchor says), else the VML fallback (in the line).
TEST_F(DocxReader, PicturesInAlternativesAreReadFromOneBranch) {
  RegisterFilterReaders();
  const std::string mc = "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"";
  const std::string wpsNamespace = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
  // The extent of 762000 by 381000 EMU is 1200 by 600 twips, at 635 EMU to the twip. The VML form
  // below gives 60 by 30 points, the same size, so the size cannot tell the branches apart.
  const std::string anchored =
      "<w:drawing><wp:anchor behindDoc=\"0\"><wp:positionH relativeFrom=\"column\"><wp:align>right</wp:align>"
      "</wp:positionH><wp:extent cx=\"762000\" cy=\"381000\"/><wp:wrapSquare wrapText=\"bothSides\"/><a:graphic>"
      "<a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic></a:graphicData>"
      "</a:graphic></wp:anchor></w:drawing>";
  const std::string vml =
      "<w:pict><v:shapetype/><v:shape style=\"width:60pt;height:30pt\"><v:imagedata r:id=\"rIdPic\"/></v:shape>"
      "</w:pict>";
  // An empty fallback leaves out the whole Fallback element, not just its content.
  auto alternatives = [&](const std::string& choice, const std::string& fallback) {
    return "<mc:AlternateContent " + mc + ">" + choice +
           (fallback.empty() ? "" : "<mc:Fallback>" + fallback + "</mc:Fallback>") + "</mc:AlternateContent>";
  };
  // Floating tells which branch was read: the anchored choice floats and the VML fallback stands
  // in the line. Pictures is the number of shapes expected, never two, since reading both branches
  // would double the picture.
  const struct {
    std::string Run;
    size_t Pictures;
    bool Floating;
  } cases[] = {
      {alternatives("<mc:Choice Requires=\"wps\" xmlns:wps=\"" + wpsNamespace + "\">" + anchored + "</mc:Choice>", vml),
       1, true},
      // Declared on an element the reader does not look at.
      {alternatives("<mc:Choice Requires=\"wps\">" + anchored + "</mc:Choice>", vml), 1, true},
      {alternatives("<mc:Choice Requires=\"wps\">" + anchored + "</mc:Choice>", ""), 1, true},
      // A prefix of another namespace, one not understood, a choice
      // without the picture: the fallback.
      {alternatives("<mc:Choice Requires=\"wps\" xmlns:wps=\"urn:other\">" + anchored + "</mc:Choice>", vml), 1, false},
      {alternatives("<mc:Choice Requires=\"wps w99\">" + anchored + "</mc:Choice>", vml), 1, false},
      {alternatives("<mc:Choice Requires=\"wps\"><w:drawing/></mc:Choice>", vml), 1, false},
      {alternatives("<mc:Choice Requires=\"w99\">" + anchored + "</mc:Choice>", ""), 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Run);
    TDocxPackage pkg;
    pkg.Rels = {{"rIdPic", "image", "media/image1.png"}};
    pkg.Members.push_back({"word/media/image1.png", SmallPng()});
    pkg.Body = "<w:p><w:r><w:t xml:space=\"preserve\">before </w:t></w:r><w:r>" + c.Run +
               "</w:r><w:r><w:t>after</w:t></w:r></w:p>";
    TDocxRead r(pkg.Bytes());
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    ASSERT_EQ(DocObjects(*r.Doc).Shapes.size(), c.Pictures);
    // With no shape there is nothing to index below.
    if (c.Pictures == 0) continue;
    const TShape& shape = *DocObjects(*r.Doc).Shapes[0];
    EXPECT_EQ(shape.IsFloating(), c.Floating);
    // The natural size is 600 by 300 twips, so the shown size proves that the scale was applied in
    // both forms.
    EXPECT_EQ(shape.GetShownSizeTwips(), (TSize{1200, 600}));
    if (c.Floating) {
      EXPECT_EQ(shape.Props.WrapKind, wkSquare);
    }
  }
}

// Collects the shapes standing in the line of a paragraph, in text order. Each has an icShape code
// whose value is its handle. Floating shapes hang from an anchor field instead and are not found
// this way.
std::vector<TShape*> ShapesOf(const TPar& par) {
  std::vector<TShape*> shapes;
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (!IsCodeAt(p)) {
      // A character takes two bytes and a code InlineCodeSize, so the two need different steps.
      p += 2;
      continue;
    }
    if (CodeAt(p) == icShape) shapes.push_back(TShape::FromHandle(static_cast<uint32_t>(CodeValueAt(p))));
    p += InlineCodeSize;
  }
  return shapes;
}

}  // namespace

// Reads real pictures and VML rules through the registered readers and checks the shapes in
// detail: scale, anchor, wrapping, position and colours.
TEST_F(DocxReader, PicturesAndRulesBecomeShapesOfTheDocument) {
  // The reader tells the shapes where they stand, through the model's services.
  TModelObjectServicesScope services;
  RegisterFilterReaders();
  TDocxPackage pkg;
  // Both relationships lead to members that exist, but the bytes of the second are not a picture.
  pkg.Rels = {{"rIdPic", "image", "media/image1.png"}, {"rIdJunk", "image", "media/junk.png"}};
  pkg.Members.push_back({"word/media/image1.png", SmallPng()});
  pkg.Members.push_back({"word/media/junk.png", "no picture at all"});
  const std::string graphic =
      "<a:graphic><a:graphicData><pic:pic><pic:blipFill><a:blip r:embed=\"rIdPic\"/></pic:blipFill></pic:pic>"
      "</a:graphicData></a:graphic>";
  // Inline at 1 x 0.5 inch: 240 percent each way.
  const std::string inlinePicture =
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"914400\" cy=\"457200\"/><wp:cNvGraphicFramePr>"
      "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>" +
      graphic + "</wp:inline></w:drawing></w:r>";
  // Floating: 1 inch from the page's left edge, centred on the paragraph,
  // behind the text, wrapped tightly on the larger side along a polygon.
  const std::string floating =
      "<w:r><w:drawing><wp:anchor behindDoc=\"1\" layoutInCell=\"1\" relativeHeight=\"251659264\" "
      "distL=\"114300\" distR=\"91440\"><wp:positionH relativeFrom=\"page\"><wp:posOffset>914400</wp:posOffset>"
      "</wp:positionH><wp:positionV relativeFrom=\"paragraph\"><wp:align>center</wp:align></wp:positionV>"
      "<wp:extent cx=\"457200\" cy=\"228600\"/><wp:wrapTight wrapText=\"largest\"><wp:wrapPolygon edited=\"0\">"
      "<wp:start x=\"0\" y=\"0\"/><wp:lineTo x=\"21600\" y=\"0\"/><wp:lineTo x=\"10800\" y=\"21600\"/>"
      "<wp:lineTo x=\"0\" y=\"0\"/></wp:wrapPolygon></wp:wrapTight>" +
      graphic + "</wp:anchor></w:drawing></w:r>";
  const std::string junk =
      "<w:r><w:drawing><wp:inline><wp:extent cx=\"1\" cy=\"1\"/><a:graphic><a:graphicData><pic:pic><pic:blipFill>"
      "<a:blip r:embed=\"rIdJunk\"/></pic:blipFill></pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing>"
      "</w:r>";
  // VML rules: half the text width, centred, grey, 1.5 points high; 2
  // inches wide in a named colour; a VML picture 30 points wide.
  const std::string rules =
      "<w:r><w:pict><v:rect style=\"width:0;height:1.5pt\" o:hr=\"t\" o:hrstd=\"t\" o:hralign=\"center\" "
      "o:hrpct=\"500\" fillcolor=\"#A0B0C0\" stroked=\"f\"/></w:pict></w:r>"
      "<w:r><w:pict><v:rect style=\"width:144pt;height:3pt\" o:hr=\"t\" o:hrpct=\"0\" o:hralign=\"right\" "
      "fillcolor=\"Red\"/></w:pict></w:r>"
      "<w:r><w:pict><v:shape style=\"width:30pt;height:7.5pt\"><v:imagedata r:id=\"rIdPic\"/></v:shape>"
      "</w:pict></w:r>"
      "<w:r><w:pict><v:shape style=\"width:60pt\"><v:imagedata r:id=\"rIdPic\"/></v:shape></w:pict></w:r>";
  // The first paragraph has "a", the inline picture, "b", the floating picture and the unreadable
  // one. The second has the two rules and two VML pictures.
  pkg.Body = "<w:p><w:r><w:t>a</w:t></w:r>" + inlinePicture + "<w:r><w:t>b</w:t></w:r>" + floating + junk +
             "</w:p><w:p>" + rules + "</w:p>";
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TDoc& doc = *r.Doc;

  // The inline picture stands in the text where it was, scaled.
  const std::vector<TShape*> first = ShapesOf(*DocCore(doc).GetPar(0));
  ASSERT_EQ(first.size(), 1u);  // the junk picture gives no shape
  TShape& pic = *first[0];
  ASSERT_NE(&pic, nullptr);
  EXPECT_FALSE(pic.IsFloating());
  EXPECT_EQ(pic.AnchorPar, DocCore(doc).GetPar(0));
  // The offset counts characters, so behind the single "a" it is 1.
  EXPECT_EQ(pic.AnchorOffset, 1);
  EXPECT_EQ(pic.Picture->Kind, gkPng);
  // The natural size stays in the properties, and the size from the file is expressed only by the
  // scales.
  EXPECT_EQ(pic.Props.PictureWidth, 600);
  EXPECT_EQ(pic.Props.PictureHeight, 300);
  // One inch is 1440 twips, and 1440 / 600 = 240 percent; for the height, 720 / 300 gives the
  // same.
  EXPECT_EQ(pic.Props.ScaleX, 240);
  EXPECT_EQ(pic.Props.ScaleY, 240);
  EXPECT_EQ(pic.Props.GetProp(spLockAspectRatio), 1);

  // The floating one hangs from an anchor field behind "b".
  std::vector<TField*> anchors;
  for (TField* f : Fields(doc))
    if (f->Kind == fkShapeAnchor) anchors.push_back(f);
  ASSERT_EQ(anchors.size(), 1u);
  // The anchor field stores the handle of its shape, and the shape points back at the field, so
  // the two can be reached from each other.
  TShape* floatingShape = TShape::FromHandle(anchors[0]->Object);
  ASSERT_NE(floatingShape, nullptr);
  const TShape& f = *floatingShape;
  EXPECT_EQ(f.AnchorField, anchors[0]);
  EXPECT_EQ(f.AnchorPar, DocCore(doc).GetPar(0));
  EXPECT_EQ(f.AnchorOffset, 3);  // behind "a", the inline picture and "b"
  EXPECT_TRUE(f.IsFloating());
  EXPECT_EQ(f.Props.WrapKind, wkTight);
  EXPECT_EQ(f.Props.WrapSide, wsLarger);
  EXPECT_EQ(f.Props.ZOrder, 251659264);
  // 457200 EMU are 720 twips, and 720 / 600 = 120 percent.
  EXPECT_EQ(f.Props.ScaleX, 120);
  EXPECT_EQ(f.Props.ScaleY, 120);
  EXPECT_EQ(f.Props.GetProp(spBehindDocument), 1);
  EXPECT_EQ(f.Props.GetProp(spLayoutInCell), 1);
  // The horizontal position is a plain offset, so no alignment is set, unlike the vertical one
  // below.
  EXPECT_EQ(f.Props.GetProp(spPosH), 0);
  EXPECT_EQ(f.Props.GetProp(spPosRelH), 1);  // page
  EXPECT_EQ(f.Props.GetProp(spPosV), 2);     // centred
  EXPECT_EQ(f.Props.GetProp(spPosRelV), 2);  // paragraph
  // The wrap distances stay in EMU, while the position below is in twips.
  EXPECT_EQ(f.Props.GetProp(spWrapDistLeft), 114300);
  EXPECT_EQ(f.Props.GetProp(spWrapDistRight), 91440);
  // 914400 EMU from the page edge are 1440 twips. The shown size of 720 by 360 gives the right
  // edge 2160 and the bottom 360; the top is 0 because the picture is aligned vertically.
  EXPECT_EQ(f.Props.Position, (TRect{1440, 0, 2160, 360}));
  // The start point is not kept as an entry. The three lines follow it, and the last one leads
  // back to the same place.
  const std::vector<TWrapPoint> polygon = {{21600, 0}, {10800, 21600}, {0, 0}};
  EXPECT_EQ(f.Props.WrapPolygon, polygon);
  // A floating shape must also be in the document's own list of them, not just hang from its
  // field.
  EXPECT_NE(std::find(DocObjects(doc).FloatingShapes.begin(), DocObjects(doc).FloatingShapes.end(), floatingShape),
            DocObjects(doc).FloatingShapes.end());

  // The rules and the VML picture.
  const std::vector<TShape*> second = ShapesOf(*DocCore(doc).GetPar(1));
  ASSERT_EQ(second.size(), 4u);
  struct TRule {
    int32_t Percent, Width, Height, Align, Fill;
  };
  // Heights and widths are points times 20: 1.5 gives 30, 144 gives 2880 and 3 gives 60. The rule
  // with a percentage has no fixed width. Colours have red in the lowest byte, so #A0B0C0 becomes
  // 0xC0B0A0 and red 0x0000FF.
  const TRule expected[] = {{500, ShapePropUndefined, 30, 1, 0xC0B0A0}, {0, 2880, 60, 2, 0x0000FF}};
  for (size_t i = 0; i < 2; ++i) {
    ASSERT_NE(second[i], nullptr) << i;
    const TShapeProps& p = second[i]->Props;
    EXPECT_TRUE(second[i]->IsHorizontalRule()) << i;
    EXPECT_EQ(p.GetProp(spPctHR), expected[i].Percent) << i;
    EXPECT_EQ(p.GetProp(spWidthHR), expected[i].Width) << i;
    EXPECT_EQ(p.GetProp(spHeightHR), expected[i].Height) << i;
    EXPECT_EQ(p.GetProp(spAlignHR), expected[i].Align) << i;
    EXPECT_EQ(p.GetProp(spFillColor), expected[i].Fill) << i;
    EXPECT_EQ(p.GetProp(spHorizRule), 1) << i;
    // A rule has a PNG picture as well, besides its rule properties.
    EXPECT_EQ(second[i]->Picture->Kind, gkPng) << i;
  }
  ASSERT_NE(second[2], nullptr);
  EXPECT_FALSE(second[2]->IsHorizontalRule());
  EXPECT_EQ(second[2]->Props.ScaleX, 100);  // 30 points = 600 twips
  // 7.5 points are 150 twips, half of the natural 300.
  EXPECT_EQ(second[2]->Props.ScaleY, 50);
  // Without a height the vertical scale stays (not 1 percent).
  ASSERT_NE(second[3], nullptr);
  // 60 points are 1200 twips, twice the natural 600.
  EXPECT_EQ(second[3]->Props.ScaleX, 200);
  EXPECT_EQ(second[3]->Props.ScaleY, 100);
}

// Tries two references inside the numbering part: levels that name a picture for their bullet, and
// definitions that borrow the levels of a list through a numbering style.
TEST_F(DocxReader, PictureBulletsAndListsLinkedToNumberingStyles) {
  TDocxPackage pkg;
  const std::string png = SmallPng();
  pkg.Members.push_back({"word/media/bullet.png", png});
  // The numbering part has relationships of its own, so the picture ids are looked up there and
  // not among those of the main part.
  pkg.Members.push_back({"word/_rels/numbering.xml.rels",
                         "<Relationships><Relationship Id=\"rIdB\" Target=\"media/bullet.png\"/>"
                         "<Relationship Id=\"rIdFar\" Target=\"http://example.org/b.png\" TargetMode=\"External\"/>"
                         "</Relationships>"});
  // The three levels of definition 1 name an embedded picture, a linked one and an entry that does
  // not exist. Definition 3 has no levels, only a link to "RomanList", and definition 4 links to a
  // style that is not there.
  pkg.Numbering =
      "<w:numPicBullet w:numPicBulletId=\"0\"><w:pict><v:shape style=\"width:9pt;height:4.5pt\">"
      "<v:imagedata r:id=\"rIdB\"/></v:shape></w:pict></w:numPicBullet>"
      "<w:numPicBullet w:numPicBulletId=\"1\"><w:pict><v:shape><v:imagedata r:id=\"rIdFar\"/></v:shape></w:pict>"
      "</w:numPicBullet>"
      "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
      "<w:lvlText w:val=\"\xEF\x82\xB7\"/><w:lvlPicBulletId w:val=\"0\"/></w:lvl><w:lvl w:ilvl=\"1\">"
      "<w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"1\"/></w:lvl><w:lvl w:ilvl=\"2\">"
      "<w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"9\"/></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"2\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"lowerRoman\"/>"
      "<w:lvlText w:val=\"%1)\"/><w:pPr><w:ind w:left=\"1080\" w:hanging=\"360\"/></w:pPr></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"3\"><w:numStyleLink w:val=\"RomanList\"/></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"4\"><w:numStyleLink w:val=\"NoSuchStyle\"/></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"1\"/></w:num>"
      "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"2\"/></w:num>"
      "<w:num w:numId=\"3\"><w:abstractNumId w:val=\"3\"/></w:num>"
      "<w:num w:numId=\"4\"><w:abstractNumId w:val=\"4\"/></w:num>";
  // Closes the chain: definition 3 names this style, the style names instance 2, and that instance
  // uses definition 2 with the lower case Roman numbers.
  pkg.Styles =
      "<w:style w:type=\"numbering\" w:styleId=\"RomanList\"><w:name w:val=\"Roman List\"/><w:pPr><w:numPr>"
      "<w:numId w:val=\"2\"/></w:numPr></w:pPr></w:style>";
  auto item = [](const std::string& text, int numId) {
    return Par(text, "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"" + std::to_string(numId) + "\"/></w:numPr>");
  };
  // The paragraphs are 0, 1 and 2 in this order, and the checks below use these indexes.
  pkg.Body = item("Pictured", 1) + item("Linked", 3) + item("Unlinked", 4);
  TDocxRead r(pkg.Bytes());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TDoc& doc = *r.Doc;
  // The format of a paragraph has its list as a handle, which is turned back into the list here.
  auto listOf = [&](int par) {
    return TAutoList::FromHandle(static_cast<uint32_t>(ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppList)));
  };
  // The picture bullet: the picture's bytes at the size the VML gives, a
  // shape of the document standing for it.  A linked picture and a missing
  // entry give no bullet.
  TAutoList* pictured = listOf(0);
  ASSERT_NE(pictured, nullptr);
  const TPictureBullet* bullet = pictured->Levels[0].Picture.get();
  ASSERT_NE(bullet, nullptr);
  // The bullet keeps the bytes of the member unchanged.
  EXPECT_EQ(std::string(bullet->Data.begin(), bullet->Data.end()), png);
  // 9 points are 180 twips and 4.5 points are 90. This is the size from the file, not the natural
  // 600 by 300.
  EXPECT_EQ(bullet->Width, 180);
  EXPECT_EQ(bullet->Height, 90);
  ASSERT_NE(TShape::FromHandle(bullet->Shape), nullptr);
  EXPECT_EQ(TShape::FromHandle(bullet->Shape)->Picture->Kind, gkPng);
  EXPECT_EQ(pictured->Levels[1].Picture, nullptr);
  EXPECT_EQ(pictured->Levels[2].Picture, nullptr);
  // The list linked to the numbering style takes the levels of the list
  // the style names, and its paragraphs their indents.
  TAutoList* linked = listOf(1);
  ASSERT_NE(linked, nullptr);
  // The two links must not end in one shared list, though both definitions have no levels of their
  // own.
  EXPECT_NE(linked, listOf(2));
  EXPECT_EQ(linked->Levels[0].NumberType, ntLowerRoman);
  // The first character is the index 0 of the level, so the length is given here as well.
  EXPECT_EQ(linked->Levels[0].LevelText, std::u16string(u"\u0000)", 2));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppLeftIndent), 1080);
  // A link to a style that does not exist leaves the list as it was.
  ASSERT_NE(listOf(2), nullptr);
  // Arabic numbers are what a level has when no definition fills it.
  EXPECT_EQ(listOf(2)->Levels[0].NumberType, ntArabic);
}

}  // namespace docxreadertest
