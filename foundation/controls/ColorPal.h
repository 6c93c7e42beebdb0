// The controls that choose from the user's colour palette (UserColorPalette,
// entry 0 the automatic colour, neither shown nor saved): the grid
// of colour buttons (TColorPal), the drop-down window that holds it
// (TColorPalForm) and the combo box that drops it down (TColorPalComboBox).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/settings/ColorModes.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"

class TButton;
class TLabel;
class TBevel;

// No colour, and a special colour without a square (the automatic colour,
// clAutomatic, comes with the colour scheme).
constexpr TColor clNoColor = 0x80000000;
constexpr TColor clNoSquare = 0xFE000000;

// A flat button of the palette: a colour square (and a caption), down when
// it shows the current colour.
class TColorPalButton : public TCustomControl {
 public:
  explicit TColorPalButton(TComponent* owner);
  const char* ClassName() const override { return "TColorPalButton"; }
  TColor SwatchColor = clNoSquare;
  bool Down = false;
  // The add button's glyph: a small triangle.
  bool Triangle = false;
  bool Hot() const { return FHot; }
  void Paint() override;
  void MouseMove(TShiftState shift, int32_t x, int32_t y) override;
  void MouseLeave() override;

 private:
  bool FHot = false;
};

class TColorPal : public TCustomControl {
 public:
  explicit TColorPal(TComponent* owner);
  const char* ClassName() const override { return "TColorPal"; }

  // The two special colours above the grid (the first typically the
  // automatic colour), the colours shown for them (clNoSquare: none) and
  // their captions.
  TColor SpecialColors[2] = {clAutomatic, clNoColor};
  TColor SpecialShownColors[2] = {0x000000, clNoSquare};
  std::string SpecialCaptions[2];
  bool ShowSpecial[2] = {false, false};
  // clNoColor: none.
  TColor CurrentColor = clNoColor;
  // 704 and 705 are the two colour commands whose hot keys the hints show.
  int32_t CommandKind = 0;
  TComboBox* OwnerCombo = nullptr;

  // The cell size: 21 pixels for the standard interface font.
  int32_t CellSize() const;
  // Lays the buttons out for the current colour and sizes the palette.
  void Rebuild();
  void RefreshDownStates();

  TColorPalButton* SpecialButton(int i) const { return FSpecial[i & 1]; }
  int ColorButtonCount() const { return static_cast<int>(FButtons.size()); }
  TColorPalButton* ColorButton(int i) const { return FButtons[static_cast<size_t>(i)]; }
  // The current colour's own button, null unless it needs one.
  TColorPalButton* ExtraButton() const { return FExtra; }
  TColorPalButton* AddButton() const { return FAdd; }
  TBevel* Separator() const { return FSeparator; }
  TLabel* CustomLabel() const { return FLabel; }
  TButton* MoreButton() const { return FMore; }
  TButton* CustomizeButton() const { return FCustomize; }

  std::function<void(TColorPal*)> OnPaletteResize;
  std::function<void(TColorPal*)> OnSelect;
  std::function<void(TColorPal*)> OnClose;
  std::function<void(TColorPal*)> OnPaletteChange;
  // Runs before a dialog of the palette opens (the drop-down hides then).
  std::function<void(TColorPal*)> OnBeforeDialog;

  void Choose(TColor color);
  void AddExtraColor();
  void MoreColors();
  void Customize();
  void Paint() override;

 private:
  std::string ColorHint(TColor color) const;
  TColorPalButton* FSpecial[2];
  std::vector<TColorPalButton*> FButtons;
  TColorPalButton* FExtra = nullptr;
  TColorPalButton* FAdd;
  TBevel* FSeparator;
  TLabel* FLabel;
  TButton* FMore;
  TButton* FCustomize;
};

// The borderless drop-down window of a palette.
class TColorPalForm : public TForm {
 public:
  explicit TColorPalForm(TComponent* owner);
  const char* ClassName() const override { return "TColorPalForm"; }
  TColorPal* Palette() const { return FPalette; }
  // Where the focus goes back when the palette is done.
  TWinControl* FocusComponent = nullptr;
  // Rebuilds the palette's buttons for its current colour.
  void Popup(TColorPal* palette = nullptr);
  void KeyDown(uint16_t& key, TShiftState shift) override;

 protected:
  void DoHide() override;

 private:
  TColorPal* FPalette;
};

// Edits the palette in the customise-colours dialog; true on OK.
bool CustomizePalette();

// A combo box that drops a colour palette down instead of a list.
class TColorPalComboBox : public TComboBox {
 public:
  explicit TColorPalComboBox(TComponent* owner);
  const char* ClassName() const override { return "TColorPalComboBox"; }
  TColorPalForm* PalForm() const { return FForm; }
  TColorPal* Palette() const { return FForm->Palette(); }
  TColor SelectedColor() const;
  void SetSelectedColor(TColor c);
  void DropDown() override;

 protected:
  void DrawEditArea(TCanvas& canvas, const TRect& rect, uint32_t state) override;

 private:
  TColorPalForm* FForm;
};
