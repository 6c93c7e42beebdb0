/*
 * Builds, paints and runs a toolbar of command buttons and drop-down boxes, together with the
 * overflow bar that takes what doesn't fit. BuildControls lays a command list out in rows and
 * hands the rest to the overflow bar, UpdateState brings the controls in line with their commands,
 * and painting recolours each button pixel by pixel. A timer on the owning bar drives delayed
 * hints and the opening and closing of the overflow; the overflow bar forwards its hover to its
 * owner. While customising, mouse presses become command drags or resize grips that end in a
 * reported TBarEdit.
 */
#include "ui/commands/toolbars/CommandBar.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "foundation/CommandIds.h"
#include "foundation/controls/RichViewer.h"
#include "foundation/controls/ScreenMetrics.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/seams/PersonalizeHighlight.h"
#include "platform/base/Clock.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/manager/CommandState.h"
#include "ui/commands/toolbars/BarCustomising.h"
#include "ui/commands/toolbars/CommandBarBand.h"
#include "ui/commands/toolbars/ToolbarImages.h"
#include "ui/commands/toolbars/ToolbarLayouts.h"
#include "ui/commands/toolbars/ToolbarManager.h"
#include "ui/commands/toolbars/ToolbarMetrics.h"
#include "ui/commands/toolbars/ToolbarState.h"

