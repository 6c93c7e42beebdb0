// The pointer's shape over the document window tells what a click would
// do: the text cursor over text (slanted over italics when asked for, the
// tools' own cursors with a pointer tool on), the margin arrow beside the
// lines, the hand over a link that a click follows, the sizing shapes over
// handles and borders, the scrolling arrows while the middle button
// scrolls.
#include <algorithm>

#include "document/layout/boxes/Box.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/shapes/Shape.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/settings/Options.h"
#include "platform/controls/Cursors.h"
#include "platform/graphics/GdiExtras.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/hittest/HitInfo.h"

namespace {

constexpr uint8_t ptEasyHand = 1, ptBrush = 2, ptMagnifier = 3, ptHighlight = 4, ptFontColor = 5, ptPickFormat = 6;
// General "FlagsDOn": italic text gets the slanted text cursor.
constexpr uint32_t fdSlantedTextCursor = 0x2000;
// View "Flags": white space between pages hidden.
constexpr uint32_t vfWhiteSpaceHidden = 0x08;
constexpr int32_t kMiddleScrollZone = 16;

// Cursor numbers.
enum : int32_t {
  crArrow = 1,
  crSizeNESW = 2,
  crSizeNS = 3,
  crSizeNWSE = 4,
  crSizeWE = 5,
  crHand = 8,
  crText = 9,
  crDragMove = 11,
  crMargin = 12,
  crDragCopy = 13,
  crBrushText = 14,
  crBlockBrush = 16,
  crBrushMargin = 17,
  crHandOpen = 18,
  crHandClosed = 19,
  crMagnifier = 20,
  crHighlightText = 21,
  crBlockHighlight = 23,
  crHighlightMargin = 24,
  crFontColorText = 25,
  crBlockFontColor = 27,
  crFontColorMargin = 28,
  crPickFormat = 29,
  crMiddleScroll = 30,
  crPageTop = 44,
  crPageTopHidden = 45,
  crCellStrip = 46,
  crColumnStrip = 50,
  crRowBorder = 54,
  crColumnBorder = 55,
  crTableMove = 56,
  crOutsideSpotlight = 57,
  crObject = 58,
  crPolygonEdge = 61,
  crVertexDelete = 62,
  crVertex = 63,
  crListLabel = 42,
  crNote = 43,
};

// The tools that colour or format what is selected with them: their
// cursors follow the normal one at steps of 1, 2 and 3.
int32_t ColourToolStep(uint8_t tool) {
  return tool == ptBrush ? 1 : tool == ptHighlight ? 2 : tool == ptFontColor ? 3 : 0;
}

// The sizing shape of handle 1-8 (corners and sides).
int32_t HandleCursor(uint8_t handle) {
  switch (handle) {
    case 1:
    case 8: return crSizeNWSE;
    case 2:
    case 7: return crSizeNS;
    case 3:
    case 6: return crSizeNESW;
    case 4:
    case 5: return crSizeWE;
    default: return crArrow;
  }
}

bool IsItalicAt(TDoc& doc, const TTextPos& pos) {
  const int32_t italic = DocFormats(doc).GetCharFormatAt(pos)[cpItalic];
  return italic != 0 && italic != UndefinedProp;
}

}  // namespace

int32_t TDocForm::ChooseCursor(const TDocHitInfo& hit, TShiftState shift, TPoint point) {
  TDoc& doc = *FDoc;
  const uint8_t tool = PointerTool();
  if (Flags & dfMiddleScrolling) {
    // The arrow of the direction the view scrolls in.
    const int32_t t = ScaleByDpi(kMiddleScrollZone);
    const int32_t dx = point.X - FScrollOrigin.X, dy = point.Y - FScrollOrigin.Y;
    const int32_t row = dy < -t ? 0 : dy > t ? 2 : 1;
    const bool across = DocView(doc).GetGeometry().Canvas.cx > Areas.DocWidth &&
                        (DocView(doc).FitMode < zfPageWidth || DocView(doc).FitMode > zfTwoPages);
    const int32_t column = !across ? 1 : dx < -t ? 0 : dx > t ? 2 : 1;
    return crMiddleScroll + 3 * row + column;
  }
  if (tool == ptEasyHand) return (Flags & dfPanning) ? crHandClosed : crHandOpen;
  if (tool == ptMagnifier) return crMagnifier;
  const bool running = (Flags & (dfPointerOperations | dfSelecting)) != 0;
  const int32_t step = ColourToolStep(tool);
  // Objects under the pointer: handles, borders, strips, wrap points.
  if (!running)
    if (const int32_t object = ObjectPointerShape(hit, shift)) return object;
  if (hit.Caret.Pos.Par == HitNone) {
    if (running) return 0;
    if (DocSections(doc).EditedHeaderFooter && hit.Box)
      return DocView(doc).IsSpotlightOn() ? crOutsideSpotlight : crText;
    if (hit.OnPageTop) return (ViewOptions.Flags & vfWhiteSpaceHidden) ? crPageTopHidden : crPageTop;
    return crArrow;
  }
  if (Flags & dfTextDrag)
    return (Flags & dfClickInSelection) ? crArrow : (Flags & dfDragCopies) ? crDragCopy : crDragMove;
  if (Flags & dfBlockSelecting) {
    static const int32_t block[4] = {crArrow, crBlockBrush, crBlockHighlight, crBlockFontColor};
    return block[step];
  }
  if (running && !(Flags & dfSelecting)) return 0;
  if (!(Flags & dfSelecting)) {
    if (hit.BesideLine || hit.OnListLabel || hit.OnCollapseButton) {
      if (tool == ptPickFormat) return crPickFormat;
      if (step) {
        static const int32_t margin[4] = {crMargin, crBrushMargin, crHighlightMargin, crFontColorMargin};
        return margin[step];
      }
      return hit.OnListLabel ? crListLabel : hit.OnCollapseButton ? crArrow : crMargin;
    }
    if (LinkFieldOf(hit) && LinkKeysMatch(shift) && !DocSelection(doc).HasSelection()) return crHand;
    if (hit.NoteReference || hit.NoteNumber) return crNote;
    if (hit.InSelection) {
      if (tool == ptPickFormat) return crPickFormat;
      if (hit.OnInlineObject && hit.InlineHandle) return HandleCursor(hit.InlineHandle);
      return crArrow;
    }
    if (hit.OnInlineObject) return crObject;
    if (hit.OnWebAddress && (shift & ssCtrl) && !DocSelection(doc).HasSelection()) return crHand;
  }
  // The text cursor.
  if (hit.OutsideSpotlight) return crOutsideSpotlight;
  if (tool == ptPickFormat) return crPickFormat;
  static const int32_t text[4] = {crText, crBrushText, crHighlightText, crFontColorText};
  int32_t id = text[step];
  if ((GeneralOptions.FlagsDOn & fdSlantedTextCursor) && hit.InLineWidth && IsItalicAt(doc, hit.ObjectPos.Pos)) ++id;
  return id;
}

void TDocForm::ShowCursor(int32_t id) {
  // 0: the shape stays as it is.
  if (id <= 0) return;
  FCursorShown = id;
  SetControlCursorId(*this, id, ScaleByDpi(100));
}

void TDocForm::RefreshCursor() {
  if (!CanEdit()) return;
  const TPoint point = ScreenToClient(GetCursorPos());
  TDocHitInfo hit;
  HitTest(point.X, point.Y, hit);
  // Bits 1 Shift and 4 Ctrl, as the shift state has them.
  ShowCursor(ChooseCursor(hit, GetAsyncModifierState() & (ssShift | ssCtrl), point));
}
