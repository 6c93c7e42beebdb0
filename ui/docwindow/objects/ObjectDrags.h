// The state of the object drags of a document window: a floating shape
// moved or resized, an inline picture scaled by a handle, a table border
// dragged, and the start of a held arrow key that nudges shapes.  Each record lives from the press to the release.
#pragma once
#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "document/model/text/TextPositions.h"
#include "platform/base/Types.h"

class TBox;
class TDoc;
class TDocForm;
class TShape;
struct TDocHitInfo;
struct TWrapPoint;
struct TRowDefinition;

// The smallest side of a shape resized by a handle, twips.
constexpr int32_t MinShapeSide = 72;
// The step of a shape key, twips, and its factor after two seconds held.
constexpr int32_t ShapeNudgeStep = 20;
constexpr int32_t ShapeNudgeBoost = 8;
constexpr uint32_t ShapeNudgeBoostAfterMs = 2000;
// The sides a shape key may resize to, twips.
constexpr int32_t MinKeyShapeSide = 360, MaxKeyShapeSide = 31680;
// The narrowest cell a column border leaves without Shift or Ctrl, twips.
constexpr int32_t MinTableCell = 180;
// Picture scales a handle may give, percent.
constexpr int32_t MinPictureScale = 5, MaxPictureScale = 1000;

struct TShapeMoveState {
  TShape* Shape = nullptr;
  // The dragged shape's top-left on the drag's page, twips; Left INT_MIN
  // before the first step.
  int32_t Left = INT_MIN, Top = 0;
  int32_t Page = 0;
  // The paragraph and character the shape would be anchored at (-1 none).
  int32_t TargetPar = -1, TargetOffset = 0;
  // Draft views: the alignment the drop gives (1 left, 2 centred, 3 right).
  uint8_t Align = 1;
  bool Drawn = false;
  // From the shape's top-left to the pointer, document pixels.
  TPoint Grab{};
};

struct TShapeResizeState {
  TShape* Shape = nullptr;
  uint8_t Handle = 0;
  bool Drawn = false;
  // From the pointer to the edges the handle moves, client pixels.
  TPoint Offset{};
  int32_t Page = 0;
  // The new size, twips; Width INT_MIN before the first step.
  int32_t Width = INT_MIN, Height = 0;
  int32_t StartWidth = 0, StartHeight = 0;
};

// The anchor mark of the selected shapes dragged to another paragraph.
struct TAnchorDragState {
  // The drag has passed the drag distance.
  bool Started = false;
  // The paragraph and character the shapes would be anchored at (-1 none).
  int32_t TargetPar = -1, TargetOffset = 0;
};

struct TPictureResizeState {
  TShape* Picture = nullptr;
  TTextPos Pos{};
  uint8_t Handle = 0;
  TPoint Offset{};
  // Width and height limits, document pixels.
  int32_t MinWidth = 1, MaxWidth = 1, MinHeight = 1, MaxHeight = 1;
  // The frame at the press and the frame now, document pixels.
  TRect Fixed{}, Frame{};
  bool Drawn = false;
};

// A dragged table border: a column border (4 left, 5 right of a cell) or a
// row's bottom (7); or a table's move or resize handle.
struct TBorderDragState {
  uint8_t BorderKind = 0;
  // 0 a border, 1 the move handle, 2 the resize handle.
  uint8_t Handle = 0;
  TBox* Cell = nullptr;
  // From the pointer to the border, document pixels.
  TPoint Offset{};
  // The guide line at the press and now, its limits (document pixels).
  TPoint Start{}, Line{};
  int32_t MinY = 0, MaxY = 0;
  int32_t PlainMinX = 0, PlainMaxX = 0;
  // The top of the row's cell, document pixels.
  int32_t CellTop = 0;
  bool Drawn = false;
  // The row-end paragraphs of the rows the drag changes.
  std::vector<int32_t> Rows;
  // The dragged edge, twips in the rows' coordinates.
  int32_t Reference = 0;
  // The handles: the table's cells at the press (document pixels), its
  // left edge, width and height then (twips), and the left edge, width and
  // height the drag gives (twips).
  TRect Table{};
  int32_t Left = 0, Width = 0, Height = 0;
  int32_t NewLeft = 0, NewWidth = 0, NewHeight = 0;
  // The tallest a row may become (twips, the page's height; 0 no limit).
  int32_t PageHeight = 0;
};

