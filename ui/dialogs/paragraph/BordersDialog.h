// The Paragraph Borders & Shading dialog: the border set and shading of a
// paragraph format, edited on a sample of two bordered paragraphs whose
// sides are clicked to set or remove them; and the Border Spacing dialog.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/formats/Borders.h"
#include "foundation/forms/BaseForms.h"

class TBitmap;
class TColorPalComboBox;
class TComboBox;
class TPaintBox;
class TPopupMenu;

// The border widths offered, in twips.
constexpr int BorderWidthCount = 9;
extern const int32_t BorderWidths[BorderWidthCount];
// A width list: the widths' names, each drawn with a line sample.
void FillBorderWidthList(TComboBox& box);
// No part of the sample under the mouse.
constexpr uint8_t NoHotPart = 255;

// The picture of a preset button (0 no borders, 1 inside, 2 outside, 3
// all) drawn at a size in pixels.
void DrawBorderPresetGlyph(TBitmap& bmp, int preset, int32_t size);

class TBorderForm : public TStdDlgForm {
 public:
  TBorderForm(TComponent* owner, int32_t borderSet, int32_t shading, bool allowUndefined);
  ~TBorderForm() override;
  const char* ClassName() const override { return "TBorderForm"; }

  TBorderSet Borders;
  int32_t Shading;

  // Sides in the none mask become none; sides in the set mask take the
  // chosen width and colour, or, from the copy, the copied side (a copied
  // side never set leaves the side alone).
  void ApplySides(uint8_t noneMask, uint8_t setMask, bool fromCopy);
  // A left click on a part of the sample, held for heldMs milliseconds.
  void ClickPart(uint8_t part, uint32_t heldMs);
  // The pop-up menu's items on the hot part.
  void CopyBorder(uint8_t part);
  void CopyAllBorders();
  void PasteBorder(uint8_t part);
  void PasteAllBorders();
  // Enabled states of the four items for a hot part.
  void MenuStates(uint8_t part, bool states[4]) const;
  void SpacingClick();
  // The hint over a part.
  std::string PartHint(uint8_t part) const;
  // The chosen width (twips) and colour.
  int32_t SelectedWidth() const;
  int32_t SelectedColor() const;
  void SelectWidth(int32_t twips);
  TButton* SpacingButton() const { return FSpacing; }
  TButton* PresetButton(int i) const { return FPresets[i]; }
  // The areas of the five parts in the sample, pixels.
  TRect PartRect(uint8_t part) const { return FParts[part]; }
  uint8_t PartAt(int32_t x, int32_t y) const;

 private:
  void Refresh();
  // Draws the sample into its picture and has the box show it; painting
  // the box only copies the picture.
  void DrawSample();
  void RenderSample();
  bool FAllowUndefined;
  uint8_t FHot = NoHotPart;
  uint32_t FPressTick = 0;
  TRect FParts[5];
  TComboBox* FWidth;
  TColorPalComboBox* FColor;
  TColorPalComboBox* FShade;
  TPaintBox* FSample;
  std::unique_ptr<TBitmap> FSampleImage;
  TButton* FSpacing;
  TButton* FPresets[4];
  TPopupMenu* FMenu;
};

class TBorderSpaceForm : public TStdDlgForm {
 public:
  TBorderSpaceForm(TComponent* owner, const int32_t spacings[4]);
  ~TBorderSpaceForm() override;
  const char* ClassName() const override { return "TBorderSpaceForm"; }
  void DlgButtonClick(TControl* sender) override;
  int32_t Spacings[4];
};

// borderSet: a paragraph format's property 22 (UndefinedProp mixed),
// shading its property 23.  On OK with something defined, the set is
// interned (when its left side is defined) and the shading stored; false
// on Cancel or when both stay undefined.
bool ExecuteBordersDialog(int32_t& borderSet, int32_t& shading, bool allowUndefined);
// Left, top, right and bottom spacings in twips; written back on OK.
bool ExecuteBorderSpacingDialog(int32_t spacings[4]);

// The copied sides of the program's run (tests reset them).
void ResetCopiedBorders();
