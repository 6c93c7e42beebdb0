// Round trips through every format the program writes: a document opened,
// saved in its own format and opened again keeps its sections (page setup,
// break kinds, headers and footers), its document properties and the
// paragraph formats of a table made in a list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/tables/TableOperations.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordStorage.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/filters/doc/WordWriterSupport.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/EditSession.h"
#include "tests/support/ModelDump.h"
#include "tests/support/TestSupport.h"

namespace formatroundtriptest {

namespace {

struct TFormatCase {
  TDocFormat Format;
  const char* Name;
};
constexpr TFormatCase kWritableFormats[] = {{dfRtf, "RTF"}, {dfDoc, "DOC"}, {dfDocx, "DOCX"}};

class FormatRoundTrip : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterFilterReaders();
    InstallTableEditor();
  }
  void TearDown() override {
    SetTableEditor(nullptr);
    for (TDocFormat f : {dfWri, dfOdt, dfDocx, dfDoc, dfHtml}) RegisterDocumentReader(f, nullptr);
  }
};

// Opens bytes of a format through the open pipeline.
bool Load(TDoc& doc, const std::string& bytes, TDocFormat format) {
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, bytes.data(), static_cast<int32_t>(bytes.size()), "round trip");
  options.Format = format;
  // As a document opened into a window.
  DocFiles(doc).WholeDocument = true;
  TMessageBoxScript::Instance().Begin();
  const bool loaded = DocFiles(doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  return loaded;
}

// Saves the whole document in a format to memory, as the save command does.
std::string Save(TDoc& doc, TDocFormat format) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = format;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  return std::string(memory.AsStringView());
}

std::string Utf8Of(const std::u16string& s) { return Utf16ToUtf8(s); }

// The text of the container a section shows in a slot (its own or, when
// it has none, the nearest earlier section's), without paragraph marks.
std::string SlotText(TDoc& doc, int section, int slot) {
  TField* container = nullptr;
  for (int s = section; s >= 0 && !container; --s) container = DocSections(doc).GetSection(s)->HeadersFooters[slot];
  if (!container) return "-";
  TTextRange range;
  DocFields(doc).GetFieldRange(container, range);
  std::u16string text;
  DocText(doc).GetRangeText(range, 0, text);
  std::string out;
  for (char c : Utf8Of(text))
    if (c != '\r' && c != '\n') out += c;
  return out;
}

// One line per section: its paragraphs (the last section's end at the
// end of the main text), orientation, paper, margins, break kind and the
// texts of its header and footer slots.
std::string DescribeSections(TDoc& doc) {
  DocSections(doc).UpdateSectionTable();
  std::string out;
  for (int i = 0; i < DocSections(doc).SectionCount(); ++i) {
    const TSection& s = *DocSections(doc).GetSection(i);
    const TPageParams& g = s.PageParams;
    out += std::to_string(i) + " pars " + std::to_string(s.FirstPar) + "-" + std::to_string(s.LastPar) +
           (g.Orientation ? " landscape " : " portrait ") + std::to_string(g.PageWidth) + "x" +
           std::to_string(g.PageHeight) + " margins " + std::to_string(g.LeftMargin) + "," +
           std::to_string(g.TopMargin) + " break " + std::to_string(s.Props.BreakKind) + " title page " +
           std::to_string(g.TitlePage) + " header [" + SlotText(doc, i, hfHeader) + "] footer [" +
           SlotText(doc, i, hfFooter) + "]";
    if (g.TitlePage) out += " first [" + SlotText(doc, i, hfFirstHeader) + "|" + SlotText(doc, i, hfFirstFooter) + "]";
    out += "\n";
  }
  return out;
}

