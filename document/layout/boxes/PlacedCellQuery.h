// The table queries of the model learn from the layout which cell box holds
// a placed line: whether it continues a vertical merge, and the merge's
// first cell.
#pragma once

#include "document/model/tables/PlacedCells.h"

// The cell box of the line as the layout placed it; nothing known for a
// line outside cells or not placed.
TPlacedCell PlacedCellOfLine(const TLine& line);
// Registers PlacedCellOfLine with the model.
void InstallPlacedCellQuery();