namespace {

constexpr uint32_t kTimerId = 1;
constexpr uint32_t kTimerInterval = 50;
constexpr int32_t kSeparator = cmdToolbarSeparator, kRowBreak = cmdToolbarRowBreak;
constexpr int32_t kUndo = cmdUndo, kRedo = cmdRedo;

// Buttons whose press opens a drop-down menu (no arrow part).
bool OpensMenuOnPress(int32_t id) {
  static const int32_t kIds[] = {cmdChangeCase,    cmdSplitSettings,       cmdSpacingBeforeAfter, cmdUnderlineStyle,
                                 cmdPictureLayout, cmdReducePictureColors, cmdSectionBreakType,   cmdInsertSectionBreak,
                                 cmdChangeFormat,  cmdTableInsertItem,     cmdTableSelectItem,    cmdCellAlignment,
                                 cmdCellShading};
  return std::find(std::begin(kIds), std::end(kIds), id) != std::end(kIds);
}

// The extended hint window, one per program, with its viewer.
struct THintState {
  THintWindow* Window = nullptr;
  TRichViewer* Viewer = nullptr;
  // The bar whose hint is showing, or null; it keeps the hint from being shown again at each tick
  // and tells a bar whether the hint is its own to hide.
  TCommandBar* Bar = nullptr;
};
THintState gHint;

uint8_t Channel(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

void FrameRectThick(TCanvas& c, TRect r, int32_t thickness, TColor colour) {
  // Draws nested one-pixel frames going inwards, so the thickness stays within r. The canvas brush
  // is left in the frame's colour.
  c.Brush = TBrushSpec{colour};
  for (int32_t i = 0; i < thickness; ++i) {
    c.FrameRect(r);
    r = TRect{r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
  }
}

}  // namespace

uint32_t ExtendedHintDelay(uint8_t hintMode) {
  // By hint mode: brief hints only, advanced hints, brief then advanced.
  static const uint32_t kDelays[3] = {0, 500, 3000};
  // A mode above 2 takes the last delay.
  return kDelays[std::min<uint8_t>(hintMode, 2)];
}

TCommandBar* ExtendedHintBar() { return gHint.Bar; }

// ---------------------------------------------------------------- pixel pass

void ApplyButtonPixelPass(TBitmap& bmp, const TButtonLook& look) {
  const TToolbarColors& tc = ToolbarColors();
  const int32_t B = ToolbarMetrics().B;
  // Brightness above 4 counts as 4, so e runs from 0 to 4 for a lit button and from 3 to 7 for an
  // unlit one: unlit glyphs are always paler.
  const int32_t b = std::min<int32_t>(look.IconBrightness, 4);
  const int32_t e = look.Lit ? 4 - b : 7 - b;
  const double m = tc.ModeFactor;
  // The colour that a white pixel takes in a pressed or mixed button.
  const uint8_t tint[3] = {static_cast<uint8_t>(look.Lit ? 200 : 180), static_cast<uint8_t>(look.Lit ? 223 : 200),
                           static_cast<uint8_t>(look.Lit ? 247 : 222)};
  const uint8_t mode[3] = {GetRValue(tc.ModeColor), GetGValue(tc.ModeColor), GetBValue(tc.ModeColor)};
  for (int32_t y = bmp.Height() - 1; y >= 0; --y) {
    uint32_t* row = bmp.ScanLine(y);
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      const TColor px = PixelToColor(row[x]);
      int32_t c[3] = {GetRValue(px), GetGValue(px), GetBValue(px)};
      // A mixed state is shown as diagonal stripes, 2 * B pixels marked and 2 * B plain.
      const bool marked = look.State == btDown || (look.State == btMixed && (x + y) % (4 * B) < 2 * B);
      int32_t d = 0;
      // Taken from the original colours, before they are lightened: the darker the pixel, the more
      // it is raised at the end, so that black glyph lines turn light in dark mode. Black in a lit
      // button with e = 4 gives 765 / 4 = 191, times 10 / 10; white gives 0, plus 48 when marked.
      if (tc.Dark) d = ((765 - c[0] - c[1] - c[2]) / (look.Lit ? 4 : 12)) * 10 / (e + 6) + (marked ? 48 : 0);
      // Lifts each channel towards white by e tenths: with e = 4, 0 becomes 102 and 255 stays.
      for (int k = 0; k < 3; ++k) c[k] += e * (255 - c[k]) / 10;
      // White becomes the tint itself and darker pixels go down from it: for a lit button a red of
      // 105 gives 200 - 2 * 150 / 3 = 100.
      if (marked)
        for (int k = 0; k < 3; ++k) c[k] = std::max(0, tint[k] - 2 * (255 - c[k]) / 3);
      // The share of the mode colour follows the pixel's brightness: white takes the full
      // ModeFactor, black none, so glyph lines keep their contrast.
      const double t = m * (c[0] + c[1] + c[2]) / 765.0;
      if (!look.Lit) {
        const int32_t a = (c[0] + c[1] + c[2]) / 3;
        // Unlit pixels lose their colour and move towards white. With t = 0 an average of 90
        // becomes 90 + 165 / 3 = 145.
        const int32_t v = a + static_cast<int32_t>(std::trunc((255 - a) / (3 - t)));
        c[0] = c[1] = c[2] = v;
      }
      // Without a frame the hover shows in the pixels: 180 brightens to 200 under the pointer and
      // darkens to 143 while pressed.
      if (!look.Framed && look.Lit && look.Hot)
        for (int k = 0; k < 3; ++k)
          c[k] = look.Captured ? std::max(0, c[k] - (255 - c[k]) / 2) : std::min(255, c[k] * 10 / 9);
      if (t != 0)
        for (int k = 0; k < 3; ++k) c[k] = static_cast<int32_t>(std::trunc(t * mode[k] + (1 - t) * c[k]));
      // Added after the mode colour has been mixed in, which would otherwise darken it again.
      if (tc.Dark)
        for (int k = 0; k < 3; ++k) c[k] = std::min(255, c[k] + d);
      row[x] = ColorToPixel(RGBColor(Channel(c[0]), Channel(c[1]), Channel(c[2])));
    }
  }
}

// ---------------------------------------------------------------- button

TCommandBarButton::TCommandBarButton(TComponent* owner) : TCustomControl(owner) {
  // Keeps the keyboard focus where it was when the button is clicked.
  SetTabStop(false);
  SetFocusable(false);
  GlyphWidth = GlyphHeight = ToolbarMetrics().G;
}

TCommandBar* TCommandBarButton::ParentBar() const { return dynamic_cast<TCommandBar*>(Parent()); }

TButtonLook TCommandBarButton::Look() const {
  const TToolbarState& st = ToolbarState();
  TButtonLook look;
  const int32_t id = Command();
  // A button is painted lit before startup has finished, even when disabled, so the bar doesn't
  // start out grey; PaintedLit later tells UpdateState to repaint it. While customising, the
  // commands are lit because they can be dragged, but the scroll glyphs follow their enabled
  // state.
  look.Lit = Enabled() || !st.StartupFinished || (st.Customising && id != glyphScrollLeft && id != glyphScrollRight);
  look.Hot = Hover && st.ApplicationActive;
  look.Captured = Pressed;
  look.Framed = Framed;
  // A dragged button looks pressed whatever its command's state is.
  look.State = Dragged ? btDown : State;
  look.IconBrightness = GetToolbarManager().GetActiveSettings().IconBrightness;
  return look;
}

void TCommandBarButton::PaintTo(TBitmap& bmp) {
  const TToolbarMetrics& m = ToolbarMetrics();
  const TToolbarState& st = ToolbarState();
  const TButtonLook look = Look();
  // Remembered for UpdateState, which compares it with the look the button should have now.
  PaintedLit = look.Lit;
  const int32_t w = std::max(0, Width()), h = std::max(0, Height());
  bmp.SetSize(w, h);
  bmp.Fill(clWhite);
  TCanvas& c = bmp.Canvas();
  // The glyph's cell is resolved once: the command id becomes the negated
  // cell index (cell 0 for an id without one).
  if (GlyphId > 0) GlyphId = -std::max(0, GetGlyphIndex(GlyphId));
  const int32_t cell = -GlyphId;
  const TRect area{0, 0, w, h};
  int32_t shrink = 0;
  if (CustomGlyphPainter) {
    CustomGlyphPainter(this, c, area);
  } else {
    const int32_t size = GlyphCellSize(cell);
    // The glyph is never drawn larger than its cell, only cut down to the requested size; a width
    // of 0 takes the cell's.
    const int32_t gw = std::min(GlyphWidth > 0 ? GlyphWidth : size, size), gh = std::min(GlyphHeight, size);
    if (look.Captured && look.Hot && !IsArrow) {
      // The pressed look: the glyph shrunk to five sixths.
      TBitmap scratch(gw, gh);
      scratch.Fill(clWhite);
      DrawGlyphCell(scratch.Canvas(), cell, 0, 0, gw, gh);
      const int32_t sw = gw * 5 / 6, sh = gh * 5 / 6;
      shrink = gh - sh;
      c.StretchDraw(TRect{(w - sw) / 2, (h - sh) / 2, (w - sw) / 2 + sw, (h - sh) / 2 + sh}, scratch);
    } else {
      DrawGlyphCell(c, cell, (w - gw) / 2, (h - gh) / 2, gw, gh);
    }
  }
  // The pass covers the whole bitmap, so the colour bar and the frames are painted after it to
  // keep their exact colours.
  ApplyButtonPixelPass(bmp, look);
  // The colour bar of the highlight and font colour buttons.
  const int32_t id = Command();
  if ((id == cmdHighlightTool || id == cmdFontColorTool) && look.Lit && !IsArrow && !st.Customising) {
    const TColor colour = id == cmdHighlightTool ? st.HighlightColor : st.FontColor;
    // The bar follows the pressed glyph's smaller size. For G = 24 with no shrink and o = 0 it
    // spans 2 to 23 across and 18 to 23 down.
    const int32_t g = m.G - shrink, o = (w - g) / 2;
    const TRect bar{o + 2 * g / 24, o + 18 * g / 24, o + 22 * g / 24 + 1, o + 22 * g / 24 + 1};
    c.Brush = TBrushSpec{colour};
    c.FillRect(bar);
    FrameRectThick(c, TRect{bar.Left - m.B, bar.Top - m.B, bar.Right + m.B, bar.Bottom + m.B}, m.B,
                   RGBColor(226, 226, 226));
  }
  // The Format Brush marks the buttons of the formats it carries.
  const bool marker = IsFormatBrushOn() && !st.Customising && IsFormatBrushCommand(id);
  // Two red frames with a gap of B between them.
  if (marker) {
    FrameRectThick(c, area, m.B, RGBColor(255, 0, 0));
    FrameRectThick(c, TRect{2 * m.B, 2 * m.B, w - 2 * m.B, h - 2 * m.B}, m.B, RGBColor(255, 0, 0));
  }
  if (Framed) {
    const TColor grey = GreyFrame ? RGBColor(176, 176, 176) : ToolbarColors().Background;
    // The idle frame is left out on a marked button, where it would cover the outer red frame; the
    // pressed and hot frames still win over it.
    bool draw = true;
    TColor frame = grey;
    if (Pressed || Dragged)
      frame = RGBColor(0, 0, 139);
    else if (look.Lit && look.Hot)
      frame = st.MouseCaptured ? grey : ToolbarColors().Set[tcHotFrame];
    else
      draw = !marker;
    if (draw) FrameRectThick(c, area, m.B, frame);
    if (Pressed && look.Hot)
      FrameRectThick(c, TRect{m.B, m.B, w - m.B, h - m.B}, m.B, ToolbarColors().Set[tcPressedFrame]);
  }
}

void TCommandBarButton::Paint() {
  // Painted into a bitmap first, since the pixel pass needs pixel access and the screen then gets
  // the finished button in one draw.
  TBitmap bmp;
  PaintTo(bmp);
  Canvas().Draw(0, 0, bmp);
}

void TCommandBarButton::SetHover(bool on) {
  const TToolbarState& st = ToolbarState();
  // While a menu is open the hover stays as it is, so the button that opened it keeps its look.
  if (st.MenuActive || Hover == on) return;
  Hover = on;
  if (TCommandBar* bar = ParentBar()) {
    if (on) {
      bar->SetPointerOver(true);
      // The arrow part shares its button's command and starts no extended hint of its own.
      if (!IsArrow) bar->StartHover(this);
    } else {
      bar->CancelHover();
    }
  }
  Invalidate();
}

std::string TCommandBarButton::HintAt(int32_t x, int32_t y, TRect& bound) {
  if (const TCommandBar* bar = ParentBar()) {
    // An extended hint over the overflow bar is recorded under the owner bar, so that is the one
    // to compare.
    const TCommandBar* owner = (bar->IsOverflowBar && bar->OwnerBar) ? bar->OwnerBar : bar;
    // An empty text keeps the brief hint from lying beside the extended one.
    if (ExtendedHintBar() == owner || bar->HintMode == hmAdvanced) return {};
  }
  return TCustomControl::HintAt(x, y, bound);
}

void TCommandBarButton::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  // With the left button down, an armed drag takes the move and the hover stays untouched.
  if ((shift & ssLeft) && CommandDragMove(ClientToScreen(TPoint{x, y}))) return;
  SetHover(true);
}

