// What lies under a point of a document window (TDocForm::HitTest): the
// page, the text position, the line margin, inline objects and their
// handles, floating shapes, tables and their strips, and whether the point
// lies in the part that Spotlight dims.
#pragma once
#include <cstdint>

#include "document/model/text/TextPositions.h"
#include "platform/base/Types.h"

class TBox;
class TDoc;
class TLine;
class TPar;
class TTableRow;
class TShape;
class TField;

// A mark beside a table whose click inserts a row (kind 1: left of the
// table at the boundary below Row, or above the first row when Above) or a
// column (kind 2: above the table at a column edge, EdgeTwips in the rows'
// coordinates).  Marker: the square drawn for it, document pixels.
struct TTableInsertMark {
  uint8_t Kind = 0;
  bool Above = false;
  TTableRow* Row = nullptr;
  int32_t EdgeTwips = 0;
  TRect Marker{};
};

// No paragraph (TDocHitInfo::Caret.Pos.Par) and a character that does not
// count as text (CharPos.Pos.Offset).
constexpr int32_t HitNone = static_cast<int32_t>(0x80000000);

struct TDocHitInfo {
  TBox* Box = nullptr;      // innermost box under the point
  TBox* LineBox = nullptr;  // the box whose lines hold the text position
  TCaretPos Caret{};        // the nearest caret position
  TPar* Heading = nullptr;  // a main-story heading outside tables under the point
  bool BesideLine = false;
  bool InSelection = false;
  bool OnWebAddress = false;
  bool OnInlineObject = false;
  int32_t XInLine = 0;  // relative to the line box
  TCaretPos CharPos{};  // the character before the caret position
  TTextRun WebAddress{};
  bool InLineHeight = false;
  bool InLineWidth = false;
  uint8_t InlineHandle = 0;  // 1-8, 0 none
  bool OnListLabel = false;
  TShape* InlineObject = nullptr;
  TCaretPos ObjectPos{};  // the character that contains the point
  TRect InlineObjectRect{};
  bool OnCollapseButton = false;
  bool OnPageTop = false;
  bool OnTableMoveHandle = false;
  bool OnTableResizeHandle = false;
  TBox* Table = nullptr;
  bool OnCellStrip = false;
  bool OnColumnStrip = false;
  bool OnRowStrip = false;
  bool OnAnchorMark = false;
  uint8_t ShapeHandle = 0;
  TShape* HandleShape = nullptr;
  TPoint DragOffset{};
  TBox* Cell = nullptr;
  TBox* BorderCell = nullptr;
  // The kind of cell border hit: 4 left, 5 right, 7 bottom of a row; 0 none.
  uint8_t BorderKind = 0;
  TTableInsertMark InsertMark{};
  TField* NoteReference = nullptr;
  TField* NoteNumber = nullptr;
  TField* NoteBody = nullptr;
  TField* Field = nullptr;
  TField* Hyperlink = nullptr;
  TShape* Shape = nullptr;
  int32_t PolygonVertex = -1;
  int32_t PolygonEdge = 0;
  TPoint PolygonPoint{};
  bool OutsideSpotlight = false;
};

// Sizes of the test, pixels at 100 % interface scale.
constexpr int32_t HitInlineHandleSize = 8;
constexpr int32_t HitPolygonVertexSize = 7;
constexpr int32_t HitBorderOffset = 2;
constexpr int32_t HitSelectionStrip = 2 * HitBorderOffset;
constexpr int32_t HitMarginThreshold = 8;
constexpr int32_t HitMarginThresholdLabel = 4;
constexpr int32_t HitEdgeTolerance = 3;
constexpr int32_t HitTableMarginX = 30;
constexpr int32_t HitTableMarginY = 15;
// The side of a table's insertion marker.
constexpr int32_t HitInsertMarkSize = 12;

// The width of the list label painted beside a line, pixels at the zoom
// (0 without one).
int32_t ListLabelWidth(TDoc& doc, const TLine& line);
