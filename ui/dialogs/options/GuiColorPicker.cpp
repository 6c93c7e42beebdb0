/*
 * Lets the user choose the interface colour of the current colour mode from swatches, sliders and
 * a light or dark switch, in a panel that a combo box pops up. The mode's record holds the value:
 * SetValue writes it there at once and refreshes the panel, while the change for the rest of the
 * interface stays pending. The pop-up's timer calls Tick, which applies it right away after a
 * click and after a pause when a slider moves. Hiding or destroying the pop-up applies what is
 * still pending.
 */
#include "ui/dialogs/options/GuiColorPicker.h"

#include <algorithm>

#include "foundation/controls/InterfaceColors.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/settings/ColorModes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/FormReader.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/system/SystemInfo.h"

const TColor GuiLightPresets[7] = {0xFFFFFF, 0xFFD0D0, 0xD0FFD0, 0xA0FFFF, 0xD0D0FF, 0xFFFFB0, 0xC0C0C0};
const TColor GuiDarkPresets[7] = {0x505050, 0x483048, 0x304830, 0x202040, 0x204020, 0x402020, 0x202020};

namespace {

constexpr uint8_t kDarkLimit = 80;
constexpr uint32_t kTimer = 1, kTimerMs = 10;
constexpr TColor kCurrentFrame = 0x0000FF, kLightFrame = 0xA0A0A0, kDarkFrame = 0xF0F0F0;
constexpr int32_t kPanelSize = 232, kSliderWidth = 35, kBevelLeft = 80, kBevelWidth = 140;

uint8_t Component(TColor c, int i) { return static_cast<uint8_t>((c >> (8 * i)) & 0xFF); }
// Replaces one byte and keeps the others, counting from the lowest, which is red: component 1 of
// 0x483048 set to 0x40 gives 0x484048.
TColor WithComponent(TColor c, int i, uint8_t v) {
  return (c & ~(0xFFu << (8 * i))) | (static_cast<TColor>(v) << (8 * i));
}

TColorMode& Mode() { return LiveColorMode(CurrentColorModeIndex()); }

// A dark colour shows as the face colour the mode derives from it.
TColor ShownColor(TColor c) { return IsDarkGuiColor(c) ? MakeInterfaceColors(c, true).Surface : c; }

}  // namespace

// Dark means that no component exceeds 80. 0x505050 is just dark, since 0x50 is 80, while 0x510000
// already counts as light.
bool IsDarkGuiColor(TColor c) {
  return Component(c, 0) <= kDarkLimit && Component(c, 1) <= kDarkLimit && Component(c, 2) <= kDarkLimit;
}

// ---------------------------------------------------------------- the panel

TGUIColorPal::TGUIColorPal(TComponent* owner) : TCustomControl(owner) {
  const int32_t size = ScaleByUiFont(kPanelSize), margin = ScaleByUiFont(8);
  SetBounds(0, 0, size, size);
  FLight = new TRadioButton(this);
  FLight->SetParent(this);
  FLight->SetCaption(Txt(txtGuiColorLight));
  FLight->SetBounds(margin, margin + ScaleByUiFont(24), ScaleByUiFont(70), ScaleByUiFont(19));
  FLight->OnClick = [this](TControl*) { SwitchTo(false); };
  FDark = new TRadioButton(this);
  FDark->SetParent(this);
  FDark->SetCaption(Txt(txtGuiColorDark));
  FDark->SetBounds(margin, size - margin - ScaleByUiFont(43), ScaleByUiFont(70), ScaleByUiFont(19));
  FDark->OnClick = [this](TControl*) { SwitchTo(true); };
  const int32_t bevelLeft = ScaleByUiFont(kBevelLeft), bevelWidth = ScaleByUiFont(kBevelWidth);
  // Three sliders and four equal gaps fill the width. Unscaled that is (140 - 105) / 4 = 8, which
  // puts the sliders at 88, 131 and 174.
  const int32_t sliderWidth = ScaleByUiFont(kSliderWidth), gap = (bevelWidth - 3 * sliderWidth) / 4;
  const int32_t top = margin + ScaleByUiFont(28), bottom = size - margin - ScaleByUiFont(28);
  const uint16_t labels[3] = {txtGuiColorRed, txtGuiColorGreen, txtGuiColorBlue};
  for (int i = 0; i < 3; ++i) {
    const int32_t left = bevelLeft + gap + i * (sliderWidth + gap);
    auto* label = new TLabel(this);
    label->SetParent(this);
    label->SetCaption(Txt(labels[i]));
    label->SetBounds(left + sliderWidth / 2 - ScaleByUiFont(5), top, ScaleByUiFont(12), ScaleByUiFont(15));
    FSliders[i] = new TScrollBar(this, TScrollBarKind::sbVertical);
    FSliders[i]->SetParent(this);
    FSliders[i]->SetBounds(left, top + ScaleByUiFont(18), sliderWidth, bottom - top - ScaleByUiFont(18));
    FSliders[i]->OnChange = [this, i](TControl*) { MoveSlider(i, FSliders[i]->Position()); };
  }
  const int32_t swatch = ScaleByUiFont(18), step = ScaleByUiFont(20);
  for (int i = 0; i < 14; ++i) {
    auto* box = new TPaintBox(this);
    box->SetParent(this);
    const int column = i % 7;
    // Entries 0 to 6 run along the top edge and 7 to 13 along the bottom, aligned to the right.
    // Unscaled, entry 9 is in column 2 and starts at 232 - 8 - 5 * 20 = 124.
    box->SetBounds(size - margin - (7 - column) * step, i < 7 ? margin : size - margin - swatch, swatch, swatch);
    box->OnPaint = [this, box, i](TControl*) { PaintSwatch(box, SwatchColor(i), true); };
    box->OnClick = [this, i](TControl*) { ChooseSwatch(i); };
    FSwatches[i] = box;
  }
  FSample = new TPaintBox(this);
  FSample->SetParent(this);
  const int32_t sample = ScaleByUiFont(56);
  FSample->SetBounds(margin, (size - sample) / 2, sample, sample);
  FSample->OnPaint = [this](TControl*) { PaintSwatch(FSample, Value(), false); };
}