void TCommandBarButton::MouseLeave() {
  SetHover(false);
  if (TCommandBar* bar = ParentBar()) bar->SetPointerOver(false);
}

void TCommandBarButton::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The second press of a double click neither presses the button again nor arms a drag.
  if (button == TMouseButton::mbLeft && !(shift & ssDouble)) {
    Pressed = true;
    Invalidate();
    if (TCommandBar* bar = ParentBar()) {
      // A press ends the wait for the extended hint or hides the one showing.
      bar->CancelHover();
      // Customising: the press may start a drag of the command.
      if (bar->Design() && bar->BandBar && IsCustomisedBar(bar))
        ArmCommandDrag(*this, Command(), ListIndex, ClientToScreen(TPoint{x, y}));
    }
  }
  TCustomControl::MouseDown(button, shift, x, y);
}

void TCommandBarButton::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  Invalidate();
  // A release that ended a started drag must not also open the drop-down menu, so it returns
  // before that step.
  if (button == TMouseButton::mbLeft && CommandDragRelease(ClientToScreen(TPoint{x, y}))) {
    Pressed = false;
    TCustomControl::MouseUp(button, shift, x, y);
    return;
  }
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  // Kept because Pressed is cleared before the menu opens: the button has to look released by
  // then.
  const bool wasPressed = Pressed;
  Pressed = false;
  // The menu needs press and release on this button; sliding off before letting go cancels it.
  if (wasPressed && OnDropDown && inside && !ToolbarState().Customising) {
    SetHover(true);
    OnDropDown(this);
    TCustomControl::MouseUp(button, shift, x, y);
    return;
  }
  TCustomControl::MouseUp(button, shift, x, y);
}

// ---------------------------------------------------------------- combo box

TCommandBarComboBox::TCommandBarComboBox(TComponent* owner) : TAdvComboBox(owner) { SetTabStop(false); }

void TCommandBarComboBox::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  auto* bar = dynamic_cast<TCommandBar*>(Parent());
  // Outside customising, or on a bar that isn't the customised one, the box behaves as an ordinary
  // combo box.
  if (!bar || !bar->Design() || !bar->BandBar || !IsCustomisedBar(bar)) {
    TAdvComboBox::MouseDown(button, shift, x, y);
    return;
  }
  // Customising: no list drops down; the right edge resizes the box, the
  // rest drags its command.
  TControl::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft || (shift & ssDouble)) return;
  // The grip is one pixel wider than CustomisingGrip; MouseMove shows the sizing pointer over the
  // same strip.
  if (x >= Width() - CustomisingGrip() - 1) {
    FResizing = true;
    // Measured on the screen, so that the movement doesn't depend on the box's own coordinates;
    // with capture on, it can go on outside the box.
    FResizeStartX = ClientToScreen(TPoint{x, y}).X;
    FResizeStartWidth = Width();
    SetMouseCapture(true);
    return;
  }
  ArmCommandDrag(*this, Command(), ListIndex, ClientToScreen(TPoint{x, y}));
}

void TCommandBarComboBox::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TAdvComboBox::MouseMove(shift, x, y);
  const TPoint screen = ClientToScreen(TPoint{x, y});
  if (FResizing) {
    int32_t low, high;
    BoxWidthLimits(low, high);
    // Counted from the width at the press, not from the last move, so going past a limit and back
    // leaves no drift: a start of 120 and a pointer 15 to the right give 135.
    SetWidth(std::clamp(FResizeStartWidth + screen.X - FResizeStartX, low, high));
    return;
  }
  if (shift & ssLeft) {
    (void)CommandDragMove(screen);
    return;
  }
  auto* bar = dynamic_cast<TCommandBar*>(Parent());
  const bool edge =
      bar && bar->Design() && bar->BandBar && IsCustomisedBar(bar) && x >= Width() - CustomisingGrip() - 1;
  SetCursor(edge ? TCursor::crSizeWE : TCursor::crDefault);
}

void TCommandBarComboBox::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  if (FResizing) {
    FResizing = false;
    SetMouseCapture(false);
    // Releasing at the old width reports nothing. The new width stays on the box while the edit is
    // handled.
    if (Width() != FResizeStartWidth)
      if (auto* bar = dynamic_cast<TCommandBar*>(Parent())) {
        TBarEdit edit;
        edit.Kind = TBarEditKind::BoxWidth;
        edit.Bar = static_cast<int>(bar->Tag);
        edit.Command = Command();
        edit.Value = Width();
        ReportBarEdit(edit);
      }
    // TControl's handler is called directly, as for the press, so the combo box sees neither half
    // of the click.
    TControl::MouseUp(button, shift, x, y);
    return;
  }
  if (button == TMouseButton::mbLeft) (void)CommandDragRelease(ClientToScreen(TPoint{x, y}));
  TAdvComboBox::MouseUp(button, shift, x, y);
}

void TCommandBarComboBox::Paint() {
  TAdvComboBox::Paint();
  // The box being dragged takes the highlight.
  if (CommandDragStarted() && CommandDragSource() == this) Canvas().InvertRect(ClientRect());
}

int32_t CommandListIndex(const TControl& control) {
  // A split button's arrow gives the same index as its button; a control of another kind gives -1.
  if (const auto* b = dynamic_cast<const TCommandBarButton*>(&control)) return b->ListIndex;
  if (const auto* box = dynamic_cast<const TCommandBarComboBox*>(&control)) return box->ListIndex;
  return -1;
}

// ---------------------------------------------------------------- bar

TCommandBar::TCommandBar(TComponent* owner) : TCustomControl(owner) {
  SetTabStop(false);
  // A click on the bar or on one of its buttons leaves the keyboard where
  // it was (only its boxes take it).
  SetFocusable(false);
}

TCommandBar::~TCommandBar() {
  if (FTicking) KillTimer(Handle(), kTimerId);
  // The hint window outlives the bars, so a bar that goes away while its hint shows must take its
  // pointer out and hide the window.
  if (gHint.Bar == this) {
    gHint.Bar = nullptr;
    if (gHint.Window) gHint.Window->Hide();
  }
  // The controls go first, while the bar is still whole, since cancelling a drag repaints its
  // source.
  ClearControls();
  delete FOverflow;
}

void TCommandBar::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kTimerId) {
    Tick();
    return;
  }
  TCustomControl::WndProc(msg);
}

void TCommandBar::ClearControls() {
  // Forgotten before the deletion, so the hint code can't reach a deleted control.
  FHoverControl = nullptr;
  // A drag armed on one of these controls is cancelled in a loop of its own: cancelling touches
  // the source and its twin, so none of them may be deleted yet.
  for (TControl* c : FControls)
    if (c == CommandDragSource()) CancelCommandDrag();
  for (TControl* c : FControls) delete c;
  FControls.clear();
}