// Two sections with headers and footers of their own: a portrait first one
// ending with a next-page break, a landscape second one with other
// margins and a different first page.
constexpr const char* kTwoSections =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440"
    "\\sectd{\\header\\pard Header one\\par}{\\footer\\pard Footer one\\par}"
    "\\pard First section\\par"
    "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn1800\\margtsxn1000\\titlepg"
    "{\\header\\pard Header two\\par}{\\footer\\pard Footer two\\par}"
    "{\\headerf\\pard First header two\\par}{\\footerf\\pard First footer two\\par}"
    "\\pard Second section\\par}";

constexpr const char* kTwoSectionsDescribed =
    "0 pars 0-1 portrait 12240x15840 margins 1440,1440 break 1 title page 0 header [Header one] footer [Footer one]\n"
    "1 pars 2-2 landscape 15840x12240 margins 1800,1000 break 1 title page 1 header [Header two] footer [Footer two]"
    " first [First header two|First footer two]\n";

TEST_F(FormatRoundTrip, AnOpenedDocumentHasEverySectionsHeadersAndFooters) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  ASSERT_TRUE(Load(doc, kTwoSections, dfRtf));
  EXPECT_EQ(DescribeSections(doc), kTwoSectionsDescribed);
  EXPECT_EQ(DocSections(doc).GetSection(1)->LastPar, DocCore(doc).GetStoryEnd(stMain));
}

TEST_F(FormatRoundTrip, SectionsSurviveOpenSaveOpenInEveryWritableFormat) {
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source, kTwoSections, dfRtf));
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(f.Name);
    // The file as the format has it, then opened, saved straight away and
    // opened again.
    const TDocPtr openedOwner{NewHeadlessDoc()};
    TDoc& opened = *openedOwner;
    ASSERT_TRUE(Load(opened, Save(source, f.Format), f.Format));
    EXPECT_EQ(DescribeSections(opened), kTwoSectionsDescribed);
    const TDocPtr reopenedOwner{NewHeadlessDoc()};
    TDoc& reopened = *reopenedOwner;
    ASSERT_TRUE(Load(reopened, Save(opened, f.Format), f.Format));
    EXPECT_EQ(DescribeSections(reopened), kTwoSectionsDescribed);
    EXPECT_EQ(DocumentText(reopened).substr(0, 13), u"First section");
  }
}

// A field that ends a section's text right before the break (a date or a
// page number at the end of a cover page): each section keeps its own page
// setup and headers.
TEST_F(FormatRoundTrip, AFieldRightBeforeASectionBreakStaysInItsSection) {
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source,
                   "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
                   "\\paperw12240\\paperh15840\\margl1440\\margr1440\\margt1440\\margb1440"
                   "\\sectd{\\header\\pard Header one\\par}"
                   "\\pard Cover page {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}"
                   "\\sect\\sectd\\lndscpsxn\\pgwsxn15840\\pghsxn12240\\marglsxn1800\\margtsxn1000\\titlepg"
                   "{\\header\\pard Header two\\par}{\\headerf\\pard First header two\\par}"
                   "\\pard Second section\\par}",
                   dfRtf));
  const std::string expected = DescribeSections(source);
  ASSERT_EQ(expected.substr(0, 70), "0 pars 0-0 portrait 12240x15840 margins 1440,1440 break 1 title page 0");
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(f.Name);
    const TDocPtr openedOwner{NewHeadlessDoc()};
    TDoc& opened = *openedOwner;
    ASSERT_TRUE(Load(opened, Save(source, f.Format), f.Format));
    EXPECT_EQ(DescribeSections(opened), expected);
  }
}

// The properties the user gives a document and those the program keeps
// of it that every writer stores, one per line.
std::string DescribeProperties(const TDoc& doc) {
  const TDocProps& p = DocInfo(doc).Properties;
  return "title " + Utf8Of(p.Title) + "\nsubject " + Utf8Of(p.Subject) + "\nauthor " + Utf8Of(p.Author) + " / " +
         Utf8Of(DocFiles(doc).Author) + "\nmanager " + Utf8Of(p.Manager) + "\ncompany " + Utf8Of(p.Company) +
         "\ncategory " + Utf8Of(p.Category) + "\nkeywords " + Utf8Of(p.Keywords) + "\ncomments " + Utf8Of(p.Comments) +
         "\nlast saved by " + Utf8Of(p.Auto.LastSavedBy) + " / " + Utf8Of(DocFiles(doc).LastSavedBy) + "\nrevision " +
         std::to_string(p.Auto.Revision) + "\n";
}

