// What the rulers compute without a window: the scale of a unit at a zoom,
// the snapshot of what a ruler shows and when two snapshots draw the same
// picture, and the values a drag gives for a mouse position (margins,
// indent markers, tab stops, column gaps).  All lengths are twips unless a
// name says pixels.
#pragma once
#include <cstdint>
#include <functional>

#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/TextPositions.h"
#include "platform/base/Types.h"

class TTabTable;

// ---- Scale

struct TRulerScale {
  int32_t Major = 100;  // hundredths of the unit between labelled ticks
  int32_t MajorPx = 0;  // its length in pixels
  int32_t Subdivisions = 1;
  int32_t SubPx = 0;  // one subdivision, pixels (may be fractional: rounded down)
};

// Hundredths of a unit (muCentimeters ... muMillimeters) in twips.
int32_t UnitHundredthsToTwips(uint8_t unit, int32_t hundredths);
// The scale of the unit for a twips-to-pixels conversion: the major interval
// doubles until it is long enough for a label, the subdivisions halve
// while they are too close together.
TRulerScale ComputeRulerScale(uint8_t unit, const std::function<int32_t(int32_t)>& twipsToPixels);
// Half a subdivision of the unit's table row, twips (90 for inches).
double HalfSubdivisionTwips(uint8_t unit);

// ---- Snapshot

// The caret cell of a table row: up to 64 boundaries (start and end of the
// space between the cells' contents) and the caret cell's content offsets.
constexpr int MaxCellBoundaries = 64;

struct TRulerSnapshot {
  TParFormat SelectionFormat{};
  TParFormat ParagraphFormat{};
  TPageParams Page{};
  TCaretPos Caret{};
  TRect PageRect{};
  int32_t Zoom = 0;
  TPoint Scroll{};
  TRect DocArea{};
  int32_t DefaultTab = 720;
  uint8_t Unit = 0;
  uint8_t PrintPreview = 0;
  uint8_t WhiteSpaceHidden = 0;
  uint8_t Draft = 0;
  TSectionProps Section{};
  int32_t CaretColumn = -1;
  // 0 none, 1 a header, 2 a footer is being edited.
  uint8_t HeaderFooter = 0;
  uint8_t AtRowEnd = 0;
  int32_t CellCount = 0;
  int32_t Cells[MaxCellBoundaries][2] = {};
  int32_t CellLeft = 0, CellRight = 0;
  // The draft views' side margin and text width.
  int32_t DraftMargin = 0, DraftTextWidth = 0;
};

// The snapshots draw the same picture on a ruler of that orientation.
bool RulerSnapshotsEqual(const TRulerSnapshot& a, const TRulerSnapshot& b, bool vertical);

// ---- Drags

constexpr uint8_t rmLeft = 0, rmRight = 1, rmTop = 2, rmBottom = 3;
// The least text between the margins, and the share of the page height a
// header or footer distance may take.
constexpr int32_t MinTextBetweenMargins = 180;
constexpr int32_t HeaderFooterPercent = 40;

// The margin value for a boundary distancePx pixels from its page edge:
// without a pixel offset the distance itself, otherwise the start value
// moved by the mouse's movement; snapped (Alt places it exactly).
int32_t MarginDragValue(int32_t distancePx, int32_t pixelOffset, int32_t start,
                        const std::function<int32_t(int32_t)>& pixelsToTwips);
// A margin kept within the page: 180 twips of text stay between the
// margins, a header or footer distance stays within 40 % of the page
// height (headerFooterDistance true).
int32_t ClampMargin(uint8_t which, int32_t value, const TPageParams& p, bool headerFooterDistance);

constexpr uint8_t imFirstLine = 0, imHanging = 1, imLeftBox = 2, imRight = 3;
struct TIndents {
  int32_t First = 0, Left = 0, Right = 0;
  bool operator==(const TIndents&) const = default;
};
// The indents while a marker is dragged: x is the mouse in twips from the
// left edge of the space the indents measure from (the column, or the
// cell's content inside a table), xRight the same for the right marker and
// columnWidth that space's width; values stay between minus the margin and
// that width.
TIndents DragIndent(uint8_t marker, const TIndents& start, int32_t x, int32_t xRight, int32_t columnWidth,
                    int32_t leftMargin, int32_t rightMargin);

// A tab stop dragged to x (twips from the column's left edge); inRegion
// false when the mouse left the ruler's tab region.  Gives the new position,
// or false when the stop would be removed there.  A place taken by another
// stop keeps the previous position.
bool DragTabStop(const TTabTable& table, int index, int32_t x, bool inRegion, int32_t start, int32_t& position);

// A column drag: the columns i and i + 1 as they were and as they become.
struct TColumnDrag {
  int32_t Index = 0;
  bool RightEdge = false;  // the left border of column i + 1
  int32_t Left = 0;        // column i's left, twips from the text area
  int32_t Width = 0, Spacing = 0, NextWidth = 0;
  int32_t NewWidth = 0, NewSpacing = 0, NewNextWidth = 0;
};
// The common spacing of equal columns whose dragged edge lies nearest to x:
// a multiple of half a subdivision of the unit.
int32_t EqualColumnSpacing(const TSectionProps& props, int32_t textWidth, const TColumnDrag& d, int32_t x, double step);
// Unequal columns: an edge of the gap moves, the far borders stay; the
// spacing stays within 4/5 of the space it takes from.
void DragColumnEdge(TColumnDrag& d, int32_t x);
// Unequal columns: the gap's centre moves, trading width between the two;
// neither becomes narrower than 720 twips unless it already was.
void DragColumnGap(TColumnDrag& d, int32_t x);
constexpr int32_t MinColumnWidth = 720;

// The page group range of a caret range: from the first paragraph of the
// page group of its start to the end of the last section of the run of
// continuous sections that holds its end.
class TDoc;
TTextRange ExtendRangeToPageGroups(TDoc& doc, const TTextRange& range);
