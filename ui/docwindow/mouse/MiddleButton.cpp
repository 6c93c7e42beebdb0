// The middle button: a press marks where it went down, and while the
// button is held the view scrolls towards the pointer, the faster the
// farther the pointer is from the mark.  The main window's timer 11 steps
// the scrolling (the window's own timer when there is no main window).
#include <cstdlib>

#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/controls/Cursors.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/GdiExtras.h"
#include "platform/input/App.h"
#include "ui/docwindow/form/DocForm.h"

namespace {

constexpr uint32_t kScrollTimer = 11;
// The desktop's timers step at about 15 ms however short the interval
// asked for; the step below is made for that pace.
constexpr uint32_t kScrollTimerMs = 15;
// The mark's picture (the program's cursor 39) and its size.
constexpr int32_t kOriginCursor = 39;
constexpr int32_t kOriginMarkHalf = 15;
constexpr int32_t kOriginMarkSize = 32;
// Offsets from the mark up to this do not scroll; beyond, a twentieth of
// the offset a step.
constexpr int32_t kDeadZone = 16;
constexpr int32_t kSpeedDivisor = 20;

THandle TimerTarget(TDocForm& form) {
  TForm* main = GetMainWindowService().GetMainForm();
  return main ? main->Handle() : form.Handle();
}

}  // namespace

void TDocForm::MiddleButtonDown(int32_t x, int32_t y) {
  CancelMode();
  TakeFocus();
  HideDocCaret();
  Flags |= dfMiddleScrolling;
  FScrollOrigin = TPoint{x, y};
  SetMouseCapture(true);
  DrawScrollOrigin();
  RefreshCursor();
  SetTimer(TimerTarget(*this), kScrollTimer, kScrollTimerMs);
}

void TDocForm::MiddleButtonUp() {
  RequestShowCaret();
  CancelMode();
  RefreshCursor();
}

void TDocForm::MiddleButtonScrollStep() {
  if (!CanEdit() || !(Flags & dfMiddleScrolling)) {
    // The scrolling ended: the timer stops with it.
    KillTimer(TimerTarget(*this), kScrollTimer);
    return;
  }
  TDoc& doc = *FDoc;
  const TPoint mark = ClientToScreen(FScrollOrigin);
  const TPoint pointer = GetCursorPos();
  int32_t dx = pointer.X - mark.X, dy = pointer.Y - mark.Y;
  if (std::abs(dx) <= kDeadZone) dx = 0;
  if (std::abs(dy) <= kDeadZone) dy = 0;
  if (dx == 0 && dy == 0) return;
  TPoint origin{DocView(doc).ViewOrigin.X + dx / kSpeedDivisor, DocView(doc).ViewOrigin.Y + dy / kSpeedDivisor};
  DocView(doc).ClampScrollOrigin(origin);
  if (origin.X == DocView(doc).ViewOrigin.X && origin.Y == DocView(doc).ViewOrigin.Y) return;
  EraseScrollOrigin();
  DocView(doc).ScrollTo(origin);
  UpdateScrollBars();
  DrawScrollOrigin();
}

void TDocForm::DrawScrollOrigin() {
  if (Flags & dfScrollOriginDrawn) return;
  Flags |= dfScrollOriginDrawn;
  Invalidate(TRect{FScrollOrigin.X - kOriginMarkHalf, FScrollOrigin.Y - kOriginMarkHalf,
                   FScrollOrigin.X - kOriginMarkHalf + kOriginMarkSize,
                   FScrollOrigin.Y - kOriginMarkHalf + kOriginMarkSize});
}

void TDocForm::EraseScrollOrigin() {
  if (!(Flags & dfScrollOriginDrawn)) return;
  Flags &= ~dfScrollOriginDrawn;
  Invalidate(TRect{FScrollOrigin.X - kOriginMarkHalf, FScrollOrigin.Y - kOriginMarkHalf,
                   FScrollOrigin.X - kOriginMarkHalf + kOriginMarkSize,
                   FScrollOrigin.Y - kOriginMarkHalf + kOriginMarkSize});
  Update();
}

void TDocForm::PaintScrollOrigin() {
  if (Flags & dfScrollOriginDrawn)
    DrawCursorPicture(Canvas(), kOriginCursor, FScrollOrigin.X - kOriginMarkHalf, FScrollOrigin.Y - kOriginMarkHalf,
                      ScaleByDpi(100));
}