std::vector<TControl*> TCommandBar::CommandControls() const { return FControls; }

TControl* TCommandBar::FindCommandControl(int32_t id) const {
  // A split button comes before its arrow in the list, so the button is what is found.
  for (TControl* c : FControls)
    if (c->Tag == id) return c;
  return nullptr;
}

TCommandBar* TCommandBar::OverflowBar() const { return FOverflow ? FOverflow->Bar() : nullptr; }

bool TCommandBar::OverflowEmpty() const {
  // Empty: no command and no height (the document bar's second bar holds
  // no commands but has the height of its tabs).
  const TCommandBar* ob = OverflowBar();
  // No overflow window counts as empty too.
  return !ob || (ob->FControls.empty() && ob->Height() <= 0);
}

std::string TCommandBar::BriefHint(int32_t command) const {
  TCommandManager& cm = GetCommandManager();
  // The hot key is added for brief hints alone; the other modes get the plain caption.
  return cm.GetCommandCaption(command, HintMode == hmBrief ? ccWithHotKey : 0);
}

void TCommandBar::BuildControls(const std::vector<int32_t>& ids, size_t i0, uint32_t flags, int barIndex,
                                int32_t rowLimit, int32_t width) {
  // The controls are about to be deleted, so a pending or visible hint for one of them ends first.
  CancelHover();
  ClearControls();
  FBarIndex = barIndex;
  FBuiltWidth = width;
  const TToolbarMetrics& m = ToolbarMetrics();
  const TToolbarState& st = ToolbarState();
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const bool vertical = st.Vertical();
  const bool classicMain = layout.Style == tsClassic && barIndex == tbClassicMain && BandBar;
  // Design mode is the customised band bar, or a bar that serves as a list of commands.
  const bool design = (BandBar && st.Customising && st.CustomisedBar == barIndex) || (flags & bcListMode);
  FDesign = design;
  FListSize = static_cast<int32_t>(ids.size());
  DropCaret = TRect{};
  // The overflow window is made on the first build and kept; later builds refill its bar.
  if (CanOverflow && !FOverflow) FOverflow = new TExtCommandBarForm(this);
  if (TCommandBar* ob = OverflowBar()) {
    ob->BorderFlags = bfLeft | bfRight | bfBottom | (vertical ? bfTop : 0);
    if (layout.ToolbarNames && !classicMain) ob->BorderFlags &= static_cast<uint8_t>(~bfBottom);
    ob->HintMode = HintMode;
  }
  // An embedded bar has no border to leave room for.
  const int32_t x0 = (flags & bcEmbedded) ? 0 : m.B;
  int32_t x = x0, row = 0;
  size_t i = i0;
  bool consumed = false, listEnded = false;
  // Reading past the end gives the end mark, so the loop needs no separate size check and an empty
  // list stops at once.
  auto idAt = [&](size_t k) { return k < ids.size() ? ids[k] : cbEndOfList; };
  while (true) {
    const int32_t id = idAt(i);
    if (id == cbEndOfList) {
      listEnded = true;
      break;
    }
    bool rowEnd = false;
    // Starts a row without making a control. It isn't checked against rowLimit; the limit is
    // tested where a row fills up or at a row break command.
    if (id == cbNewRow) {
      x = x0;
      ++row;
      ++i;
      consumed = true;
      continue;
    }
    // In list mode a split command is shown as one plain button.
    const bool split = IsSplitButtonCommand(id) && !(flags & bcListMode);
    int32_t w;
    if (id == kSeparator)
      w = m.N;
    else if (IsDropDownBoxCommand(id))
      w = (flags & bcListMode)
              ? Canvas().TextWidth(GetCommandManager().GetCommandCaption(id)) + UiMetrics.VScrollWidth + 5 * m.B
              : layout.DropDownWidth(barIndex, id);
    else
      w = m.S + (split ? m.N : 0);
    // A slot is the control with a gap on both sides.
    const int32_t slot = w + 2 * m.P;
    // The first control of a row is placed even when it is too wide; without this a narrow bar
    // would move on from row to row and never place it. A one-row bar with no overflow places
    // everything and lets the rest run off its edge, and a row break is placed where it stands on
    // a band bar.
    const bool place = x == x0 || x + slot <= width - x0 || (!CanOverflow && !IsOverflowBar && rowLimit == 1) ||
                       (BandBar && id == kRowBreak);
    if (place) {
      int32_t y;
      if (flags & bcEmbedded)
        y = m.P;
      else
        y = (vertical ? m.B : 0) + ((IsOverflowBar && !vertical) ? 0 : m.P);
      y += row * (m.S + m.P);
      if (id == cbEmptySlot) {
        // takes the slot, makes nothing
      } else if (IsDropDownBoxCommand(id)) {
        auto* box = new TCommandBarComboBox(this);
        box->SetParent(this);
        box->Tag = id;
        // The position in the full list, also on the overflow bar, which starts in the middle of
        // it; drops and removals rely on it.
        box->ListIndex = static_cast<int32_t>(i);
        box->SetStyle((design || id == cmdOutlineLevelBox) ? TComboBoxStyle::csDropDownList
                                                           : TComboBoxStyle::csDropDown);
        box->Hint = BriefHint(id);
        box->ShowHint = HintMode != hmAdvanced;
        if (!ToolbarColors().Dark) box->SetColor(ToolbarColors().Background);
        // The box is at most as high as a button and is centred in the row, which the drop code
        // allows for.
        const int32_t bh = std::min(box->Height() > 0 ? box->Height() : m.S, m.S);
        box->SetBounds(x + m.P, y + (m.S - bh) / 2, w, bh);
        if (design) {
          // In design mode the box shows its own caption as its one item instead of the document's
          // values.
          box->AddItem(GetCommandManager().GetCommandCaption(id));
          box->SetItemIndex(0);
        } else {
          GetToolbarManager().PrepareDropDownBox(*box, *this);
        }
        FControls.push_back(box);
      } else {
        auto* button = new TCommandBarButton(this);
        button->SetParent(this);
        button->Tag = id;
        button->GlyphId = id;
        button->ListIndex = static_cast<int32_t>(i);
        button->HasArrow = split;
        // The planned left edge, kept beside the bounds for whoever moves the button later.
        button->DesignLeft = x + m.P;
        if (id == kSeparator) {
          button->GlyphWidth = m.NG;
          button->SetBounds(x + m.P, y, m.N, m.S);
        } else {
          button->SetBounds(x + m.P, y, m.S, m.S);
        }
        // A separator has a hint only while customising, when it can be picked like a command.
        if (id != kSeparator || st.Customising) {
          button->Hint = BriefHint(id);
          button->ShowHint = HintMode != hmAdvanced;
        }
        if (id == kRowBreak) button->SetVisible(st.Customising);
        if (OpensMenuOnPress(id)) button->OnDropDown = [](TCommandBarButton* b) { GetToolbarManager().DropDown(b); };
        // The handler is looked up at the click, so one set after the build still takes effect;
        // without one the manager runs the command.
        button->OnClick = [this](TControl* c) {
          if (OnCommandClick)
            OnCommandClick(c);
          else
            GetToolbarManager().CommandClick(c);
        };
        FControls.push_back(button);
        if (split) {
          auto* arrow = new TCommandBarButton(this);
          arrow->SetParent(this);
          arrow->Tag = id;
          arrow->GlyphId = glyphSplitArrow;
          arrow->ListIndex = static_cast<int32_t>(i);
          arrow->IsArrow = true;
          arrow->GlyphWidth = m.NG;
          arrow->DesignLeft = x + m.P + m.S;
          arrow->SetBounds(x + m.P + m.S, y, m.N, m.S);
          // The two halves know each other so that dragging marks both and the drop code sees them
          // as one.
          arrow->Twin = button;
          button->Twin = arrow;
          arrow->Hint = button->Hint;
          arrow->ShowHint = button->ShowHint;
          arrow->OnDropDown = [](TCommandBarButton* b) { GetToolbarManager().DropDown(b); };
          FControls.push_back(arrow);
        }
      }
      // One gap is taken back, so neighbours share it: with S 24 and P 3, buttons stand at x0 + 3
      // and x0 + 30, 3 pixels apart.
      x += slot - m.P;
      ++i;
      consumed = true;
      if (id == kRowBreak) rowEnd = true;
    } else {
      rowEnd = true;
    }
    if (!rowEnd) continue;
    // The last allowed row is full, so the rest of the list, from i on, goes to the overflow bar,
    // which has no row limit.
    if (row == rowLimit - 1) {
      if (CanOverflow) {
        TCommandBar* ob = OverflowBar();
        const int32_t ow = vertical ? layout.DefaultBarWidth(barIndex) : width;
        ob->BuildControls(ids, i, 0, barIndex, INT32_MAX, ow);
        // In a vertical band the overflow was laid out at the default width; it is now cut down to
        // its rightmost control, but not below the room its name needs.
        if (vertical) {
          int32_t right = 0;
          for (TControl* c : ob->FControls) right = std::max(right, c->Left() + c->Width());
          int32_t narrow = right + m.B + m.P;
          if (layout.ToolbarNames) narrow = std::max(narrow, Canvas().TextWidth(ToolbarName(barIndex)) + m.S);
          if (narrow < ob->Width()) ob->SetWidth(narrow);
        }
      }
      break;
    }
    // When the control didn't fit, i has not moved, so the same command is tried again and placed
    // at the start of the new row.
    x = x0;
    ++row;
  }
  // The whole list fitted. An overflow bar still filled by an earlier build is built from the end
  // of the list, which leaves it with no controls and no height.
  if (listEnded && !OverflowEmpty() && barIndex != tbDocumentBar)
    OverflowBar()->BuildControls(ids, i, 0, barIndex, INT32_MAX, OverflowBar()->Width());
  // A row that was just opened counts once something was taken from the list; an empty list uses
  // none.
  FRowsUsed = row + (consumed ? 1 : 0);
  if (!(flags & bcKeepSize)) {
    // A bar with a row limit keeps the height of all its rows even when fewer are used; an
    // overflow or unlimited bar fits its rows.
    const int32_t r = (IsOverflowBar || rowLimit == INT32_MAX) ? FRowsUsed : rowLimit;
    int32_t height = r * (m.S + m.P);
    if (flags & bcEmbedded) {
      height += m.P;
    } else if (r > 0) {
      // Two rows with S 24 and P 3 are 54, plus 3 for the top gap on an ordinary horizontal bar;
      // an overflow bar has no top gap but adds its border.
      if (!vertical)
        height += (IsOverflowBar ? 0 : m.P) + ((IsOverflowBar || st.AutoHide) ? m.B : 0);
      else
        height += 2 * m.B + m.P;
    }
    SetBounds(Left(), Top(), width, height);
    // The window around the overflow bar takes the bar's new size.
    if (IsOverflowBar && FOwnerWindowSync) FOwnerWindowSync();
  }
  Invalidate();
}

