// The selection strips of tables: the strip along a cell's left inside
// edge selects the cell (a double click its row, a third click the whole
// table), the strip along the top of a first-row cell selects the column
// (a double or third click the table); a drag from a strip goes on by
// cells or by columns.
#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/model/doc/Document.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/seams/MainWindowService.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

int32_t CellPar(const TBox* cell) { return static_cast<const TCellBox*>(cell)->CellRange.Start.Pos.Par; }

}  // namespace

void TDocForm::SelectTableColumns(int32_t stripPar, int32_t pointerPar) {
  TDoc& doc = *FDoc;
  TTextRange table;
  doc.GetTableRange(stripPar, table);
  int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
  doc.GetCellXBounds(stripPar, l0, r0);
  doc.GetCellXBounds(pointerPar, l1, r1);
  TCompoundFragment* cells =
      doc.GetColumnCells(table, UndefinedProp, UndefinedProp, std::min(l0, l1), std::max(r0, r1));
  doc.Selection->Assign(*cells);
  ReleaseFragment(cells);
  doc.SelectionChanged();
  doc.Repaint();
  GetMainWindowService().MarkUiDirty();
}

bool TDocForm::StripPress(const TDocHitInfo& hit, TShiftState shift, bool third, bool doubleClick) {
  const bool cellStrip = hit.OnCellStrip, columnStrip = hit.OnColumnStrip && !cellStrip;
  if (!(cellStrip || columnStrip) || !hit.Cell || (shift & (ssShift | ssCtrl | ssAlt))) return false;
  TDoc& doc = *FDoc;
  const int32_t par = CellPar(hit.Cell);
  const auto wholeTable = [&] {
    TTextRange table;
    doc.GetTableRange(par, table);
    TPushedMode blocks(doc, mfNoCellBlocks);
    doc.SetSelectionRange(table, 1);
    SelectionAnchor = doc.Selection->GetItem(0)->Start;
    PlaceCaretAt(SelectionAnchor);
  };
  if (columnStrip && (third || doubleClick)) {
    wholeTable();
    return true;
  }
  uint8_t unit = SelectionUnit;
  if (columnStrip) {
    SelectTableColumns(par, par);
    unit = suColumns;
  } else if (third) {
    wholeTable();
    return true;
  } else if (doubleClick) {
    TTextRange row;
    doc.GetRowRange(par, row);
    doc.SetSelectionRange(row, 1);
    unit = suRows;
  } else {
    doc.SetSelectionRange(static_cast<const TCellBox*>(hit.Cell)->CellRange, 1);
    unit = suCells;
  }
  SelectionUnit = unit;
  SelectionAnchor = doc.Selection->GetItem(0)->Start;
  StripPar = par;
  PlaceCaretAt(SelectionAnchor);
  PressPoint = TPoint{static_cast<int32_t>(0x80000000), 0};
  Flags |= dfSelecting;
  SetMouseCapture(true);
  return true;
}

bool TDocForm::StripDragStep(const TDocHitInfo& hit) {
  if (SelectionUnit != suColumns && SelectionUnit != suRows) return false;
  TDoc& doc = *FDoc;
  const int32_t p = hit.Caret.Pos.Par;
  if (StripPar < 0 || StripPar >= doc.ParCount() || !doc.IsTablePar(StripPar)) return false;
  if (!doc.InSameTable(StripPar, p)) {
    // Out of the table the drag goes on by characters from the far end.
    return false;
  }
  if (SelectionUnit == suColumns) {
    SelectTableColumns(StripPar, p);
    return true;
  }
  const int32_t first = std::min(doc.GetRowStartPar(StripPar), doc.GetRowStartPar(p));
  const int32_t last = std::max(doc.GetRowEndPar(StripPar), doc.GetRowEndPar(p));
  TTextRange a, b;
  doc.GetRowRange(first, a);
  doc.GetRowRange(last, b);
  TPushedMode blocks(doc, mfNoCellBlocks);
  doc.SetSelection(a.Start.Pos.Par, a.Start.Pos.Offset, b.End.Pos.Par, b.End.Pos.Offset, 1);
  return true;
}