// A wrap-polygon vertex dragged, or a vertex added on an edge (Vertex -e
// for edge e); Point in polygon units (0-21600 over the shape).
struct TVertexDragState {
  TShape* Shape = nullptr;
  int32_t Vertex = 0;
  TPoint Point{};
};

struct TObjectDrags {
  TShapeMoveState Move;
  TShapeResizeState Resize;
  TAnchorDragState Anchor;
  TVertexDragState Vertex;
  TPictureResizeState Picture;
  TBorderDragState Border;
  // The tick of the first key-down of a held shape key (0 none).
  uint32_t NudgeStart = 0;
  // The frames drawn now (client pixels), each inverted once, and those
  // kept over a paint.
  std::vector<TRect> Outlines, KeptOutlines;
  bool KeptBorder = false;
};

class TCanvas;
// A frame of one pixel drawn by inversion (drawing it again removes it).
void InvertFrameRect(TCanvas& canvas, const TRect& r);

// Positions a shape's edge may snap to on a page of the given size and
// margins, for a shape of the given extent (twips): the page edges, the
// margins and the middle.
std::vector<int32_t> ShapeSnapEdges(int32_t pageSize, int32_t marginBefore, int32_t marginAfter, int32_t extent);

// The scale (percent) a picture shown at a size has against its stored
// size, within 5 % and 1000 %; 100 when the stored size is unknown.
int32_t PictureScaleOf(int32_t shownTwips, int32_t storedTwips);

// The nudge step of a shape key pressed now, given when the key went down
// first (0: this is the first key-down, which starts the count).
int32_t ShapeNudgeStepAt(uint32_t& start, uint32_t now);

// The wrap polygon a shape shows while its points are edited: its own, else
// the default square.
std::vector<TWrapPoint> EditablePolygon(const TShape& shape);
// The polygon with a dragged vertex in place (vertex -e: inserted after
// vertex e - 1); points outside 0-21600 are kept within.
std::vector<TWrapPoint> PolygonWithDrag(std::vector<TWrapPoint> polygon, int32_t vertex, TPoint point);
// A vertex may be removed from the shape's polygon (the default square
// counts as four points; three stay).
bool CanRemoveWrapVertex(const TShape& shape);
// The shape that the window edits the wrap points of stops being edited
// unless it is still selected and wrapped tight or through.
void ForgetWrapEditShape(TDoc& doc);
// Selects the inline picture or line under the pointer as its one
// character, the caret at its start (scroll: its rectangle comes into
// view); false when the pointer is on none.
bool SelectInlineObject(TDocForm& form, const TDocHitInfo& hit, bool scroll);

// A table's rows moved so that their smallest left edge becomes newLeft
// (twips); they become left-aligned.
void MoveTableRows(std::vector<TRowDefinition>& rows, int32_t newLeft);
// A table's rows resized from a width (the smallest left edge to the
// largest right edge) to another, the cells keeping their proportions, and
// their heights (automatic ones as laid out, in laidOut) scaled so that
// their sum changes by dy, each at most maxHeight; exact heights stay exact.
void ResizeTableRows(std::vector<TRowDefinition>& rows, const std::vector<int32_t>& laidOut, int32_t width,
                     int32_t newWidth, int32_t dy, int32_t maxHeight);

// The x spans (twips) of selected cells.
using TXSpans = std::vector<std::pair<int32_t, int32_t>>;

// A row's edge (index -1 its left edge, i the right edge of cell i) moved
// by delta twips: variant 0 that edge alone (the neighbouring cell absorbs
// it), 1 that edge and every edge right of it (the row grows or shrinks),
// 2 the cells on both sides rescaled so that the row's outer edges stay,
// 3 as 2 but only the cells whose right edge lies in one of the spans
// (all of a side when none of it does).
void ColumnEdgeAfterDrag(TRowDefinition& row, int32_t edge, int32_t delta, uint8_t variant,
                         const TXSpans* spans = nullptr);
// The variant a column-border drag may apply to a table's rows (listed:
// those the drag changes): 0 instead of 1, 2 or 3 when a vertically merged
// cell on the side that changes (right of the edge for 1, the side the
// border moves towards for 2 and 3) has rows outside the list, or, for 2
// and 3, when such cells exist and the listed rows do not share their
// outer edges.
uint8_t AllowedBorderVariant(const std::vector<TRowDefinition>& rows, const std::vector<bool>& listed,
                             int32_t reference, uint8_t variant, int32_t delta);