void TCommandBar::UpdateState() {
  const TToolbarState& st = ToolbarState();
  for (TControl* c : FControls) {
    const int32_t id = static_cast<int32_t>(c->Tag);
    // While customising everything is enabled, so that it can be picked and dragged.
    const bool enabled = st.Customising || IsCommandEnabled(id);
    if (auto* b = dynamic_cast<TCommandBarButton*>(c)) {
      bool en = enabled;
      // Arrows keep their own state, as do the buttons while customising.
      uint8_t state = b->State;
      if (!st.Customising) {
        if (b->IsArrow) {
          // This arrow stays usable even when the command itself is disabled.
          if (id == cmdAddToFavorites) en = true;
        } else {
          const int checked = GetCommandChecked(id);
          state = checked == csChecked ? btDown : checked == csMixed ? btMixed : btNormal;
        }
      }
      // Repaints on a change alone, since this runs over all the controls and each paint recolours
      // every pixel.
      if (en != b->Enabled() || state != b->State) {
        b->SetEnabled(en);
        b->State = state;
        b->Invalidate();
      } else if (b->Look().Lit != b->PaintedLit) {
        // Painted lit while the program was starting, disabled all along.
        b->Invalidate();
      }
      // The hint is rebuilt each time because the operation it names changes with the undo list.
      if ((id == kUndo || id == kRedo) && !b->IsArrow) {
        std::string hint = BriefHint(id);
        const std::string what = en && !st.Customising ? GetToolbarManager().UndoRedoName(id == kRedo) : "";
        if (!what.empty()) hint += " " + what;
        b->Hint = hint;
      }
      if (id == kRowBreak) {
        b->SetVisible(st.Customising);
        const int32_t parentWidth = Width();
        // A row break is as wide as a button but ends 3 pixels before the bar's edge: 10 pixels
        // before it, 7 are left. It never goes below 0.
        b->SetWidth(std::max(0, std::min(ToolbarMetrics().S, parentWidth - b->Left() - 3)));
      }
    } else if (auto* box = dynamic_cast<TCommandBarComboBox*>(c)) {
      // A box in use is left alone, so that refreshing doesn't overwrite what is being typed or
      // chosen.
      if (box->Focused() || box->DroppedDown()) continue;
      box->SetEnabled(enabled);
      if (!st.Customising) GetToolbarManager().RefreshDropDownBox(*box);
    }
  }
  if (TCommandBar* ob = OverflowBar()) ob->UpdateState();
}

// ---------------------------------------------------------------- hover and hints

TCommandBar* TCommandBar::HoverTarget() { return (IsOverflowBar && OwnerBar) ? OwnerBar : this; }

void TCommandBar::StartHover(TControl* control) {
  TCommandBar* bar = HoverTarget();
  if (bar != this) {
    // The owner keeps the timer and the hint; the source tells it which bar to place the hint
    // against.
    bar->FHintSource = this;
    bar->StartHover(control);
    return;
  }
  const TToolbarState& st = ToolbarState();
  const int32_t id = control ? static_cast<int32_t>(control->Tag) : 0;
  // Brief mode has no extended hint, and a separator has nothing to explain outside customising.
  if (HintMode == hmBrief || st.MouseCaptured || (id == kSeparator && !st.Customising)) return;
  FHoverControl = control;
  FHoverCommand = id;
  // 0 means that no hover is running, so a tick count of exactly 0 is stored as 1.
  FHoverStart = std::max<uint32_t>(1, GetTickCount());
  StartTicking();
}

