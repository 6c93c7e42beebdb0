/*
 * Tests the RTF writer mostly by a round trip: an RTF string is read into a document, the document
 * is written to memory, and the output is read back and compared with the first document. Where
 * the exact wording of the output matters, the written bytes are searched for set control words
 * instead. Two kinds of text description carry the comparisons, a full one for whole documents and
 * a short one for ranges and small bodies. Both normalise the document they describe, so
 * describing a document changes what a later write of it starts from. Two tests pick their fixture
 * by position, so the order of the fixture table matters.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/rtf/RtfWriter.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/InlineCodes.h"
#include "foundation/core/Memory.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocView.h"
#include "tests/support/TestSupport.h"

namespace rtfwritertest {

namespace {

// Everything of a read document that the reader fills: paragraphs with
// their formats and text, the sections, the table rows and the document
// settings.
std::string DescribeModel(const TRtfRead& read) {
  // The read is const, but the document it points to is not. The normalising below stays in effect
  // after the return, and callers that write the document afterwards rely on it.
  TDoc& doc = *read.Doc;
  // Repeated format codes say nothing: both documents are compared as the
  // open pipeline leaves them, normalised; section breaks without their
  // handles.
  for (int i = 0; i < DocCore(doc).ParCount(); ++i) DocCore(doc).GetPar(i)->Normalize();
  // A section handle is a number that can differ between two documents with equal content, so
  // {sect=7} and {sect=12} must both become {sect} before the texts are compared.
  std::string out = std::regex_replace(read.Dump(), std::regex("\\{sect=[0-9]+\\}"), "{sect}");
  // A section property that appears neither here nor in the dump can get lost in writing without
  // failing the round trip. A property added to the writer needs its value added here too. The
  // labels and separators keep neighbouring numbers apart, so 1 and 12 can't read the same as 11
  // and 2.
  for (int i = 0; i < DocSections(doc).SectionCount(); ++i) {
    const TSection& s = *DocSections(doc).GetSection(i);
    const TPageParams& g = s.PageParams;
    out += "\nsection " + std::to_string(i) + ": page " + std::to_string(g.PageWidth) + "x" +
           std::to_string(g.PageHeight) + " margins " + std::to_string(g.LeftMargin) + "," +
           std::to_string(g.RightMargin) + "," + std::to_string(g.TopMargin) + "," + std::to_string(g.BottomMargin) +
           " orient " + std::to_string(g.Orientation) + " hdr " + std::to_string(g.HeaderDistance) + "/" +
           std::to_string(g.FooterDistance) + " mirror " + std::to_string(g.MirrorMargins) + " facing " +
           std::to_string(g.OddEvenHeaders) + " title " + std::to_string(g.TitlePage) + " noend " +
           std::to_string(g.NoEndnotes) + " lines " + std::to_string(g.LineNumberStep) + "/" +
           std::to_string(g.LineNumberDistance) + "/" + std::to_string(g.LineNumberStart) + "/" +
           std::to_string(g.LineNumberRestart) + " pgn " + std::to_string(s.PageNumberFormat) + "/" +
           std::to_string(s.PageNumberStart) + " break " + std::to_string(s.Props.BreakKind) + " cols " +
           std::to_string(s.Props.ColumnCount) + "/" + std::to_string(s.Props.Spacing) + "/" +
           std::to_string(s.Props.EqualWidth) + "/" + std::to_string(s.Props.LineBetween);
    // Separate column widths are listed just for sections with unequal columns. With equal columns
    // the count, spacing and flags above are compared, and what the column entries hold is
    // ignored.
    for (int c = 0; c < s.Props.ColumnCount && !s.Props.EqualWidth; ++c)
      out += " col" + std::to_string(c) + "=" + std::to_string(s.Props.Columns[c].Width) + "+" +
             std::to_string(s.Props.Columns[c].Spacing);
    // Footnotes come first, then endnotes, under the same label. Their order is what tells them
    // apart in the text.
    for (const TNoteSettings* n : {&s.Footnotes, &s.Endnotes})
      out += " notes " + std::to_string(n->Position) + "/" + std::to_string(n->NumberFormat) + "/" +
             std::to_string(n->Restart) + "/" + std::to_string(n->StartNumber);
  }
  // These settings belong to the document and not to a section, and they are gathered from three
  // different facets.
  out += "\ndoc: tab " + std::to_string(DocFormats(doc).DefaultTabInterval) + " zoom " +
         std::to_string(DocZoom(doc).Zoom) + " fit " + std::to_string(DocView(doc).FitMode);
  return out;
}

// The row records the row ends of a document carry, in order.
std::vector<const TTableRow*> RowsOf(const TDoc& doc) {
  // The vector holds borrowed pointers to the records that the handles name. Nothing is copied,
  // and the caller must not delete them.
  std::vector<const TTableRow*> rows;
  for (int i = 0; i < DocCore(doc).ParCount(); ++i) {
    const TMemory& text = *DocCore(doc).GetPar(i)->Text;
    // Text and codes share one byte buffer, and a code can take several bytes. Stepping by item
    // size keeps p on the start of an item; stepping by single bytes could take the inside of a
    // code for a code of its own.
    for (const uint8_t* p = text.Data(); p < text.Data() + text.Length(); p += ItemSizeAt(p))
      if (IsCodeAt(p) && CodeAt(p) == icRowEnd) rows.push_back(TTableRow::FromHandle(CodeValueAt(p)));
  }
  return rows;
}

// The name labels a failure in the test output. The RTF is a std::string and not a literal because
// the fixtures are joined with the font table at start-up.
struct TFixture {
  const char* Name;
  std::string Rtf;
};

// Fixtures refer to these entries by number. The colour table opens with an empty entry 0, so \cf1
// is red, \cf2 blue, \cf3 the mixed colour 18,52,86 and \cf4 yellow. This string must stay above
// the fixtures: globals in one source file are initialised from top to bottom, and the fixtures
// copy it.
const std::string FontTable =
    "{\\fonttbl{\\f0\\fcharset0 Times New Roman;}{\\f1\\fcharset0 Arial;}{\\f2\\fcharset0 Courier New;}"
    "{\\f3\\fcharset0 Caf\\'e9 Sans;}}"
    "{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;\\red18\\green52\\blue86;\\red255\\green255\\blue0;}";

// Entry 0 is also used for the font name check and entry 4 for the table range test, which depends
// on its paragraph numbers and cell edges. Add new fixtures at the end, and recheck those tests
// when changing these two.
const TFixture Fixtures[] = {
    {"character formats",
     "{\\rtf1\\ansi" + FontTable +
         "\\pard\\plain plain {\\f1 arial {\\f2 courier}} {\\f3 accented font name} {\\fs36 big} {\\b bold {\\i bold "
         "italic}} {\\strike s}"
         " {\\striked1 d} {\\ul u}{\\ulw w}{\\uldb db}{\\uld dot}{\\ulth th}{\\uldash da}{\\uldashd dd}{\\uldashdd ddd}"
         "{\\ulwave wa}{\\ulthd thd}{\\ulthdash thda}{\\ulthdashd x}{\\ulthdashdd y}{\\ulhwave z}{\\ulldash l}"
         "{\\ululdbwave dw}{\\ulthldash tl}{\\ul\\ulc1 coloured} {\\scaps sc}{\\caps c}{\\shad sh}{\\outl o}"
         "{\\embo e}{\\impr i} {\\cf2 blue} {\\highlight4 yellow} {\\chcbpat3 shaded} {\\super sup}{\\sub sub}"
         " {\\charscalex150 wide} {\\expndtw30 spaced}{\\expnd-2 tight} {\\up6 up}{\\dn4 down} {\\kerning24 kern}"
         " {\\lang1031 deutsch}\\par}"},
    {"text and special characters",
     "{\\rtf1\\ansi" + FontTable +
         "\\uc0\\pard back\\\\slash \\{braces\\} caf\\'e9 na\\u239\\'3fve \\u1055\\u1088\\u1080 \\u945\\u946 "
         "\\u26085\\u26412 \\u-3913 euro \\'80 tab\\tab line\\line page\\page column\\column nb\\~sp"
         " nb\\_hy opt\\-hy \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\par"
         "second paragraph with 123 digits after a word\\par}"},
    {"paragraph formats",
     "{\\rtf1\\ansi" + FontTable +
         "\\pard\\li720\\fi-360\\ri240 indents\\par"
         "\\pard\\qc centred\\par\\pard\\qr right\\par\\pard\\qj justified\\par"
         "\\pard\\sl360\\slmult1 multiple\\par\\pard\\sl-300\\slmult0 exact\\par"
         "\\pard\\sb120\\sa240 spaced\\par\\pard\\sbauto1\\saauto1 auto\\par"
         "\\pard\\keepn\\keep\\pagebb keeps\\par\\pard\\widctlpar widow\\par\\pard\\hyphpar0 nohyph\\par"
         "\\pard\\contextualspace\\noline nospace\\par\\pard\\outlinelevel2 outline\\par"
         "\\pard\\tqc\\tx1440\\tqr\\tldot\\tx2880\\tqdec\\tlhyph\\tx4320\\tlul\\tx5000\\tb6000 tabs\\par"
         "\\pard\\ilvl3 level\\par"
         "\\pard\\brdrt\\brdrs\\brdrw10\\brsp40\\brdrl\\brdrdb\\brdrw20\\brdrcf1\\brdrb\\brdrdot\\brdrw15\\brsp80"
         "\\brdrr\\brdrwavy\\brdrw30\\brdrcf2\\brdrbtw\\brdrth\\brdrw10 borders\\par"
         "\\pard\\cbpat3 shaded\\par\\pard\\li1440\\keepn\\qc then more\\par\\pard plain again\\par}"},
    {"sections",
     "{\\rtf1\\ansi" + FontTable +
         "\\paperw11906\\paperh16838\\margl1000\\margr1100\\margt1200\\margb1300\\margmirror\\facingp"
         "\\ftnbj\\ftnnrlc\\ftnstart3\\ftnrestart\\aenddoc\\aftnnauc\\aftnstart2"
         "\\deftab567\\viewscale150\\viewzk2"
         "\\sectd\\headery500\\footery600\\titlepg\\pgnlcrm\\pgnrestart\\pgnstarts5\\cols2\\colsx360\\linebetcol"
         "\\linemod5\\linex300\\linestarts2\\linerestart"
         "\\pard first section\\par\\sect\\sectd\\sbknone\\lndscpsxn\\pgwsxn16838\\pghsxn11906\\cols3\\colno1"
         "\\colw2000\\colsr300\\colno2\\colw3000\\colsr400\\colno3\\colw2500\\pgnucltr\\endnhere"
         "\\pard second section\\par\\sect\\sectd\\sbkodd\\pgnucrm\\pgncont\\linemod2\\linecont"
         "\\pard third\\par\\sect\\sectd\\sbkeven\\pgnlcltr fourth\\par}"},
    {"tables", "{\\rtf1\\ansi" + FontTable +
                   "\\pard before\\par"
                   "\\trowd\\trhdr\\trkeep\\trqc\\trgaph108\\trleft-108\\trrh400\\trftsWidth2\\trwWidth2500\\trcbpat4"
                   "\\trpaddl100\\trpaddr120\\trpaddt30\\trpaddb40"
                   "\\clvmgf\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrdb\\brdrw15\\brdrcf1\\clbrdrb\\brdrs\\brdrw10"
                   "\\clbrdrr\\brdrnone\\clpadl50\\clpadt60\\clpadb70\\clpadr80\\clvertalc\\clcbpat3\\cellx2000"
                   "\\clrltvwdth\\clvertalb\\clcfpat1\\clshdng2500\\cellx4000"
                   "\\pard\\intbl\\qc first cell\\cell\\pard\\intbl second\\par cell\\cell\\row"
                   "\\trowd\\trleft0\\clvmrg\\cellx2000\\cellx5000"
                   "\\pard\\intbl a\\cell\\pard\\intbl\\li100 b\\cell\\row"
                   "\\pard after\\par}"},
};

// A model description with each run of format codes between two
// characters in a fixed order: the writer writes a run's changes in
// property order, whatever order the codes had.
std::string WithSortedFormatRuns(const std::string& description) {
  // Matches an opening tag with or without a value, such as {b} or {size=36}, and a closing tag
  // such as {/b}. Tags that are not listed, such as {par} or {cell}, count as text and end a run.
  // A new character format needs its tag here, or its order will count as a difference.
  static const std::regex formatTag(
      "\\{/?(font|size|b|i|strike|dstrike|ul|ulcolor|cstyle|smallcaps|caps|shadow|outline|emboss|engrave|color|"
      "highlight|script|scale|spacing|offset|kern|lang)(=[^}]*)?\\}");
  std::string out;
  std::vector<std::string> run;
  // Puts out the collected run in byte order and empties it. A slash sorts before letters, so
  // closing tags come before opening ones: a{i}{/b}c becomes a{/b}{i}c.
  auto flush = [&] {
    std::sort(run.begin(), run.end());
    for (const std::string& tag : run) out += tag;
    run.clear();
  };
  size_t at = 0;
  while (at < description.size()) {
    std::smatch m;
    // The match holds iterators into the string it searched, so the rest of the text needs a named
    // variable that lives as long as the match is used.
    const std::string rest = description.substr(at);
    // The match must start exactly at this position. Without match_continuous the search could
    // find a tag further on, and the text in between would be handled wrongly. Testing for the
    // brace first spares ordinary characters the search.
    if (description[at] == '{' && std::regex_search(rest, m, formatTag, std::regex_constants::match_continuous)) {
      run.push_back(m.str());
      at += m.length();
      continue;
    }
    flush();
    out += description[at++];
  }
  // A run at the very end has no character after it to flush it.
  flush();
  return out;
}

// The same formats write the same RTF whatever order their codes have in
// the text: edits and their undo put a run's codes in other orders.
TEST(RtfWriter, ARunOfFormatCodesIsWrittenByItsFormatsNotItsOrder) {
  const struct {
    const char* Name;
    const char* One;
    const char* Other;
  } cases[] = {
      {"a run", "{\\rtf1\\ansi\\pard \\ul a\\ulnone\\fs48\\b b\\par}",
       "{\\rtf1\\ansi\\pard \\ul a\\fs48\\b\\ulnone b\\par}"},
      {"a run a later run undoes", "{\\rtf1\\ansi\\pard a\\i\\b b\\b0\\i0  c\\par}",
       "{\\rtf1\\ansi\\pard a\\b\\i b\\i0\\b0  c\\par}"},
  };
  // In both cases the two texts give each letter the same formats and differ just in the order of
  // the codes between letters.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TRtfRead one(c.One), other(c.Other);
    ASSERT_TRUE(one.Ok && other.Ok);
    // Guards the test itself: if reading or normalising already put the codes in one order, equal
    // output would say nothing about the writer. Describing the documents also normalises both of
    // them before they are written.
    ASSERT_NE(DescribeModel(one), DescribeModel(other));
    EXPECT_EQ(WriteToMemory(*one.Doc), WriteToMemory(*other.Doc));
  }
}

// A failed ASSERT leaves the whole test, so the fixtures after the failing one are not tried in
// that run.
TEST(RtfWriter, RoundTripKeepsEveryPropertyGroup) {
  for (const TFixture& fixture : Fixtures) {
    SCOPED_TRACE(fixture.Name);
    TRtfRead first(fixture.Rtf);
    ASSERT_TRUE(first.Ok) << first.Context->Error;
    const std::string rtf = WriteToMemory(*first.Doc);
    TRtfRead second(rtf);
    ASSERT_TRUE(second.Ok) << second.Context->Error;
    // Sorting both sides removes the one difference the writer may make, the order of codes within
    // a run. This line also normalises both documents, so it has to come before the second pair of
    // writes below.
    EXPECT_EQ(WithSortedFormatRuns(DescribeModel(second)), WithSortedFormatRuns(DescribeModel(first))) << rtf;
    // The dump shows a row end just as {row}, so cell edges, borders and padding have to be
    // compared through the row records. The sizes are checked first because the loop indexes both
    // lists by the same number.
    const std::vector<const TTableRow*> rows1 = RowsOf(*first.Doc), rows2 = RowsOf(*second.Doc);
    ASSERT_EQ(rows2.size(), rows1.size());
    for (size_t i = 0; i < rows1.size(); ++i)
      EXPECT_TRUE(RowDefinitionsEqual(rows1[i]->Def, rows2[i]->Def)) << "row " << i << "\n" << rtf;
    // Both normalised, the document read back writes the same RTF.
    EXPECT_EQ(WriteToMemory(*second.Doc), WriteToMemory(*first.Doc));
  }
  // A font name outside ASCII comes back as the same font.
  TRtfRead read(Fixtures[0].Rtf);
  const std::string rtf = WriteToMemory(*read.Doc);
  EXPECT_NE(rtf.find("\\fcharset0 Caf\\'e9 Sans;}"), std::string::npos) << rtf;
  TRtfRead back(rtf);
  // The first paragraph holds codes for several fonts, so the loop goes through them all and
  // remembers whether one had the name.
  bool found = false;
  const TMemory& text = *DocCore(*back.Doc).GetPar(0)->Text;
  for (const uint8_t* p = text.Data(); p < text.Data() + text.Length(); p += ItemSizeAt(p))
    if (IsCodeAt(p) && CodeAt(p) == cpFont)
      if (const TRegFont* font = RegFontFromHandle(CodeValueAt(p))) found = found || font->Name == u"Caf\u00e9 Sans";
  EXPECT_TRUE(found) << back.Dump();
}

}  // namespace

namespace {

// A shorter check than DescribeModel: it leaves section handles in and adds no section or document
// settings, so it suits small texts without section breaks. It normalises the document as a side
// effect.
std::string NormalizedDump(const TRtfRead& read) {
  for (int i = 0; i < DocCore(*read.Doc).ParCount(); ++i) DocCore(*read.Doc).GetPar(i)->Normalize();
  return read.Dump();
}

// Saves one range as a copy and returns the bytes written, taken from memory or read back from the
// file. A destination other than memory needs a path. The result is checked with EXPECT because
// ASSERT can't be used in a function that returns a value.
std::string WriteRange(TDoc& doc, TTextRange range, uint8_t destination, const std::string& path = "") {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = destination;
  options.Memory = &memory;
  options.FileName = path;
  options.Flags = sfCopy;
  options.Range = range;
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  return destination == sdMemory ? std::string(memory.AsStringView()) : ReadFileBytes(path);
}

TEST(RtfWriter, FrameOfEmptyAndFragmentDocuments) {
  TRtfRead empty("{\\rtf1}");
  const std::string rtf = WriteToMemory(*empty.Doc);
  // Searching backwards from position 0 can match at the start alone, so a result of 0 means the
  // output begins with this text.
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\uc0\\deflang", 0), 0u) << rtf;
  EXPECT_NE(rtf.find("{\\colortbl;}"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("{\\*\\generator Kestrane Word Processor 4.4.5.6;}"), std::string::npos) << rtf;
  EXPECT_EQ(rtf.back(), '}');
  TRtfRead back(rtf);
  EXPECT_TRUE(back.Ok);
  EXPECT_EQ(DocCore(*back.Doc).ParCount(), DocCore(*empty.Doc).ParCount());

  TRtfRead zoomed("{\\rtf1\\viewscale150 text\\par}");
  // The same document is written twice, as a fragment here and whole at the end. The last check
  // shows that the zoom is there to be written, so its absence above comes from the fragment flag.
  const std::string fragment = WriteToMemory(*zoomed.Doc, sfFragment);
  for (const char* absent : {"\\generator", "{\\info", "\\viewscale", "Default Paragraph Font", "\\paperw"})
    EXPECT_EQ(fragment.find(absent), std::string::npos) << absent << "\n" << fragment;
  EXPECT_NE(WriteToMemory(*zoomed.Doc).find("\\viewscale150"), std::string::npos);
}

TEST(RtfWriter, WidowControlAndStyleNames) {
  TRtfRead read("{\\rtf1\\pard\\widctlpar on\\par}");
  TStyle& style = *DocFormats(*read.Doc).Styles->Style(DocFormats(*read.Doc).Styles->AddStyle());
  style.BuiltInId = -1;
  style.DisplayName = u"Tab\there \\{x} \uFFFF";
  ParFormatSetProp(style.ParFormat, ppWidowControl, 1);
  const std::string rtf = WriteToMemory(*read.Doc);
  // The word that turns widow control off comes first, so the one after it decides.
  EXPECT_NE(rtf.find("\\nowidctlpar\\widctlpar on"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\widctlpar Tab\\tab here \\\\\\{x\\} \\u-1;}"), std::string::npos) << rtf;
}

TEST(RtfWriter, RangesWithinParagraphs) {
  TTempFolders folders;
  TRtfRead read("{\\rtf1\\pard first {\\b bold} line\\par second line\\par third\\par}");
  // From "bold" in the first paragraph to "sec" of the second.
  TTextRange range{};
  // Positions are a paragraph and a character offset, both from 0, with the end not included.
  // "first " fills offsets 0 to 5, so 6 is the b of "bold", and an end of 3 in the next paragraph
  // keeps "sec". The bold code in front of the first letter belongs to the range.
  range.Start.Pos = {0, 6};
  range.End.Pos = {1, 3};
  const std::string memory = WriteRange(*read.Doc, range, sdMemory);
  TRtfRead back(memory);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(NormalizedDump(back), "{b}bold{/b} line{par}\nsec");
  // Saved to a file, a range that ends inside a paragraph ends that
  // paragraph; in memory it does not.
  const std::string file = WriteRange(*read.Doc, range, sdFile, folders.Path("range.rtf"));
  // The ten characters are "sec", the line break, \par and the closing brace. The memory check
  // below takes six, as \par is missing there.
  EXPECT_EQ(file.substr(file.size() - 10), "sec\r\n\\par}") << file;
  EXPECT_EQ(memory.substr(memory.size() - 6), "sec\r\n}") << memory;
  // A range inside one paragraph.
  range.Start.Pos = {1, 7};
  // "second " takes offsets 0 to 6, so 7 to 11 is "line" up to the paragraph end but without it,
  // which is why no {par} is expected.
  range.End.Pos = {1, 11};
  TRtfRead inner(WriteRange(*read.Doc, range, sdMemory));
  EXPECT_EQ(NormalizedDump(inner), "line");
}

}  // namespace

namespace {

TEST(RtfWriter, PartsOfTables) {
  TRtfRead read(Fixtures[4].Rtf);
  ASSERT_TRUE(read.Ok);
  TDoc& doc = *read.Doc;
  // The second cell of the first row with its row end: that cell alone,
  // moved to the row's left edge, keeps its width.
  TTextRange range{};
  range.Start.Pos = {2, 0};
  // Paragraph 0 is "before", 1 the first cell, 2 and 3 the two paragraphs of the second cell, and
  // 4 the row end. Ending at the full length of paragraph 4 takes in the row end code.
  range.End.Pos = {4, DocCore(doc).GetParLength(4)};
  const std::string cells = WriteRange(doc, range, sdMemory);
  TRtfRead back(cells);
  ASSERT_TRUE(back.Ok);
  // (The paragraph after the row end is the reader's unfinished last one.)
  EXPECT_EQ(NormalizedDump(back), "[table=1]second{par}\n[table=1]cell{cell}\n[table=1]{row}\n[table=1]") << cells;
  const std::vector<const TTableRow*> rows = RowsOf(*back.Doc);
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0]->Def.CellCount(), 1);
  // In the source row the second cell runs from 2000 to 4000, so its width is 2000. The left edge
  // is subtracted because the row starts at -108; a cell that kept its old right edge would
  // measure 4108 here.
  EXPECT_EQ(rows[0]->Def.Cells[0].RightEdge - rows[0]->Def.Left, 2000);
  // A range that ends after the first cell ends the row there.
  range.Start.Pos = {0, 0};
  // The range stops after the cell end and holds no row end of its own. The writer has to add one,
  // and the row definition has to shrink from two cells to the one that was written.
  range.End.Pos = {1, DocCore(doc).GetParLength(1)};
  const std::string first = WriteRange(doc, range, sdMemory);
  TRtfRead firstBack(first);
  ASSERT_TRUE(firstBack.Ok);
  EXPECT_EQ(NormalizedDump(firstBack),
            "before{par}\n[align=1 table=1]first cell{cell}\n[align=1 table=1]{row}\n{par}\n")
      << first;
  ASSERT_EQ(RowsOf(*firstBack.Doc).size(), 1u);
  EXPECT_EQ(RowsOf(*firstBack.Doc)[0]->Def.CellCount(), 1);
}

}  // namespace

namespace {

// A group is expected where everything a run switches on is switched off again at one place. In
// the last case italic ends before underline, so one closing brace could not undo both, and the
// off words stay.
TEST(RtfWriter, FormatRunsThatAreUndoneBecomeGroups) {
  struct TCase {
    const char* Rtf;
    const char* Body;
  };
  const TCase cases[] = {
      // The middle letter bold: a group, no \b0.
      {"{\\rtf1\\pard a{\\b b}c\\par}", "a{\\b b}c\\par"},
      // Bold to the paragraph end: no group.
      {"{\\rtf1\\pard a\\b bc\\par}", "a\\b bc\\par"},
      // Two properties undone together.
      {"{\\rtf1\\pard x{\\i\\ul yy}z\\par}", "x{\\i\\ul yy}z\\par"},
      // Undone only in part: no group.
      {"{\\rtf1\\pard x\\i\\ul y\\i0 z\\ulnone w\\par}", "x\\i\\ul y\\i0 z\\ulnone w\\par"},
  };
  for (const TCase& c : cases) {
    TRtfRead read(c.Rtf);
    // The writer should see the paragraphs without repeated codes, so this comes before the write
    // and not just with the dump at the end.
    for (int i = 0; i < DocCore(*read.Doc).ParCount(); ++i) DocCore(*read.Doc).GetPar(i)->Normalize();
    const std::string rtf = WriteToMemory(*read.Doc, sfFragment);
    EXPECT_NE(rtf.find(c.Body), std::string::npos) << c.Rtf << "\n" << rtf;
    TRtfRead back(rtf);
    // The wording check alone would miss a group that closes in the wrong place, so the output
    // must also read back to the same text and formats.
    EXPECT_EQ(NormalizedDump(back), NormalizedDump(read)) << rtf;
  }
}

}  // namespace

TEST(RtfWriter, PreferredRowWidthsKeepTheirCapitalsBothWays) {
  TRtfRead read(
      "{\\rtf1\\trowd\\trftsWidth2\\trwWidth5000\\cellx1000\\pard\\intbl a\\cell\\row\\pard b\\par}");
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  const std::vector<const TTableRow*> rows = RowsOf(*read.Doc);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->Def.PreferredWidthType, 2);
  EXPECT_EQ(rows[0]->Def.PreferredWidth, 5000);
  // If the reader ended a control word at the first capital, \trftsWidth2 would be read as \trfts
  // and leave "Width2" behind as document text.
  EXPECT_EQ(DocumentText(*read.Doc).find(u"Width"), std::u16string::npos);
  const std::string rtf = WriteToMemory(*read.Doc);
  EXPECT_NE(rtf.find("\\trftsWidth2\\trwWidth5000"), std::string::npos) << rtf;
}

}  // namespace rtfwritertest
