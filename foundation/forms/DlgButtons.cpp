/*
 * Builds a dialog's button row and keeps it at the bottom right. Rebuild creates the buttons from
 * the Buttons set and PlaceButtons positions them from the current client size, so it must run
 * again after a resize. Clicks pass through ButtonClick, which records the kind for the form's
 * CloseQuery.
 */
#include "foundation/forms/DlgButtons.h"

#include <algorithm>

#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/UiMetrics.h"
#include "platform/controls/Forms.h"

TDlgButtons::TDlgButtons(TForm* owner) : TComponent(owner), FDialog(owner) {}

// Call once: the metrics are overwritten, so a second call would scale the scaled values.
void TDlgButtons::ScaleMetrics() {
  ButtonWidth = ScaleByUiFont(ButtonWidth);
  ButtonHeight = ScaleByUiFont(ButtonHeight);
  RightMargin = ScaleByUiFont(RightMargin);
  BottomMargin = ScaleByUiFont(BottomMargin);
  Spacing = ScaleByUiFont(Spacing);
  Rebuild();
}

// A change to Buttons takes effect only here. Old buttons are deleted, so pointers from Button()
// do not survive it.
void TDlgButtons::Rebuild() {
  for (TDlgButton*& b : FButtons) {
    delete b;
    b = nullptr;
  }
  int n = 0;
  for (uint8_t kind = dbkOK; kind <= dbkCancel; ++kind)
    if (Buttons & (1 << kind)) ++n;
  int k = 0;
  for (uint8_t kind = dbkOK; kind <= dbkCancel; ++kind) {
    if (!(Buttons & (1 << kind))) continue;
    ++k;
    auto* b = new TDlgButton(FDialog, kind);
    b->SetParent(FDialog);
    // Apply keeps mrOk just as OK does; only Cancel replaces it.
    b->ModalResult = mrOk;
    switch (kind) {
      case dbkOK:
        b->SetCaption(Txt(txtBtnOK));
        b->SetDefault(true);
        break;
      case dbkApply:
        b->SetCaption(Txt(txtBtnApply));
        break;
      default:
        b->SetCaption(Txt(txtBtnCancel));
        b->ModalResult = mrCancel;
        b->Cancel = true;
        break;
    }
    b->OnClick = [this, b](TControl*) { ButtonClick(b); };
    FButtons[kind] = b;
  }
  PlaceButtons();
}

void TDlgButtons::PlaceButtons() {
  int n = 0;
  for (TDlgButton* b : FButtons)
    if (b) ++n;
  int k = 0;
  for (TDlgButton* b : FButtons) {
    if (!b) continue;
    ++k;
    // With a client width of 300, two buttons and unscaled metrics, the lefts are 300 - 148 - 6 -
    // 8 = 138 and 300 - 74 - 8 = 218.
    const int32_t left = FDialog->ClientWidth() - (n - k + 1) * ButtonWidth - (n - k) * Spacing - RightMargin;
    const int32_t top = FDialog->ClientHeight() - BottomMargin - ButtonHeight;
    b->SetBounds(left, top, ButtonWidth, ButtonHeight);
  }
}

TRect TDlgButtons::RowRect() const {
  TRect row;
  bool any = false;
  for (TDlgButton* b : FButtons) {
    if (!b) continue;
    const TRect r = b->BoundsRect();
    row = any ? Rect(std::min(row.Left, r.Left), std::min(row.Top, r.Top), std::max(row.Right, r.Right),
                     std::max(row.Bottom, r.Bottom))
              : r;
    any = true;
  }
  return row;
}

void TDlgButtons::ButtonClick(TDlgButton* button) {
  // Set before the handler runs, so a CloseQuery reached from it already sees the kind.
  LastClicked = button->Kind;
  if (OnButtonClick) OnButtonClick(button);
  // A dialog that refused to close must be asked again the next time.
  if (FDialog->ModalResult() == mrNone) LastClicked = 255;
}