void TCommandBar::CancelHover() {
  TCommandBar* bar = HoverTarget();
  if (bar != this) {
    bar->CancelHover();
    return;
  }
  FHoverStart = 0;
  FHoverControl = nullptr;
  // Another bar's hint is left alone.
  if (gHint.Bar == this) {
    if (gHint.Window) gHint.Window->Hide();
    gHint.Bar = nullptr;
  }
}

void TCommandBar::ShowExtendedHint() {
  // Made at the first hint and then reused by all the bars. The viewer's owner and parent is the
  // window.
  if (!gHint.Window) {
    gHint.Window = new THintWindow(nullptr);
    gHint.Viewer = new TRichViewer(gHint.Window);
    gHint.Viewer->SetParent(gHint.Window);
  }
  if (gHint.Bar && gHint.Bar != this) gHint.Bar = nullptr;
  gHint.Bar = this;
  int32_t helpContext = 0;
  const std::string hint = GetCommandManager().GetCommandHint(FHoverCommand, helpContext);
  // A command without a hint text shows its caption instead.
  const std::string text = hint.empty() ? GetCommandManager().GetCommandCaption(FHoverCommand) : hint;
  // A starting size; the viewer is then fitted to the text and the window takes its final width
  // and content height.
  gHint.Viewer->SetBounds(0, 0, 300, 100);
  gHint.Viewer->SetText(Utf8ToUtf16(text));
  gHint.Viewer->FitWidth(100 + ToolbarMetrics().H);
  const int32_t w = gHint.Viewer->Width(), h = gHint.Viewer->ContentHeight();
  gHint.Viewer->SetBounds(0, 0, w, h);
  // Below the bar (or level with its top), A away; above it when there is
  // no room below; never past the monitor's sides.
  const TToolbarMetrics& m = ToolbarMetrics();
  const TScreenMetrics& sm = ScreenMetrics();
  const TControl* anchor = FHintSource ? static_cast<TControl*>(FHintSource) : this;
  TPoint origin = anchor->ClientToScreen(TPoint{0, 0});
  // Lines the hint up with the hovered control, if that control is on the anchor bar; otherwise
  // with the bar's left edge.
  int32_t x = origin.X + (FHoverControl && FHoverControl->Parent() == anchor ? FHoverControl->Left() : 0);
  int32_t y = HintAtBarTop ? origin.Y : origin.Y + anchor->Height() + m.A;
  if (y + h > sm.WorkArea.Bottom) y = origin.Y - m.A - h;
  // The left limit is applied last, so a hint wider than the monitor shows its beginning.
  x = std::max(sm.MonitorRect.Left, std::min(x, sm.MonitorRect.Right - w));
  gHint.Window->ActivateHint(TRect{x, y, x + w, y + h});
}

void TCommandBar::Tick() {
  // Runs first, as it may close the overflow and with it the hover that is tested next.
  if (CanOverflow) CheckOverflow();
  const TToolbarState& st = ToolbarState();
  // The unsigned difference stays right when the tick count wraps round. The bar test keeps a
  // visible hint from being shown again.
  if (FHoverStart > 0 && GetTickCount() - FHoverStart >= ExtendedHintDelay(HintMode) && st.ApplicationActive &&
      gHint.Bar != this && !st.MouseCaptured) {
    // An open menu would lie under the hint, so the wait is dropped.
    if (st.MenuActive)
      CancelHover();
    else
      ShowExtendedHint();
  }
  // Nothing left to wait for: the bar sleeps until the pointer comes back.
  if (FTicking && !FPointerOver && !FOverflowShown && (FHoverStart == 0 || gHint.Bar == this)) {
    KillTimer(Handle(), kTimerId);
    FTicking = false;
  }
}

void TCommandBar::StartTicking() {
  // An overflow bar leaves the timing to its owner, and a running timer isn't set twice.
  if (FTicking || IsOverflowBar) return;
  // Stays false when the timer can't be set, so the next hover tries again.
  FTicking = SetTimer(Handle(), kTimerId, kTimerInterval);
}

// ---------------------------------------------------------------- overflow

void TCommandBar::SetPointerOver(bool over) {
  // The owner and its overflow count as one area, so moving from one to the other doesn't start
  // the closing delay for long.
  if (IsOverflowBar && OwnerBar) {
    OwnerBar->SetPointerOver(over);
    return;
  }
  FPointerOver = over;
  // Leaving doesn't stop the timer: the next ticks have to close the overflow and then let the bar
  // sleep.
  if (over) StartTicking();
}

void TCommandBar::CheckOverflow() {
  const TToolbarState& st = ToolbarState();
  // An overflow must not stay on the screen when its bar is hidden or the program is in the
  // background or blocked by a dialog.
  if (!Showing() || !st.MainWindowEnabled || !st.ApplicationActive) {
    HideOverflow();
    return;
  }
  const uint32_t now = std::max<uint32_t>(1, GetTickCount());
  if (st.Customising) {
    // Only the customised bar's overflow opens, when the pointer rests on
    // the bar; it then stays open, in place, for commands dragged into it
    // from the dialog or out of it.
    if (FBarIndex != st.CustomisedBar) {
      HideOverflow();
      return;
    }
    // Once open it is not closed from here, even with the pointer away; otherwise a drag from the
    // dialog would find it gone.
    if (FOverflowShown || !FPointerOver) {
      FOverflowHover = 0;
      return;
    }
    if (FOverflowHover == 0) FOverflowHover = now;
    if (now - FOverflowHover > 500 && !st.MouseCaptured && !st.DocumentBusy) ShowOverflow();
    return;
  }
  const bool ownMenu = st.MenuActive && st.MenuOwnerBar == FBarIndex;
  const bool otherMenu = st.MenuActive && st.MenuOwnerBar != FBarIndex;
  if (FPointerOver || ownMenu) {
    // Coming back within the closing delay starts that delay afresh.
    FOverflowLeave = 0;
    if (!FOverflowShown && FPointerOver) {
      if (FOverflowHover == 0) FOverflowHover = now;
      // Opens after more than half a second of rest, so passing over the bar doesn't open it;
      // another bar's menu holds it back.
      if (now - FOverflowHover > 500 && !otherMenu && !st.MouseCaptured && !st.DocumentBusy) ShowOverflow();
    }
    return;
  }
  if (FOverflowShown) {
    // A captured mouse or a box with the keyboard focus keeps the overflow open, since closing
    // would take the control away in the middle of its use.
    if (st.MouseCaptured || (FOverflow && FOverflow->Bar()->HasFocusedControl())) return;
    if (otherMenu) {
      HideOverflow();
      return;
    }
    // The first tick outside stores the time, and more than 200 milliseconds later the overflow
    // closes.
    if (FOverflowLeave == 0) FOverflowLeave = now;
    if (now - FOverflowLeave > 200) HideOverflow();
  } else {
    FOverflowHover = 0;
  }
}

