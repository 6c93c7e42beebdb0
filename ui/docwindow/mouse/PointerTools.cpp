// The pointer tools in the document window: Easy Hand drags the view, the
// Magnifying Glass zooms in (right button: out) at the point, the format
// picker takes the clicked text's format to the format palette, and a
// selection made with the Format Brush, Highlight or Font color gets the
// tool's format at the release.
#include <algorithm>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/FormatRecords.h"
#include "foundation/CommandIds.h"
#include "foundation/seams/SoundService.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"
#include "ui/docwindow/form/ZoomStep.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

constexpr uint32_t sndMagnifierShrink = 10100, sndMagnifierEnlarge = 10120;
constexpr uint8_t ptEasyHand = 1, ptBrush = 2, ptMagnifier = 3, ptHighlight = 4, ptFontColor = 5, ptPickFormat = 6,
                  ptLast = 6;

}  // namespace

uint8_t TDocForm::PointerTool() const {
  for (uint8_t tool = 1; tool <= ptLast; ++tool)
    if (DocWindowCommandChecked(cmdNormalPointer + tool)) return tool;
  return 0;
}

bool TDocForm::ToolPress(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  const uint8_t tool = PointerTool();
  if (tool == ptMagnifier && (button == TMouseButton::mbLeft || button == TMouseButton::mbRight)) {
    ZoomAtPoint(x, y, button == TMouseButton::mbLeft, shift);
    return true;
  }
  if (tool == ptPickFormat) {
    // The format of the clicked text joins the format palette; the tool
    // puts itself away (a right click only puts it away).
    if (button == TMouseButton::mbLeft) {
      TDocHitInfo hit;
      HitTest(x, y, hit);
      if (hit.Caret.Pos.Par != HitNone) PickFormatToPalette(DocFormats(*FDoc).GetCharFormatAt(hit.Caret.Pos));
    }
    if (button != TMouseButton::mbMiddle) {
      RunDocWindowCommand(cmdNormalPointer);
      return true;
    }
    return false;
  }
  if (tool == ptEasyHand && button == TMouseButton::mbLeft) {
    FPanOrigin = DocView(*FDoc).ViewOrigin;
    FPanPointer = TPoint{x, y};
    Flags |= dfPanning;
    SetMouseCapture(true);
    return true;
  }
  return false;
}

void TDocForm::TrackHandPan(int32_t x, int32_t y) {
  if (!(Flags & dfPanning) || (x == FPanPointer.X && y == FPanPointer.Y)) return;
  // The view stops at the document's edges.
  TPoint origin{FPanOrigin.X + FPanPointer.X - x, FPanOrigin.Y + FPanPointer.Y - y};
  DocView(*FDoc).ClampScrollOrigin(origin);
  if (origin.X == DocView(*FDoc).ViewOrigin.X && origin.Y == DocView(*FDoc).ViewOrigin.Y) return;
  DocView(*FDoc).ScrollTo(origin);
  UpdateScrollBars();
}

void TDocForm::ZoomAtPoint(int32_t x, int32_t y, bool zoomIn, TShiftState shift) {
  if (x == kZoomStepNoPage) {
    // The middle of the document area.
    x = Areas.Doc.Left + Areas.DocWidth / 2;
    y = Areas.Doc.Top + Areas.DocHeight / 2;
  }
  TZoomStepRecord record;
  record.ZoomIn = zoomIn ? 1 : 0;
  record.X = x - Areas.Doc.Left;
  record.Y = y - Areas.Doc.Top;
  const TPoint at = ClientToDoc(TPoint{x, y});
  record.DocX = at.X;
  record.DocY = at.Y;
  record.Step = (shift & ssCtrl) ? 10 : (shift & ssShift) ? 100 : 25;
  RunDocWindowParamCommand(cmdZoomStep, &record);
  FireSoundEvent(zoomIn ? sndMagnifierEnlarge : sndMagnifierShrink);
}

void TDocForm::ZoomKeepingPoint(int32_t zoom, const TZoomStepRecord& record) {
  TDoc& doc = *FDoc;
  const int32_t old = DocZoom(doc).Zoom > 0 ? DocZoom(doc).Zoom : 100;
  DocView(doc).SetZoom(zoom);
  // The scroll ranges of the new zoom first.
  Relayout();
  const int32_t now = DocZoom(doc).Zoom > 0 ? DocZoom(doc).Zoom : zoom;
  // The document point of the record comes back under its window point.
  TPoint origin{static_cast<int32_t>(int64_t{record.DocX} * now / old) - record.X,
                static_cast<int32_t>(int64_t{record.DocY} * now / old) - record.Y};
  DocView(doc).ClampScrollOrigin(origin);
  DocView(doc).ScrollTo(origin);
  UpdateScrollBars();
  Invalidate();
}

void TDocForm::ApplyToolAtRelease() {
  TDoc& doc = *FDoc;
  const uint8_t tool = PointerTool();
  if (!DocSelection(doc).HasSelection() || DocState(doc).IsReadOnly()) return;
  switch (tool) {
    case ptBrush: RunDocWindowCommand(cmdApplyBrush); break;
    case ptHighlight:
    case ptFontColor: {
      // The step is named after the tool; the caret then comes back to
      // where the drag ended, the colour left on the text.
      const TCaretPos caret = DocSelection(doc).Caret;
      DocState(doc).OperationNameOverride = tool == ptHighlight ? 11 : 12;
      RunDocWindowCommand(tool == ptHighlight ? cmdApplyHighlight : cmdApplyFontColor);
      DocSelection(doc).ClearSelection(0);
      PlaceCaretAt(caret);
      break;
    }
    default: break;
  }
}
