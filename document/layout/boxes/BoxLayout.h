// The box layout: places a range of paragraphs into a box of a page tree (a
// column's main-text area, a header or footer area, a table cell).  It
// breaks paragraphs into lines when needed, puts the lines into line boxes,
// builds a table box with cell boxes row by row for table paragraphs, and
// stops when the box cannot grow further.  It applies paragraph spacing,
// keep-with-next chains, keep-lines-together, widow and orphan control,
// page, column and section breaks, heading rows repeated on later pages
// and rows that may not break across pages.
#pragma once
#include <cstdint>
#include <vector>

#include "document/model/text/TextPositions.h"

class TBox;
class TCompoundFragment;
class TTableBox;
class TTableRow;

// Result flags of LayoutBox and FillLineBox.
constexpr uint32_t lrNothingPlaced = 0x01;
constexpr uint32_t lrRetry = 0x02;
constexpr uint32_t lrUsedUp = 0x04;
constexpr uint32_t lrBoxFull = 0x08;
constexpr uint32_t lrPageBreak = 0x10;
constexpr uint32_t lrColumnBreak = 0x20;
constexpr uint32_t lrSectionBreak = 0x40;
constexpr uint32_t lrBreaks = lrPageBreak | lrColumnBreak | lrSectionBreak;

// Lays out the range into the box; the range's start moves past what was
// placed.
uint32_t LayoutBox(TBox& box, TTextRange& range);
// Places the lines of the range's first paragraph into a line box.
uint32_t FillLineBox(TBox& lineBox, TTextRange& range);

// The borders of a table's rows as the layout resolves them, twips: for
// every cell the widths of the vertical edges at its left and right (edges
// of all rows within 3 twips are one edge, as wide as its widest border),
// its own top and bottom (0 inside a vertical merge, except the merge's
// last cell, which takes the bottom of the merge's first), and for every
// row the shared border heights above and below it.
struct TResolvedRow {
  std::vector<int32_t> Left, Right, Top, Bottom;
  int32_t Above = 0;
  int32_t Below = 0;
};
// Prepares the rows' cell edges for the width and resolves their borders.
std::vector<TResolvedRow> ResolveTableBorders(int32_t width, const std::vector<TTableRow*>& rows);
// Aligns the table's cells horizontally and sets its outline.
void PositionTable(TTableBox& table);
// The portion of the table where it begins (the table box itself when it
// begins there), on any page; null when none is laid out.
TTableBox* FirstTablePortion(TTableBox& table);

// Lays the page's pending notes of the area kind (footnotes or endnotes)
// out in the column's area of that kind, after the room for the separator
// line: lrUsedUp when all were placed (or none pend), lrBoxFull when some
// were, lrNothingPlaced when none could be.
uint32_t LayoutPendingNotes(TBox& column, uint8_t areaKind);
bool HasPendingNotes(const TCompoundFragment* pending);

// The depth of the layout's state stack: 0 outside a layout.  The layout
// keeps its state in the module: it runs on the main thread only.
int32_t LayoutStateDepth();
// Forgets what a layout that ended abnormally (by an exception) left on
// the stack; the entry points of pagination call it first.
void ResetLayoutState();
