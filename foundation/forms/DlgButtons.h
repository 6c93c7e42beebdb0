// The OK / Apply / Cancel button row of the standard dialogs.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/controls/StdCtrls.h"

// Button kinds of the row.
constexpr uint8_t dbkOK = 0, dbkApply = 1, dbkCancel = 2;
constexpr uint8_t dbsOK = 1 << dbkOK, dbsApply = 1 << dbkApply, dbsCancel = 1 << dbkCancel;

class TDlgButton : public TButton {
 public:
  TDlgButton(TComponent* owner, uint8_t kind) : TButton(owner), Kind(kind) {}
  const char* ClassName() const override { return "TDlgButton"; }
  uint8_t Kind;
};

// The row belongs to its dialog; its buttons are components of the dialog
// and always stand at the bottom right of its client area.
class TDlgButtons : public TComponent {
 public:
  explicit TDlgButtons(TForm* owner);
  const char* ClassName() const override { return "TDlgButtons"; }

  // Pixel metrics for the reference interface font (scaled once by
  // ScaleMetrics).
  int32_t ButtonWidth = 74;
  int32_t ButtonHeight = 22;
  int32_t RightMargin = 8;
  int32_t BottomMargin = 8;
  int32_t Spacing = 6;
  // Set over the kinds (dbsOK | dbsApply | dbsCancel).
  uint8_t Buttons = dbsOK | dbsCancel;
  // Called with the clicked button.
  std::function<void(TDlgButton*)> OnButtonClick;
  // The kind last clicked; 255 until a button is clicked.
  uint8_t LastClicked = 255;

  TDlgButton* Button(uint8_t kind) const { return kind <= dbkCancel ? FButtons[kind] : nullptr; }
  // Scales the five metrics by the interface font, then rebuilds.
  void ScaleMetrics();
  // Recreates the buttons of the set at the bottom right of the dialog.
  void Rebuild();
  // Puts the buttons at the bottom right of the dialog's client area as it
  // is now.
  void PlaceButtons();
  // The area of the row's buttons (empty when the set is empty).
  TRect RowRect() const;
  // Click handler of every button of the row.
  void ButtonClick(TDlgButton* button);

 private:
  TForm* FDialog;
  TDlgButton* FButtons[3] = {nullptr, nullptr, nullptr};
};
