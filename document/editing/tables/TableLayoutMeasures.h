// What the table operations read from the page layout: the table laid out
// up to its end, and the heights of its laid-out cells.
#pragma once
#include <cstdint>

class TDoc;

// Builds pages until the table of the paragraph is placed to its last row
// end (or the text ends).  False when it is still not placed.
bool LayOutTableToEnd(TDoc& doc, int32_t tablePar);

// The height, twips, of the cell box that holds the first line of a
// paragraph; -1 when the paragraph is not placed in a cell.
int32_t PlacedCellBoxHeight(TDoc& doc, int32_t par);
