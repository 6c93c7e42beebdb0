/*
 * Lays out, paints and operates a scroll bar made of separate parts. UpdateLayout turns length,
 * range and position into a rectangle for each part that fits and a bit mask of the visible ones;
 * hit testing and painting read both, so it must run after a change of size, range or position. A
 * press on an arrow or the track steps at once and then repeats by timer through WndProc, while
 * MouseMove drags the thumb. SetPosition limits the value and reports it through OnChange; writing
 * Position directly reports nothing.
 */
#include "foundation/controls/ScrollBarEx.h"

#include <algorithm>
#include <vector>

#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/HintWindow.h"
#include "platform/input/App.h"

namespace {

constexpr uint32_t kRepeatTimer = 1;
constexpr uint32_t kRepeatInterval = 50;
// Ticks of the repeat timer before holding a button starts repeating.
constexpr int32_t kRepeatDelayTicks = 10;
// An extra button's hint goes this long after the pointer left the button.
constexpr uint32_t kHintTimer = 2;
constexpr uint32_t kHintHideDelay = 200;

// Half way towards white.
TColor LightenHalf(TColor c) {
  // Half of the distance to 255 is added, rounded down: 128 becomes 191.
  auto ch = [](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * 5 / 10); };
  return RGBColor(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

enum class TGlyph { Left, Right, Up, Down, Dot };

// The arrow glyphs of the bar, drawn as small solid triangles centred on
// (cx, cy).
void DrawGlyph(TCanvas& c, TGlyph g, int32_t cx, int32_t cy, int32_t size, TColor color) {
  // For size 17, a is 3 and h is 4: the up arrow has its base at cy + 2 and its tip at cy - 1.
  const int32_t a = std::max(2, size / 5);  // half the base
  const int32_t h = a + 1;                  // height of the triangle
  std::vector<TPoint> pts;
  switch (g) {
    case TGlyph::Up:
      pts = {{cx - a, cy + h / 2}, {cx + a, cy + h / 2}, {cx, cy + h / 2 - a}};
      break;
    case TGlyph::Down:
      pts = {{cx - a, cy - h / 2}, {cx + a, cy - h / 2}, {cx, cy - h / 2 + a}};
      break;
    case TGlyph::Left:
      pts = {{cx + h / 2, cy - a}, {cx + h / 2, cy + a}, {cx + h / 2 - a, cy}};
      break;
    case TGlyph::Right:
      pts = {{cx - h / 2, cy - a}, {cx - h / 2, cy + a}, {cx - h / 2 + a, cy}};
      break;
    case TGlyph::Dot: {
      c.Pen = TPenSpec{color};
      c.Brush = TBrushSpec{color};
      c.Ellipse(Rect(cx - a + 1, cy - a + 1, cx + a, cy + a));
      return;
    }
  }
  c.Pen = TPenSpec{color};
  c.Brush = TBrushSpec{color};
  c.Polygon(pts);
}

}  // namespace

TScrollBarEx::TScrollBarEx(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  SetFocusable(false);
}

TScrollBarEx::~TScrollBarEx() {
  KillTimer(Handle(), kRepeatTimer);
  KillTimer(Handle(), kHintTimer);
}

std::string TScrollBarEx::HintShown() const {
  return FHint && FHint->Visible() && FHintPart != sbpNone ? FHint->Caption() : std::string();
}

void TScrollBarEx::HideHint() {
  KillTimer(Handle(), kHintTimer);
  FHintPart = sbpNone;
  if (FHint) FHint->Hide();
}

// Shows the hint of the extra button under the pointer. During a press, or without OnPartHint, no
// new hint comes up and one still showing is left to the hide timer.
void TScrollBarEx::UpdateHint(uint8_t part) {
  const bool extra = part >= sbpExtra1 && part <= sbpExtra3 && PartVisible(part);
  if (!extra || !OnPartHint || FPressed != sbpNone) {
    // Off the buttons the hint stays a moment before it goes.
    if (FHintPart != sbpNone) SetTimer(Handle(), kHintTimer, kHintHideDelay);
    return;
  }
  // The pointer is on a button again, so a pending hide is called off; otherwise the timer would
  // take away the hint now wanted.
  KillTimer(Handle(), kHintTimer);
  if (part == FHintPart && FHint && FHint->Visible()) return;
  const std::string text = OnPartHint(part);
  if (text.empty()) {
    HideHint();
    return;
  }
  if (!FHint) FHint = std::make_unique<THintWindow>(nullptr);
  FHintPart = part;
  FHint->SetCaption(text);
  TCanvas& c = FHint->Canvas();
  c.Font = FHint->Font();
  const int32_t width = c.TextWidth(text) + 6, height = c.TextHeight(text) + 6;
  // Beside the button, on the document's side of a vertical bar and below
  // a horizontal one; never off the screen's left edge.
  const TRect r = PartRect(part);
  TPoint at = Vertical ? ClientToScreen(TPoint{r.Left, r.Top}) : ClientToScreen(TPoint{r.Left, r.Bottom});
  // Moved left by its own width, the hint ends where the bar's button begins.
  if (Vertical) at.X -= width;
  at.X = std::max(at.X, 0);
  FHint->ActivateHint(TRect{at.X, at.Y, at.X + width, at.Y + height});
}

int32_t TScrollBarEx::Thickness() const { return Vertical ? UiMetrics.VScrollWidth : UiMetrics.HScrollHeight; }

// Brings the range into order, chooses the parts that fit and places them. A length of 0 means the
// control's own size along the bar; a caller may pass the length instead, as the list box does.
void TScrollBarEx::UpdateLayout(int32_t length) {
  const int32_t L = length ? length : (Vertical ? Height() : Width());
  const int32_t g = Thickness();
  // The order matters: Max is raised to Min first, so that Page gets a limit that is not negative
  // and the clamp of Position has bounds in the right order.
  Max = std::max(Max, Min);
  Page = std::min(Page, Max - Min);
  Position = std::clamp(Position, Min, Max);
  // Asking for one of the basic parts brings them all.
  if (WantedParts & sbBasicParts) WantedParts |= sbBasicParts;

  // Which parts fit.
  uint8_t visible = 0;
  int32_t R = L;
  // The arrows are taken without a test of the length. On a very short bar R falls below zero, and
  // then nothing else fits.
  if (WantedParts & sbBasicParts) {
    visible |= (1 << sbpFirstArrow) | (1 << sbpSecondArrow);
    R -= 2 * g;
  }
  const auto want = [&](uint8_t p) { return (WantedParts >> p) & 1; };
  // With all three extra buttons wanted, the middle one goes first when room is short. At a
  // thickness of 17, a length of 100 leaves 66 after the arrows and holds all three (51); a length
  // of 80 leaves 46 and holds the outer two (34).
  if ((WantedParts & sbExtraButtons) == sbExtraButtons) {
    if (3 * g <= R) {
      visible |= sbExtraButtons;
      R -= 3 * g;
    } else if (2 * g <= R) {
      visible |= (1 << sbpExtra1) | (1 << sbpExtra3);
      R -= 2 * g;
    }
    if (want(sbpFiller) && g <= R) {
      visible |= 1 << sbpFiller;
      R -= g;
    }
  } else {
    // Otherwise each wanted part is taken singly while room lasts, the filler first.
    for (uint8_t p : {sbpFiller, sbpExtra3, sbpExtra2, sbpExtra1})
      if (want(p) && g <= R) {
        visible |= 1 << p;
        R -= g;
      }
  }

  // From the end backwards.
  for (auto& r : FParts) r = TRect{};
  const auto place = [&](uint8_t p, int32_t from, int32_t to) {
    FParts[p] = Vertical ? Rect(0, from, g, to) : Rect(from, 0, to, g);
  };
  // Starting at the far end, e moves back past each placed part, so that it finally marks where
  // the track ends.
  int32_t e = L;
  for (uint8_t p : {sbpFiller, sbpExtra3, sbpExtra2, sbpExtra1, sbpSecondArrow})
    if ((visible >> p) & 1) {
      place(p, e - g, e);
      e -= g;
    }
  // Stays 0 when there is no thumb, which also keeps MouseMove from dragging or dividing by it.
  FTravel = 0;
  if ((visible >> sbpFirstArrow) & 1) {
    place(sbpFirstArrow, 0, g);
    if (g < e) {
      visible |= (1 << sbpTrack) | (1 << sbpThumb);
      const int32_t trackStart = g;
      const int32_t T = e - g;
      // The thumb takes the page's share of the track, but at least the bar's thickness and at
      // most the whole track. With arrows of 17 on a length of 200, T is 166; a page of 20 in a
      // range of 0 to 100 gives a thumb of 33 and a travel of 133.
      const int32_t thumb = std::min(T, std::max(g, MulDiv(T, Page, Max - Min)));
      FTravel = T - thumb;
      const int32_t range = Max - Min - Page;
      int32_t thumbEnd;
      // A page that covers the whole range leaves nothing to divide by, so the thumb stands at the
      // start.
      if (range == 0)
        thumbEnd = trackStart + thumb;
      else
        thumbEnd = std::min(e, MulDiv(FTravel, Position - Min, range) + trackStart + thumb);
      const int32_t thumbStart = std::max(trackStart, thumbEnd - thumb);
      place(sbpTrack, trackStart, e);
      place(sbpThumb, thumbStart, thumbStart + thumb);
    }
  }
  FVisible = visible;
}

// Takes over Min, Max and Page after a caller has written them, with a new layout and repaint only
// if one differs from the last call. A change of Position alone is not noticed here.
void TScrollBarEx::ApplyRange() {
  if (FRangeApplied && FAppliedMin == Min && FAppliedMax == Max && FAppliedPage == Page) return;
  FRangeApplied = true;
  FAppliedMin = Min;
  FAppliedMax = Max;
  FAppliedPage = Page;
  UpdateLayout();
  Invalidate();
}

void TScrollBarEx::SetPosition(int32_t v) {
  // The upper limit is Max - Page + 1, which is 81 for a range of 0 to 100 and a page of 20. Min
  // is applied last and wins if that limit lies below it.
  v = std::max(Min, std::min(v, Max - Page + 1));
  // An unchanged value ends here, so a handler that sets the same position again does not start a
  // loop.
  if (v == Position) return;
  Position = v;
  UpdateLayout();
  Invalidate();
  if (OnChange) OnChange(this);
}

uint8_t TScrollBarEx::PartAt(int32_t x, int32_t y) const {
  const auto inside = [&](uint8_t p) {
    const TRect& r = FParts[p];
    return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom;
  };
  // The thumb lies on the track: it wins.
  for (uint8_t p : {sbpThumb, sbpFirstArrow, sbpTrack, sbpSecondArrow, sbpExtra1, sbpExtra2, sbpExtra3, sbpFiller})
    if (PartVisible(p) && inside(p)) return p;
  return sbpNone;
}

// Looks up the part under the pointer anew each time instead of using the pressed one. Holding the
// button on the track therefore pages the thumb towards the pointer and stops once the thumb lies
// under it, since the thumb has no step.
void TScrollBarEx::Step() {
  const uint8_t part = PartAt(FPointer.X, FPointer.Y);
  int32_t step = 0;
  switch (part) {
    case sbpFirstArrow: step = -SmallChange; break;
    case sbpSecondArrow: step = SmallChange; break;
    case sbpTrack: step = Along(FPointer.X, FPointer.Y) < PartStart(sbpThumb) ? -LargeChange : LargeChange; break;
    default: break;
  }
  if (step) SetPosition(Position + step);
}

void TScrollBarEx::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  const uint8_t part = PartAt(x, y);
  if (part == sbpNone || part == sbpFiller) return;
  HideHint();
  FPointer = {x, y};
  FHot = sbpNone;
  FPressed = part;
  FDragOrigin = Along(x, y);
  // The distance from the part's start to the pointer; MouseMove takes it off again so that the
  // thumb does not jump to the pointer when dragged.
  FGrabOffset = FDragOrigin - PartStart(part);
  Invalidate();
  if (part == sbpThumb) {
    if (OnThumb) OnThumb(this);
  } else if (part == sbpFirstArrow || part == sbpTrack || part == sbpSecondArrow) {
    Step();
    FRepeat = 1;
    SetTimer(Handle(), kRepeatTimer, kRepeatInterval);
  }
}