void TCommandBar::ShowOverflow() {
  if (!CanOverflow || FOverflowShown || !FOverflow) return;
  // Called before this bar's flag is set, so this bar doesn't yet count as open.
  GetToolbarManager().CloseAllOverflows();
  FOverflowShown = true;
  // The open overflow needs ticks to be closed again, even if it was opened without the pointer on
  // the bar.
  StartTicking();
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const TToolbarState& st = ToolbarState();
  TCommandBar* ob = FOverflow->Bar();
  ob->StartEdge = StartEdge;
  int32_t w = ob->Width();
  // In a horizontal band the overflow is as wide as its bar. In a vertical one it keeps its built
  // width, unless it is empty and just has room for the name.
  if (!st.Vertical())
    w = Width();
  else if (OverflowEmpty() && layout.ToolbarNames)
    w = Canvas().TextWidth(ToolbarName(FBarIndex)) + 50;
  const int32_t h = ob->Height();
  const TPoint origin = ClientToScreen(TPoint{0, 0});
  int32_t x = origin.X, y = origin.Y + Height();
  if (st.Vertical()) {
    // It opens beside the band, towards the middle of the screen, and overlaps the bar by one
    // pixel so that the pointer crosses no gap.
    x = st.BandPosition == bpLeft ? origin.X + Width() - 1 : origin.X + 1 - w;
    // Keeps 30 pixels free above the bottom of the work area, and 30 more when the bar's name is
    // shown.
    const int32_t lowest = ScreenMetrics().WorkArea.Bottom - h - 30 - (layout.ToolbarNames ? 30 : 0);
    y = std::min(origin.Y, lowest);
  }
  ob->SetBounds(0, 0, w, h);
  FOverflow->ActivateHint(TRect{x, y, x + w, y + h});
  if (BandBar)
    if (TCommandBarBand* band = CommandBarBand()) band->ShowNameWindow(this, TRect{x, y, x + w, y + h});
  FOverflowHover = FOverflowLeave = 0;
  // The bar may drop its bottom border while the overflow is open, so it has to be painted again.
  Invalidate();
}

void TCommandBar::HideOverflow() {
  if (FOverflowShown) {
    if (BandBar)
      if (TCommandBarBand* band = CommandBarBand()) band->HideNameWindow(this);
    if (FOverflow) FOverflow->Hide();
    FOverflowShown = false;
    Invalidate();
  }
  // Done even when nothing was open, so a pending hint ends as well.
  CancelHover();
  FOverflowHover = FOverflowLeave = 0;
}

void TCommandBar::ResizeOverflow(int32_t width, int32_t height) {
  TCommandBar* ob = OverflowBar();
  if (!ob) return;
  // Negative sizes count as 0. A closed overflow just keeps the new size for the next time it
  // opens.
  ob->SetBounds(ob->Left(), ob->Top(), std::max(0, width), std::max(0, height));
  if (!FOverflowShown) return;
  // Opened again in place: the window is placed for its new size.
  FOverflowShown = false;
  ShowOverflow();
}

bool TCommandBar::HasFocusedControl() const {
  for (TControl* c : FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Focused()) return true;
  return false;
}

void TCommandBar::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseMove(shift, x, y);
  SetPointerOver(true);
  if (!ToolbarState().Customising || !BandBar) return;
  const TToolbarMetrics& m = ToolbarMetrics();
  if (FGrip == TBarGrip::Rows) {
    // The bottom follows the pointer in whole rows.
    const int32_t rows = RowsForGripY(y, FGrabOffset);
    // The growing bar may reach over its neighbours, so it is brought to the front.
    BringToFront();
    SetHeight(m.P + rows * (m.S + m.P) + 2 * m.B);
    return;
  }
  if (FGrip == TBarGrip::Edge) {
    int32_t low, high;
    BarWidthLimits(FBarIndex, low, high);
    // Taken on the screen, because a bar resized at its left edge moves under the pointer.
    const int32_t dx = ClientToScreen(TPoint{x, y}).X - FGripStart;
    // At the left edge a move to the left widens: dx = -20 on a bar of 300 gives 320.
    const int32_t width = std::clamp(FGripStartSize + (StartEdge ? -dx : dx), low, high);
    BringToFront();
    // The right edge stays where it is, so left and width change together.
    if (StartEdge)
      SetBounds(Left() + Width() - width, Top(), width, Height());
    else
      SetWidth(width);
    return;
  }
  const TPoint p{x, y};
  SetCursor(OnBarRowGrip(*this, p) ? TCursor::crSizeNS
                                   : (OnBarResizeEdge(*this, p) ? TCursor::crSizeWE : TCursor::crDefault));
}

void TCommandBar::MouseLeave() { SetPointerOver(false); }

void TCommandBar::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  // The bar's corners belong to the width grip, as the row grip leaves out the sides.
  TCustomControl::MouseDown(button, shift, x, y);
  const TToolbarState& st = ToolbarState();
  if (!st.Customising || !BandBar || button != TMouseButton::mbLeft) return;
  const TPoint p{x, y};
  if (OnBarRowGrip(*this, p)) {
    if (shift & ssDouble) {
      // Back to the bar's own number of rows.
      FGrip = TBarGrip::None;
      TBarEdit edit;
      edit.Kind = TBarEditKind::DefaultRows;
      edit.Bar = FBarIndex;
      ReportBarEdit(edit);
      return;
    }
    FGrip = TBarGrip::Rows;
    // The distance from the press to the bottom, added to y again later, so the bar doesn't jump
    // when the drag begins.
    FGrabOffset = Height() - y;
    FGripStartSize = Height();
    SetMouseCapture(true);
    return;
  }
  if (OnBarResizeEdge(*this, p)) {
    FGrip = TBarGrip::Edge;
    FGripStart = ClientToScreen(p).X;
    FGripStartSize = Width();
    SetMouseCapture(true);
    return;
  }
  // A click on the bar picks it for customising.
  ToolbarState().ClickedBar = static_cast<int>((IsOverflowBar && OwnerBar ? OwnerBar : this)->Tag);
}

void TCommandBar::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
  TCustomControl::MouseUp(button, shift, x, y);
  if (FGrip == TBarGrip::None) return;
  // Noted and cleared before anything is resized or reported, so the handler finds the bar at
  // rest.
  const TBarGrip grip = FGrip;
  FGrip = TBarGrip::None;
  SetMouseCapture(false);
  TBarEdit edit;
  edit.Bar = FBarIndex;
  bool changed;
  if (grip == TBarGrip::Rows) {
    edit.Kind = TBarEditKind::Rows;
    edit.Value = RowsForGripY(y, FGrabOffset);
    // Compared as rows, not pixels: a move too small to give another row count is no change.
    changed = edit.Value != GetToolbarManager().GetActiveSettings().BarRowCount(FBarIndex);
  } else {
    edit.Kind = TBarEditKind::BarWidth;
    // Read before the old size is put back below; after that the dragged width is gone.
    edit.Value = Width();
    changed = edit.Value != FGripStartSize;
  }
  // The bar shows its new size once the dialog has rebuilt the bars.
  if (grip == TBarGrip::Rows) SetHeight(FGripStartSize);
  if (grip == TBarGrip::Edge) {
    if (StartEdge)
      SetBounds(Left() + Width() - FGripStartSize, Top(), FGripStartSize, Height());
    else
      SetWidth(FGripStartSize);
  }
  // A press and release in place stores nothing.
  if (changed) ReportBarEdit(edit);
}

