// A table's handles and insertion marks in the running program: the resize
// handle scales the table's widths, an insertion mark beside the table adds
// a row or a column; each is one undo step and the saved file keeps it.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "document/layout/boxes/Box.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/TableRow.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestInput.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/TestSupport.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

// The rows of the document's first table, top to bottom.
std::vector<TTableRow*> Rows(TDoc& doc) {
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p)
    if (DocTables(doc).IsTablePar(p)) {
      std::vector<TTableRow*> rows;
      TTextRange range;
      DocTables(doc).GetTableRows(p, rows, range);
      return rows;
    }
  return {};
}

int32_t LastEdge(TDoc& doc) {
  const std::vector<TTableRow*> rows = Rows(doc);
  if (rows.empty()) return -1;
  const TRowDefinition& d = rows.front()->Def;
  return d.CellCount() > 0 ? d.Cells[d.CellCount() - 1].RightEdge : -1;
}

// The pointer over the table's first cell, then at a client point; the
// hit there.
TDocHitInfo HoverAt(TKdrSession& kdr, TDocForm& form, TPoint overTable, TPoint at) {
  SimulateMouseMove(&form, overTable.X, overTable.Y);
  SimulateMouseMove(&form, at.X, at.Y);
  kdr.Idle();
  TDocHitInfo hit;
  form.HitTest(at.X, at.Y, hit);
  return hit;
}

// The first client point of the document area whose hit passes the test
// (the pointer over the table before each look); x -1 when none.
TPoint Find(TKdrSession& kdr, TDocForm& form, TPoint overTable, const std::function<bool(const TDocHitInfo&)>& test) {
  SimulateMouseMove(&form, overTable.X, overTable.Y);
  TDocHitInfo hit;
  for (int32_t y = form.Areas.Doc.Top; y < form.Areas.Doc.Bottom; ++y)
    for (int32_t x = form.Areas.Doc.Left; x < form.Areas.Doc.Right; ++x) {
      form.HitTest(x, y, hit);
      if (!test(hit)) continue;
      HoverAt(kdr, form, overTable, {x, y});
      return TPoint{x, y};
    }
  return TPoint{-1, -1};
}

TEST(TableHandles, TheResizeHandleAndTheInsertionMarksChangeTheSavedTable) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/table.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Above\\par"
                 "\\trowd\\cellx2000\\cellx5000\\intbl One\\cell Two\\cell\\row"
                 "\\trowd\\cellx2000\\cellx5000\\intbl Three\\cell Four\\cell\\row Below\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(LastEdge(doc), 5000);
    TDocHitInfo hit;
    TPoint cell{-1, -1};
    for (int32_t y = form.Areas.Doc.Top; y < form.Areas.Doc.Bottom && cell.X < 0; y += 2)
      for (int32_t x = form.Areas.Doc.Left; x < form.Areas.Doc.Right && cell.X < 0; x += 2) {
        form.HitTest(x, y, hit);
        if (hit.Table && hit.Cell && !hit.BorderKind && !hit.OnCellStrip) cell = TPoint{x, y};
      }
    ASSERT_GE(cell.X, 0);
    // The resize handle, half an inch to the right.
    const TPoint handle = Find(kdr, form, cell, [](const TDocHitInfo& h) { return h.OnTableResizeHandle; });
    ASSERT_GE(handle.X, 0);
    EXPECT_EQ(DocView(doc).GetGeometry().TableUnderMouse >= 0, true);
    const TPoint to{handle.X + DocView(doc).TwipsToPixelsX(720), handle.Y};
    SimulateMouseDown(&form, TMouseButton::mbLeft, handle.X, handle.Y);
    for (int i = 1; i <= 4; ++i) SimulateMouseMove(&form, handle.X + (to.X - handle.X) * i / 4, handle.Y, ssLeft);
    SimulateMouseUp(&form, TMouseButton::mbLeft, to.X, to.Y);
    kdr.Idle();
    const int32_t edge = LastEdge(doc);
    EXPECT_NEAR(edge, 5720, 60);
    EXPECT_NEAR(Rows(doc).front()->Def.Cells[0].RightEdge * 5000.0 / edge, 2000, 20);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(LastEdge(doc), 5000);
    kdr.Key('Y', ssCtrl);
    EXPECT_EQ(LastEdge(doc), edge);
    // A mark left of the table between the rows adds a row; one above it
    // at the edge between the columns adds a column.
    const TPoint rowMark = Find(kdr, form, cell, [](const TDocHitInfo& h) {
      return h.InsertMark.Kind == 1 && !h.InsertMark.Above && h.InsertMark.Row;
    });
    ASSERT_GE(rowMark.X, 0);
    EXPECT_EQ(DocView(doc).GetGeometry().InsertHoverKind, 1);
    SimulateClick(&form, rowMark.X, rowMark.Y);
    kdr.Idle();
    ASSERT_EQ(Rows(doc).size(), 3u);
    const TPoint columnMark = Find(kdr, form, cell, [&](const TDocHitInfo& h) {
      return h.InsertMark.Kind == 2 && h.InsertMark.EdgeTwips == Rows(doc).front()->Def.Cells[0].RightEdge;
    });
    ASSERT_GE(columnMark.X, 0);
    SimulateClick(&form, columnMark.X, columnMark.Y);
    kdr.Idle();
    for (TTableRow* row : Rows(doc)) EXPECT_EQ(row->Def.CellCount(), 3);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(Rows(doc).front()->Def.CellCount(), 2);
    kdr.Key('Y', ssCtrl);
    SaveAndRead(kdr, doc);
    std::ofstream(tmp.Path("noted.txt")) << edge;
  }));
  // Reopened: three rows of three cells, the table as wide as dragged.
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    int32_t edge = 0;
    std::ifstream(tmp.Path("noted.txt")) >> edge;
    const std::vector<TTableRow*> rows = Rows(doc);
    ASSERT_EQ(rows.size(), 3u);
    for (TTableRow* row : rows) EXPECT_EQ(row->Def.CellCount(), 3);
    EXPECT_NE(edge, 5000);
    EXPECT_GE(LastEdge(doc), edge);
  }));
}