void TScrollBarEx::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  FPointer = {x, y};
  const uint8_t part = PartAt(x, y);
  // During a press only the pressed part can light up, so dragging across other parts leaves them
  // plain.
  if ((FPressed == sbpNone || part == FPressed) && part != FHot) {
    FHot = part;
    Invalidate();
  }
  UpdateHint(part);
  // A thumb that fills its track has no travel: nothing to drag.
  if (FPressed == sbpThumb && Along(x, y) != FDragOrigin && FTravel > 0) {
    // The reverse of the thumb placement in UpdateLayout. With the track at 17, a grab offset of
    // 10, a travel of 133 and 80 positions, a pointer at 94 has moved the thumb 67 pixels, which
    // gives position 40.
    const int32_t v = Min + MulDiv(Along(x, y) - PartStart(sbpTrack) - FGrabOffset, Max - Min - Page, FTravel);
    if (v != Position) {
      const int32_t old = Position;
      SetPosition(v);
      // SetPosition may limit v back to the old value, as when dragging past the end, so OnThumb
      // depends on a real move.
      if (Position != old && OnThumb) OnThumb(this);
    }
  }
}

void TScrollBarEx::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (button != TMouseButton::mbLeft || FPressed == sbpNone) return;
  KillTimer(Handle(), kRepeatTimer);
  const uint8_t pressed = FPressed;
  // A click counts only if the button is released over the extra part it was pressed on. FPressed
  // is still set while the handler runs and is cleared before OnRelease.
  if (PartAt(x, y) == pressed && pressed >= sbpExtra1 && pressed <= sbpExtra3 && OnPartClick)
    OnPartClick(this, pressed);
  FPressed = sbpNone;
  Invalidate();
  if (OnRelease) OnRelease(this);
}

