/*
 * Saves small documents as binary Word files and checks the result from two sides. A document is
 * built from RTF, test markup or model calls and saved to memory or a temporary file. The bytes
 * are then either picked apart through TWrittenDoc, whose Fc, Lcb and Structure take the number of
 * an offset and length pair, or loaded again through TWordReadBack and compared with the source.
 * Where the exact bytes of a property matter, TEncoders calls the encoders directly, without a
 * save. Several tests also look at the source document after the save, because the writer adds
 * styles while it works and has to take them out again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordStorage.h"
#include "filters/doc/WordWriteContext.h"
#include "filters/doc/WordWriter.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "tests/filters/doc/WordWriterSupport.h"

namespace wordwritertest {

namespace {

namespace fs = std::filesystem;
using namespace wordwritertest;

// Each case is RTF that goes through the RTF reader, the Word writer and the Word reader; the two
// documents are compared as normalized dumps, so a property lost on the way shows up without a
// check of its own.
TEST_F(WordWriter, RoundTripsTextAndFormatsThroughTheReader) {
  struct TCase {
    const char* Name;
    const char* Rtf;
  };
  const std::vector<TCase> cases = {
      {"plain paragraphs", "{\\rtf1\\ansi First paragraph.\\par Second one.\\par}"},
      {"character formats",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
       "\\red18\\green52\\blue86;}"
       "Plain {\\b bold} {\\i italic} {\\ul under} {\\strike gone} {\\f1\\fs32 big Arial} {\\cf1 red} "
       "{\\cf2 custom} {\\super sup} {\\scaps caps}\\par}"},
      {"paragraph formats",
       "{\\rtf1\\ansi\\pard\\qc centred\\par\\pard\\li720\\fi-360\\ri360 indented\\par"
       "\\pard\\sb240\\sa120\\sl360\\slmult1 spaced\\par\\pard\\qj\\keepn\\keep justified\\par}"},
      {"tabs and breaks", "{\\rtf1\\ansi\\pard\\tx1440\\tqr\\tx4320 a\\tab b\\tab c\\line d\\par}"},
      {"Windows-1252 text", "{\\rtf1\\ansi Caf\\'e9 \\'80 \\'93quoted\\'94 \\'96 dash\\par}"},
      {"text beyond Windows-1252", "{\\rtf1\\ansi\\uc0 Greek \\u937 and \\u1046\\u1080 and \\u12354\\par}"},
      {"shading and borders",
       "{\\rtf1\\ansi{\\colortbl;\\red200\\green220\\blue240;}\\pard\\brdrt\\brdrs\\brdrw15\\brdrb\\brdrdb"
       "\\brdrw30 boxed\\par\\pard\\cbpat1 shaded\\par}"},
      // The heading's paragraph gives its outline level, which a Word
      // document keeps with the built-in heading style.
      {"styles",
       "{\\rtf1\\ansi{\\stylesheet{\\s0\\fs24 Normal;}{\\s1\\sbasedon0\\snext0\\b\\fs32\\sb240 heading 1;}"
       "{\\s2\\sbasedon0\\snext2\\i\\li720\\tx2880 Quote;}}"
       "\\pard\\s1\\outlinelevel0\\b\\fs32\\sb240 Title\\par\\pard\\s2\\i\\li720\\tx2880 quoted\\tab text\\par"
       "\\pard\\s2\\i\\li720 no tabs\\par\\pard\\s0 body\\par}"},
      {"sections",
       "{\\rtf1\\ansi\\paperw12240\\paperh15840\\margl1800 first\\par\\sect\\sectd\\lndscape"
       "\\pgwsxn15840\\pghsxn12240\\cols2\\colsx360\\sbkcol second\\par\\sect\\sectd\\sbknone\\pgnrestart"
       "\\pgnstarts5\\pgnlcrm third\\par}"},
      {"lists",
       "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
       "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}{\\listlevel\\levelnfc4"
       "\\levelstartat1{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}\\fi-360\\li1440}\\listid7}}"
       "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
       "\\pard\\ls1\\fi-360\\li720 one\\par\\pard\\ls1\\ilvl1\\fi-360\\li1440 sub\\par"
       "\\pard\\ls1\\fi-360\\li720 two\\par\\pard plain\\par}"},
      {"table",
       "{\\rtf1\\ansi\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\cellx2000\\cellx4000"
       "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRtfRead source(c.Rtf);
    ASSERT_TRUE(source.Ok);
    // The expected dump is taken before the save, so a change that saving makes to the source
    // cannot slip into the expectation.
    const std::string want = Normalized(*source.Doc);
    TWordReadBack back(SaveToMemory(*source.Doc));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(Normalized(*back.Doc), want);
  }
}

}  // namespace

namespace {

// The styles of a written style sheet: sti by istd, -1 for an empty slot.
std::vector<int> StyleIds(std::string_view stsh) {
  std::vector<int> ids;
  // The word at 0 is the length of the header that follows it and the word at 2, inside that
  // header, is the number of style slots. The first slot therefore starts 2 bytes plus the header
  // length into the structure.
  const size_t cstd = Word(stsh, 2);
  size_t at = 2 + Word(stsh, 0);
  for (size_t i = 0; i < cstd && at + 2 <= stsh.size(); ++i) {
    // A slot is a length word and that many bytes. An empty slot has length 0 but still takes its
    // own 2 bytes, so istd stays in step with the position in the result.
    const size_t size = Word(stsh, at);
    // The style identity is the low 12 bits of the slot's first word; the upper 4 bits hold
    // something else and are masked off.
    ids.push_back(size == 0 ? -1 : Word(stsh, at + 2) & 0xFFF);
    at += 2 + size;
  }
  return ids;
}

// The names of the font table.
std::vector<std::u16string> FontNames(std::string_view sttb) {
  std::vector<std::u16string> names;
  // The count is the word at 0 and the entries begin at byte 4.
  size_t at = 4;
  for (size_t n = 0; n < Word(sttb, 0) && at < sttb.size(); ++n) {
    // The length byte does not count itself, hence the 1. The cast keeps a length of 128 or more
    // from turning negative where char is signed.
    const size_t size = uint8_t(sttb[at]) + 1u;
    std::u16string name;
    // The name starts 40 bytes into the entry and ends at a zero character; the bound on the
    // entry's size stops the loop when no zero comes first.
    for (size_t i = at + 40; i + 1 < at + size && Word(sttb, i) != 0; i += 2) name += char16_t(Word(sttb, i));
    names.push_back(name);
    at += size;
  }
  return names;
}

// Even with no content the file must hold one paragraph mark, one section, one piece, the standard
// fonts and both property sets, and the structures for features the document lacks must have
// length 0.
TEST_F(WordWriter, AnEmptyDocumentIsAWholeWordFile) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  const TWrittenDoc w(SaveToMemory(doc));
  ASSERT_TRUE(w.Ok);
  EXPECT_EQ(Word(w.Main, 0), 0xA5EC);
  EXPECT_EQ(Word(w.Main, 2), 193);
  EXPECT_EQ(Word(w.Main, 10), 0x1200);
  EXPECT_EQ(Long(w.Main, 64), w.Main.size()) << "cbMac";
  // The text begins at 0x600 in the main stream and this field holds the offset just past it, so
  // one compressed character gives 0x601.
  EXPECT_EQ(Long(w.Main, 28), 0x600u + 1) << "one 8-bit paragraph mark";
  EXPECT_EQ(Long(w.Main, 76), 1u) << "ccpText";
  EXPECT_EQ(w.Main[0x600], '\r');
  EXPECT_EQ(FontNames(w.Structure(15)), (std::vector<std::u16string>{u"Times New Roman", u"Symbol"}));
  // A section table of n entries has n + 1 character positions of 4 bytes and n descriptors of 12:
  // 8 + 12 = 20 for one section.
  EXPECT_EQ(w.Lcb(6), 4u * 2 + 12) << "one section";
  // A type byte, a 4-byte length, two character positions and one 8-byte piece descriptor make 21
  // bytes.
  EXPECT_EQ(w.Lcb(33), 1u + 4 + 8 + 8) << "one piece";
  // The offset 15 passes the 5 bytes of prefix, the two positions and the descriptor's first 2
  // bytes. For 8-bit text the file offset is stored doubled with bit 30 set, so 0x600 becomes
  // 0x40000C00.
  EXPECT_EQ(Long(w.Structure(33), 5 + 8 + 2), 0x600u * 2 | 0x40000000) << "a compressed piece";
  EXPECT_EQ(w.Lcb(31), 500u);
  EXPECT_EQ(Word(w.Structure(32), 2), 18) << "associated strings";
  for (const int absent : {2, 3, 16, 21, 22, 23, 46, 47, 73, 74, 91}) EXPECT_EQ(w.Lcb(absent), 0u) << absent;
  EXPECT_EQ(w.Fc(1), 0u) << "the style sheet starts the table stream";
  // Both property sets are there and readable.
  TWordStorage storage;
  ASSERT_TRUE(storage.Open(w.File));
  // The names start with the control character 5, written in octal because an octal escape ends
  // after three digits. A hexadecimal escape would swallow the D of the second name as one more
  // digit.
  EXPECT_TRUE(storage.HasStream("\005SummaryInformation"));
  EXPECT_TRUE(storage.HasStream("\005DocumentSummaryInformation"));
  TWordSummaryInfo info;
  EXPECT_TRUE(storage.ReadSummary(info));
  TWordReadBack back(w.File);
  EXPECT_TRUE(back.Ok);
}

// What decides is whether the code page has the character, not whether its code fits a byte:
// U+20AC is far above 0xFF but belongs to Windows-1252. A single character outside it makes the
// text 16-bit.
TEST_F(WordWriter, TextIsEightBitUnlessACharacterIsOutsideWindows1252) {
  struct TCase {
    std::u16string Text;
    bool EightBit;
  };
  const std::vector<TCase> cases = {
      {u"plain ascii", true},
      {u"euro \u20AC and caf\u00E9 \u201Cquoted\u201D", true},
      {u"omega \u03A9 makes it wide", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(Utf16ToUtf8(c.Text));
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocCore(doc).GetPar(0)->AppendText(c.Text);
    DocCore(doc).GetPar(0)->AppendCode(icSpecialChar, chParMark);
    const TWrittenDoc w(SaveToMemory(doc));
    ASSERT_TRUE(w.Ok);
    // One more than the text, for the paragraph mark appended above.
    const uint32_t chars = static_cast<uint32_t>(c.Text.size() + 1);
    // The 11 characters of "plain ascii" and the mark end at 0x600 + 12 = 0x60C. The omega text
    // has 21 characters and a mark, which at 2 bytes each end at 0x600 + 44 = 0x62C.
    EXPECT_EQ(Long(w.Main, 28), 0x600 + (c.EightBit ? chars : 2 * chars)) << "fcMac";
    EXPECT_EQ(Long(w.Main, 64), w.Main.size());
    // Bit 30 of the piece's file offset must agree with the size of the text, or a reader would
    // take the characters at the wrong width.
    EXPECT_EQ((Long(w.Structure(33), 15) & 0x40000000) != 0, c.EightBit);
    TWordReadBack back(w.File);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(DocumentText(*back.Doc), c.Text + chParMark);
  }
}

// Adds a style to a document's list: its index.
int32_t AddStyle(TDoc& doc, int32_t builtInId, const std::u16string& name, int32_t basedOn) {
  TStyle* style = DocFormats(doc).Styles->NewStyle();
  style->BuiltInId = builtInId;
  style->InternalName = style->DisplayName = name;
  style->BasedOn = basedOn;
  // BasedOn and the paragraph property ppStyle take this index, so a base style has to be added
  // before the styles that name it.
  return DocFormats(doc).Styles->Append(style);
}

void SetParStyle(TDoc& doc, int32_t par, int32_t style) {
  ParFormatSetProp(DocCore(doc).GetPar(par)->Format, ppStyle, style);
}

// Style numbers in the file differ from the indexes in the document. Here the document has Normal
// at 0, heading 1 at 1 and My Style at 2, while the file keeps slots 0 to 14 for fixed places and
// puts My Style at 15.
TEST_F(WordWriter, StyleNumbersLeaveTheDocumentsStylesAsTheyWere) {
  TRtfRead source("{\\rtf1\\ansi Head\\par mine\\par}");
  TDoc& doc = *source.Doc;
  AddStyle(doc, bsNormal, u"Normal", NoStyle);
  SetParStyle(doc, 0, AddStyle(doc, bsHeading1, u"heading 1", 0));
  SetParStyle(doc, 1, AddStyle(doc, -1, u"My Style", 0));
  DocFormats(doc).Styles->Style(2)->CharFormat[cpItalic] = 1;
  const TWrittenDoc w(SaveToMemory(doc));
  // The source still has its three styles, although the file holds six: the three that the writer
  // brought in for slots 10 to 12 were temporary.
  EXPECT_EQ(DocFormats(doc).Styles->Count(), 3) << "the writer's styles are removed again";
  const std::vector<int> ids = StyleIds(w.Structure(1));
  ASSERT_EQ(ids.size(), 16u);
  EXPECT_EQ(ids[0], 0);
  EXPECT_EQ(ids[1], 1);
  // Headings 2 to 9 and slots 13 and 14 are not used by this document, but their empty slots must
  // be there so that later styles keep their numbers.
  for (const int empty : {2, 3, 4, 5, 6, 7, 8, 9, 13, 14}) EXPECT_EQ(ids[size_t(empty)], -1) << empty;
  EXPECT_EQ(ids[10], 65);
  EXPECT_EQ(ids[11], 38);
  EXPECT_EQ(ids[12], 42);
  EXPECT_EQ(ids[15], 0x0FFE) << "the user style";
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  // The style is looked up by name because its index after reading need not be the one it had in
  // the source.
  const int32_t mine = DocFormats(*back.Doc).Styles->FindByName(u"My Style");
  ASSERT_GE(mine, 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(*back.Doc).GetPar(1)->Format, ppStyle), mine);
  EXPECT_EQ(DocFormats(*back.Doc).Styles->Style(mine)->CharFormat[cpItalic], 1);
}

TEST_F(WordWriter, ADocumentStyleWithAWriterStylesIdentityIsKept) {
  // A document that has its own "Footnote Reference" style.
  TRtfRead source("{\\rtf1\\ansi marked\\par}");
  TDoc& doc = *source.Doc;
  AddStyle(doc, bsNormal, u"Normal", NoStyle);
  SetParStyle(doc, 0, AddStyle(doc, 38, u"footnote reference", 0));
  const TWrittenDoc w(SaveToMemory(doc));
  EXPECT_EQ(DocFormats(doc).Styles->Count(), 2);
  const std::vector<int> ids = StyleIds(w.Structure(1));
  // The writer wants a style with identity 38 in slot 11. When the document already has one, that
  // style must take the slot instead of standing beside a second one.
  EXPECT_EQ(std::count(ids.begin(), ids.end(), 38), 1) << "no second style with the same identity";
  EXPECT_EQ(ids[11], 38);
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  const int32_t read = DocFormats(*back.Doc).Styles->FindByBuiltInId(38);
  ASSERT_GE(read, 0) << "the document's style is not dropped";
  EXPECT_EQ(ParFormatGetProp(DocCore(*back.Doc).GetPar(0)->Format, ppStyle), read);
}

// The document uses Arial alone, yet the two standard fonts keep places 0 and 1 and Arial gets
// number 2.
TEST_F(WordWriter, FontTableHoldsTheTwoStandardFontsFirst) {
  TRtfRead source("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 only Arial\\par}");
  const TWrittenDoc w(SaveToMemory(*source.Doc));
  EXPECT_EQ(FontNames(w.Structure(15)), (std::vector<std::u16string>{u"Times New Roman", u"Symbol", u"Arial"}));
}

// Wingdings is named in the field's code and nowhere else in the test document, so its place in
// the table shows that the writer collects fonts from field codes as well as from formats.
TEST_F(WordWriter, ASymbolFieldAddsItsFontToTheTable) {
  TTestDoc source("x {<sym:0:57}J{>sym} y");
  source.Field("sym").Code = u"SYMBOL 74 \\f \"Wingdings\"";
  const TWrittenDoc w(SaveToMemory(source.Doc()));
  const std::vector<std::u16string> names = FontNames(w.Structure(15));
  EXPECT_EQ(names.size(), 3u);
  EXPECT_NE(std::find(names.begin(), names.end(), u"Wingdings"), names.end());
}

// Formatted runs are stored in pages of 512 bytes listed by a bin table. The test walks the pages
// of both kinds and checks that they join without gaps, agree with the bin table and keep property
// lists clear of the run entries.
TEST_F(WordWriter, PropertyPagesStayWholeWhenManyParagraphsFillThem) {
  // Paragraphs with long and different property lists, and runs that repeat
  // their formats.
  std::string rtf = "{\\rtf1\\ansi";
  // Indents and tab stops change with i, so paragraphs cannot share one stored property list and
  // the pages fill up; the bold and plain runs repeat and can share theirs.
  for (int i = 0; i < 300; ++i)
    rtf += "\\pard\\li" + std::to_string(i * 10) + "\\ri" + std::to_string(i) + "\\sb" + std::to_string(i % 7) +
           "\\tx" + std::to_string(100 + i) + "\\tx" + std::to_string(5000 + i) + " p" + std::to_string(i) +
           " {\\b bold} plain {\\b bold}\\par";
  TRtfRead source(rtf + "}");
  const TWrittenDoc w(SaveToMemory(*source.Doc));
  ASSERT_TRUE(w.Ok);
  // Pair 12 is the bin table for character properties and pair 13 the one for paragraph
  // properties.
  for (const int pair : {12, 13}) {
    SCOPED_TRACE(pair);
    const std::string_view bin = w.Structure(pair);
    // The bin table has one more 4-byte position than it has 4-byte page numbers, so its size is 8
    // * pages + 4.
    const size_t pages = (bin.size() - 4) / 8;
    // With a single page the joins between pages would go unchecked.
    ASSERT_GT(pages, 1u);
    uint32_t expectedFirst = 0x600;
    for (size_t n = 0; n < pages; ++n) {
      // The page numbers follow the positions, and a number times 512 is the page's offset in the
      // main stream.
      const std::string_view page = std::string_view(w.Main).substr(Long(bin, 4 * (pages + 1) + 4 * n) * 512, 512);
      // The last byte of a page holds its number of runs.
      const size_t runs = uint8_t(page[511]);
      // The front of the page holds runs + 1 positions and then one entry per run, 1 byte for
      // characters and 13 for paragraphs. With 20 runs that is 84 + 20 = 104 bytes or 84 + 260 =
      // 344 bytes.
      const size_t entries = 4 * (runs + 1) + runs * (pair == 12 ? 1 : 13);
      // Each page must start at the position where the previous one stopped.
      EXPECT_EQ(Long(page, 0), expectedFirst);
      EXPECT_EQ(Long(bin, 4 * n), Long(page, 0));
      EXPECT_EQ(Long(bin, 4 * (n + 1)), Long(page, 4 * runs));
      for (size_t r = 0; r < runs; ++r) {
        // The first byte of an entry is the place of the property list in units of 2 bytes, which
        // lets one byte reach across the page. Zero means the run has no list; any other place has
        // to lie behind the entries, or the list would overwrite them.
        const size_t offset = uint8_t(page[4 * (runs + 1) + r * (pair == 12 ? 1 : 13)]) * 2u;
        EXPECT_TRUE(offset == 0 || offset >= entries) << "page " << n << " run " << r;
      }
      expectedFirst = Long(page, 4 * runs);
    }
    // After the last page the running position must be the end of the text.
    EXPECT_EQ(expectedFirst, Long(w.Main, 28)) << "the runs cover the text";
  }
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(Normalized(*back.Doc), Normalized(*source.Doc));
}

TEST_F(WordWriter, SectionsKeepTheirPagesColumnsAndNumbering) {
  TRtfRead source(
      "{\\rtf1\\ansi\\paperw12240\\paperh15840 first\\par\\sect\\sectd\\lndscape\\pgwsxn15840\\pghsxn12240"
      "\\margtsxn1000\\cols2\\colsx360\\sbkcol second\\par\\sect\\sectd\\sbknone\\pgnrestart\\pgnstarts5\\pgnlcrm"
      "\\titlepg third\\par}");
  // Checked before the save, so that trouble in reading the RTF is not taken for a failure of the
  // writer.
  ASSERT_EQ(DocSections(*source.Doc).SectionCount(), 3);
  const TWrittenDoc w(SaveToMemory(*source.Doc));
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  ASSERT_EQ(DocSections(*back.Doc).SectionCount(), 3);
  // The sections differ on purpose: the second turns the page and sets two columns, the third
  // restarts its numbering at 5 in Roman numerals, so settings that leak into a neighbour show up.
  for (int32_t n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    const TSection& a = *DocSections(*source.Doc).GetSection(n);
    const TSection& b = *DocSections(*back.Doc).GetSection(n);
    EXPECT_EQ(b.PageParams.PageWidth, a.PageParams.PageWidth);
    EXPECT_EQ(b.PageParams.PageHeight, a.PageParams.PageHeight);
    EXPECT_EQ(b.PageParams.Orientation, a.PageParams.Orientation);
    EXPECT_EQ(b.PageParams.TopMargin, a.PageParams.TopMargin);
    EXPECT_EQ(b.PageParams.TitlePage, a.PageParams.TitlePage);
    EXPECT_EQ(b.Props.ColumnCount, a.Props.ColumnCount);
    EXPECT_EQ(b.Props.BreakKind, a.Props.BreakKind);
    EXPECT_EQ(b.PageNumberStart, a.PageNumberStart);
    EXPECT_EQ(b.PageNumberFormat, a.PageNumberFormat);
  }
}

TEST_F(WordWriter, DocumentPropertiesGoToTheDopAndThePropertySets) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocCore(doc).GetPar(0)->AppendText(u"text");
  DocInfo(doc).Properties.Title = u"The title";
  DocInfo(doc).Properties.Author = u"An Author";
  DocInfo(doc).Properties.Company = u"A Company";
  // The zoom goes into the same DOP word as the fit mode, shifted left by 3 bits: 150 * 8 = 1200 =
  // 0x04B0.
  DocZoom(doc).Zoom = 150;
  struct TCase {
    uint8_t Fit;
    uint16_t Want;
  };
  // The fit mode sits above the zoom, in steps of 0x1000: whole page adds 1, page width 2 and text
  // width 3, which gives 0x14B0, 0x24B0 and 0x34B0.
  for (const TCase& c :
       {TCase{zfNone, 0x04B0}, TCase{zfPageWidth, 0x24B0}, TCase{zfTextWidth, 0x34B0}, TCase{zfWholePage, 0x14B0}}) {
    // The same document is saved once per mode, so one save must leave nothing behind that alters
    // the next.
    DocView(doc).FitMode = c.Fit;
    const TWrittenDoc w(SaveToMemory(doc));
    EXPECT_EQ(Word(w.Structure(31), 82), c.Want) << int(c.Fit);
  }
  const TWrittenDoc w(SaveToMemory(doc));
  EXPECT_EQ(Word(w.Structure(31), 10), 720) << "default tab width";
  TWordStorage storage;
  ASSERT_TRUE(storage.Open(w.File));
  TWordSummaryInfo info;
  ASSERT_TRUE(storage.ReadSummary(info));
  EXPECT_EQ(info.Title, "The title");
  EXPECT_EQ(info.Author, "An Author");
  EXPECT_EQ(info.LastSavedBy, "An Author") << "the author stands in for a missing last saver";
  EXPECT_EQ(info.Company, "A Company");
  EXPECT_EQ(info.Subject, "");
  // The associated strings: title at 2, author at 6, last saver at 7.
  const std::string_view assoc = w.Structure(32);
  // The strings start after a 6-byte header. Each is a count of characters followed by the
  // characters in 16 bits, without a terminator.
  size_t at = 6;
  std::vector<std::u16string> strings;
  for (int i = 0; i < 18; ++i) {
    std::u16string s;
    for (size_t k = 0; k < Word(assoc, at); ++k) s += char16_t(Word(assoc, at + 2 + 2 * k));
    // The step is worked out from the characters just read: "The title" has 9, so it takes 2 + 18
    // = 20 bytes.
    at += 2 + 2 * s.size();
    strings.push_back(s);
  }
  // Eighteen strings must use up the structure exactly; a wrong count in one of them would leave
  // the position short of the end or beyond it.
  EXPECT_EQ(at, assoc.size());
  EXPECT_EQ(strings[2], u"The title");
  EXPECT_EQ(strings[6], u"An Author");
  EXPECT_EQ(strings[7], u"An Author");
}

TEST_F(WordWriter, HyphenationSettingsGoToTheDopAndComeBack) {
  struct TCase {
    THyphSettings Settings;
    uint8_t Flags;  // DOP byte 5
  };
  // In the flag byte 0x10 stands for automatic hyphenation and 0x08 for hyphenating capitals: {1,
  // 0, 200, 3} gives 0x10 and {1, 1, 0, 0} gives 0x18. The zone and the limit have words of their
  // own at 14 and 16.
  for (const TCase& c : {TCase{THyphSettings{}, 0x08}, TCase{THyphSettings{1, 0, 200, 3}, 0x10},
                         TCase{THyphSettings{1, 1, 0, 0}, 0x18}}) {
    SCOPED_TRACE(int(c.Flags));
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocCore(doc).GetPar(0)->AppendText(u"hyphenation");
    DocFormats(doc).HyphSettings = c.Settings;
    // The bytes are kept so that the check of the raw DOP and the reading back look at the same
    // save.
    const std::string bytes = SaveToMemory(doc);
    const TWrittenDoc w(bytes);
    ASSERT_TRUE(w.Ok);
    const std::string_view dop = w.Structure(31);
    ASSERT_EQ(dop.size(), 500u);
    EXPECT_EQ(uint8_t(dop[5]), c.Flags);
    EXPECT_EQ(Word(dop, 14), c.Settings.Zone);
    EXPECT_EQ(Word(dop, 16), c.Settings.Limit);
    const TWordReadBack back(bytes);
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(back.Context->Settings.HyphenateAuto, c.Settings.Automatic);
    EXPECT_EQ(back.Context->Settings.HyphenateCaps, c.Settings.Capitals);
    EXPECT_EQ(back.Context->Settings.HyphenationZone, c.Settings.Zone);
    EXPECT_EQ(back.Context->Settings.HyphenateConsecutive, c.Settings.Limit);
  }
}

TEST_F(WordWriter, AFailedSaveKeepsTheOldFileAndAMemorySaveNoFile) {
  TTempFolders temp;
  const std::string path = temp.Path("old.doc");
  WriteFileBytes(path, "old contents");
  TRtfRead source("{\\rtf1\\ansi some text\\par}");
  TDoc& doc = *source.Doc;
  AddStyle(doc, bsNormal, u"Normal", NoStyle);
  // The document is given the old file's path so that a memory save which wrongly used it would be
  // noticed below.
  DocFiles(doc).FilePath = path;
  // A save to memory never writes the document's own file.
  EXPECT_FALSE(SaveToMemory(doc).empty());
  EXPECT_EQ(ReadFileBytes(path), "old contents");
  // A file save whose writing fails leaves the old file whole.
  SetSaveWriteFunction([](int, const void*, size_t) -> long {
    errno = ENOSPC;
    return -1;
  });
  // The answer to a message box is set up before the save, so a box that reports the failure is
  // answered by the script and the test does not wait for a user.
  TMessageBoxScript::Instance().Begin({idCancel});
  TDocSavingOptions options;
  options.FileName = path;
  options.Format = dfDoc;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srFailed);
  TMessageBoxScript::Instance().End();
  // The real write function has to be back before the second save below, which is expected to
  // succeed.
  SetSaveWriteFunction(nullptr);
  EXPECT_EQ(ReadFileBytes(path), "old contents");
  // The writer's temporary styles are taken out after a failed save too; just the Normal style
  // added above is left.
  EXPECT_EQ(DocFormats(doc).Styles->Count(), 1);
  // And a save that works replaces it.
  ASSERT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  TWordReadBack back(ReadFileBytes(path));
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(DocumentText(*back.Doc), source.Text());
}

// Here another program reads the file, which catches mistakes that this writer and this reader
// would make alike.
TEST_F(WordWriter, LibreOfficeReadsTheSameText) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the check of the written DOC is skipped";
  TTempFolders temp;
  TRtfRead source(
      "{\\rtf1\\ansi\\uc0\\pard A heading\\par\\pard First {\\b bold} paragraph caf\\'e9.\\par"
      "\\pard\\qc Greek \\u937 and \\u1046\\u1080\\par\\pard a\\tab b\\par}");
  // Normal is added first and so gets index 0, which the heading names as its base.
  AddStyle(*source.Doc, bsNormal, u"Normal", NoStyle);
  const int32_t heading = AddStyle(*source.Doc, bsHeading1, u"heading 1", 0);
  DocFormats(*source.Doc).Styles->Style(heading)->CharFormat[cpBold] = 1;
  SetParStyle(*source.Doc, 0, heading);
  const std::string path = temp.Path("check.doc");
  TDocSavingOptions options;
  options.FileName = path;
  options.Format = dfDoc;
  options.Range = MainTextRange(*source.Doc);
  ASSERT_EQ(DocFiles(*source.Doc).SaveDocument(options), srWritten);
  // The profile is placed in the temporary folder so that the run neither changes the user's own
  // settings nor meets an office instance that already uses them.
  ASSERT_TRUE(
      RunProgramAndWait(office, {"--headless", "-env:UserInstallation=file://" + temp.Path("profile"), "--convert-to",
                                 "txt:Text (encoded):UTF8", "--outdir", temp.Path("out"), path}));
  std::string text = ReadFileBytes(temp.Path("out/check.txt"));
  // The exported text can begin with a UTF-8 byte order mark, which is no part of the document's
  // text.
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  // Carriage returns and closing line ends are dropped, since they depend on the platform and the
  // export and not on the DOC. The expected text loses its closing line ends in the same way.
  std::string got;
  for (const char c : text)
    if (c != '\r') got += c;
  while (!got.empty() && got.back() == '\n') got.pop_back();
  std::u16string want = source.Text();
  for (char16_t& c : want)
    if (c == chParMark) c = u'\n';
  std::string expected = Utf16ToUtf8(want);
  while (!expected.empty() && expected.back() == '\n') expected.pop_back();
  EXPECT_EQ(got, expected);
}

}  // namespace

namespace {

// Gives two capital hexadecimal digits per byte with a space between bytes, the form in which the
// expected sprms are written. Empty input gives an empty string.
std::string Hex(const std::string& bytes) {
  std::string out;
  // Two digits, the space and the terminator fill the four characters exactly.
  char buf[4];
  for (const char b : bytes) {
    // Without the cast a signed char such as 0xFF would be widened to a negative int and print as
    // eight digits.
    std::snprintf(buf, sizeof buf, "%02X ", uint8_t(b));
    out += buf;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

// The encoders on a document with no styles.
struct TEncoders {
  // The order of the members matters: Doc refers to what DocOwner holds, Save is built from Doc
  // and Options, and C from Save. Members are initialized in the order of their declaration, so
  // moving one up would use another before it exists.
  const TDocPtr DocOwner{NewHeadlessDoc()};
  TDoc& Doc = *DocOwner;
  TDocSavingOptions Options;
  TWriterContext Save{Doc, Options};
  wordwrite::TWordWriteContext C{Save};
  TEncoders() {
    // The encoders compare with the formats of the style in force. Plain base formats stand in for
    // it here, and a test can change them before it encodes.
    C.StyleChar = WriterBaseCharFormat();
    C.StylePar = WriterBaseParFormat(true);
  }
  std::string Char(int prop, int32_t value) {
    // Starting from an undefined format leaves the one property as the sole thing to encode, so
    // the result holds its sprms and no others.
    TCharFormat f = UndefinedCharFormat();
    f[prop] = value;
    std::string out;
    wordwrite::EncodeCharSprms(C, f, out);
    return Hex(out);
  }
  std::string Par(int prop, int32_t value) {
    TParFormat f = UndefinedParFormat();
    ParFormatSetProp(f, prop, value);
    std::string out;
    wordwrite::EncodeParSprms(C, f, out, false);
    return Hex(out);
  }
};

// A sprm is a 2-byte code, low byte first, and its operand. Colours are held as 0xBBGGRR, so the
// low byte comes out first as red: 0x1010E0 is written E0 10 10. Some properties need two sprms,
// an old short one and a newer exact one.
TEST_F(WordWriter, ColoursHighlightsAndSpacingEncodeAsTheirSprms) {
  TEncoders e;
  struct TCase {
    const char* Name;
    std::string Got, Want;
  };
  // A raise of 3 points is 6 half-points. An indent of 720 is 0x02D0 and appears twice as D0 02.
  // Yellow and white match the highlight palette exactly and get an index, 07 or 08; pale yellow
  // and 0xFEFEFE do not, so they are written as a 10-byte shading with the colour in its
  // background.
  const std::vector<TCase> cases = {
      {"standard red", e.Char(cpColor, 0x0000FF), "42 2A 06 70 68 FF 00 00 00"},
      {"a colour of its own: the nearest index and the colour", e.Char(cpColor, 0x1010E0),
       "42 2A 06 70 68 E0 10 10 00"},
      {"automatic colour", e.Char(cpColor, AutoColor), "42 2A 00 70 68 00 00 00 FF"},
      {"yellow highlight", e.Char(cpHighlight, 0x00FFFF), "0C 2A 07"},
      {"white highlight", e.Char(cpHighlight, 0xFFFFFF), "0C 2A 08"},
      {"pale yellow highlight", e.Char(cpHighlight, 0xC0FFFF), "71 CA 0A 00 00 00 FF FF FF C0 00 00 00"},
      {"almost white is no white highlight", e.Char(cpHighlight, 0xFEFEFE), "71 CA 0A 00 00 00 FF FE FE FE 00 00 00"},
      {"raise in half-points", e.Char(cpOffset, 3), "45 48 06 00"},
      {"automatic space before", e.Par(ppSpaceBefore, -20), "13 A4 18 01 5B 24 01"},
      {"space after", e.Par(ppSpaceAfter, 120), "14 A4 78 00 5C 24 00"},
      {"left indent in both sprms", e.Par(ppLeftIndent, 720), "0F 84 D0 02 5E 84 D0 02"},
      {"no border set", e.Par(ppBorderSet, 0),
       "24 64 FF FF FF FF 25 64 FF FF FF FF 26 64 FF FF FF FF 27 64 FF FF FF FF 28 64 FF FF FF FF"},
  };
  for (const TCase& c : cases) EXPECT_EQ(c.Got, c.Want) << c.Name;
}

// The 4-byte border form takes style 26 as 14 and 27 as 15, while the 8-byte form keeps the number
// as it is.
TEST_F(WordWriter, BordersOfStyle26AreWrittenAs14OnlyInTheShortForm) {
  EXPECT_EQ(wordwrite::EncodeBrc80(20, 26, AutoColor, 40) >> 8 & 0xFF, 14u);
  EXPECT_EQ(wordwrite::EncodeBrc80(20, 27, AutoColor, 40) >> 8 & 0xFF, 15u);
  // From the low byte up: width, style, colour index, space. A width of 20 twips is 1 point or 8
  // eighths, the style is 1, automatic colour is 0 and 40 twips of space are 2 points, which makes
  // 0x02000108.
  EXPECT_EQ(wordwrite::EncodeBrc80(20, 1, AutoColor, 40), 0x02000108u);
  std::string brc;
  wordwrite::PutBrc97(brc, 20, 26, 0x123456, 40);
  // The colour comes first with red in front, then the width 08, the style 26 as 1A, the space 02
  // and a closing zero.
  EXPECT_EQ(Hex(brc), "56 34 12 00 08 1A 02 00");
  // A border set with a colour of its own adds the long forms.
  TBorderSet set;
  ClearBorderSet(set);
  set.Sides[bsTop] = TBorderSide{20, 26, 0x123456, 40, {0, 0, 0}};
  TEncoders e;
  // A paragraph format stores a border set by its interned number, so the set has to be interned
  // before the property is given its value.
  const std::string sprms = e.Par(ppBorderSet, InternBorderSet(set));
  // The top side appears twice in the output: here in the short form with style 0E, and below in
  // the long form with style 1A and the full colour.
  EXPECT_NE(sprms.find("24 64 08 0E"), std::string::npos) << sprms;
  EXPECT_NE(sprms.find("4E C6 08 56 34 12 00 08 1A 02 00"), std::string::npos) << sprms;
}

TEST_F(WordWriter, TabStopsAreWrittenAsChangesToTheStylesStops) {
  TEncoders e;
  TTabTable styleTabs;
  AddTabStop(styleTabs, 720, taLeft, tlNone);
  AddTabStop(styleTabs, 1440, taRight, tlDots);
  // The style's stops go into the encoder's context, since that is what the paragraph's own stops
  // are compared with.
  ParFormatSetProp(e.C.StylePar, ppTabTable, GetTabManager().Intern(styleTabs));
  // No stops of its own: the style's are deleted.
  EXPECT_EQ(e.Par(ppTabTable, 0), "0D C6 06 02 D0 02 A0 05 00");
  // Its own stops: the style's it lacks are deleted, the new ones added.
  TTabTable own;
  AddTabStop(own, 720, taLeft, tlNone);
  AddTabStop(own, 2000, taCenter, tlHyphens);
  // The stop at 720 is in both tables and is left out. One stop is deleted at 1440 and one added
  // at 2000 (D0 07); its last byte 11 is the centre alignment 1 plus the hyphen leader 2 shifted
  // left by 3 bits.
  EXPECT_EQ(e.Par(ppTabTable, GetTabManager().Intern(own)), "0D C6 07 01 A0 05 01 D0 07 11");
}

TEST_F(WordWriter, ListsAreWrittenWithTheirLevels) {
  TRtfRead source("{\\rtf1\\ansi one\\par two\\par}");
  TDoc& doc = *source.Doc;
  // The reference is to the list itself and not to the vector's element, so it stays valid when
  // the second list is added.
  TAutoList& simple = *DocLists(doc).AutoLists.emplace_back(NewAutoList());
  simple.Simple = 1;
  simple.Levels[0].NumberType = ntBullet;
  simple.Levels[0].LevelText = u"\u2022";
  TAutoList& outline = *DocLists(doc).AutoLists.emplace_back(NewAutoList());
  for (int l = 0; l < ListLevelCount; ++l) {
    // A character whose value is a level's index is the placeholder for that level's number. At
    // level 1 the text is 0, a dot, 1 and a bracket, so the placeholders are its first and third
    // characters.
    outline.Levels[l].LevelText = std::u16string(1, char16_t(0)) + u"." + std::u16string(1, char16_t(l)) + u")";
    outline.Levels[l].StartNumber = l + 1;
  }
  TTabTable tabs;
  AddTabStop(tabs, 360, taLeft, tlNone);
  AddTabStop(tabs, 720, taLeft, tlNone);
  // Only the second level gets tab stops, so they can be looked for in that level's properties
  // below.
  ParFormatSetProp(outline.Levels[1].ParFormat, ppTabTable, GetTabManager().Intern(tabs));
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppList, static_cast<int32_t>(simple.Handle()));
  ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppListLevel, 0);
  ParFormatSetProp(DocCore(doc).GetPar(1)->Format, ppList, static_cast<int32_t>(outline.Handle()));
  ParFormatSetProp(DocCore(doc).GetPar(1)->Format, ppListLevel, 1);
  const TWrittenDoc w(SaveToMemory(doc));
  // The pair covers the two definitions; their levels follow them.
  EXPECT_EQ(w.Lcb(73), 2u + 2 * 28);
  // The view runs on past the length of pair 73, because the levels lie behind the definitions and
  // are not counted in it.
  const std::string_view lst = std::string_view(w.Table).substr(w.Fc(73));
  ASSERT_EQ(Word(lst, 0), 2);
  EXPECT_EQ(Long(lst, 2), 0x10000u) << "list 1";
  EXPECT_EQ(uint8_t(lst[2 + 26]), 1) << "simple";
  EXPECT_EQ(Long(lst, 30), 0x10001u) << "list 2";
  EXPECT_EQ(uint8_t(lst[30 + 26]), 0);
  // The levels: one of the simple list, then nine; the second level of the
  // outline list has its placeholders at 1 and 3 and a tab change of 8 bytes.
  size_t at = 2 + 2 * 28;
  // A level is a fixed part of 28 bytes, two property lists whose lengths are its bytes 24 and 25,
  // and the number text with a count word in front. The result is the offset of the next level.
  auto skipLevel = [&](size_t lvl) {
    const size_t chpx = uint8_t(lst[lvl + 24]), papx = uint8_t(lst[lvl + 25]);
    const size_t text = lvl + 28 + chpx + papx;
    return text + 2 + 2 * Word(lst, text);
  };
  // Steps over the simple list's one level, so that at stands on the outline list's level 0 and
  // second on its level 1.
  at = skipLevel(at);
  const size_t second = skipLevel(at);
  EXPECT_EQ(Long(lst, second), 2u) << "start number";
  // Positions of placeholders count from 1 and a zero ends them.
  EXPECT_EQ(uint8_t(lst[second + 6]), 1);
  EXPECT_EQ(uint8_t(lst[second + 7]), 3);
  EXPECT_EQ(uint8_t(lst[second + 8]), 0);
  // The paragraph properties come right after the fixed part. The tab change in them has 0 stops
  // deleted and 2 added, 360 (68 01) and 720 (D0 02), each with a zero descriptor: 1 + 1 + 4 + 2 =
  // 8 bytes.
  const std::string_view papx = lst.substr(second + 28, uint8_t(lst[second + 25]));
  EXPECT_NE(Hex(std::string(papx)).find("15 C6 08 00 02 68 01 D0 02 00 00"), std::string::npos)
      << Hex(std::string(papx));
  size_t end = second;
  // The walk starts at level 1, so it takes eight steps to pass the last of the nine levels.
  for (int l = 1; l < ListLevelCount; ++l) end = skipLevel(end);
  EXPECT_EQ(end, w.Fc(74) - w.Fc(73)) << "nine levels for the outline list, then the overrides";
  EXPECT_EQ(w.Lcb(74), 4u + 2 * 16 + 2 * 4);
  EXPECT_EQ(w.Lcb(91), 6u + 2 * 2);
  // The reader finds both lists on their paragraphs.
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  // Handles belong to the document that was read, so the lists are compared by content and not by
  // handle.
  const TAutoList* a = TAutoList::FromHandle(ParFormatGetProp(DocCore(*back.Doc).GetPar(0)->Format, ppList));
  const TAutoList* b = TAutoList::FromHandle(ParFormatGetProp(DocCore(*back.Doc).GetPar(1)->Format, ppList));
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->IsSimple());
  EXPECT_EQ(a->Levels[0].NumberType, ntBullet);
  EXPECT_EQ(b->Levels[1].LevelText, outline.Levels[1].LevelText);
  EXPECT_EQ(b->Levels[1].StartNumber, 2);
  EXPECT_EQ(ParFormatGetProp(DocCore(*back.Doc).GetPar(1)->Format, ppListLevel), 1);
}

TEST_F(WordWriter, ARowEndParagraphEndsItsListWithTheByte6) {
  TRtfRead source(
      "{\\rtf1\\ansi\\trowd\\trgaph108\\trleft-108\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
      "\\pard after\\par}");
  TDoc& doc = *source.Doc;
  int32_t rowEnd = -1;
  // Leaves rowEnd at the last row-end paragraph, or at -1 when the document has none.
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (GetParEndChar(*DocCore(doc).GetPar(p)) == chRowEnd) rowEnd = p;
  ASSERT_GE(rowEnd, 0);
  TEncoders e;
  std::string out;
  wordwrite::EncodeRowSprms(e.C, *DocCore(doc).GetPar(rowEnd), out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(uint8_t(out.back()), 6);
  EXPECT_EQ(Hex(out.substr(0, 3)), "17 24 01");
  // The definition starts at byte 7, after two earlier sprms. Its length word is 0x30: one count
  // byte, three edges of 2 bytes and two cells of 20 make 47, and the stored length is 1 more.
  EXPECT_EQ(Hex(out.substr(7, 5)), "08 D6 30 00 02") << "the table definition of two cells";
}

}  // namespace

namespace {

// The cells of the first row of a document read back: their right edges.
std::vector<int32_t> FirstRowEdges(const TDoc& doc) {
  std::vector<int32_t> edges;
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    const uint8_t* q = par.Text->Data();
    // The text mixes characters with codes of other sizes. Stepping by whole items keeps the bytes
    // of a code's value from being taken for another code.
    for (const uint8_t* e = q + par.Text->Length(); q < e; q += ItemSizeAt(q))
      if (IsCodeAt(q) && CodeAt(q) == icRowEnd) {
        // The value stored with the code is the handle of the row's format.
        const TTableRow* row = TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(q)));
        if (!row) return edges;
        for (int32_t i = 0; i < row->Def.CellCount(); ++i) edges.push_back(row->Def.Cells[i].RightEdge);
        return edges;
      }
  }
  return edges;
}

TEST_F(WordWriter, ARangeThatEndsInACellEndsTheRowWithItsOwnCells) {
  TRtfRead source(
      "{\\rtf1\\ansi\\trowd\\trleft0\\cellx1000\\cellx2500\\cellx4000\\pard\\intbl a\\cell b\\cell c\\cell\\row"
      "\\pard after\\par}");
  TDoc& doc = *source.Doc;
  // Makes sure that paragraphs 0 to 2 are the three cells, which the ranges below rely on.
  ASSERT_EQ(GetParEndChar(*DocCore(doc).GetPar(3)), chRowEnd);
  struct TCase {
    int32_t First, Last;
    std::vector<int32_t> Edges;
    std::u16string Text;
  };
  // The cells are 1000, 1500 and 1500 wide. Saving the first two keeps the edges 1000 and 2500;
  // saving the last two starts again from the left, giving 1500 and 3000. Neither range reaches
  // the source's row end, so the one in the text read back comes from the save. The literals are
  // split because b and c would otherwise be read as digits of the hexadecimal escape.
  const std::vector<TCase> cases = {
      {0,
       1,
       {1000, 2500},
       u"a\x04"
       u"b\x04\x05\x02"},
      {1,
       2,
       {1500, 3000},
       u"b\x04"
       u"c\x04\x05\x02"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.First);
    TMemory memory;
    // The options are filled in by hand because the test needs a range of its own.
    TDocSavingOptions options;
    options.Destination = sdMemory;
    options.Memory = &memory;
    options.Format = dfDoc;
    options.Range.Start.Pos = {c.First, 0};
    // The end is the full length of the last cell's paragraph, which stops short of the row end in
    // paragraph 3.
    options.Range.End.Pos = {c.Last, DocCore(doc).GetParLength(c.Last)};
    ASSERT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
    TWordReadBack back{std::string(memory.AsStringView())};
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(FirstRowEdges(*back.Doc), c.Edges);
    EXPECT_EQ(DocumentText(*back.Doc), c.Text);
  }
}

TEST_F(WordWriter, LongParagraphPropertiesGoToTheDataStream) {
  // A row of 40 cells: its table definition alone is longer than a
  // property page can hold for one paragraph.
  std::string rtf = "{\\rtf1\\ansi\\trowd\\trleft0";
  // Forty cells need 1 count byte, 41 edges of 2 bytes and 40 descriptors of 20, which is 883
  // bytes against a page of 512.
  for (int i = 1; i <= 40; ++i) rtf += "\\cellx" + std::to_string(i * 200);
  rtf += "\\pard\\intbl";
  for (int i = 1; i <= 40; ++i) rtf += " c" + std::to_string(i) + "\\cell";
  TRtfRead source(rtf + "\\row\\pard after\\par}");
  const TWrittenDoc w(SaveToMemory(*source.Doc));
  ASSERT_TRUE(w.Ok);
  // The oversized properties have moved to the data stream; the row read back below shows that the
  // reader finds them there.
  EXPECT_FALSE(w.Data.empty());
  TWordReadBack back(w.File);
  ASSERT_TRUE(back.Ok);
  const std::vector<int32_t> edges = FirstRowEdges(*back.Doc);
  ASSERT_EQ(edges.size(), 40u);
  // The last of the 40 edges is 40 * 200.
  EXPECT_EQ(edges.back(), 8000);
  EXPECT_EQ(DocumentText(*back.Doc), DocumentText(*source.Doc));
}

}  // namespace

}  // namespace wordwritertest
