// The selection strips of tables: the strip along a cell's left inside
// edge selects the cell (a double click its row, a third click the whole
// table), the strip along the top of a first-row cell selects the column
// and the strip left of a row selects the row (a double click on either
// the table, a third click the whole story); a drag from a strip goes on
// by cells, columns or rows.  Ctrl+click on a strip adds its range to the
// selection, or takes it out when it was selected already.
#include <algorithm>

#include "document/editing/text/TextEditing.h"
#include "document/layout/boxes/Box.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocView.h"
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
  DocTables(doc).GetTableRange(stripPar, table);
  int32_t l0 = 0, r0 = 0, l1 = 0, r1 = 0;
  DocTables(doc).GetCellXBounds(stripPar, l0, r0);
  DocTables(doc).GetCellXBounds(pointerPar, l1, r1);
  TCompoundFragment* cells =
      DocTables(doc).GetColumnCells(table, UndefinedProp, UndefinedProp, std::min(l0, l1), std::max(r0, r1));
  // A drag begun by Ctrl+click keeps what was selected before it.
  if (Press.AddingRange)
    for (const TTextRange& kept : TypingStateOf(doc).KeptRanges) cells->Insert(cells->Count(), kept);
  DocSelection(doc).Selection->Assign(*cells);
  ReleaseFragment(cells);
  DocSelection(doc).SelectionChanged();
  DocView(doc).Repaint();
  GetMainWindowService().MarkUiDirty();
}

namespace {

enum class TStrip { None, Cell, Column, Row };

TStrip StripOf(const TDocHitInfo& hit) {
  if (!hit.Cell) return TStrip::None;
  if (hit.OnCellStrip) return TStrip::Cell;
  if (hit.OnColumnStrip) return TStrip::Column;
  if (hit.OnRowStrip) return TStrip::Row;
  return TStrip::None;
}

}  // namespace

bool TDocForm::StripPress(const TDocHitInfo& hit, TShiftState shift, bool third, bool doubleClick) {
  const TStrip strip = StripOf(hit);
  if (strip == TStrip::None) return false;
  if ((shift & (ssShift | ssCtrl | ssAlt)) == ssCtrl && !doubleClick) return CtrlStripPress(hit, third);
  if (shift & (ssShift | ssCtrl | ssAlt)) return false;
  TDoc& doc = *FDoc;
  const int32_t par = CellPar(hit.Cell);
  const auto wholeTable = [&] {
    TTextRange table;
    DocTables(doc).GetTableRange(par, table);
    TPushedMode blocks(DocCore(doc), mfNoCellBlocks);
    DocSelection(doc).SetSelectionRange(table, 1);
    SelAnchor() = DocSelection(doc).Selection->GetItem(0)->Start;
    PlaceCaretAt(SelAnchor());
  };
  if (strip != TStrip::Cell && doubleClick) {
    wholeTable();
    return true;
  }
  if (strip != TStrip::Cell && third) {
    // A third click on a column or row strip: the whole story.
    DocSelection(doc).SelectAll();
    SelAnchor() = DocSelection(doc).Selection->GetItem(0)->Start;
    PlaceCaretAt(SelAnchor());
    return true;
  }
  uint8_t unit = Press.Unit;
  if (strip == TStrip::Column) {
    SelectTableColumns(par, par);
    unit = suColumns;
  } else if (third) {
    wholeTable();
    return true;
  } else if (doubleClick || strip == TStrip::Row) {
    TTextRange row;
    DocTables(doc).GetRowRange(par, row);
    DocSelection(doc).SetSelectionRange(row, 1);
    unit = suRows;
  } else {
    DocSelection(doc).SetSelectionRange(static_cast<const TCellBox*>(hit.Cell)->CellRange, 1);
    unit = suCells;
  }
  Press.Unit = unit;
  SelAnchor() = DocSelection(doc).Selection->GetItem(0)->Start;
  Press.StripPar = par;
  PlaceCaretAt(SelAnchor());
  Press.Point = TPoint{TPointerPress::Moved, 0};
  Flags |= dfSelecting;
  SetMouseCapture(true);
  return true;
}

