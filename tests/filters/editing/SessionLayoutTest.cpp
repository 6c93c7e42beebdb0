// The pages that long editing sessions leave: after every edit, undo and
// redo the pages list only the lines of the document's paragraphs, in the
// order of the text, so that the layout of the next pages starts where
// the text on the pages before them ends.  Documents go through the open
// pipeline as a session's do.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/tables/TableOperations.h"
#include "document/layout/boxes/Box.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/TableRow.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "tests/support/EditSession.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"

namespace {

class SessionLayoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFilterReaders();
    InstallTableEditor();
    CreateServiceBitmap(1200, 900);
  }
  void TearDown() override {
    SetTableEditor(nullptr);
    FreeServiceBitmap();
  }
  // As at the program's start-up: paragraphs tell shapes where they stand,
  // so that the layout places floating ones.
  TModelObjectServicesScope ModelServices;

  // A described document written as RTF and opened as a session opens it.
  static TDocPtr Open(const std::string& description) {
    TTestDoc source(description);
    return OpenEditSessionDocument(EditSessionRtf(source.Doc()));
  }

  TFontManager Fonts;
  TScopedSeam<TDocViewService> View{SetDocViewService, GetDocViewService, &LayoutViewService()};
};

// The paragraphs whose main-text lines the pages show, in the order they
// show them (a paragraph once for each of its lines).
std::vector<int32_t> ShownParagraphs(TDoc& doc) {
  std::vector<int32_t> shown;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    TList* lines = GetPage(doc, k)->GetLines(AreaBit(akMain));
    for (int i = 0; i < lines->Count(); ++i) shown.push_back(static_cast<TLine*>(lines->Items(i))->Par->GetIndex());
    ReleaseList(lines);
  }
  return shown;
}

// Sorting and moving paragraphs, and their undo and redo, lay the pages
// out again from the first paragraph they move: the pages never show the
// paragraphs in their old order (the next page would begin after the
// wrong paragraph and place one a second time).
TEST_F(SessionLayoutTest, SortedAndMovedParagraphsAreShownInTheirNewOrder) {
  TDocPtr doc = Open("cherry\nbanana\napple\ndate");
  ASSERT_NE(doc, nullptr);
  const std::vector<int32_t> inOrder{0, 1, 2, 3};
  ASSERT_EQ(ShownParagraphs(*doc), inOrder);
  int32_t first = 0, last = 2;
  uint8_t order = 0;
  DocState(*doc).DoOperation(ocSortParagraphs, &first, &last, &order, nullptr, nullptr);
  ASSERT_EQ(DocCore(*doc).GetParChar(0, 0), u'a');
  EXPECT_EQ(ShownParagraphs(*doc), inOrder);
  DocUndo(*doc).Undo();
  ASSERT_EQ(DocCore(*doc).GetParChar(0, 0), u'c');
  EXPECT_EQ(ShownParagraphs(*doc), inOrder);
  DocUndo(*doc).Redo();
  ASSERT_EQ(DocCore(*doc).GetParChar(0, 0), u'a');
  EXPECT_EQ(ShownParagraphs(*doc), inOrder);
  // The last paragraph moved to the front.
  DocText(*doc).MovePars(3, 3, 0);
  ASSERT_EQ(DocCore(*doc).GetParChar(0, 0), u'd');
  DocState(*doc).ApplyPostActions();
  EXPECT_EQ(ShownParagraphs(*doc), inOrder);
  EXPECT_TRUE(CheckDocumentModel(*doc).Sound()) << CheckDocumentModel(*doc).Describe();
}

// The main-text lines whose boxes reach outside their page, and all of
// them.
std::pair<int, int> LinesOutsideThePage(TDoc& doc) {
  int outside = 0, all = 0;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    TPage& page = *GetPage(doc, k);
    TList* lines = page.GetLines(AreaBit(akMain));
    for (int i = 0; i < lines->Count(); ++i) {
      const TBox& box = *static_cast<const TBox*>(static_cast<TLine*>(lines->Items(i))->Box);
      const TPoint origin = box.GetOriginTwips(TPoint{}, nullptr);
      ++all;
      if (origin.X < 0 || origin.X + box.Width() > page.Width()) ++outside;
    }
    ReleaseList(lines);
  }
  return {outside, all};
}

// A web page of nested layout tables (nested-tables.html) that another word
// processor saved as RTF and DOCX (soffice --headless --infilter="HTML
// (StarWriter)" --convert-to rtf, and --convert-to docx): its centred
// tables are relative, written as edges of up to 65535 twips in the RTF.
// Every line of the text stands on the page.
TEST_F(SessionLayoutTest, NestedWebPageTablesKeepTheirTextOnThePage) {
  for (const char* name : {"nested-tables-lo.rtf", "nested-tables-lo.docx"}) {
    SCOPED_TRACE(name);
    TDocPtr doc = OpenEditSessionDocument({}, SourceDir() + "/tests/data/editing/" + name);
    ASSERT_NE(doc, nullptr);
    const auto [outside, all] = LinesOutsideThePage(*doc);
    EXPECT_GT(all, 60);
    EXPECT_EQ(outside, 0);
  }
}