// A document with every property the writers store.
void GiveProperties(TDoc& doc) {
  TDocProps& p = DocInfo(doc).Properties;
  p.Title = u"Quarterly report \u00BD";
  p.Subject = u"Sales \u2014 north";
  p.Author = DocFiles(doc).Author = u"Ann Author";
  p.Manager = u"Mia Manager";
  p.Company = u"Example Company";
  p.Category = u"Reports";
  p.Keywords = u"sales, north, \u00DCbersicht";
  p.Comments = u"Draft for the board";
  p.Auto.LastSavedBy = DocFiles(doc).LastSavedBy = u"Bo Editor";
}

TEST_F(FormatRoundTrip, DocumentPropertiesSurviveOpenSaveOpenInEveryWritableFormat) {
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source, "{\\rtf1\\ansi{\\info{\\version7}}\\pard Text\\par}", dfRtf));
  GiveProperties(source);
  EXPECT_EQ(DocInfo(source).Properties.Auto.Revision, 7);
  const std::string expected = DescribeProperties(source);
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(f.Name);
    const TDocPtr openedOwner{NewHeadlessDoc()};
    TDoc& opened = *openedOwner;
    ASSERT_TRUE(Load(opened, Save(source, f.Format), f.Format));
    EXPECT_EQ(DescribeProperties(opened), expected);
    const TDocPtr reopenedOwner{NewHeadlessDoc()};
    TDoc& reopened = *reopenedOwner;
    ASSERT_TRUE(Load(reopened, Save(opened, f.Format), f.Format));
    EXPECT_EQ(DescribeProperties(reopened), expected);
  }
}

// A Word file whose property sets are missing (as older programs write
// them) still gives the texts it keeps among its associated strings.
TEST_F(FormatRoundTrip, WordFilesWithoutPropertySetsGiveTheirAssociatedStrings) {
  const TDocPtr sourceOwner{NewHeadlessDoc()};
  TDoc& source = *sourceOwner;
  ASSERT_TRUE(Load(source, "{\\rtf1\\ansi\\pard Text\\par}", dfRtf));
  GiveProperties(source);
  TWordStorage storage;
  const std::string written = Save(source, dfDoc);
  ASSERT_TRUE(storage.Open(written));
  std::vector<TCompoundStream> streams;
  for (const char* name : {"WordDocument", "1Table", "Data"}) {
    std::string data;
    if (storage.ReadStream(name, data)) streams.push_back({name, data});
  }
  ASSERT_GE(streams.size(), 2u);
  const TDocPtr openedOwner{NewHeadlessDoc()};
  TDoc& opened = *openedOwner;
  ASSERT_TRUE(Load(opened, WriteCompoundFile(streams), dfDoc));
  const TDocProps& p = DocInfo(opened).Properties;
  EXPECT_EQ(p.Title, DocInfo(source).Properties.Title);
  EXPECT_EQ(p.Subject, DocInfo(source).Properties.Subject);
  EXPECT_EQ(p.Keywords, DocInfo(source).Properties.Keywords);
  EXPECT_EQ(p.Comments, DocInfo(source).Properties.Comments);
  EXPECT_EQ(p.Author, u"Ann Author");
  EXPECT_EQ(DocFiles(opened).LastSavedBy, u"Bo Editor");
  // The rest lives only in the property sets.
  EXPECT_EQ(p.Company, u"");
}

