// How the document window gets its pixels, moves its view and shows the
// caret: the paint into the document painter, deferred painting while an
// edit runs, the scroll bars, the wheel, the caret and the overlays.
#include <algorithm>
#include <cstdlib>

#include "document/layout/paint/ServiceBitmap.h"
#include "document/layout/view/ViewGeometry.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/ModeFlags.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/ScrollBarEx.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "platform/base/Clock.h"
#include "platform/graphics/Graphics.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/StartProbe.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/docwindow/form/DocWindowCommands.h"

namespace {

// Posted by RequestShowCaret: the caret shows once the queue has emptied.
constexpr uint32_t WM_SHOWDOCCARET = 0x0400 + 2061;

// Commands of the wheel with Ctrl.
constexpr int32_t cmZoomIn = cmdZoomIn, cmZoomOut = cmdZoomOut;

// The window whose own paint runs (its caret is then out of the picture).
const TDocForm* g_painting = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// Coordinates

TPoint TDocForm::ClientToDoc(TPoint p) const {
  const TPoint origin = FDoc ? DocView(*FDoc).ViewOrigin : TPoint{};
  return TPoint{p.X + origin.X - Areas.Doc.Left, p.Y + origin.Y - Areas.Doc.Top};
}

TPoint TDocForm::DocToClient(TPoint p) const {
  const TPoint origin = FDoc ? DocView(*FDoc).ViewOrigin : TPoint{};
  return TPoint{p.X + Areas.Doc.Left - origin.X, p.Y + Areas.Doc.Top - origin.Y};
}

// ---------------------------------------------------------------------------
// Painting

TCanvas* TDocForm::PaintTarget() {
  if (RenderTarget) return &RenderTarget->Canvas();
  // The document paints straight into the window outside its paint (after
  // an edit or a jump): the caret's inverted pixels would be painted over
  // while the window still counts them drawn, and the caret's next move
  // would invert the fresh picture where it stood.  The caret goes first
  // and comes back once the queue has emptied.
  if (g_painting != this && (Flags & dfCaretShown)) {
    HideDocCaret();
    (void)RequestShowCaret();
  }
  return &Canvas();
}

void TDocForm::Paint() {
  // Inside an edit only the wish is noted; the edit's post actions paint.
  if (CanEdit() && DocCore(*FDoc).Mode(mfNoRepaint)) {
    DocCore(*FDoc).SetMode(mfPaintSkipped, true);
    return;
  }
  TCanvas& canvas = Canvas();
  // What lies outside the panes (the corner below the vertical bar).
  canvas.Brush.Color = InterfaceColors.Panel;
  canvas.Brush.Style = TBrushStyle::bsSolid;
  canvas.FillRect(PaintRect());
  if (!CanEdit()) return;
  TDoc& doc = *FDoc;
  TServiceBitmap* sb = ServiceBitmap();
  if (!sb || !sb->Allocated()) return;
  // A paint covers the inverted frames: they are drawn again over it.
  KeepObjectOverlays(true);
  const TDocForm* outer = g_painting;
  g_painting = this;
  try {
    DocView(doc).PaintDocument(nullptr, nullptr);
  } catch (...) {
    g_painting = outer;
    throw;
  }
  g_painting = outer;
  KeepObjectOverlays(false);
  PaintScrollOrigin();
  if (!DocFiles(doc).FilePath.empty()) NoteFirstPagePainted();
}

void TDocForm::ScrollContents(int32_t dx, int32_t dy) {
  const bool caret = (Flags & dfCaretShown) != 0;
  ScrollBy(dx, dy, &Areas.Doc);
  if (caret && FDoc)
    SetCaretPos(DocToClient(TPoint{DocSelection(*FDoc).CaretX, DocSelection(*FDoc).CaretY}).X,
                DocToClient(TPoint{DocSelection(*FDoc).CaretX, DocSelection(*FDoc).CaretY}).Y);
}

void TDocForm::ViewMovedUnderCaret() {
  if (!FDoc) return;
  if (Flags & dfCaretShown) {
    const TPoint at = DocToClient(TPoint{DocSelection(*FDoc).CaretX, DocSelection(*FDoc).CaretY});
    SetCaretPos(at.X, at.Y);
  }
  UpdateScrollBars();
  UpdateRulers();
  GetMainWindowService().MarkUiDirty();
}

// ---------------------------------------------------------------------------
// Scroll bars and the wheel

void TDocForm::ScrollBarScroll(TScrollBarEx* bar) {
  if ((Flags & dfSettingScrollBars) || !CanEdit()) return;
  TDoc& doc = *FDoc;
  DocCore(doc).SetMode(mfNotScrolledYet, false);
  if (bar == VertScrollBar) {
    const int32_t position = bar->Position;
    // Near the end of the known pages a quarter more is laid out, so that
    // the range grows before the end is reached.
    if (static_cast<int64_t>(bar->Max) * 9 / 10 < position && !DocCore(doc).Mode(mfPaginationComplete)) {
      const int32_t count = GetDocViewService().PageCount(doc);
      GetDocViewService().Paginate(doc, count, count + count / 4);
      DocView(doc).ArrangePages();
    }
    DocView(doc).ScrollToY(position);
  } else {
    DocView(doc).ScrollTo(TPoint{bar->Position, DocView(doc).ViewOrigin.Y});
  }
  Flags |= dfSettingScrollBars;
  UpdateScrollBars();
  Flags &= ~dfSettingScrollBars;
}

void TDocForm::DoMouseWheel(uint32_t modifiers, int32_t distance, int32_t linesPerNotch, int32_t direction) {
  if (!CanEdit()) return;
  TDoc& doc = *FDoc;
  if (modifiers == ssCtrl) {
    RunDocWindowCommand(direction < 0 ? cmZoomIn : cmZoomOut);
  } else if (modifiers == 0 || modifiers == ssShift) {
    const int32_t pageStep = std::max(DocView(*FDoc).GetGeometry().VScrollPage, 1);
    for (int32_t left = distance; left >= 120; left -= 120) {
      DocCore(doc).SetMode(mfUserScrolling, true);
      if (modifiers == ssShift || linesPerNotch == -1 || linesPerNotch * ScrollLineStep >= pageStep) {
        DocView(doc).ScrollToY(DocView(doc).ViewOrigin.Y + direction * pageStep);
      } else {
        for (int32_t i = 0; i < linesPerNotch; ++i)
          DocView(doc).ScrollToY(DocView(doc).ViewOrigin.Y + direction * ScrollLineStep);
      }
      DocCore(doc).SetMode(mfUserScrolling, false);
    }
  } else {
    return;
  }
  DocView(doc).SpotlightMoveStamp = 0;
}

int32_t TWheelGather::Add(int32_t delta, uint32_t modifiers) {
  if (modifiers != FModifiers || (FGathered > 0) != (delta > 0)) FGathered = 0;
  FModifiers = modifiers;
  FGathered += delta;
  const int32_t notches = FGathered / 120;
  FGathered -= notches * 120;
  return notches;
}

void TAutoScroll::Remember(TPoint pointer, TShiftState keys, uint32_t tick) {
  Point = TPoint{static_cast<int16_t>(pointer.X), static_cast<int16_t>(pointer.Y)};
  Tick = tick;
  Keys = keys & (ssLeft | ssCtrl);
}

bool TDocForm::MouseWheel(TShiftState shift, int32_t delta, TPoint pos) {
  if (TCommandForm::MouseWheel(shift, delta, pos)) return true;
  const uint32_t modifiers = shift & (ssShift | ssCtrl);
  const int32_t notches = FWheel.Add(delta, modifiers);
  if (notches == 0) return true;
  const int32_t direction = notches > 0 ? -1 : 1;
  if (modifiers == ssCtrl) {
    // Zoom once per notch.
    for (int32_t i = 0; i < std::abs(notches) && CanEdit(); ++i) DoMouseWheel(modifiers, 120, 3, direction);
  } else {
    DoMouseWheel(modifiers, std::abs(notches) * 120, 3, direction);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Automatic scrolling

namespace {

constexpr uint32_t AutoScrollTimer = 3;
// A text drag or shape move waits this long outside before scrolling.
constexpr uint32_t AutoScrollDelay = 200;

// 5/9 of a distance, rounded to the nearest integer (an exact half cannot
// occur with ninths).
int32_t AutoScrollAmount(int32_t d) { return (10 * d + 9) / 18; }

TRect AutoScrollInner(const TRect& area) {
  const int32_t inset = ScaleByDpi(16);
  return TRect{area.Left + inset, area.Top + inset, area.Right - inset, area.Bottom - inset};
}

bool InsideRect(const TRect& r, TPoint p) { return p.X >= r.Left && p.X < r.Right && p.Y >= r.Top && p.Y < r.Bottom; }

}  // namespace

void TDocForm::StartAutoScroll(TPoint pointer, TShiftState keys) {
  StopAutoScroll();
  if (!InsideRect(AutoScrollInner(Areas.Doc), pointer)) {
    SetTimer(Handle(), AutoScrollTimer, 1);
    FAutoScroll.Running = true;
  }
  FAutoScroll.Remember(pointer, keys, GetTickCount());
}

void TDocForm::StopAutoScroll() {
  if (FAutoScroll.Running) KillTimer(Handle(), AutoScrollTimer);
  FAutoScroll.Running = false;
}

void TDocForm::AutoScrollStep() {
  if (!CanEdit()) return;
  TDoc& doc = *FDoc;
  if ((Flags & (dfTextDrag | dfShapeMove)) && GetTickCount() - FAutoScroll.Tick < AutoScrollDelay) return;
  const TRect inner = AutoScrollInner(Areas.Doc);
  const TPoint before = FAutoScroll.Point;
  TPoint origin = DocView(doc).ViewOrigin;
  TPoint& p = FAutoScroll.Point;
  // While the pointer stays outside, every tick scrolls by 5/9 of the
  // remembered distance and the distance grows as much: the scrolling
  // accelerates.
  if (p.X <= inner.Left) {
    const int32_t s = AutoScrollAmount(inner.Left - p.X);
    origin.X -= s;
    p.X -= s;
  }
  if (p.Y <= inner.Top) {
    const int32_t s = AutoScrollAmount(inner.Top - p.Y);
    origin.Y -= s;
    p.Y -= s;
  }
  if (p.X >= inner.Right) {
    const int32_t s = AutoScrollAmount(p.X - inner.Right);
    origin.X += s;
    p.X += s;
  }
  if (p.Y >= inner.Bottom) {
    const int32_t s = AutoScrollAmount(p.Y - inner.Bottom);
    origin.Y += s;
    p.Y += s;
  }
  if (Flags & dfBorderDrag) LimitBorderDragScroll(origin);
  DocView(doc).ClampScrollOrigin(origin);
  if (origin == DocView(doc).ViewOrigin) {
    // The view cannot move: the remembered distance does not grow.
    FAutoScroll.Point = before;
    return;
  }
  RemoveOverlays();
  DocView(doc).ScrollTo(origin);
  // The drag goes on at the remembered pointer; the simulated move keeps
  // the tick of the last real one.
  const uint32_t tick = FAutoScroll.Tick;
  MouseMove(FAutoScroll.Keys, FAutoScroll.Point.X, FAutoScroll.Point.Y);
  FAutoScroll.Tick = tick;
}

// ---------------------------------------------------------------------------
// Caret

bool TDocForm::WantsCaret() const {
  if (!FDoc || !HasFocus()) return false;
  const TDoc& doc = *FDoc;
  if (DocSelection(doc).HasSelection() || DocCore(doc).Mode(mfPreview) || (Flags & dfPointerOperations)) return false;
  return DocObjects(doc).SelectedShapes.empty();
}

bool TDocForm::RequestShowCaret() {
  Flags &= ~dfCaretWanted;
  if (!WantsCaret()) return false;
  Flags |= dfCaretWanted;
  PostMessage(Handle(), WM_SHOWDOCCARET);
  return true;
}

void TDocForm::ShowCaretNow() {
  if (!FDoc) return;
  if (DocView(*FDoc).IsSpotlightOn() && (ViewOptions.Spotlight & 0x100)) return;
  if (!(Flags & dfCaretShown)) ShowCaret();
  Flags &= ~dfCaretWanted;
  Flags |= dfCaretShown;
}

void TDocForm::HideDocCaret() {
  if (!(Flags & dfCaretShown)) return;
  HideCaret();
  Flags &= ~dfCaretShown;
}

void TDocForm::RecreateCaret() {
  if (!CanEdit() || DocCore(*FDoc).Mode(mfNoRepaint)) return;
  TDoc& doc = *FDoc;
  if (HasFocus()) {
    HideDocCaret();
    DestroyCaret();
  }
  DocSelection(doc).UpdateCaretShape();
  DocSelection(doc).UpdateCaretPixelPos();
  if (!HasFocus()) return;
  CreateCaret(std::max(DocSelection(doc).CaretGeometry[0], 1), std::max(DocSelection(doc).CaretGeometry[1], 1));
  const TPoint at = DocToClient(TPoint{DocSelection(doc).CaretX, DocSelection(doc).CaretY});
  SetCaretPos(at.X, at.Y);
  RequestShowCaret();
}

void TDocForm::RemoveOverlays() {
  RemoveObjectOverlays();
  if (Flags & dfCaretImage) Flags &= ~dfCaretImage;
  EraseScrollOrigin();
}

void TDocForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == 3) {
    AutoScrollStep();
    msg.Result = 0;
    return;
  }
  if (msg.Msg == WM_TIMER && msg.WParam == 11) {
    // Middle-button scrolling in a window without a main window.
    MiddleButtonScrollStep();
    msg.Result = 0;
    return;
  }
  if (msg.Msg == WM_DEADCHAR) {
    DeadKey(static_cast<char16_t>(msg.WParam));
    msg.Result = 0;
    return;
  }
  if (msg.Msg == WM_SHOWDOCCARET) {
    if ((Flags & dfCaretWanted) && WantsCaret()) ShowCaretNow();
    msg.Result = 1;
    return;
  }
  TCommandForm::WndProc(msg);
}
