/*
 * Filters a combo box's notifications through one cancelled flag and runs a hint window from the
 * combo's open and close hooks. A cancel sets the flag, and the next change notification with the
 * list closed clears it, as does opening the list. While open, the hint chains itself into the
 * application's idle handler to follow the selection.
 */
#include "foundation/controls/AdvComboBox.h"

#include "foundation/seams/DocColorService.h"
#include "foundation/seams/SoundService.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "platform/base/SysUtils.h"
#include "platform/system/SystemInfo.h"

namespace {
constexpr uint32_t kDropDownSound = 410;
}

TAdvComboBox::TAdvComboBox(TComponent* owner) : TComboBox(owner) {}

void TAdvComboBox::DoSelChange() {
  // Returns before the flag is looked at, so moving through the open list does not use up a
  // pending cancel.
  if (DroppedDown()) return;
  if (FSelectionCancelled) {
    FSelectionCancelled = false;
    return;
  }
  TComboBox::DoSelChange();
}

void TAdvComboBox::DoSelEndCancel() { FSelectionCancelled = true; }

void TAdvComboBox::DoDropDown() {
  FSelectionCancelled = false;
  FireSoundEvent(kDropDownSound);
  if (DropDownHook) DropDownHook(this);
  TComboBox::DoDropDown();
}

void TAdvComboBox::DoCloseUp() {
  if (CloseUpHook) CloseUpHook(this);
  TComboBox::DoCloseUp();
}

void TAdvComboBox::DoSetEditText(const std::string& text) {
  // After a cancel the edit text stays as it is; the flag is left for DoSelChange or DoDropDown to
  // clear.
  if (FSelectionCancelled) return;
  TComboBox::DoSetEditText(text);
}

void TAdvComboBox::KeyDown(uint16_t& key, TShiftState shift) {
  if ((key == VK_UP || key == VK_DOWN) && !DroppedDown()) {
    // Goes past TComboBox to its ancestor, so key handlers still run but the combo's own arrow
    // handling does not. A handler that zeroes the key keeps the list closed.
    TCustomControl::KeyDown(key, shift);
    if (!key) return;
    key = 0;
    DropDown();
    return;
  }
  TComboBox::KeyDown(key, shift);
}

// ---------------------------------------------------------------- TComboBoxHint

TComboBoxHint::TComboBoxHint(TAdvComboBox* combo, TDrawHint draw, int32_t width, int32_t height)
    : THintWindow(combo->Owner()), FCombo(combo), FWidth(width), FHeight(height), FDraw(std::move(draw)) {
  // The hooks capture this, so the destructor must clear them while the combo still exists.
  combo->DropDownHook = [this](TAdvComboBox*) { Open(); };
  combo->CloseUpHook = [this](TAdvComboBox*) { Close(); };
}

TComboBoxHint::~TComboBoxHint() {
  Close();
  FCombo->DropDownHook = nullptr;
  FCombo->CloseUpHook = nullptr;
}

void TComboBoxHint::Open() {
  SetColor(GetDocColorService().AutoBackgroundColor());
  const TPoint p = FCombo->ClientToScreen(TPoint{0, 0});
  const int32_t dropWidth = std::max(FCombo->Width(), FCombo->DropDownWidth);
  const TRect monitor = GetMonitorRect(FCombo);
  int32_t x = p.X + dropWidth;
  // Moves to the left side when the hint would cross the monitor's right edge and the combo's
  // centre is in the right half. On a monitor from 0 to 1920, a 100-wide combo at 1700 puts a
  // 200-wide hint at 1500.
  if (x + FWidth > monitor.Right && p.X + FCombo->Width() / 2 > (monitor.Left + monitor.Right) / 2) x = p.X - FWidth;
  FShownIndex = -1;
  ActivateHint(Bounds(x, p.Y + FCombo->Height(), FWidth, FHeight));
  // Chained once per opening: saving our own handler as the previous one would make Idle call
  // itself endlessly.
  if (Application && !FChained) {
    FPreviousIdle = Application->OnIdle;
    Application->OnIdle = [this](bool& done) { Idle(done); };
    FChained = true;
  }
}

void TComboBoxHint::Close() {
  if (FChained && Application) {
    Application->OnIdle = FPreviousIdle;
    FPreviousIdle = nullptr;
    FChained = false;
  }
  Hide();
}

void TComboBoxHint::Idle(bool& done) {
  if (FCombo->ItemIndex() != FShownIndex) {
    FShownIndex = FCombo->ItemIndex();
    Repaint();
  }
  if (FPreviousIdle) FPreviousIdle(done);
}

void TComboBoxHint::Paint() {
  TCanvas& c = Canvas();
  c.Brush = TBrushSpec{Color() == clDefault ? 0xFFFFFF : Color()};
  c.FillRect(ClientRect());
  if (FDraw) {
    FDraw(this, FShownIndex);
    return;
  }
  // A plain hint: the item's text.
  if (FShownIndex < 0 || FShownIndex >= FCombo->Count()) return;
  c.Font = Font();
  c.Brush.Style = TBrushStyle::bsClear;
  c.TextOutW(2, 2, Utf8ToUtf16(FCombo->Items()[FShownIndex]));
  c.Brush.Style = TBrushStyle::bsSolid;
}
