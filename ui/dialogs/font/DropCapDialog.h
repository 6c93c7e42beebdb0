// The Drop Cap dialog (position, lines to drop, distance and font of the
// enlarged first letters) and the Proportional Font Scaling dialog.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/objects/DropCaps.h"
#include "foundation/forms/BaseForms.h"

class TBitmap;
class TComboBox;
class TLabel;
class TPaintBox;
class TUpDownEdit;

// The kind "none" of the dialog (the record's position byte).
constexpr uint8_t dcNone = 0;

class TDropCapForm : public TStdDlgForm {
 public:
  TDropCapForm(TComponent* owner, const TDropCapSettings& settings, const std::u16string& fontName);
  ~TDropCapForm() override;
  const char* ClassName() const override { return "TDropCapForm"; }

  TDropCapSettings Settings;
  // The chosen font; empty for "(current font)".
  std::u16string FontName() const;
  // Chooses a position kind (0 none, 1 dropped, 2 in margin).
  void ChooseKind(uint8_t kind);
  void FillControls(const TControl* cause = nullptr);
  void DlgButtonClick(TControl* sender) override;

 private:
  // Draws a position's picture and has its box show it; painting a box
  // only copies its picture.
  void DrawPosition(int kind);
  void RenderPosition(int kind);
  void PlacePictures();
  // A caption's click: its picture takes the focus and its kind is chosen.
  void FocusPicture(int kind);
  bool FUpdating = false;
  TPaintBox* FPictures[3];
  TLabel* FLabels[3] = {};
  std::unique_ptr<TBitmap> FImages[3];
  TUpDownEdit* FLines;
  TUpDownEdit* FDistance;
  TComboBox* FFont;
};

class TScaleFontForm : public TStdDlgForm {
 public:
  explicit TScaleFontForm(TComponent* owner);
  ~TScaleFontForm() override;
  const char* ClassName() const override { return "TScaleFontForm"; }
  void DlgButtonClick(TControl* sender) override;
  TUpDownEdit* ScaleEdt() const { return FEdit; }

 private:
  TUpDownEdit* FEdit;
};

// On OK the settings and the font name (empty: the paragraph's own) are
// written back.
bool ExecuteDropCapDialog(TDropCapSettings& settings, std::u16string& fontName);
// True when OK was pressed with a percentage other than 100; the last
// percentage is kept in the general options.
bool ExecuteFontScalingDialog(int32_t& percent);