TColor TGUIColorPal::Value() const { return Mode().InterfaceColor & 0xFFFFFF; }

void TGUIColorPal::UpdateControls() {
  FUpdating = true;
  const TColor c = Value();
  // The colour is also remembered as the last dark or light one, so that the radio buttons can
  // return to it.
  const bool dark = IsDarkGuiColor(c);
  (dark ? DarkColor : LightColor) = c;
  FDark->SetChecked(dark);
  FLight->SetChecked(!dark);
  // Up means more: the positions are the negated components.
  for (int i = 0; i < 3; ++i) {
    // Dark sliders cover components 32 to 80 and light ones 160 to 255, so dragging a slider can't
    // turn a dark colour light or the reverse. A light component of 120 is shown at 160, but
    // FUpdating keeps that from changing the colour.
    if (dark)
      FSliders[i]->SetParams(-Component(c, i), -kDarkLimit, -32);
    else
      FSliders[i]->SetParams(-std::max<int32_t>(Component(c, i), 160), -255, -160);
    FSliders[i]->SmallChange = dark ? 3 : 6;
  }
  for (TPaintBox* box : FSwatches) box->Invalidate();
  FSample->Invalidate();
  FUpdating = false;
}

void TGUIColorPal::SetValue(TColor color, bool fromSlider) {
  // Zero means no waiting. This is set even if the colour stays the same, so clicking the current
  // swatch ends the wait of an earlier slider move.
  FLastMove = fromSlider ? GetTickCount() : 0;
  if (color == Value()) return;
  // Must come before UpdateControls, which reads the colour back from the mode.
  Mode().InterfaceColor = color;
  UpdateControls();
  FPending = true;
}

void TGUIColorPal::ChooseSwatch(int index) {
  if (!FUpdating) SetValue(SwatchColor(index), false);
}

void TGUIColorPal::MoveSlider(int component, int32_t position) {
  if (FUpdating) return;
  // Undoes the negated position: -200 sets the component to 200.
  SetValue(WithComponent(Value(), component, static_cast<uint8_t>(std::clamp(-position, 0, 255))), true);
}

void TGUIColorPal::SwitchTo(bool dark) {
  if (!FUpdating) SetValue(dark ? DarkColor : LightColor, false);
}

void TGUIColorPal::Tick() {
  if (!FPending) return;
  // Each slider move restarts the wait, so the interface is not restyled at every step of a drag.
  if (FLastMove != 0 && GetTickCount() - FLastMove <= GuiColorSettleMs) return;
  Apply();
}

void TGUIColorPal::Flush() {
  if (FPending) Apply();
}

void TGUIColorPal::Apply() {
  // Cleared before the handler runs, so a colour set from within it stays pending and is applied
  // later.
  FPending = false;
  if (OnChange)
    OnChange();
  else
    ApplyColorModeToUI();
}

void TGUIColorPal::PaintSwatch(TPaintBox* box, TColor color, bool swatch) {
  TCanvas& c = box->Canvas();
  const TRect r{0, 0, box->Width(), box->Height()};
  c.Brush = TBrushSpec{ShownColor(color)};
  c.FillRect(r);
  int frames = 1;
  TColor frame = IsDarkGuiColor(color) ? kDarkFrame : kLightFrame;
  // The current colour gets four nested frames and the swatch under the pointer one, in the same
  // frame colour. On an unscaled swatch of 18 pixels that leaves 10 inside.
  if (swatch && color == Value()) {
    frames = 4;
    frame = kCurrentFrame;
  } else if (swatch && box == (FHot >= 0 ? FSwatches[FHot] : nullptr)) {
    frame = kCurrentFrame;
  }
  c.Brush = TBrushSpec{frame};
  for (int i = 0; i < frames; ++i) c.FrameRect(TRect{r.Left + i, r.Top + i, r.Right - i, r.Bottom - i});
}

