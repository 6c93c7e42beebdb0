#include "document/layout/boxes/PlacedCellQuery.h"

#include "document/layout/boxes/Box.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/TableRow.h"
#include "document/model/text/Line.h"

TPlacedCell PlacedCellOfLine(const TLine& line) {
  TPlacedCell placed;
  if (!line.Box) return placed;
  TBox* box = static_cast<TBox*>(line.Box)->GetCellBox();
  if (!box || box->Kind != bkCell) return placed;
  placed.Known = true;
  if (!(box->Flags & bfMergedCont) || !box->Parent) return placed;
  placed.MergedContinuation = true;
  // The continuation was linked to the cell box above it: the nearest cell
  // box before it in its table box at the same right edge, which is the
  // merge's first cell (on a later page, the box that continues it there).
  const TCellBox& cell = static_cast<const TCellBox&>(*box);
  const TTableCell* entry = cell.Entry();
  if (!entry) return placed;
  const TBox& table = *box->Parent;
  int i = table.ChildCount() - 1;
  while (i >= 0 && table.Child(i) != box) --i;
  for (--i; i >= 0; --i) {
    const TBox& child = *table.Child(i);
    if (child.Kind != bkCell || (child.Flags & (bfRowEnd | bfMergedCont))) continue;
    const TCellBox& above = static_cast<const TCellBox&>(child);
    const TTableCell* first = above.Entry();
    if (first && NearlyEqualTwips(first->RightEdge, entry->RightEdge)) {
      placed.MergeFirstPar = above.CellRange.Start.Pos.Par;
      break;
    }
  }
  return placed;
}

void InstallPlacedCellQuery() { SetPlacedCellQuery(&PlacedCellOfLine); }