// A DOCX of two centred tables (written by hand, percent-tables.docx): the
// first 100 percent of the text width, the second 113 percent with an
// indent of -900 twips that a centred table does not use.  Both run over
// several pages; on each, a table keeps its width and stays centred on the
// text column, the wider one reaching past both margins by the same amount
// (as another word processor shows it).
TEST_F(SessionLayoutTest, CentredPercentTablesKeepTheirWidthOnEveryPage) {
  TDocPtr doc = OpenEditSessionDocument({}, SourceDir() + "/tests/data/editing/percent-tables.docx");
  ASSERT_NE(doc, nullptr);
  const TSection& section = *DocSections(*doc).GetSectionOfPar(0);
  const int32_t left = section.PageParams.LeftMargin;
  const int32_t text = section.PageParams.PageWidth - left - section.PageParams.RightMargin;
  ASSERT_EQ(text, 9072);
  // Per table and page: the leftmost and rightmost extent of its lines.
  struct TExtent {
    int32_t Left = INT32_MAX, Right = INT32_MIN;
  };
  std::map<std::pair<char, int32_t>, TExtent> extents;
  for (int32_t k = 0; k < GetPageCount(*doc); ++k) {
    TPage& page = *GetPage(*doc, k);
    TList* lines = page.GetLines(AreaBit(akMain));
    for (int i = 0; i < lines->Count(); ++i) {
      TLine* line = static_cast<TLine*>(lines->Items(i));
      if (!DocTables(*doc).IsTablePar(line->Par->GetIndex())) continue;
      // A cell's paragraph names its table ("T1R0C0 ..."); row ends do not.
      const TParText par(*line->Par);
      if (par.Text[0] != u'T') continue;
      const char table = static_cast<char>(par.Text[1]);
      const TBox& box = *static_cast<const TBox*>(line->Box);
      const TPoint origin = box.GetOriginTwips(TPoint{}, nullptr);
      TExtent& e = extents[{table, k}];
      e.Left = std::min(e.Left, origin.X);
      e.Right = std::max(e.Right, origin.X + box.Width());
    }
    ReleaseList(lines);
  }
  ASSERT_FALSE(extents.empty());
  std::set<char> seen;
  for (const auto& [key, e] : extents) {
    const auto [table, page] = key;
    SCOPED_TRACE(std::string("table ") + table + " page " + std::to_string(page + 1));
    seen.insert(table);
    const int32_t width = table == '1' ? text : text * 113 / 100;
    const int32_t overhang = (width - text) / 2;
    // The lines lie inside their cells: within a cell margin or two of the
    // table's edges.
    EXPECT_NEAR(e.Left, left - overhang, 250);
    EXPECT_NEAR(e.Right, left + text + overhang, 250);
    EXPECT_NEAR((e.Left + e.Right) / 2, left + text / 2, 40) << "centred on the text column";
  }
  EXPECT_EQ(seen.size(), 2u);
}

// Undoing or redoing new row definitions lays the pages out again from the
// page where the rows' table begins, wherever the rows' paragraphs stood
// when the table was last laid out (where the search for them starts);
// rows that are no longer in the document lay out every page.
TEST_F(SessionLayoutTest, NewRowDefinitionsAreLaidOutAgainFromTheirTablesFirstPage) {
  TDocPtr doc = OpenEditSessionDocument({}, SourceDir() + "/tests/data/editing/percent-tables.docx");
  ASSERT_NE(doc, nullptr);
  // The row ends of the second table (of three rows, each over pages).
  const int32_t firstTable = [&] {
    for (int32_t p = 0; p < DocCore(*doc).ParCount(); ++p)
      if (DocTables(*doc).IsTablePar(p)) return DocTables(*doc).GetTableStartPar(p);
    return -1;
  }();
  ASSERT_GE(firstTable, 0);
  std::vector<int32_t> rowEnds;
  for (int32_t p = DocTables(*doc).GetTableEndPar(firstTable) + 1; p < DocCore(*doc).ParCount(); ++p)
    if (DocTables(*doc).IsRowEndPar(p) && (rowEnds.empty() || DocTables(*doc).InSameTable(p, rowEnds[0])))
      rowEnds.push_back(p);
  ASSERT_EQ(rowEnds.size(), 3u);
  const int32_t secondTable = DocTables(*doc).GetTableStartPar(rowEnds[0]);
  auto dirtyFrom = [&](auto mark) {
    DocState(*doc).GetPostActions().FirstPage = NoPostPage;
    mark();
    return DocState(*doc).GetPostActions().FirstPage;
  };
  const int32_t tablePage = dirtyFrom([&] { DocState(*doc).MarkPageDirty(secondTable); });
  const int32_t everyPage = dirtyFrom([&] { DocState(*doc).MarkPageDirty(0); });
  ASSERT_GT(tablePage, everyPage);

  std::vector<TTableRow*> rows{DocTables(*doc).GetTableRow(rowEnds[2]), DocTables(*doc).GetTableRow(rowEnds[1])};
  std::vector<TRowDefinition> defs{rows[0]->Def, rows[1]->Def};
  defs[0].Height = 777;
  defs[1].Height = 888;
  TFormatRowsOperation record(*doc);
  ASSERT_TRUE(record.Swap.Capture(rows, defs));
  record.Swap.Exchange(DocTables(*doc));
  EXPECT_EQ(dirtyFrom([&] { record.Undo(); }), tablePage) << "as laid out";
  for (const int32_t stale : {0, firstTable, rowEnds[0], DocCore(*doc).ParCount() - 1, INT32_MAX}) {
    for (TTableRow* row : rows) row->RowRange.End.Pos.Par = stale;
    EXPECT_EQ(dirtyFrom([&] { record.Undo(); }), tablePage) << stale;
  }

  TTableRow* loose = DocTables(*doc).NewTableRow();
  TRowDefinition looseDef = loose->Def;
  looseDef.Height = 500;
  TFormatRowsOperation gone(*doc);
  ASSERT_TRUE(gone.Swap.Capture({loose}, {looseDef}));
  EXPECT_EQ(dirtyFrom([&] { gone.Undo(); }), everyPage);
}

}  // namespace
