/*
 * Answers through a function pointer that is never null, because nil is replaced by a default
 * returning an empty TPlacedCell.
 */
#include "document/model/tables/PlacedCells.h"

#include "foundation/seams/SeamRegistry.h"

namespace {

TPlacedCell NothingKnown(const TLine&) { return {}; }

TPlacedCellQuery Query = &NothingKnown;

}  // namespace

void SetPlacedCellQuery(TPlacedCellQuery query) { Query = query ? query : &NothingKnown; }
KST_SEAM("PlacedCellQuery", [] { return Query == &NothingKnown; });

TPlacedCell QueryPlacedCell(const TLine& line) { return Query(line); }