// Ends a press that gets no button release. OnPartClick is not called, but OnRelease is, so a user
// of the bar still learns that the press is over.
void TScrollBarEx::CancelMode() {
  KillTimer(Handle(), kRepeatTimer);
  if (FPressed == sbpNone) return;
  FPressed = sbpNone;
  Invalidate();
  if (OnRelease) OnRelease(this);
}

void TScrollBarEx::MouseLeave() {
  // Leaving the bar counts as being off the buttons, so a hint goes after the delay.
  UpdateHint(sbpNone);
  if (FHot != sbpNone) {
    FHot = sbpNone;
    Invalidate();
  }
}

void TScrollBarEx::Resize() {
  UpdateLayout();
  TCustomControl::Resize();
}

void TScrollBarEx::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kHintTimer) {
    HideHint();
    return;
  }
  if (msg.Msg == WM_TIMER && msg.WParam == kRepeatTimer) {
    // A tick that comes after the press has ended only stops the timer.
    if (FPressed == sbpNone) {
      KillTimer(Handle(), kRepeatTimer);
      return;
    }
    // FRepeat starts at 1, so the eleventh tick is the first to step, about 550 ms after the
    // press; from then on each tick steps.
    if (++FRepeat > kRepeatDelayTicks + 1) Step();
    return;
  }
  TCustomControl::WndProc(msg);
}

