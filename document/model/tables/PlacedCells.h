// What the layout knows of the table cells it placed.  The layout registers
// the answer (SetPlacedCellQuery); until it does, the table queries answer
// from the row records alone.
#pragma once
#include <cstdint>

class TLine;

struct TPlacedCell {
  bool Known = false;               // the line lies in a cell box
  bool MergedContinuation = false;  // that box continues a vertical merge
  int32_t MergeFirstPar = -1;       // the first paragraph of the merge's first cell; -1 unknown
};

using TPlacedCellQuery = TPlacedCell (*)(const TLine& line);
// Nil puts the default back: nothing is known.
void SetPlacedCellQuery(TPlacedCellQuery query);
// The cell box of a placed line as the layout recorded it.
TPlacedCell QueryPlacedCell(const TLine& line);
