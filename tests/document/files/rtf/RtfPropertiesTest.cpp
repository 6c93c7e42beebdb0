/*
 * Feeds short RTF snippets to the reader and checks the paragraph, section, table and document
 * properties that come out. Most tests hand a snippet to TRtfRead and then compare its text dump,
 * where set properties stand in brackets before a paragraph and marks in braces. Others follow the
 * record behind the dump: tab tables and border sets through an index in the paragraph format,
 * table rows through a handle stored in the row mark's code. Tests that need a mode or option set
 * before reading build the document and the TReaderContext themselves and call ReadRtf.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/formats/Tabs.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"

namespace rtfpropertiestest {

namespace {

// One input with the exact dump it must give. ParagraphWords stores only the words under test and
// the first paragraph's dump, while PardAndGroupsRestoreTheFormat stores a whole file and the
// whole dump.
struct TSnippet {
  std::string Rtf;
  std::string Dump;
};

// The first paragraph of each snippet's result.
std::string FirstPar(const std::string& rtf) {
  TRtfRead read(rtf);
  // A failed read is reported but does not stop the helper, so the caller's comparison still runs
  // and shows what was read.
  EXPECT_TRUE(read.Ok) << rtf;
  const std::string dump = read.Dump();
  // The dump breaks the line after a paragraph mark, so "a{par}\n" is cut to "a{par}". Without a
  // line break, find gives npos and the whole dump is returned.
  return dump.substr(0, dump.find('\n'));
}

// Out-of-range values are not all treated alike: indents are clamped to 32767 either way and
// \ilvl12 becomes level 8, but \outlinelevel12 and \outlinelevel-1 leave the property unset. A
// property at its default is absent from the dump, which is why pairs that cancel out, such as
// \keepn\keepnoff, expect a bare "a{par}".
TEST(RtfParagraphs, ParagraphWords) {
  const TSnippet cases[] = {
      {"\\li720\\fi-360\\ri120 a", "[first=-360 left=720 right=120]a{par}"},
      // Values beyond 16 bits are clamped, never wrapped.
      {"\\li40000\\fi-40000\\ri32768 a", "[first=-32767 left=32767 right=32767]a{par}"},
      {"\\li" + std::string(40, '9') + " a", "[left=32767]a{par}"},
      {"\\qc a", "[align=1]a{par}"},
      {"\\qr a", "[align=2]a{par}"},
      {"\\qj\\ql a", "a{par}"},
      {"\\sl0 a", "[rule=0]a{par}"},
      {"\\sl1000 a", "[rule=0]a{par}"},
      {"\\sl360\\slmult1 a", "[spacing=360]a{par}"},
      {"\\sl-300\\slmult1 a", "[spacing=-300 rule=0]a{par}"},
      {"\\sb120\\sa240 a", "[before=120 after=240]a{par}"},
      {"\\sbauto1\\saauto1 a", "[before=-20 after=-20]a{par}"},
      {"\\sbauto1\\sbauto0 a", "a{par}"},
      {"\\keepn\\keep\\pagebb\\widctlpar a", "[keepnext=1 keeptogether=1 pagebreak=1 widow=1]a{par}"},
      {"\\keepn\\keepnoff\\keep\\keepoff\\pagebb\\pagebboff a", "a{par}"},
      {"\\hyphpar0 a", "[nohyph=1]a{par}"},
      {"\\hyphpar0\\hyphpar a", "a{par}"},
      {"\\contextualspace\\noline a", "[nospace=1 nolinenum=1]a{par}"},
      {"\\outlinelevel3 a", "[outline=3]a{par}"},
      {"\\outlinelevel12 a", "a{par}"},
      {"\\outlinelevel-1 a", "a{par}"},
      {"\\ilvl12 a", "[listlevel=8]a{par}"},
      {"\\intbl a", "[table=1]a{par}"},
      {"\\s99 a", "a{par}"},
  };
  // The space after \pard only ends that control word and is not text, so each case starts from
  // the default format with an empty paragraph.
  for (const TSnippet& c : cases) EXPECT_EQ(FirstPar("{\\rtf1\\pard " + c.Rtf + "\\par}"), c.Dump) << c.Rtf;
}

// A paragraph takes the format in force when its mark is read, not the one at its first character:
// in "b\pard c\par" the centring is gone before \par, so the whole of "bc" is left-aligned. A
// group's end restores the format from before its opening brace, so the b after {\qc a\par} is not
// centred. \widowctrl, in contrast, survives \pard, and only \nowidctlpar switches it off for a
// paragraph.
TEST(RtfParagraphs, PardAndGroupsRestoreTheFormat) {
  const TSnippet cases[] = {
      {"{\\rtf1\\qc a\\par b\\pard c\\par}", "[align=1]a{par}\nbc{par}\n"},
      {"{\\rtf1{\\qc a\\par}b\\par}", "[align=1]a{par}\nb{par}\n"},
      // Page break before survives \pard once the paragraph has text.
      {"{\\rtf1\\pagebb a\\pard b}", "[pagebreak=1]ab"},
      {"{\\rtf1\\widowctrl\\pard a\\par\\pard\\nowidctlpar b}", "[widow=1]a{par}\nb"},
  };
  for (const TSnippet& c : cases) {
    TRtfRead read(c.Rtf);
    EXPECT_EQ(read.Dump(), c.Dump) << c.Rtf;
  }
}

TEST(RtfParagraphs, ShadingOnlyWithoutPatternWords) {
  // The semicolon right after \colortbl leaves entry 0 without a colour of its own, so \cbpat1
  // means the red entry. Red sits in the lowest byte of a colour value, hence 0xFF.
  const std::string colors = "{\\colortbl;\\red255\\green0\\blue0;}";
  EXPECT_EQ(FirstPar("{\\rtf1" + colors + "\\pard\\cbpat1 a\\par}"), "[shading=0xFF]a{par}");
  // A background colour becomes paragraph shading only when it stands alone. A pattern strength or
  // a foreground colour beside it drops the shading altogether instead of giving an approximate
  // colour.
  EXPECT_EQ(FirstPar("{\\rtf1" + colors + "\\pard\\shading5000\\cbpat1 a\\par}"), "a{par}");
  EXPECT_EQ(FirstPar("{\\rtf1" + colors + "\\pard\\cfpat1\\cbpat1 a\\par}"), "a{par}");
  // Index 0 is the automatic colour and so sets no shading.
  EXPECT_EQ(FirstPar("{\\rtf1" + colors + "\\pard\\cbpat0 a\\par}"), "a{par}");
}

TEST(RtfParagraphs, TabStops) {
  TRtfRead read("{\\rtf1\\pard\\tx720\\tqc\\tldot\\tx2880\\tb4000\\jclisttab\\tx360 a\\par b\\par}");
  ASSERT_TRUE(read.Ok);
  // The paragraph format holds only an index into the tab manager, so the index is checked to be
  // above 0 before it is followed.
  const int32_t index = ParFormatGetProp(DocCore(*read.Doc).GetPar(0)->Format, ppTabTable);
  ASSERT_GT(index, 0);
  const TTabTable& tabs = GetTabManager().Get(index);
  ASSERT_EQ(tabs.Count(), 3);  // the list tab is no tab stop
  EXPECT_EQ(tabs.Stop(0), PackTabStop(720, taLeft, tlNone));
  // \tqc and \tldot describe only the next tab position: 2880 is centred with dots, and the bar
  // tab at 4000 is back to no leader.
  EXPECT_EQ(tabs.Stop(1), PackTabStop(2880, taCenter, tlDots));
  EXPECT_EQ(tabs.Stop(2), PackTabStop(4000, taBar, tlNone));
  // The next paragraph keeps the table.
  EXPECT_EQ(ParFormatGetProp(DocCore(*read.Doc).GetPar(1)->Format, ppTabTable), index);
}

TEST(RtfParagraphs, BorderSet) {
  // \brdrt and \brdrb choose the side that the following words describe, so one run of words fills
  // several sides of a single border set.
  TRtfRead read(
      "{\\rtf1{\\colortbl;\\red0\\green0\\blue255;}\\pard\\brdrt\\brdrs\\brdrw15\\brsp40\\brdrcf1"
      "\\brdrb\\brdrdb\\brdrw30\\brdrw99 a\\par}");
  ASSERT_TRUE(read.Ok);
  const int32_t index = ParFormatGetProp(DocCore(*read.Doc).GetPar(0)->Format, ppBorderSet);
  ASSERT_GT(index, 0);
  const TBorderSet& set = *GetBorderSet(index);
  EXPECT_EQ(set.Sides[bsTop].Style, 1);
  EXPECT_EQ(set.Sides[bsTop].Width, 15);
  EXPECT_EQ(set.Sides[bsTop].Spacing, 40);
  // Blue is the third byte of a colour value, so \blue255 reads as 0xFF0000.
  EXPECT_EQ(set.Sides[bsTop].Color, 0xFF0000);
  EXPECT_EQ(set.Sides[bsBottom].Style, 3);
  EXPECT_EQ(set.Sides[bsBottom].Width, 30);  // each word writes its side once
  // A side that no word chose stays without a border, although the set itself exists.
  EXPECT_EQ(set.Sides[bsLeft].Style, BorderNone);
}

TEST(RtfSections, BreaksAndSectionWords) {
  // Page size, margins and header distances come before the first section's text and are expected
  // in that section. The words after \sect and \sectd describe the second section, and the third
  // is opened with no words of its own. The forty nines check a number too long for an integer.
  TRtfRead read(
      "{\\rtf1\\paperw12240\\paperh15840\\margl1000\\margr1100\\margt1200\\margb1300\\headery500\\footery600"
      "\\titlepg\\pgnlcrm\\pgnstarts3 one\\sect\\sectd\\sbkodd\\lndscpsxn\\cols3\\colsx360\\linebetcol"
      "\\linemod5\\linex" +
      std::string(40, '9') +
      "\\linestarts0\\linerestart\\pgncont\\ftnnruc\\aftnnalc"
      "\\ftnrstpg\\ftnstart20000\\aenddoc two\\sect three}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  TDoc& doc = *read.Doc;
  // Stops the test here if a section is missing, since the lines below dereference sections 0 to
  // 2.
  ASSERT_EQ(DocSections(doc).SectionCount(), 3);
  const TSection& first = *DocSections(doc).GetSection(0);
  EXPECT_EQ(first.PageParams.PageWidth, 12240);
  EXPECT_EQ(first.PageParams.LeftMargin, 1000);
  EXPECT_EQ(first.PageParams.BottomMargin, 1300);
  EXPECT_EQ(first.PageParams.HeaderDistance, 500);
  EXPECT_EQ(first.PageParams.FooterDistance, 600);
  EXPECT_EQ(first.PageParams.TitlePage, 1);
  EXPECT_EQ(first.PageNumberFormat, 3);
  EXPECT_EQ(first.PageNumberStart, 3);
  // \sbkodd in the second section marks the first as ending with an
  // odd-page break.
  EXPECT_EQ(first.Props.BreakKind, sbOddPage);
  const TSection& second = *DocSections(doc).GetSection(1);
  // \sectd resets the second section but keeps the first one's page.
  EXPECT_EQ(second.PageParams.PageWidth, 12240);
  EXPECT_EQ(second.PageParams.LeftMargin, 1000);
  // \titlepg belongs to the first section, so \sectd clears it, unlike the page width and margins
  // above.
  EXPECT_EQ(second.PageParams.TitlePage, 0);
  EXPECT_EQ(second.PageParams.Orientation, 1);
  EXPECT_EQ(second.Props.ColumnCount, 3);
  EXPECT_EQ(second.Props.Spacing, 360);
  EXPECT_EQ(second.Props.LineBetween, 1);
  EXPECT_EQ(second.PageParams.LineNumberStep, 5);
  // The oversized \linex ends as 0, not as a clamped maximum, unlike the oversized \li in
  // ParagraphWords.
  EXPECT_EQ(second.PageParams.LineNumberDistance, 0);
  // \linestarts0 gives 1, the lowest line number to start from.
  EXPECT_EQ(second.PageParams.LineNumberStart, 1);
  EXPECT_EQ(second.PageParams.LineNumberRestart, 1);
  // -1 stands for numbering that runs on from the section before, as \pgncont asks.
  EXPECT_EQ(second.PageNumberStart, -1);
  EXPECT_EQ(second.Footnotes.NumberFormat, 1);
  EXPECT_EQ(second.Footnotes.Restart, 2);
  // \ftnstart20000 is cut to the upper limit of 16383.
  EXPECT_EQ(second.Footnotes.StartNumber, 16383);
  EXPECT_EQ(second.Endnotes.NumberFormat, 4);
  EXPECT_EQ(second.Endnotes.Position, 3);
  // The third section copies the second.
  EXPECT_EQ(DocSections(doc).GetSection(2)->Props.ColumnCount, 3);
  // The break codes carry the sections they end.
  const std::string dump = read.Dump();
  // The handles are given out at run time, so the expected text is built from the sections
  // themselves. The last section has no break code because nothing follows it.
  EXPECT_EQ(dump, "one{sect=" + std::to_string(first.Handle()) + "}\ntwo{sect=" + std::to_string(second.Handle()) +
                      "}\nthree");
}

// \colno counts from 1 while Columns counts from 0, so \colno2 fills entry 1. \colno100 is too
// high and lands in entry 63, and giving columns their own widths clears EqualWidth.
TEST(RtfSections, ColumnsAndLimits) {
  TRtfRead read("{\\rtf1\\cols99\\colno2\\colw2000\\colsr300\\colno100\\colw1500 a}");
  const TSection& s = *DocSections(*read.Doc).GetSection(0);
  EXPECT_EQ(s.Props.ColumnCount, MaxColumns);
  EXPECT_EQ(s.Props.EqualWidth, 0);
  EXPECT_EQ(s.Props.Columns[1].Width, 2000);
  EXPECT_EQ(s.Props.Columns[1].Spacing, 300);
  EXPECT_EQ(s.Props.Columns[63].Width, 1500);
  TRtfRead mirrored("{\\rtf1 a\\sect\\margmirror\\facingp\\sbkodd b}");
  // The words stand in the second section but hold for the whole document, so section 0 must show
  // them too.
  EXPECT_EQ(DocSections(*mirrored.Doc).GetSection(0)->PageParams.MirrorMargins, 1);
  EXPECT_EQ(DocSections(*mirrored.Doc).GetSection(0)->PageParams.OddEvenHeaders, 1);
  // A break kind in the first section has no section before it.
  TRtfRead firstBreak("{\\rtf1\\sbkodd a}");
  // Compared with the default properties, not with a fixed kind, so the check still holds if the
  // default changes.
  EXPECT_EQ(DocSections(*firstBreak.Doc).GetSection(0)->Props.BreakKind, DefaultSectionProps().BreakKind);
}

TEST(RtfTables, RowsAndCells) {
  TRtfRead read(
      "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
      "\\trowd\\trgaph108\\trleft-108\\trrh400\\trqc\\trhdr\\trkeep\\trcbpat1\\trshdng20000"
      "\\clvertalc\\clcbpat1\\clshdng500\\clbrdrt\\brdrs\\brdrw10\\clpadl50\\cellx2000"
      "\\clvmgf\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
      "\\pard after\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  EXPECT_EQ(read.Dump(), "[table=1]a{cell}\n[table=1]b{cell}\n[table=1]{row}\nafter{par}\n");
  TDoc& doc = *read.Doc;
  // The one row read is registered once in the document's list of objects the reader made.
  ASSERT_EQ(DocFiles(doc).ReaderOwnedObjects.size(), 1u);
  // Paragraphs 0 and 1 are the cells, and paragraph 2 holds only the row mark. That mark is a code
  // at the very start of the text, and its value is the handle of the row object.
  const TTableRow* row =
      TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(DocCore(doc).GetPar(2)->Text->Data())));
  ASSERT_NE(row, nullptr);
  const TRowDefinition& def = row->Def;
  EXPECT_EQ(def.CellCount(), 2);
  EXPECT_EQ(def.Left, -108);
  // \trgaph gives half the gap between cells, so the same 108 is expected in slots 0 and 2, the
  // two sides of a cell.
  EXPECT_EQ(def.Padding[0], 108);
  EXPECT_EQ(def.Padding[2], 108);
  EXPECT_EQ(def.Height, 400);
  EXPECT_EQ(def.Alignment, 1);
  EXPECT_EQ(def.Header, 1);
  EXPECT_EQ(def.Keep, 1);
  EXPECT_EQ(def.BgColor, 0xFF);
  EXPECT_EQ(def.Shading, UndefinedProp);  // 20000 is out of range
  EXPECT_EQ(def.Cells[0].RightEdge, 2000);
  EXPECT_EQ(def.Cells[0].VertAlign, 1);
  EXPECT_EQ(def.Cells[0].BgColor, 0xFF);
  EXPECT_EQ(def.Cells[0].Shading, 500);
  // \clpadl50 is expected in slot 1, the same slot that \clbrdrt fills in Borders.
  EXPECT_EQ(def.Cells[0].Padding[1], 50);
  EXPECT_EQ(def.Cells[0].Borders[1].Style, 1);
  EXPECT_EQ(def.Cells[0].Borders[1].Width, 10);
  EXPECT_EQ(def.Cells[1].RightEdge, 4000);
  // The cell that opens a vertical merge is flagged both as merged and as the first of the merge.
  EXPECT_EQ(def.Cells[1].MergeFirst, 1);
  EXPECT_EQ(def.Cells[1].Merged, 1);
  EXPECT_EQ(def.Cells[1].Borders[1].Style, BorderNone);  // the definition was reset
}

// Cells beyond the last \cellx get an edge 720 to the right of the one before: from 1000, the
// second cell ends at 1720 and the third at 2440.
TEST(RtfTables, MoreCellsThanDefinitionsAndTheCellLimit) {
  TRtfRead read("{\\rtf1\\trowd\\cellx1000\\pard\\intbl a\\cell b\\cell c\\cell\\row}");
  ASSERT_TRUE(read.Ok);
  const TTableRow* row =
      TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(DocCore(*read.Doc).GetPar(3)->Text->Data())));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Def.CellCount(), 3);
  EXPECT_EQ(row->Def.Cells[1].RightEdge, 1720);
  EXPECT_EQ(row->Def.Cells[2].RightEdge, 2440);

  // A 64th \cellx is ignored and a 64th \cell becomes a paragraph mark.
  std::string rtf = "{\\rtf1\\trowd";
  for (int i = 1; i <= 64; ++i) rtf += "\\cellx" + std::to_string(i * 100);
  rtf += "\\pard\\intbl";
  for (int i = 1; i <= 64; ++i) rtf += " x\\cell";
  rtf += "\\row}";
  TRtfRead many(rtf);
  ASSERT_TRUE(many.Ok);
  // The 66 paragraphs are 63 cells, the 64th x ending in a paragraph mark, the row mark, and the
  // paragraph after the row.
  EXPECT_EQ(DocCore(*many.Doc).ParCount(), 66);
  EXPECT_EQ(GetParEndChar(*DocCore(*many.Doc).GetPar(62)), chCellEnd);
  EXPECT_EQ(GetParEndChar(*DocCore(*many.Doc).GetPar(63)), chParMark);
  const TTableRow* big =
      TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(DocCore(*many.Doc).GetPar(64)->Text->Data())));
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(big->Def.CellCount(), MaxRowCells);
}

// Another word processor writes the edges of a table of relative width in
// 65535ths of the width: a row reaching past 22 inches is narrowed as a
// whole, its cells keeping their proportions (each edge cut at 22 inches
// made the last cells empty strips), and so are cells the row adds.
TEST(RtfTables, ARowWiderThanTwentyTwoInchesKeepsItsProportions) {
  // Edges are scaled from the row's left edge to the limit of 31680 twips, which is 22 times 1440.
  // In the first case 25697 * 31680 / 65533 gives 12422. In the second the third cell is added at
  // 63360 + 720 = 64080, so the span of 63080 shrinks to 30680 and the first edge becomes 1000 +
  // 32000 * 30680 / 63080, or 16564. The last case ends exactly at the limit and stays as it is.
  const struct {
    const char* Rtf;
    std::vector<int32_t> Edges;
  } cases[] = {
      {"{\\rtf1\\trowd\\trqc\\cellx25697\\cellx63254\\cellx65533\\pard\\intbl a\\cell b\\cell c\\cell\\row}",
       {12422, 30578, 31680}},
      {"{\\rtf1\\trowd\\trleft1000\\cellx33000\\cellx63360\\pard\\intbl a\\cell b\\cell c\\cell\\row}",
       {16564, 31330, 31680}},
      {"{\\rtf1\\trowd\\cellx20000\\cellx31680\\pard\\intbl a\\cell b\\cell\\row}", {20000, 31680}},
  };
  for (const auto& c : cases) {
    TRtfRead read(c.Rtf);
    ASSERT_TRUE(read.Ok) << c.Rtf;
    const int32_t rowEnd = DocCore(*read.Doc).ParCount() - 1;
    const TTableRow* row =
        TTableRow::FromHandle(static_cast<uint32_t>(CodeValueAt(DocCore(*read.Doc).GetPar(rowEnd)->Text->Data())));
    ASSERT_NE(row, nullptr) << c.Rtf;
    std::vector<int32_t> edges;
    for (int32_t i = 0; i < row->Def.CellCount(); ++i) edges.push_back(row->Def.Cells[i].RightEdge);
    EXPECT_EQ(edges, c.Edges) << c.Rtf;
  }
}

// A table nested in a cell, as word processors write it: its cells become
// paragraphs of the outer cell, and the text meant for readers without nested
// tables is not read as well.
TEST(RtfTables, NestedTablesAreReadFlatInTheirCell) {
  // The inner row's \trowd and \cellx stand in the \nesttableprops group and must not replace the
  // outer definition, or the final \row would describe the wrong cells. The \par in \nonesttables
  // would show up as an extra empty paragraph if that group were read.
  TRtfRead read(
      "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl A\\cell"
      "\\pard\\intbl\\itap2 in1\\nestcell in2\\nestcell"
      "{\\*\\nesttableprops\\trowd\\cellx1500\\cellx2800\\nestrow}{\\nonesttables\\par}"
      "\\pard\\intbl B\\cell\\row\\pard after\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  EXPECT_EQ(read.Dump(),
            "[table=1]A{cell}\n[table=1]in1{par}\n[table=1]in2{par}\n[table=1]B{cell}\n[table=1]{row}\nafter{par}\n");
}

// Another word processor writes an empty cell as "\pard\plain \cell", with no
// \intbl: the cell end still puts the paragraph in its row.  A cell end
// with no row defined before it stays a paragraph of its own.
TEST(RtfTables, ACellEndWithoutIntblIsACellOfItsRow) {
  // The empty cell comes first in one case and last in the other, so the paragraph joins its row
  // whether or not an \intbl paragraph came before it.
  const struct {
    const char* Rtf;
    const char* Dump;
  } cases[] = {
      {"{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\n\\cell\\pard\\intbl B\\cell\\row\\pard after\\par}",
       "[table=1]{cell}\n[table=1]B{cell}\n[table=1]{row}\nafter{par}\n"},
      {"{\\rtf1\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell\\pard \\cell\\row\\pard after\\par}",
       "[table=1]A{cell}\n[table=1]{cell}\n[table=1]{row}\nafter{par}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rtf);
    TRtfRead read(c.Rtf);
    ASSERT_TRUE(read.Ok) << read.Context->Error;
    EXPECT_EQ(read.Dump(), c.Dump);
    // The dump alone would not show a broken structure, so the model check must find nothing to
    // mend either.
    EXPECT_TRUE(CheckDocumentModel(*read.Doc).Sound()) << CheckDocumentModel(*read.Doc).Describe();
  }
}

// A table in a header or a note is read as its cells' paragraphs, with no
// cell or row marks left for the model check to mend.
TEST(RtfTables, TablesOfHeadersAndNotesGiveParagraphs) {
  // Both stories get the same table, whose second cell is empty and has no \intbl, so the cell end
  // without \intbl is covered outside the body too.
  for (const char* story : {"\\header", "\\footnote"}) {
    SCOPED_TRACE(story);
    TRtfRead read(
        std::string("{\\rtf1\\sectd body{") + story +
        "\\trowd\\cellx2000\\cellx4000\\pard\\intbl A\\cell\\pard\\plain\n\\cell\\row\\pard Last\\par}\\par}");
    ASSERT_TRUE(read.Ok) << read.Context->Error;
    EXPECT_TRUE(CheckDocumentModel(*read.Doc).Sound()) << CheckDocumentModel(*read.Doc).Describe();
    // Finding the cell's text proves the story was read. Without this the two checks for missing
    // marks would also pass on a table that was dropped.
    EXPECT_NE(read.Dump().find("A{par}"), std::string::npos) << read.Dump();
    EXPECT_EQ(read.Dump().find("{cell}"), std::string::npos) << read.Dump();
    EXPECT_EQ(read.Dump().find("{row}"), std::string::npos) << read.Dump();
  }
}

TEST(RtfTables, FlattenedTablesGiveParagraphs) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  // The mode is set on the document before reading, because the reader decides while it reads
  // whether to build rows.
  DocCore(doc).SetMode(mfFlattenTables, true);
  TReaderContext context(doc, "{\\rtf1\\trowd\\cellx1000\\pard\\intbl a\\cell\\row b}");
  ASSERT_TRUE(ReadRtf(context));
  std::string dump;
  // Lists the character that ends each paragraph: 2 is a paragraph mark, and 98 is the letter b,
  // since the last paragraph has no mark and ends with its text.
  for (int i = 0; i < DocCore(doc).ParCount(); ++i)
    dump += std::to_string(GetParEndChar(*DocCore(doc).GetPar(i))) + ",";
  EXPECT_EQ(dump, "2,98,");  // a paragraph mark, then the text b
  EXPECT_TRUE(DocFiles(doc).ReaderOwnedObjects.empty());
}

// The values stand both in the document header and inside \info, and are expected in three places:
// the document itself, the context's settings and its caret fields. \deftab0 is no usable
// interval, so 720 is expected.
TEST(RtfDocument, DocumentAndPrivateWords) {
  TRtfRead read(
      "{\\rtf1\\ansi\\uc0\\deflang1033\\deflangcoding1031\\deftab0\\viewscale150\\viewzk2\\hyphauto\\hyphhotz360"
      "{\\info{\\*\\autosavedorigname x}\\vedovoruda\\dskparnr3\\dskcharnr7\\wrttargtype2\\wrttarg500"
      "\\wrttargrelto40\\nofpages4\\nofwords321\\tblseltype1}\\shpsel a}");
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  const TReadDocSettings& s = read.Context->Settings;
  EXPECT_EQ(DocFormats(doc).DefaultTabInterval, 720);
  EXPECT_EQ(DocView(doc).FitMode, zfPageWidth);
  // \deflangcoding wins over \deflang here, while the text itself still carries 1033, as the dump
  // below shows.
  EXPECT_EQ(s.DefaultLanguage, 1031);
  EXPECT_TRUE(s.ClipboardDocument);
  EXPECT_TRUE(s.ShapeSelection);
  // The caret is kept as written, although this text has one paragraph with a single letter. Code
  // that uses these numbers has to check them against the document.
  EXPECT_EQ(read.Context->CaretPar, 3);
  EXPECT_EQ(read.Context->CaretOffset, 7);
  EXPECT_EQ(s.WritingTargetKind, 2);
  EXPECT_EQ(s.WritingTargetAmount, 500);
  EXPECT_EQ(s.WritingTargetBase, 40);
  EXPECT_EQ(s.Pages, 4);
  EXPECT_EQ(s.Words, 321);
  EXPECT_EQ(s.TableSelectionKind, 1);
  EXPECT_EQ(s.HyphenateAuto, 1);
  EXPECT_EQ(s.HyphenationZone, 360);
  EXPECT_EQ(read.Dump(), "{lang=1033}a");
}

TEST(RtfDocument, CollapsedHeadingsOnlyWhenKept) {
  TRtfRead dropped("{\\rtf1\\pard\\collapsedh a\\par}");
  EXPECT_EQ(dropped.Dump(), "a{par}\n");
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, "{\\rtf1\\pard\\collapsedh a\\par}");
  // Has to be set before ReadRtf. It is off by default, and then \collapsedh leaves no trace, as
  // the first read shows.
  context.KeepCollapsedHeadings = true;
  ASSERT_TRUE(ReadRtf(context));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppCollapsed), 1);
  EXPECT_TRUE(context.Settings.HasCollapsedHeadings);
}

}  // namespace

}  // namespace rtfpropertiestest
