// The rulers of a document window: the horizontal one above the document
// area (margins, text column, indents and tab stops of the selection,
// column gaps, table cell borders, the tab-kind switch) and the vertical
// one at its left in print layout (top and bottom margins, or the header or
// footer being edited).  Each shows a snapshot of the document taken at the
// caret; a drag edits the snapshot live and its release applies one
// undoable edit.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/Controls.h"
#include "ui/docwindow/rulers/RulerModel.h"

class TDoc;
class TDocForm;
class THintWindow;

// Element codes of a ruler point.
enum : uint8_t {
  reNone = 0,
  reTabSwitch = 1,
  reLeftMarginArea = 2,
  reLeftMargin = 3,
  reTextArea = 4,
  reRightMargin = 5,
  reRightMarginArea = 6,
  reFirstLine = 7,
  reHanging = 8,
  reLeftBox = 9,
  reRightIndent = 10,
  reTabStop = 11,
  reTabArea = 12,
  reTopMarginArea = 13,
  reTopMargin = 14,
  reBottomMarginArea = 15,
  reBottomMargin = 16,
  reColumnGap = 17,
  reGapLeftEdge = 18,
  reGapCentre = 19,
  reGapRightEdge = 20,
  reCellBoundary = 21,
};

// Drag states.
enum : uint8_t { rdNone = 0, rdMargin = 1, rdIndent = 2, rdTab = 3, rdColumnEdge = 4, rdColumnGap = 5 };

struct TRulerHit {
  uint8_t Code = reNone;
  int32_t Grab = 0;   // the point's distance from the element's reference
  int32_t Index = 0;  // the tab stop, the column before the gap
};

class TRuler : public TCustomControl {
 public:
  TRuler(TDocForm& form, bool vertical);
  ~TRuler() override;
  const char* ClassName() const override { return "TRuler"; }

  // The height of the horizontal ruler, the width of the vertical one.
  static int32_t Thickness(bool vertical);
  // The tab kind a click adds (taLeft ... taBar), shared by every ruler.
  static uint8_t& CurrentTabKind();

  // Takes a snapshot of the document and renders it when it differs.
  void UpdateFromDocument();
  // Takes a snapshot and renders it whatever was shown (into the inactive
  // pane's picture while that is rendered).
  void RenderFromDocument();
  // Renders a snapshot: geometry, scale and picture.
  void Render(const TRulerSnapshot& snapshot);
  TRulerHit HitTest(int32_t x, int32_t y) const;
  // Ends a running drag without applying it (unless an edit is being
  // committed, the snapshot is taken from the document again).
  void CancelDrag();
  bool Dragging() const { return DragState != rdNone; }

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;
  std::string HintAt(int32_t x, int32_t y, TRect& bound) override;

  // ---- State (read by tests and the document window)
  const bool Vertical;
  TRulerSnapshot Snapshot{};
  bool HasSnapshot = false;
  TRulerScale Scale{};
  // Geometry of the last render, ruler pixels.
  TRect PageArea{}, LeftMarginArea{}, RightMarginArea{}, TextArea{}, TabArea{}, TabDragRegion{};
  TRect TopMarginArea{}, BottomMarginArea{};
  TRect CellMarkers[MaxCellBoundaries] = {};
  int32_t CellMarkerCount = 0;
  uint8_t DragState = rdNone;
  bool Committing = false;
  // The drag: margin, indent marker, tab stop, columns.
  uint8_t MarginWhich = 0;
  int32_t MarginStart = 0, MarginValue = 0, MarginPixelOffset = 0;
  uint8_t IndentMarker = 0;
  TIndents IndentStart{}, IndentValue{};
  int TabIndex = 0;
  int32_t TabStart = 0, TabPosition = 0;
  bool TabRemoved = false;
  TColumnDrag Column{};
  int32_t Grab = 0;
  // The hover preview of a new tab stop (twips, -1 none).
  int32_t PreviewTab = -1;
  // The feedback: its text and the line's place (ruler pixels; -1 none).
  std::string FeedbackText;
  int32_t FeedbackPos = -1;
  // Renders since creation (tests read it).
  int32_t RenderCount = 0;

 private:
  TDoc* Doc() const;
  TRulerSnapshot TakeSnapshot();
  void ComputeGeometry();
  void Draw(TCanvas& c);
  // The caret column: its left offset in pixels from the text area, and its
  // width in twips.
  void ColumnMetrics(int32_t& leftPx, int32_t& widthTwips) const;
  int32_t Px(int32_t twips) const;
  int32_t Twips(int32_t px) const;
  // Ruler pixel of a twips position inside the caret column.
  int32_t ColumnX(int32_t twips) const;
  TIndents ShownIndents(const TRulerSnapshot& s) const;
  const TTabTable& ShownTabs() const;
  void Press(const TRulerHit& hit, TShiftState shift, int32_t x, int32_t y);
  void DoubleClick(const TRulerHit& hit);
  void DragTo(int32_t x, int32_t y);
  void Release();
  void AddTabAt(int32_t x);
  void ShowFeedback(int32_t pos, const std::string& text);
  void HideFeedback();
  void InvertGuide(int32_t pos);
  std::string HintOf(const TRulerHit& hit) const;

  TDocForm& FForm;
  std::unique_ptr<THintWindow> FHint;
};

// Repaints the horizontal ruler of every document window (the tab kind
// changed) and plays the switch sound.
void RepaintAllRulers();
