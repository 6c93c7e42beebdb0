/*
 * Builds small Word files in memory with TWordTestFile, reads them into headless documents and
 * checks the text, formats, tables, sections, styles and properties that come out. Most tests go
 * through TWordRead, which reads in its constructor; those that need the recorded message boxes, a
 * properties-only read or a file on disk do these steps themselves. Property codes and header
 * offsets are given as raw numbers, with operands as the bytes lie in the file. Run lengths count
 * characters, so a change to a test's text needs its runs and CPs changed too.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/TableRow.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "filters/doc/WordDates.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordStorage.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "platform/base/DateTime.h"
#include "platform/testing/TestSeams.h"
#include "tests/filters/doc/WordTestFiles.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestSupport.h"

namespace wordreadertest {

namespace {

// The read happens in the constructor, so Ok, the context's Error and the document can be looked
// at as soon as the object exists. Doc stands before Context because the context is built on *Doc
// and members are destroyed in reverse order.
struct TWordRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  explicit TWordRead(const std::string& bytes) {
    Context = std::make_unique<TReaderContext>(*Doc, bytes);
    // Message boxes shown by the reader go to this shared script, so Begin and End enclose the
    // read alone.
    TMessageBoxScript::Instance().Begin();
    Ok = ReadWordDoc(*Context);
    TMessageBoxScript::Instance().End();
  }
  // The text with paragraph marks as line ends and the other objects as
  // their characters.
  std::u16string Text() const {
    std::u16string t = DocumentText(*Doc);
    for (char16_t& c : t)
      if (c == chParMark) c = u'\n';
    return t;
  }
};

// The operand bytes are in file order, low byte first: {0xD0, 0x02} is 0x02D0, or 720. An empty
// operand gives just the two-byte code, to which the table tests add their own length and data.
std::string Sprm(uint16_t sprm, std::initializer_list<uint8_t> operand) { return TWordTestFile::Sprm(sprm, operand); }

class WordReader : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
};

TEST_F(WordReader, ReadsUnicodeAndEightBitPiecesWithTheirSpecialCharacters) {
  struct TCase {
    const char* Name;
    bool Compressed;
    bool Word6;
    std::u16string Text;
    std::u16string Want;
    bool Word6Complex = false;
  };
  // Codes change their meaning between file and document: 0x0B is a line break in the file and
  // arrives as 0x07, while 0x0B in the document stands for the file's no-break space 0xA0. 0x1E
  // arrives as 0x0C and 0x1F as 0x0F. The literals are split before d, e and f because a hex
  // escape would swallow those letters as further digits.
  const std::vector<TCase> cases = {
      {"UTF-16 piece", false, false, u"Caf\u00E9 \u0416\u0438\tend\x0Bnext\r",
       u"Caf\u00E9 \u0416\u0438\tend\x07next\n"},
      {"8-bit piece in a Word 97 file", true, false, u"One\x96two\x97three\r", u"One\u2013two\u2014three\n"},
      {"Word 95 file without a piece table", false, true, u"Old\x93quoted\x94\r", u"Old\u201Cquoted\u201D\n"},
      {"UTF-16 dashes, no-break space and hyphens", false, false,
       u"a\u0096b\u0097c\u00A0d\x1E"
       u"e\x1F"
       u"f\r",
       u"a\u2013b\u2014c\x0B"
       u"d\x0C"
       u"e\x0F"
       u"f\n"},
      {"control characters are dropped", false, false, u"x\x01y\x05z\r", u"xyz\n"},
      // The piece table puts the stored halves the other way round.
      {"Word 95 file with a piece table", false, true, u"iece\rWordp", u"Wordpiece\n", true},
  };
  for (const TCase& c : cases) {
    TWordTestFile f;
    f.Text = c.Text;
    f.Compressed = c.Compressed;
    f.Word6 = c.Word6;
    f.Word6Complex = c.Word6Complex;
    TWordRead r(f.Build());
    ASSERT_TRUE(r.Ok) << c.Name << ": " << r.Context->Error;
    EXPECT_EQ(r.Text(), c.Want) << c.Name;
  }
}

TEST_F(WordReader, EightBitTextDecodesThroughItsFontsCharacterSet) {
  // Font 0 plain, font 1 Cyrillic (204), font 2 Greek (161); the same byte
  // 0xE4 reads as a different letter in each.
  TWordTestFile f;
  // One byte is stored for each character, so its meaning depends on a code page and thus on the
  // run's font.
  f.Compressed = true;
  f.Text = u"\u00E4\u00E4\u00E4\r";
  f.Fonts = {{u"Times New Roman", 0, u""}, {u"Arial", 204, u""}, {u"Arial", 161, u"Liberation Sans"}};
  // Each run is a length and its properties. 0x4A4F gives the font as an index into Fonts, so the
  // three letters take fonts 0, 1 and 2, and the last run covers the paragraph mark.
  f.CharRuns = {{1, Sprm(0x4A4F, {0, 0})}, {1, Sprm(0x4A4F, {1, 0})}, {1, Sprm(0x4A4F, {2, 0})}, {1, ""}};
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  // Byte 0xE4 is U+00E4 in the Western code page, U+0434 in the Cyrillic one and U+03B4 in the
  // Greek one.
  EXPECT_EQ(r.Text(), u"\u00E4\u0434\u03B4\n");
}

TEST_F(WordReader, DeletedRevisionTextIsLeftOutAndInsertedTextKept) {
  TWordTestFile f;
  f.Text = u"kept gone added\r";
  // The runs cover "kept ", "gone ", "added" and the mark, 5 + 5 + 5 + 1 = 16 characters. 0x0800
  // marks a run as deleted and 0x0801 as inserted; the deleted run takes its own space with it,
  // which leaves one space between the kept words.
  f.CharRuns = {{5, ""}, {5, Sprm(0x0800, {1})}, {5, Sprm(0x0801, {1})}, {1, ""}};
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  EXPECT_EQ(r.Text(), u"kept added\n");
}

TEST_F(WordReader, CharacterAndParagraphRunsBecomeFormats) {
  TWordTestFile f;
  f.Text = u"plain bold\rcentred\r";
  // The lengths are 6 for "plain ", 4 for "bold" and 9 for the rest, which crosses the paragraph
  // boundary. The size is in half-points, so 48 is 24 points, and the dump shows it in the same
  // unit.
  f.CharRuns = {{6, ""}, {4, Sprm(0x0835, {1}) + Sprm(0x4A43, {48, 0})}, {9, ""}};
  // The paragraph runs cover 11 and 8 characters, marks included. The first sets a left indent of
  // 0x02D0 = 720, the second alignment 1 and 0x78 = 120 before the paragraph.
  f.ParRuns = {{11, Sprm(0x840F, {0xD0, 0x02})}, {8, Sprm(0x2461, {1}) + Sprm(0xA413, {0x78, 0})}};
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const std::string dump = DumpDocument(*r.Doc);
  EXPECT_EQ(r.Text(), u"plain bold\ncentred\n");
  EXPECT_NE(dump.find("{b}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{size=48}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("left=720"), std::string::npos) << dump;
  EXPECT_NE(dump.find("align=1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("before=120"), std::string::npos) << dump;
}

// The file uses the same character 0x07 for a cell end and a row end; what makes the third one a
// row end is the property 0x2417 on its paragraph.
TEST_F(WordReader, TableRowsCarryTheirDefinition) {
  TWordTestFile f;
  f.Text =
      u"A\x07"
      u"B\x07\x07"
      u"after\r";
  // Row definition: 2 cells, edges 0, 1440, 2880, two empty TCs.
  std::string def = Sprm(0xD608, {});
  std::string op;
  op += '\x02';
  // Two cells need three edges, each two bytes with the low one first: 1440 is 0x05A0 and goes in
  // as A0 05.
  for (int edge : {0, 1440, 2880}) op += static_cast<char>(edge & 0xFF), op += static_cast<char>(edge >> 8);
  // Forty zero bytes are the two cell descriptors of 20 bytes each.
  op += std::string(40, '\0');
  // The length word counts one more than the bytes behind it: 1 + 6 + 40 = 47 bytes are stored as
  // 48. Offset 2 is the end of the string so far, so the write appends.
  TWordTestFile::Put16(def, 2, static_cast<uint32_t>(op.size() + 1));
  def += op;
  // The runs are 4 characters for both cells, 1 for the row end and 6 for "after" with its mark.
  // Only the row end carries the definition.
  f.ParRuns = {{4, Sprm(0x2416, {1})}, {1, Sprm(0x2416, {1}) + Sprm(0x2417, {1}) + def}, {6, ""}};
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TDoc& doc = *r.Doc;
  ASSERT_GE(DocCore(doc).ParCount(), 4);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(0)), chCellEnd);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(1)), chCellEnd);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(2)), chRowEnd);
  // The row is looked up by the paragraph of its row end, which follows the two cells and so has
  // index 2.
  TTableRow* row = DocTables(doc).GetTableRow(2);
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->Def.CellCount(), 2);
  EXPECT_EQ(row->Def.Cells[0].RightEdge, 1440);
  EXPECT_EQ(row->Def.Cells[1].RightEdge, 2880);
  // The paragraph behind the row has no table property and must be at level 0, or the text after a
  // table would be drawn into it.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(3)->Format, ppTableLevel), 0);
}

TEST_F(WordReader, HostileTablesAndSprmsAreRefusedWithoutOverflow) {
  // A row definition of 70 cells: more than a row holds.  The row end has
  // no definition then, and its paragraph leaves the table.
  TWordTestFile f;
  f.Text =
      u"A\x07\x07"
      u"after\r";
  std::string def = Sprm(0xD608, {});
  std::string op(1, static_cast<char>(70));
  // Seventy cells have 71 edges, here 0 to 7000 in steps of 100, so the definition agrees with its
  // own count and only the number of cells is too large.
  for (int i = 0; i <= 70; ++i) op += static_cast<char>((i * 100) & 0xFF), op += static_cast<char>((i * 100) >> 8);
  TWordTestFile::Put16(def, 2, static_cast<uint32_t>(op.size() + 1));
  def += op;
  // Cells inserted past 64 boundaries, and a sprm whose length runs far
  // past its run.
  const std::string insert = Sprm(0x7621, {0, 200, 0x10, 0});
  // The length byte says 255 and a single byte follows, so trusting it would read far beyond the
  // run.
  const std::string huge = Sprm(0xC615, {255, 250});
  f.ParRuns = {{2, Sprm(0x2416, {1}) + huge}, {1, Sprm(0x2416, {1}) + Sprm(0x2417, {1}) + def + insert}, {6, ""}};
  // The length byte 200 claims the bold property behind it and much more. The two runs cover 2 + 7
  // = 9 characters, the whole text.
  f.CharRuns = {{2, Sprm(0xCA71, {200}) + Sprm(0x0835, {1})}, {7, ""}};
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  // A bad property costs only itself: the read succeeds and the text after the table is still
  // there.
  EXPECT_NE(r.Text().find(u"after"), std::u16string::npos);
  // The loop accepts a document without any row end, since a refused definition takes the
  // paragraph out of the table. A row that does remain must keep within MaxRowCells.
  for (int i = 0; i < DocCore(*r.Doc).ParCount(); ++i) {
    if (GetParEndChar(*DocCore(*r.Doc).GetPar(i)) != chRowEnd) continue;
    TTableRow* row = DocTables(*r.Doc).GetTableRow(i);
    ASSERT_NE(row, nullptr);
    EXPECT_LE(row->Def.CellCount(), MaxRowCells);
  }
}

// The cases fall into two groups. Without a usable piece table the text cannot be located and the
// read fails with an error; damage elsewhere costs only the part concerned, and the read succeeds.
TEST_F(WordReader, DamagedContainersAndTablesAreReadErrorsNeverCrashes) {
  struct TCase {
    const char* Name;
    TWordTestFile File;
    bool Reads;
  };
  auto base = [] {
    TWordTestFile f;
    f.Text = u"Some text\r";
    return f;
  };
  std::vector<TCase> cases;
  {
    TWordTestFile f = base();
    f.FibPatches = {{0x1A2, 0x7FFFFF00}};  // the piece table past the table stream
    cases.push_back({"piece table past its stream", f, false});
  }
  {
    TWordTestFile f = base();
    // A length near 2^32 checks the arithmetic: 0xFFFFFFF0 added to an offset of 16 or more wraps
    // round to a small 32-bit number, which a simple test of the sum would accept.
    f.FibPatches = {{0x1A6, 0xFFFFFFF0}};
    cases.push_back({"piece table length past its stream", f, false});
  }
  {
    TWordTestFile f = base();
    f.TableStreamMissing = true;
    cases.push_back({"table stream missing", f, false});
  }
  {
    TWordTestFile f = base();
    f.FibPatches = {{0x4C, 0x7FFFFFFF}};  // far more text than the piece holds
    cases.push_back({"story longer than its pieces", f, true});
  }
  {
    TWordTestFile f = base();
    // Each offset has its length four bytes further on. They locate the style sheet (0xA2), the
    // fonts (0x112), the character runs (0xFA) and the sections (0xCA), none of which is needed to
    // find the text.
    f.FibPatches = {{0xA2, 0x7FFFFFF0}, {0xA6, 100}, {0x112, 0x7FFFFFF0}, {0x112 + 4, 100},
                    {0xFA, 0x7FFFFFF0}, {0xFE, 100}, {0xCA, 0xFFFFFFF0},  {0xCE, 0xFFFFFFF0}};
    cases.push_back({"optional tables past the stream", f, true});
  }
  {
    TWordTestFile f = base();
    // Four CPs bound three pieces: 0 to 5, then 5 to 2, which runs backwards, then 2 to 10, which
    // claims characters again that the first piece gave.
    f.UseOwnClx = true;
    f.Clx = WordTestClx(
        {0, 5, 2, 10},
        {{TWordTestFile::TextAt, true}, {TWordTestFile::TextAt + 10, true}, {TWordTestFile::TextAt + 10, true}});
    cases.push_back({"overlapping pieces", f, true});
  }
  {
    TWordTestFile f = base();
    f.UseOwnClx = true;
    // The CPs are in order here, but the piece's text would lie far behind the end of the stream.
    f.Clx = WordTestClx({0, 10}, {{0x7FFFFF00, true}});
    cases.push_back({"piece past the document stream", f, true});
  }
  {
    TWordTestFile f = base();
    f.UseOwnClx = true;
    // The entry of type 1 announces 0xFFFF bytes and has none, so no piece table can be reached
    // behind it.
    f.Clx = std::string("\x01\xFF\xFF", 3);
    cases.push_back({"property entry past the table", f, false});
  }
  for (const TCase& c : cases) {
    TWordRead r(c.File.Build());
    // EXPECT rather than ASSERT lets the remaining cases run after one has failed.
    EXPECT_EQ(r.Ok, c.Reads) << c.Name << ": " << r.Context->Error;
    if (!r.Ok) {
      EXPECT_FALSE(r.Context->Error.empty()) << c.Name;
    }
  }
}

TEST_F(WordReader, OverlappingPiecesKeepEachCharacterOnce) {
  TWordTestFile f;
  f.Text = u"abcdefghij\r";
  // Offsets are in bytes and the text takes two bytes a character, so CP 3 lies at TextAt + 6. The
  // third piece must skip the two characters already given and go on at CP 5, the letter f;
  // starting at its own beginning would repeat "de".
  f.UseOwnClx = true;
  // The second piece is empty; the third claims CPs 3..11, of which piece 1
  // (0..5) already gave 3 and 4.
  f.Clx = WordTestClx(
      {0, 5, 3, 11},
      {{TWordTestFile::TextAt, true}, {TWordTestFile::TextAt + 6, true}, {TWordTestFile::TextAt + 6, true}});
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  EXPECT_EQ(r.Text(), u"abcdefghij\n");
}

TEST_F(WordReader, EncryptedDocumentsAreRefusedWithTheMessage) {
  TWordTestFile f;
  f.Text = u"secret\r";
  f.Encrypted = true;
  // The script is begun here rather than through TWordRead, because the test needs the recorded
  // boxes before End is called.
  TMessageBoxScript::Instance().Begin();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, f.Build());
  EXPECT_FALSE(ReadWordDoc(context));
  const auto shown = TMessageBoxScript::Instance().Shown();
  TMessageBoxScript::Instance().End();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].Text.find("encrypted"), std::string::npos);
  EXPECT_EQ(DocumentText(doc), u"");
}

// A file of sections: the boundaries (CPs) and each section's sprms.
TWordTestFile SectionFile(std::u16string text, const std::vector<uint32_t>& cps,
                          const std::vector<std::string>& sprms) {
  // There must be one CP more than there are sprm strings, since each section lies between two
  // neighbouring CPs. All the CPs come first in the table, then one entry for each section.
  TWordTestFile f;
  f.Text = std::move(text);
  std::string plc;
  for (uint32_t cp : cps) TWordTestFile::Put32(plc, plc.size(), cp);
  // The SEPXs lie in the document stream, behind the property pages.
  uint32_t at = 0x2000;
  for (const std::string& g : sprms) {
    // The position is taken before the writes, as each of them makes plc longer. An entry is 2 + 4
    // + 2 + 4 = 12 bytes, and its second field is the offset of the section's properties.
    const size_t entry = plc.size();
    TWordTestFile::Put16(plc, entry, 0);
    TWordTestFile::Put32(plc, entry + 2, at);
    TWordTestFile::Put16(plc, entry + 6, 0);
    TWordTestFile::Put32(plc, entry + 8, 0);
    std::string sepx;
    TWordTestFile::Put16(sepx, 0, static_cast<uint32_t>(g.size()));
    f.Extra.push_back({at, sepx + g});
    // Sections are 0x100 bytes apart, and two of these hold the length, so a section's sprms may
    // take 254 bytes before they run into the next.
    at += 0x100;
  }
  f.SedPlc = plc;
  return f;
}

TEST_F(WordReader, HeadersAndFootersGoToTheirSectionsSlots) {
  // Section 1 has a header and a footer; section 2 has empty texts, which
  // leave its slots to section 1's.  Each text ends with an empty
  // paragraph of its own.
  TWordTestFile f = SectionFile(u"first\x0Csecond\rHead one\r\rFoot\r\r", {0, 6, 13}, {"", ""});
  // The main text has 6 + 7 = 13 characters and the header story 10 + 6 = 16; the header story's
  // CPs below count from its own start.
  f.FibPatches = {{0x4C, 13}, {0x54, 16}};
  std::string plc;
  // Nineteen CPs bound 18 texts: six separators, then six for each section. Text 7, the second of
  // section 1, spans 0 to 10 and is the header; text 9 spans 10 to 16 and is the footer. Equal
  // neighbours make an empty text.
  for (uint32_t cp : {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 16, 16, 16, 16, 16, 16, 16, 16, 16})
    TWordTestFile::Put32(plc, plc.size(), cp);
  f.Tables.push_back({0xF2, plc});
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TDoc& doc = *r.Doc;
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  const TSection& first = *DocSections(doc).GetSection(0);
  const TSection& second = *DocSections(doc).GetSection(1);
  EXPECT_EQ(first.HeadersFooters[hfEvenHeader], nullptr);
  ASSERT_NE(first.HeadersFooters[hfHeader], nullptr);
  ASSERT_NE(first.HeadersFooters[hfFooter], nullptr);
  for (int slot = 0; slot < HeaderFooterCount; ++slot) EXPECT_EQ(second.HeadersFooters[slot], nullptr) << slot;
  // Two paragraphs and not four: the empty paragraph that closes each text is dropped.
  ASSERT_EQ(DocCore(doc).StoryCounts[stHeadersFooters], 2);
  const int32_t start = DocCore(doc).StoryStart(stHeadersFooters);
  TParText header(*DocCore(doc).GetPar(start)), footer(*DocCore(doc).GetPar(start + 1));
  // A paragraph's text includes its end mark, which has code 2 in the document.
  EXPECT_EQ(std::u16string(header.Text), u"Head one\x02");
  EXPECT_EQ(std::u16string(footer.Text), u"Foot\x02");
}

TEST_F(WordReader, SectionBreaksEndSectionsWithTheNextSectionsBreakKind) {
  // The second section starts on an odd page (bkc 4) and is landscape.
  const TWordTestFile f = SectionFile(
      u"first\x0Csecond\r", {0, 6, 13},
      {"", Sprm(0x3009, {4}) + Sprm(0x301D, {2}) + Sprm(0xB01F, {0xC0, 0x3D}) + Sprm(0xB020, {0xD0, 0x2F})});
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TDoc& doc = *r.Doc;
  ASSERT_EQ(DocSections(doc).SectionCount(), 2);
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(0)), chSectionBreak);
  // The file keeps the break kind with the section that starts after the break, the document with
  // the section that ends there, so the value moves from section 1 to section 0.
  EXPECT_EQ(DocSections(doc).GetSection(0)->Props.BreakKind, sbOddPage);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.Orientation, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageParams.PageWidth, 15808);
  // The first section names no width and gets the default of 12240, untouched by its landscape
  // neighbour.
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.PageWidth, 12240);
}

TEST_F(WordReader, LineNumberingOfSectionsKeepsItsLimits) {
  // Section 1: step 5, distance 360, first number 1 (stored as 0);
  // section 2: step 500, distance 40000 and first number 40000, all out of
  // range; 100 columns become 64.
  const TWordTestFile f = SectionFile(
      u"first\x0Csecond\r", {0, 6, 13},
      {Sprm(0x5015, {5, 0}) + Sprm(0x9016, {0x68, 0x01}),
       Sprm(0x5015, {0xF4, 0x01}) + Sprm(0x9016, {0x40, 0x9C}) + Sprm(0x501B, {0x40, 0x9C}) + Sprm(0x500B, {99, 0})});
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TPageParams& first = DocSections(*r.Doc).GetSection(0)->PageParams;
  const TPageParams& second = DocSections(*r.Doc).GetSection(1)->PageParams;
  EXPECT_EQ(first.LineNumberStep, 5);
  EXPECT_EQ(first.LineNumberDistance, 360);
  EXPECT_EQ(first.LineNumberStart, 1);
  // Line numbering values out of range fall back to their defaults of 0, 0 and 1, whereas the
  // column count is cut to its limit.
  EXPECT_EQ(second.LineNumberStep, 0);
  EXPECT_EQ(second.LineNumberDistance, 0);
  EXPECT_EQ(second.LineNumberStart, 1);
  EXPECT_EQ(DocSections(*r.Doc).GetSection(1)->Props.ColumnCount, 64);
}

TEST_F(WordReader, SectionsSetTheirOwnNoteOptions) {
  // The second section numbers footnotes in lower roman from 5, restarting
  // in each section, and endnotes from 3; the first keeps the defaults.
  const TWordTestFile f =
      SectionFile(u"first\x0Csecond\r", {0, 6, 13},
                  {"", Sprm(0x5040, {2, 0}) + Sprm(0x503F, {5, 0}) + Sprm(0x303C, {1}) + Sprm(0x5041, {3, 0})});
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  const TSection& first = *DocSections(*r.Doc).GetSection(0);
  const TSection& second = *DocSections(*r.Doc).GetSection(1);
  EXPECT_EQ(second.Footnotes.NumberFormat, 2);  // lower roman: notes number in the file's own scale
  EXPECT_NE(second.Footnotes.NumberFormat, first.Footnotes.NumberFormat);
  EXPECT_EQ(second.Footnotes.StartNumber, 5);
  EXPECT_EQ(second.Footnotes.Restart, 1);
  // The position is not among the properties given, so it must equal the default that the first
  // section shows.
  EXPECT_EQ(second.Footnotes.Position, first.Footnotes.Position);
  EXPECT_EQ(second.Endnotes.StartNumber, 3);
  EXPECT_EQ(first.Footnotes.StartNumber, 1);
  // Every number format of notes, and one they do not have.
  for (const auto& [nfc, shown] : {std::pair{1, u"IV"}, {2, u"iv"}, {3, u"D"}, {4, u"d"}, {9, u"\u00A7"}, {22, u"4"}}) {
    const TWordTestFile g =
        SectionFile(u"first\x0Csecond\r", {0, 6, 13}, {"", Sprm(0x5042, {static_cast<uint8_t>(nfc), 0})});
    TWordRead read(g.Build());
    ASSERT_TRUE(read.Ok) << read.Context->Error;
    // The number 4 tells the formats apart: the note symbols, format 9, have the section sign in
    // fourth place, and 22, which notes do not have, falls back to plain digits.
    EXPECT_EQ(FormatNumberInStyle(4, DocSections(*read.Doc).GetSection(1)->Endnotes.NumberFormat), shown) << nfc;
  }
}

TEST_F(WordReader, AFinalSectionBreakBeforeAnEmptyParagraphBecomesAParagraphMark) {
  // The second section is CP 6 to 7, nothing but a paragraph mark. It disappears together with its
  // landscape setting, and the break before it becomes the end of the last paragraph.
  const TWordTestFile f = SectionFile(u"first\x0C\r", {0, 6, 7}, {Sprm(0x300A, {1}), Sprm(0x301D, {2})});
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TDoc& doc = *r.Doc;
  EXPECT_EQ(DocSections(doc).SectionCount(), 1);
  EXPECT_EQ(r.Text(), u"first\n");
  EXPECT_EQ(GetParEndChar(*DocCore(doc).GetPar(0)), chParMark);
  // The title page setting comes from the first section, which shows that the properties kept are
  // those of the section with the text.
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 1);
}

TEST_F(WordReader, StylesGiveNamesBasesAndFormats) {
  // Three styles: Normal (sti 0, 11 pt), Heading 1 (sti 1, based on Normal,
  // bold, stored under another name) and a user style "Quote,Alias" based
  // on Normal, italic and indented.
  auto std97 = [](uint16_t sti, uint16_t sgc, uint16_t base, uint16_t next, const std::u16string& name,
                  const std::string& papx, const std::string& chpx) {
    std::string s(10, '\0');
    TWordTestFile::Put16(s, 0, sti);
    // The low four bits hold the kind of style, 1 for paragraph, and the upper twelve the base
    // style; 0xFFF there means no base.
    TWordTestFile::Put16(s, 2, sgc | base << 4);
    // The low four bits count the property groups that follow: two for a paragraph style
    // (paragraph, then character), otherwise one.
    TWordTestFile::Put16(s, 4, (sgc == 1 ? 2 : 1) | next << 4);
    TWordTestFile::Put16(s, s.size(), static_cast<uint32_t>(name.size()));
    for (char16_t c : name) TWordTestFile::Put16(s, s.size(), c);
    TWordTestFile::Put16(s, s.size(), 0);
    auto upx = [&s](const std::string& g) {
      // Each group starts at an even offset, and the filling byte is not counted in any group's
      // length.
      if (s.size() % 2) s += '\0';
      TWordTestFile::Put16(s, s.size(), static_cast<uint32_t>(g.size()));
      s += g;
    };
    // The paragraph group opens with a two-byte style index before its sprms, left at zero here.
    if (sgc == 1) upx(std::string(2, '\0') + papx);
    upx(chpx);
    std::string out;
    TWordTestFile::Put16(out, 0, static_cast<uint32_t>(s.size()));
    return out + s;
  };
  std::string stsh;
  std::string stshi(18, '\0');
  TWordTestFile::Put16(stshi, 0, 3);
  // The value 10 is the size of the fixed part that opens every style, the same 10 bytes that the
  // lambda above starts with.
  TWordTestFile::Put16(stshi, 2, 10);
  TWordTestFile::Put16(stsh, 0, static_cast<uint32_t>(stshi.size()));
  stsh += stshi;
  stsh += std97(0, 1, 0xFFF, 0, u"Normal", "", Sprm(0x4A43, {22, 0}));
  // The style number 1 decides the name: "Titre 1" must come out as "Heading 1".
  stsh += std97(1, 1, 0, 0, u"Titre 1", Sprm(0xA414, {0xF0, 0}), Sprm(0x0835, {1}));
  // Number 0xFFE marks a user style, which keeps its own name, cut at the comma that starts the
  // aliases. The indent 0x05A0 is 1440.
  stsh += std97(0xFFE, 1, 0, 2, u"Quote,Alias", Sprm(0x840F, {0xA0, 0x05}), Sprm(0x0836, {1}));
  TWordTestFile f;
  f.Text = u"Title\rQuoted\r";
  f.StyleSheet = stsh;
  // The runs hold no properties, so the bold, italic and indent found in the dump can only come
  // from the styles.
  f.ParRuns = {{6, ""}, {7, ""}};
  // Paragraph 1 in style 1, paragraph 2 in style 2.
  f.ParStyles = {1, 2};
  TWordRead r(f.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  TStyleList& styles = *DocFormats(*r.Doc).Styles;
  ASSERT_EQ(styles.Count(), 3);
  EXPECT_EQ(styles.Style(0)->InternalName, u"Normal");
  EXPECT_EQ(styles.Style(1)->InternalName, u"Heading 1");
  EXPECT_EQ(styles.Style(1)->BasedOn, 0);
  EXPECT_EQ(styles.Style(1)->CharFormat[cpBold], 1);
  EXPECT_EQ(styles.Style(2)->InternalName, u"Quote");
  EXPECT_EQ(styles.Style(0)->CharFormat[cpSize], 22);
  const std::string dump = DumpDocument(*r.Doc);
  // The text carries the style's formats: bold for the heading, italic and
  // the indent for the quote.
  EXPECT_NE(dump.find("{b}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{i}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("left=1440"), std::string::npos) << dump;
  EXPECT_EQ(ParFormatGetProp(DocCore(*r.Doc).GetPar(1)->Format, ppStyle), 2);
}

TEST_F(WordReader, DocumentPropertiesAndThePropertiesOnlyRead) {
  TWordTestFile f;
  f.Text = u"Body text\r";
  // The length 0x54 is just enough for the last field used, the two-byte zoom at 0x52.
  f.Dop = std::string(0x54, '\0');
  TWordTestFile::Put16(f.Dop, 0x0A, 360);                                      // default tab
  // A date packs the years since 1900 from bit 20, the month from bit 16 and the day from bit 11,
  // so 120 is 2020.
  TWordTestFile::Put32(f.Dop, 0x14, (120u << 20) | (6u << 16) | (15u << 11));  // created 15 June 2020
  TWordTestFile::Put32(f.Dop, 0x18, (120u << 20) | (4u << 16) | (31u << 11));  // revised 31 April: impossible
  TWordTestFile::Put32(f.Dop, 0x26, 1234);                                     // words
  struct TCase {
    const char* Name;
    uint32_t Zoom;
    int32_t Want;
  };
  const std::vector<TCase> zooms = {{"zoom 150", 150, 150}, {"zoom 5", 5, 100}, {"zoom 510", 510, 100}};
  for (const TCase& c : zooms) {
    // The zoom begins at bit 3. Both 5 and 510 fit the field but are no usable zoom, so they give
    // 100.
    TWordTestFile::Put16(f.Dop, 0x52, c.Zoom << 3);
    for (bool propertiesOnly : {false, true}) {
      const TDocPtr docOwner{NewHeadlessDoc()};
      TDoc& doc = *docOwner;
      TReaderContext context(doc, f.Build());
      ASSERT_TRUE(ReadWordDoc(context, propertiesOnly)) << context.Error;
      EXPECT_EQ(DocZoom(doc).Zoom, c.Want) << c.Name;
      EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 360);
      EXPECT_EQ(DocFiles(doc).CreationTime, EncodeDate(2020, 6, 15));
      // The impossible date is dropped to 0 rather than moved to a neighbouring day.
      EXPECT_EQ(DocFiles(doc).LastSaveTime, 0.0);
      EXPECT_EQ(context.Settings.Words, 1234);
      // The properties must be the same in both passes; only the text tells them apart, being
      // empty exactly when properties alone were asked for.
      EXPECT_EQ(DocumentText(doc).empty(), propertiesOnly);
    }
  }
}

TEST_F(WordReader, OpensThroughTheOpenPipelineOnceRegistered) {
  TTempFolders tmp;
  RegisterFilterReaders();
  // A document stream of its own sectors, and one small enough to lie in
  // the compound file's small-stream area.
  for (bool padded : {true, false}) {
    const std::string path = tmp.Path(padded ? "letter.doc" : "note.doc");
    TWordTestFile f;
    f.Text = u"Dear reader\r";
    f.PadDocumentStream = padded;
    WriteFileBytes(path, f.Build());
    TMessageBoxScript::Instance().Begin();
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).NoSharingQuestion = true;
    DocFiles(doc).NoFormatQuestion = true;
    TDocOpeningOptions options;
    options.FileName = path;
    const bool loaded = DocFiles(doc).LoadDocument(options);
    // The script ends before the ASSERT, which would leave the test on failure with the script
    // still running.
    TMessageBoxScript::Instance().End();
    ASSERT_TRUE(loaded) << path;
    EXPECT_EQ(DocFiles(doc).Format, dfDoc) << path;
    EXPECT_EQ(DocumentText(doc).substr(0, 11), u"Dear reader") << path;
  }
  // The registration outlives the test, so the DOC reader is taken out again for the tests that
  // follow.
  RegisterDocumentReader(dfDoc, nullptr);
}

// The compound file with a stream's name written otherwise (the names in
// its directory are UTF-16).
std::string RenameStream(std::string bytes, std::string_view from, std::string_view to) {
  // A zero byte after each character makes UTF-16 of plain ASCII names.
  auto wide = [](std::string_view name) {
    std::string out;
    for (char c : name) out += std::string{c, '\0'};
    return out;
  };
  const size_t at = bytes.find(wide(from));
  // Both names must have the same length, or everything behind the name would shift and the
  // container's offsets would be wrong. Only the first match is changed, and without a match the
  // bytes come back as they were.
  if (at != std::string::npos) bytes.replace(at, from.size() * 2, wide(to));
  return bytes;
}

TEST_F(WordReader, StreamNamesCompareWithoutRegardToCase) {
  TTempFolders tmp;
  RegisterFilterReaders();
  for (const char* main : {"worddocument", "WORDDOCUMENT"}) {
    TWordTestFile f;
    f.Text = u"Dear reader\r";
    f.PadDocumentStream = true;
    const std::string bytes = RenameStream(RenameStream(f.Build(), "WordDocument", main), "1Table", "1TABLE");
    // This guards the test itself: had the renaming found nothing, the load would succeed without
    // trying another case. The size 12 is given because the string contains zero bytes.
    ASSERT_NE(bytes.find(std::string("1\0T\0A\0B\0L\0E\0", 12)), std::string::npos);
    const std::string path = tmp.Path(std::string(main) + ".doc");
    WriteFileBytes(path, bytes);
    TMessageBoxScript::Instance().Begin();
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).NoSharingQuestion = true;
    DocFiles(doc).NoFormatQuestion = true;
    TDocOpeningOptions options;
    options.FileName = path;
    const bool loaded = DocFiles(doc).LoadDocument(options);
    TMessageBoxScript::Instance().End();
    ASSERT_TRUE(loaded) << main;
    EXPECT_EQ(DocFiles(doc).Format, dfDoc) << main;
    EXPECT_EQ(DocumentText(doc).substr(0, 11), u"Dear reader") << main;
  }
  RegisterDocumentReader(dfDoc, nullptr);
  // The summary streams and "Data" too.
  TWordSummaryInfo info;
  info.Title = "Minutes";
  const std::string file =
      WriteCompoundFile({{"\005SUMMARYINFORMATION", WriteSummaryPropertySet(info, false)}, {"data", "picture bytes"}});
  TWordStorage storage;
  ASSERT_TRUE(storage.Open(file));
  // A second object is filled, so the title found in it must have come from the file.
  TWordSummaryInfo read;
  ASSERT_TRUE(storage.ReadSummary(read));
  EXPECT_EQ(read.Title, "Minutes");
  std::string data;
  ASSERT_TRUE(storage.ReadStream("Data", data));
  EXPECT_EQ(data, "picture bytes");
}

}  // namespace

}  // namespace wordreadertest