// The paragraph formats of the main text as the model's dump (ModelDump.h)
// gives them, each with the paragraph's number and its end: a cell end, a
// row end or a paragraph mark.
std::string MainTextParFormats(TDoc& doc) {
  const std::string dump = DumpModel(doc);
  std::string out;
  int32_t par = 0;
  for (size_t at = 0; at < dump.size() && dump[at] == 'M'; at = dump.find('\n', at) + 1, ++par) {
    const char16_t end = GetParEndChar(*DocCore(doc).GetPar(par));
    const char* kind = end == chCellEnd ? " cell\n" : end == chRowEnd ? " row end\n" : " par\n";
    out += dump.substr(at, dump.find(']', at) + 1 - at) + kind;
  }
  return out;
}

// A table made in a bulleted list (inserted as the Insert Table dialog
// does into an item, or right behind the list, or made of the items):
// its cells are list items where the item was one, its row ends are not,
// and every paragraph keeps its format through a save and an opening in
// each writable format.
TEST_F(FormatRoundTrip, ATableMadeInAListKeepsEveryParagraphsFormat) {
  const char* rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
      "{\\*\\listtable{\\list\\listsimple1{\\listlevel\\levelnfc23\\levelfollow0{\\leveltext\\'01\\u8226 ?;}"
      "\\fi-360\\li720}\\listid200}}{\\*\\listoverridetable{\\listoverride\\listid200\\listoverridecount0\\ls1}}"
      "\\pard Before\\par\\pard\\ls1\\fi-360\\li720\\qc Item one\\par\\pard\\ls1\\fi-360\\li720\\qc Item two\\par"
      "\\pard After\\par}";
  const struct {
    const char* Name;
    int32_t Start, End;  // the paragraphs selected
    bool TextToTable;    // else a table of 2 x 2 inserted
    bool ListCells;
    int32_t RowEnd;  // the first row's end
  } cases[] = {
      {"inserted at the start of the first item", 1, 1, false, true, 3},
      {"inserted right behind the list", 3, 3, false, false, 5},
      {"the items made a table of one column", 1, 2, true, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TDocPtr doc = OpenEditSessionDocument(rtf);
    ASSERT_NE(doc, nullptr);
    const int32_t endOffset = c.End > c.Start ? DocCore(*doc).GetParLength(c.End) - 1 : 0;
    DocSelection(*doc).SetSelection(c.Start, 0, c.End, endOffset, 0);
    DocSelection(*doc).Caret = TCaretPos{MakePos(c.End, endOffset), 0, 0};
    if (c.TextToTable) {
      TTextToTableRequest request{1, 2, 2};
      DocState(*doc).DoDataOperation(ocConvertTextToTable, &request);
    } else {
      TInsertTableRequest request;
      request.Rows = 2;
      request.Columns = 2;
      DocState(*doc).DoDataOperation(ocInsertTable, &request);
    }
    ASSERT_TRUE(DocTables(*doc).IsRowEndPar(c.RowEnd)) << MainTextParFormats(*doc);
    const TParFormat& cell = DocCore(*doc).GetPar(c.Start)->Format;
    EXPECT_EQ(ParFormatGetProp(cell, ppList) != 0, c.ListCells);
    EXPECT_EQ(ParFormatGetProp(cell, ppAlignment), c.ListCells ? 1 : 0);
    EXPECT_TRUE(ParFormatsEqual(DocCore(*doc).GetPar(c.RowEnd)->Format, RowEndParFormat()));
    const std::string expected = MainTextParFormats(*doc);
    for (const TFormatCase& f : kWritableFormats) {
      SCOPED_TRACE(f.Name);
      const TDocPtr reopened{NewHeadlessDoc()};
      ASSERT_TRUE(Load(*reopened, Save(*doc, f.Format), f.Format));
      EXPECT_EQ(MainTextParFormats(*reopened), expected);
      EXPECT_EQ(DocumentText(*reopened), DocumentText(*doc));
    }
  }
}

// The widths of the rows of the table at the paragraph once the layout
// filled them for a text width: per row its left edge, preferred width and
// its kind, and the cells' right edges.
std::string TableWidthsLaidOut(TDoc& doc, int32_t par, int32_t width) {
  std::vector<TTableRow*> rows;
  TTextRange range;
  DocTables(doc).GetTableRows(par, rows, range);
  DocTables(doc).FillRowWidths(rows, width);
  std::string out;
  for (const TTableRow* row : rows) {
    const TRowDefinition& d = row->Def;
    out += std::to_string(d.Left) + " " + std::to_string(d.PreferredWidth) + "/" +
           std::to_string(d.PreferredWidthType) + " |";
    for (int32_t c = 0; c < d.CellCount(); ++c) out += " " + std::to_string(d.Cells[c].RightEdge);
    out += "\n";
  }
  return out;
}

// A document with a table of 2 x 3 inserted with automatic widths, as the
// Insert Table dialog does, between two paragraphs; the table's first row
// ends at paragraph 4.  Its edges are not filled yet, as in a document
// saved without a window.
TDocPtr DocumentWithInsertedTable() {
  TDocPtr doc = OpenEditSessionDocument(
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}\\paperw12240\\margl1440\\margr1440"
      "\\pard Before\\par\\pard After\\par}");
  if (!doc) return doc;
  DocSelection(*doc).SetSelection(1, 0, 1, 0, 0);
  DocSelection(*doc).Caret = TCaretPos{MakePos(1, 0), 0, 0};
  TInsertTableRequest request;
  request.Rows = 2;
  request.Columns = 3;
  DocState(*doc).DoDataOperation(ocInsertTable, &request);
  return doc;
}