void TCommandBar::CancelCustomisingGrip() {
  // Gives the size before the press back and reports nothing, so the layout never hears of the
  // broken-off drag.
  if (FGrip == TBarGrip::None) return;
  const TBarGrip grip = FGrip;
  FGrip = TBarGrip::None;
  SetMouseCapture(false);
  if (grip == TBarGrip::Rows)
    SetHeight(FGripStartSize);
  else if (StartEdge)
    SetBounds(Left() + Width() - FGripStartSize, Top(), FGripStartSize, Height());
  else
    SetWidth(FGripStartSize);
}

// ---------------------------------------------------------------- painting

void TCommandBar::Paint() {
  TCanvas& c = Canvas();
  const TToolbarMetrics& m = ToolbarMetrics();
  const TToolbarState& st = ToolbarState();
  const TToolbarColors& tc = ToolbarColors();
  // Each strip painted below is cut off r, so the background fill at the end covers exactly what
  // is left.
  TRect r = ClientRect();
  c.Brush = TBrushSpec{tc.BorderColor};
  const TToolbarSettings& layout = GetToolbarManager().GetActiveSettings();
  const bool classicMain = layout.Style == tsClassic && FBarIndex == tbClassicMain && BandBar;
  bool bottom = (BorderFlags & bfBottom) != 0;
  // With an overflow or a name window open underneath, the line is left out so that the two look
  // like one surface.
  if (bottom && !st.Vertical() && FOverflowShown && (!OverflowEmpty() || layout.ToolbarNames) && !classicMain)
    bottom = false;
  if (BorderFlags & bfLeft) c.FillRect(TRect{r.Left, r.Top, r.Left + m.B, r.Bottom}), r.Left += m.B;
  if (BorderFlags & bfRight) c.FillRect(TRect{r.Right - m.B, r.Top, r.Right, r.Bottom}), r.Right -= m.B;
  if (BorderFlags & bfTop) c.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + m.B}), r.Top += m.B;
  if (bottom) c.FillRect(TRect{r.Left, r.Bottom - m.B, r.Right, r.Bottom}), r.Bottom -= m.B;
  // The marker is a strip in the gap along the top, or along the outer side of a vertical band.
  if (ContextMarker && !st.Customising) {
    c.Brush = TBrushSpec{RGBColor(255, 128, 144)};
    if (!st.Vertical())
      c.FillRect(TRect{r.Left, r.Top, r.Right, r.Top + m.P}), r.Top += m.P;
    else if (st.BandPosition == bpLeft)
      c.FillRect(TRect{r.Left, r.Top, r.Left + m.P, r.Bottom}), r.Left += m.P;
    else
      c.FillRect(TRect{r.Right - m.P, r.Top, r.Right, r.Bottom}), r.Right -= m.P;
  }
  c.Brush = TBrushSpec{tc.Background};
  c.FillRect(r);
  // The Format Brush marks the boxes of the formats it carries.
  if (IsFormatBrushOn() && !st.Customising) {
    for (TControl* ctl : FControls) {
      // The bar draws these frames because they lie outside the boxes; buttons draw their own
      // inside.
      if (!dynamic_cast<TCommandBarComboBox*>(ctl) || !IsFormatBrushCommand(static_cast<int32_t>(ctl->Tag))) continue;
      const TRect b = ctl->BoundsRect();
      FrameRectThick(c, TRect{b.Left - 2 * m.B, b.Top - 2 * m.B, b.Right + 2 * m.B, b.Bottom + 2 * m.B}, 2 * m.B,
                     RGBColor(255, 0, 0));
    }
  }
  if (st.Customising && BandBar && !IsOverflowBar && IsCustomisedBar(this)) PaintCustomisingFrame(c);
  // The drop caret is inverted over the finished bar, so it shows on light and dark backgrounds;
  // an empty rectangle means no caret.
  if (DropCaret.Width() > 0) c.InvertRect(DropCaret);
  // The wizard's frame lies around the whole band.
  if (TWinControl* band = Parent()) DrawPersonalizeHighlight(phToolbar, *band, *this, c);
}

void TCommandBar::PaintCustomisingFrame(TCanvas& c) {
  // Blue on the sides with border lines, red on the side that resizes: the
  // right (left with the start-edge flag) of a horizontal band's bar, none
  // for the Help bar; the bottom of a vertical band's bar.
  const TToolbarMetrics& m = ToolbarMetrics();
  const bool vertical = ToolbarState().Vertical();
  // B = 1 gives 2 pixels, B = 2 gives 3.
  const int32_t t = std::max(2, 3 * m.B / 2);
  uint8_t red = 0;
  if (vertical)
    red = bfBottom;
  else if (FBarIndex != tbHelp)
    red = StartEdge ? bfLeft : bfRight;
  // The red side is drawn even where the bar has no border line; a horizontal bar also has its top
  // and bottom framed.
  const uint8_t sides = static_cast<uint8_t>(BorderFlags | red | (vertical ? 0 : bfTop | bfBottom));
  const TRect r = ClientRect();
  const TRect edges[4] = {TRect{r.Left, r.Top, r.Left + t, r.Bottom}, TRect{r.Right - t, r.Top, r.Right, r.Bottom},
                          TRect{r.Left, r.Top, r.Right, r.Top + t}, TRect{r.Left, r.Bottom - t, r.Right, r.Bottom}};
  const uint8_t flags[4] = {bfLeft, bfRight, bfTop, bfBottom};
  // Blue first, so that the red side lies over the corners.
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 0; i < 4; ++i) {
      // A side is painted in one pass alone: blue ones in the first, the red one in the second.
      if (!(sides & flags[i]) || ((red & flags[i]) != 0) != (pass == 1)) continue;
      c.Brush = TBrushSpec{pass == 1 ? RGBColor(255, 0, 0) : RGBColor(0, 0, 255)};
      c.FillRect(edges[i]);
    }
}

// ---------------------------------------------------------------- overflow window

TExtCommandBarForm::TExtCommandBarForm(TCommandBar* owner) : THintWindow(nullptr), FOwnerBar(owner) {
  // The form is the bar's owner, and the owner bar deletes the form.
  FBar = new TCommandBar(this);
  FBar->SetParent(this);
  FBar->IsOverflowBar = true;
  // Its hover and hints are the owner bar's: it needs no timer of its own.
  FBar->OwnerBar = owner;
  FBar->BandBar = owner->BandBar;
  FBar->Tag = owner->Tag;
  FBar->OnCommandClick = owner->OnCommandClick;
  FBar->HintMode = owner->HintMode;
  // BuildControls calls this after resizing the bar, so the window keeps its place and takes the
  // bar's size.
  FBar->FOwnerWindowSync = [this] { SetBounds(Left(), Top(), FBar->Width(), FBar->Height()); };
}

void TExtCommandBarForm::MouseMove(TShiftState shift, int32_t x, int32_t y) {
  THintWindow::MouseMove(shift, x, y);
  // The window counts as part of the owner bar, so resting on it keeps the overflow open.
  FOwnerBar->SetPointerOver(true);
}

void TExtCommandBarForm::MouseLeave() { FOwnerBar->SetPointerOver(false); }