// ---------------------------------------------------------------- the pop-up

TGUIColorPalForm::TGUIColorPalForm(TComponent* owner) : TForm(owner) {
  SetPopup(true);
  SetStayOnTop(true);
  KeyPreview = true;
  FPalette = new TGUIColorPal(this);
  FPalette->SetParent(this);
  SetClientSize(FPalette->Width(), FPalette->Height());
  SetTimer(Handle(), kTimer, kTimerMs);
}

TGUIColorPalForm::~TGUIColorPalForm() {
  // The timer stops first, then a pending change is applied while the panel still exists; the base
  // class destroys it later.
  KillTimer(Handle(), kTimer);
  FPalette->Flush();
}

void TGUIColorPalForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == kTimer) {
    FPalette->Tick();
    return;
  }
  TForm::WndProc(msg);
}

void TGUIColorPalForm::KeyDown(uint16_t& key, TShiftState shift) {
  if (key == VK_ESCAPE) {
    // Zero marks the key as handled. KeyPreview lets the form see Escape before the focused slider
    // or button does.
    key = 0;
    Hide();
    return;
  }
  TForm::KeyDown(key, shift);
}

// A change made just before the panel closed is not lost.
void TGUIColorPalForm::DoHide() {
  TForm::DoHide();
  FPalette->Flush();
  if (OnHidden) OnHidden();
}

// ---------------------------------------------------------------- the box

TGUIColorPalComboBox::TGUIColorPalComboBox(TComponent* owner) : TComboBox(owner) {
  SetStyle(TComboBoxStyle::csOwnerDrawFixed);
  FForm = new TGUIColorPalForm(this);
  FForm->OnHidden = [this] { Invalidate(); };
  // With this handler set, the panel no longer applies the colour to the interface itself. Whoever
  // owns the box must do that in its OnChange.
  Palette()->OnChange = [this] {
    Invalidate();
    if (OnChange) OnChange(this);
  };
}

TGUIColorPalComboBox::~TGUIColorPalComboBox() {
  // The pop-up goes with the box; what it still applies reaches no owner.
  FForm->OnHidden = nullptr;
  // With no handler left, a change still pending when the pop-up is destroyed goes straight to
  // ApplyColorModeToUI.
  Palette()->OnChange = nullptr;
}

void TGUIColorPalComboBox::Register() {
  if (!IsComponentClassRegistered("TGUIColorPalComboBox"))
    RegisterComponentClass("TGUIColorPalComboBox", [](TComponent* o) { return new TGUIColorPalComboBox(o); });
}

// Works as a toggle: a second call closes the panel. The controls are refreshed before showing, as
// the current mode may have changed since.
void TGUIColorPalComboBox::DropDown() {
  if (FForm->Visible()) {
    FForm->Hide();
    return;
  }
  Palette()->UpdateControls();
  // Below the box, or above it when the panel would pass the screen's bottom.
  TPoint p = ClientToScreen(TPoint{0, Height()});
  const TRect work = GetMonitorWorkArea(this);
  // With the box from 976 to 1000, a panel 232 high and a work area ending at 1040, 1232 is too
  // low, so the panel opens at 744.
  if (p.Y + FForm->Height() > work.Bottom) p.Y = ClientToScreen(TPoint{0, 0}).Y - FForm->Height();
  FForm->SetBounds(p.X, p.Y, FForm->Width(), FForm->Height());
  FForm->Show();
  Invalidate();
}

void TGUIColorPalComboBox::DrawEditArea(TCanvas& c, const TRect& rect, uint32_t state) {
  c.Brush = TBrushSpec{GetSysColor(TSysColor::Window)};
  c.FillRect(rect);
  const TRect swatch{rect.Left + 2, rect.Top + 2, rect.Right - 2, rect.Bottom - 2};
  c.Brush = TBrushSpec{ShownColor(Palette()->Value())};
  c.FillRect(swatch);
  c.Brush = TBrushSpec{GetSysColor(TSysColor::BtnShadow)};
  c.FrameRect(swatch);
  // The highlight frame stays while the pop-up is open, even if the box has lost the focus to it.
  if ((state & odFocused) || FForm->Visible()) {
    c.Brush = TBrushSpec{InterfaceColors.Highlight};
    c.FrameRect(rect);
  }
}