// A centred table moved by its move handle: it goes the pointer's way
// from where it was seen (not from its stored left edge) and the file
// keeps it there; the pointer leaving the window takes the handles away.
TEST(TableHandles, ACentredTableMovesFromWhereItStandsAndItsHandlesGoWithThePointer) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/centred.rtf");
  WriteFileBytes(path,
                 "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 Above\\par"
                 "\\trowd\\trqc\\cellx1500\\cellx3000\\intbl One\\cell Two\\cell\\row"
                 "\\trowd\\trqc\\cellx1500\\cellx3000\\intbl Three\\cell Four\\cell\\row Below\\par}");
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    TDoc& doc = *kdr.ActiveDoc();
    TDocForm& form = *kdr.ActiveWindow();
    ASSERT_EQ(Rows(doc).front()->Def.Alignment, 1);
    TDocHitInfo hit;
    TPoint cell{-1, -1};
    for (int32_t y = form.Areas.Doc.Top; y < form.Areas.Doc.Bottom && cell.X < 0; y += 2)
      for (int32_t x = form.Areas.Doc.Left; x < form.Areas.Doc.Right && cell.X < 0; x += 2) {
        form.HitTest(x, y, hit);
        if (hit.Table && hit.Cell && !hit.BorderKind && !hit.OnCellStrip) cell = TPoint{x, y};
      }
    ASSERT_GE(cell.X, 0);
    const TPoint handle = Find(kdr, form, cell, [](const TDocHitInfo& h) { return h.OnTableMoveHandle; });
    ASSERT_GE(handle.X, 0);
    ASSERT_GE(DocView(doc).GetGeometry().TableUnderMouse, 0);
    // Leaving the window: no handles; back over the table: there again.
    SimulateMouseLeave(&form);
    kdr.Idle();
    EXPECT_EQ(DocView(doc).GetGeometry().TableUnderMouse, -1);
    HoverAt(kdr, form, cell, handle);
    ASSERT_GE(DocView(doc).GetGeometry().TableUnderMouse, 0);
    // Where the centred table stands: its first cell's left edge, twips
    // from the table's stored left edge of 0 (the left margin).
    const int32_t before = hit.Cell->GetDocPixelOrigin().X;
    // Half an inch to the right.
    const TPoint to{handle.X + DocView(doc).TwipsToPixelsX(720), handle.Y};
    SimulateMouseDown(&form, TMouseButton::mbLeft, handle.X, handle.Y);
    for (int i = 1; i <= 4; ++i) SimulateMouseMove(&form, handle.X + (to.X - handle.X) * i / 4, handle.Y, ssLeft);
    SimulateMouseUp(&form, TMouseButton::mbLeft, to.X, to.Y);
    kdr.Idle();
    const TRowDefinition& d = Rows(doc).front()->Def;
    EXPECT_EQ(d.Alignment, 0);
    // Centred, the 3000-twip table stood well right of the margin; it is
    // now half an inch further, not back at the margin.
    EXPECT_GT(d.Left, 1500);
    // (Each run is a program of its own: the value goes by a file.)
    std::ofstream(tmp.Path("left.txt")) << d.Left;
    TDocHitInfo after;
    form.HitTest(cell.X + DocView(doc).TwipsToPixelsX(720), cell.Y, after);
    ASSERT_NE(after.Cell, nullptr);
    EXPECT_NEAR(after.Cell->GetDocPixelOrigin().X - before, DocView(doc).TwipsToPixelsX(720), 4);
    kdr.Key('Z', ssCtrl);
    EXPECT_EQ(Rows(doc).front()->Def.Alignment, 1);
    kdr.Key('Y', ssCtrl);
    SaveAndRead(kdr, doc);
  }));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    int32_t seenLeft = 0;
    std::ifstream(tmp.Path("left.txt")) >> seenLeft;
    const TRowDefinition& d = Rows(*kdr.ActiveDoc()).front()->Def;
    EXPECT_EQ(d.Alignment, 0);
    EXPECT_GT(seenLeft, 1500);
    EXPECT_NEAR(d.Left, seenLeft, 20);
  }));
}

}  // namespace
