// The Horizontal Line dialog: width (in percent of the text width or
// absolute), height, colour and alignment of a horizontal line's
// properties, the choice to make lines without the dialog, and the default
// formatting of new lines.
#pragma once
#include <cstdint>

#include "document/model/shapes/ShapeProps.h"
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TColorPalComboBox;
class TComboBox;
class TRadioButton;
class TUpDownEdit;

// The general flag that makes horizontal lines without the dialog.
constexpr uint32_t HorizontalLineNoDialogFlag = 0x8;

class THRForm : public TStdDlgForm {
 public:
  // Edits the properties in place; largestWidth is the widest text width
  // the line may take (twips; 0 or less offers percent only).
  THRForm(TComponent* owner, TShapeProps& props, int32_t largestWidth);
  ~THRForm() override;
  const char* ClassName() const override { return "THRForm"; }

  bool PercentMode() const { return FPercent; }
  void LoadControls(const TControl* cause = nullptr);
  void ControlChange(TControl* sender);
  // OK and "&Default...": the width and the height must be valid.
  void DlgButtonClick(TControl* sender) override;

  TUpDownEdit* WidthEdit() const { return FWidth; }
  TComboBox* UnitsBox() const { return FUnits; }
  TUpDownEdit* HeightEdit() const { return FHeight; }
  TColorPalComboBox* ColorBox() const { return FColor; }
  TRadioButton* AlignButton(int i) const { return FAlign[i]; }
  TCheckBox* OmitBox() const { return FOmit; }
  TButton* DefaultButton() const { return FDefault; }

 private:
  TShapeProps& FProps;
  int32_t FLargest;
  bool FPercent = true;
  bool FUpdating = false;
  TUpDownEdit* FWidth;
  TComboBox* FUnits;
  TUpDownEdit* FHeight;
  TColorPalComboBox* FColor;
  TRadioButton* FAlign[3];
  TCheckBox* FOmit;
  TButton* FDefault;
};

// Edits the set in place and answers true on OK.  On Cancel the set may
// already hold edits (callers pass a copy); the omit flag and the default
// formatting change at once, also on Cancel.
bool ExecuteHorizontalLineDialog(TShapeProps& props, int32_t largestWidth);