// A table with automatic widths takes the whole width the layout has for
// it, its cells sharing it evenly; saved and opened again in each writable
// format it still does, at any width.  RTF left out the preferred width
// (the opened table kept the page's edges at every width), and Word files
// got undefined edges as 0.
TEST_F(FormatRoundTrip, AnInsertedTableKeepsItsAutomaticWidths) {
  {
    const TDocPtr doc = DocumentWithInsertedTable();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(DocTables(*doc).IsRowEndPar(4)) << DumpModel(*doc);
    const TRowDefinition& inserted = DocTables(*doc).GetTableRow(4)->Def;
    EXPECT_EQ(inserted.PreferredWidth, 5000);
    EXPECT_EQ(inserted.PreferredWidthType, PreferredWidthPercent);
  }
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(f.Name);
    // The page's text width, and a narrower one (another page, a column).
    for (const int32_t width : {9360, 6000}) {
      SCOPED_TRACE(width);
      const TDocPtr doc = DocumentWithInsertedTable();
      ASSERT_NE(doc, nullptr);
      const TDocPtr reopened{NewHeadlessDoc()};
      ASSERT_TRUE(Load(*reopened, Save(*doc, f.Format), f.Format));
      ASSERT_TRUE(DocTables(*reopened).IsRowEndPar(4)) << DumpModel(*reopened);
      const std::string expected = TableWidthsLaidOut(*doc, 1, width);
      EXPECT_EQ(expected, width == 9360 ? "0 5000/2 | 3120 6240 9360\n0 5000/2 | 3120 6240 9360\n"
                                        : "0 5000/2 | 2000 4000 6000\n0 5000/2 | 2000 4000 6000\n");
      EXPECT_EQ(TableWidthsLaidOut(*reopened, 1, width), expected);
    }
  }
}

// Another word processor opens the files such a table is written in.
TEST_F(FormatRoundTrip, AnInsertedTableOpensInLibreOfficeInEveryWritableFormat) {
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed: the files are not opened in it";
  for (const TFormatCase& f : kWritableFormats) {
    SCOPED_TRACE(f.Name);
    const TDocPtr doc = DocumentWithInsertedTable();
    ASSERT_NE(doc, nullptr);
    const wordwritertest::TOfficeConversion converted =
        wordwritertest::ConvertInOffice(office, Save(*doc, f.Format), "docx");
    EXPECT_TRUE(converted.Ok) << converted.Error;
  }
}

}  // namespace

}  // namespace formatroundtriptest