void TScrollBarEx::PaintPart(TCanvas& c, uint8_t part) {
  const TInterfaceColors& ic = InterfaceColors;
  TRect r = FParts[part];
  TColor back = ic.Surface;
  if (part == sbpTrack || part == sbpFiller) back = ic.Panel;
  // HeldPart gives a part the pressed look without a mouse press.
  const bool down = part == FPressed || part == HeldPart;
  if (down) back = ic.Dimmed;
  c.Brush = TBrushSpec{back};
  if (part == sbpTrack) {
    // Around the thumb only.
    const TRect& t = FParts[sbpThumb];
    if (Vertical) {
      c.FillRect(Rect(r.Left, r.Top, r.Right, t.Top));
      c.FillRect(Rect(r.Left, t.Bottom, r.Right, r.Bottom));
    } else {
      c.FillRect(Rect(r.Left, r.Top, t.Left, r.Bottom));
      c.FillRect(Rect(t.Right, r.Top, r.Right, r.Bottom));
    }
    return;
  }
  if (part == sbpFiller) {
    c.FillRect(r);
    return;
  }
  c.Brush = TBrushSpec{down || part == FHot ? ic.Highlight : LightenHalf(ic.Dimmed)};
  c.FrameRect(r);
  c.Brush = TBrushSpec{back};
  c.FillRect(Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1));

  const TColor fore = down ? ic.HighlightText : ic.Text;
  const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const int32_t size = std::min(r.Width(), r.Height());
  switch (part) {
    case sbpFirstArrow: DrawGlyph(c, Vertical ? TGlyph::Up : TGlyph::Left, cx, cy, size, fore); break;
    case sbpSecondArrow: DrawGlyph(c, Vertical ? TGlyph::Down : TGlyph::Right, cx, cy, size, fore); break;
    case sbpExtra1:
    case sbpExtra3: {
      const TGlyph g = part == sbpExtra1 ? TGlyph::Up : TGlyph::Down;
      // The two arrows stand a sixth of the width to either side of the centre, 2 pixels for a
      // button 17 wide.
      const int32_t shift = r.Width() / 6;
      DrawGlyph(c, g, cx - shift, cy, size, fore);
      DrawGlyph(c, g, cx + shift, cy, size, fore);
      break;
    }
    case sbpExtra2: DrawGlyph(c, TGlyph::Dot, cx, cy, size, fore); break;
    default: break;
  }
}

void TScrollBarEx::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{InterfaceColors.Surface};
  c.FillRect(ClientRect());
  // The order of the parts does not matter for the thumb, as the track leaves out the area under
  // it.
  for (uint8_t p = 0; p < 8; ++p)
    if (PartVisible(p)) PaintPart(c, p);
}