bool TDocForm::CtrlStripPress(const TDocHitInfo& hit, bool third) {
  const TStrip strip = StripOf(hit);
  if (strip == TStrip::None) return false;
  TDoc& doc = *FDoc;
  const int32_t par = CellPar(hit.Cell);
  // The strip's range: the whole table for a third click on a cell strip,
  // the column's cells, the cell, the row.
  TCompoundFragment* range = nullptr;
  uint8_t unit = suCells;
  TTextRange r;
  if (strip == TStrip::Cell && third) {
    DocTables(doc).GetTableRange(par, r);
    range = FragmentFromRange(r);
  } else if (strip == TStrip::Column) {
    DocTables(doc).GetTableRange(par, r);
    int32_t left = 0, right = 0;
    DocTables(doc).GetCellXBounds(par, left, right);
    range = DocTables(doc).GetColumnCells(r, UndefinedProp, UndefinedProp, left, right);
    unit = suColumns;
  } else if (strip == TStrip::Row) {
    // The row's cells (its end mark is no cell of its own).
    range = AcquireFragment();
    range->SetCount(0);
    const int32_t last = DocTables(doc).GetRowEndPar(par);
    for (int32_t p = DocTables(doc).GetRowStartPar(par); p <= last; p = DocTables(doc).GetCellEndPar(p) + 1) {
      if (DocTables(doc).IsRowEndPar(p)) break;
      DocTables(doc).GetCellRange(p, r);
      range->Insert(range->Count(), r);
    }
    unit = suRows;
  } else {
    range = FragmentFromRange(static_cast<const TCellBox*>(hit.Cell)->CellRange);
  }
  DocSelection(doc).SplitRangesAtCells(*range);
  // What was selected (by cells) is the base the strip adds to.
  const bool any = DocSelection(doc).HasSelection();
  DocSelection(doc).BeginMultiSelection();
  TCompoundFragment* base = CloneFragment(*DocSelection(doc).Selection);
  if (any) {
    DocSelection(doc).SplitRangesAtCells(*base);
  } else {
    base->SetCount(0);
  }
  const bool selected = any && base->ContainsAll(*range);
  if (selected) {
    // Selected already: Ctrl+click takes it out.
    base->Subtract(*range);
    if (IsCaretFragment(base) || base->Count() == 0) {
      DocSelection(doc).ClearSelection(0);
      PlaceCaretAt(hit.Caret.Pos.Par == HitNone ? static_cast<const TCellBox*>(hit.Cell)->CellRange.Start : hit.Caret);
    } else {
      DocSelection(doc).Selection->Assign(*base);
    }
  } else {
    range->AppendItems(*base);
    DocSelection(doc).Selection->Assign(*range);
  }
  ReleaseFragment(base);
  ReleaseFragment(range);
  if (DocSelection(doc).HasSelection()) {
    DocSelection(doc).ExtendSelectionToCells();
    SelAnchor() = DocSelection(doc).Selection->GetItem(0)->Start;
    PlaceCaretAt(SelAnchor());
  }
  DocSelection(doc).SelectionChanged();
  DocView(doc).Repaint();
  GetMainWindowService().MarkUiDirty();
  Press.StripPar = par;
  if (!selected) {
    // A drag from here adds more cells, columns or rows.
    Press.Unit = unit;
    Press.AddingRange = true;
    Press.Point = TPoint{TPointerPress::Moved, 0};
    Flags |= dfSelecting;
    SetMouseCapture(true);
  }
  return true;
}

bool TDocForm::StripDragStep(const TDocHitInfo& hit) {
  if (Press.Unit != suColumns && Press.Unit != suRows) return false;
  TDoc& doc = *FDoc;
  const int32_t p = hit.Caret.Pos.Par;
  if (Press.StripPar < 0 || Press.StripPar >= DocCore(doc).ParCount() || !DocTables(doc).IsTablePar(Press.StripPar))
    return false;
  if (!DocTables(doc).InSameTable(Press.StripPar, p)) {
    // Out of the table the drag goes on by characters from the far end.
    return false;
  }
  if (Press.Unit == suColumns) {
    SelectTableColumns(Press.StripPar, p);
    return true;
  }
  const int32_t first = std::min(DocTables(doc).GetRowStartPar(Press.StripPar), DocTables(doc).GetRowStartPar(p));
  const int32_t last = std::max(DocTables(doc).GetRowEndPar(Press.StripPar), DocTables(doc).GetRowEndPar(p));
  TTextRange a, b;
  DocTables(doc).GetRowRange(first, a);
  DocTables(doc).GetRowRange(last, b);
  TPushedMode blocks(DocCore(doc), mfNoCellBlocks);
  DocSelection(doc).SetSelection(a.Start.Pos.Par, a.Start.Pos.Offset, b.End.Pos.Par, b.End.Pos.Offset,
                                 Press.AddingRange ? 4 | 1 : 1);
  return true;
}
