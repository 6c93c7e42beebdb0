// The Spotlight Settings dialog: the program-wide Spotlight options (its
// flag word and the least height of the spotlight) with a preview of a
// small sample in which a text cursor blinks.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TComboBox;
class TImage;
class TRadioButton;
class TUpDownEdit;

// Bits of the Spotlight flag word besides blur and the dim levels.
constexpr uint32_t soParagraph = 0x20, soCentre = 0x40, soFirstUse = 0x80, soHideCursor = 0x100;
constexpr uint32_t soDimMask = 0x2 | 0x4 | 0x8 | 0x10;

class TSpotlightForm : public TStdDlgForm {
 public:
  TSpotlightForm(TComponent* owner, uint32_t flags, int32_t minHeight);
  ~TSpotlightForm() override;
  const char* ClassName() const override { return "TSpotlightForm"; }

  uint32_t Flags() const { return FFlags; }
  int32_t MinHeight() const { return FMinHeight; }
  const std::string& CaretText() const { return FCaret; }

  // A control changed: its bits follow it, then the controls and the
  // preview are shown again.
  void ControlChange(TControl* sender);
  void RefreshControls();
  // The first showing tells the user to choose.
  void FormActivate();
  // The blink of the preview's cursor.
  void TimerTick();
  void RenderPreview();
  // How many times the preview was drawn (tests).
  int32_t PreviewRenders() const { return FRenders; }
  void DlgButtonClick(TControl* sender) override;
  void WndProc(TMessage& msg) override;

  TImage* PreviewImg;
  TRadioButton* LineBtn;
  TRadioButton* ParBtn;
  TCheckBox* BlurBox;
  TCheckBox* DimBox;
  TComboBox* DimBox2;
  TCheckBox* CenterBox;
  TCheckBox* HBox;
  TUpDownEdit* HEdit;
  TCheckBox* CursorBox;

  static TSpotlightForm* Running();

 private:
  uint32_t FFlags;
  int32_t FMinHeight;
  std::string FCaret = "|";
  bool FHandling = false;
  bool FActivated = false;
  int32_t FRenders = 0;
};

// Runs the dialog on the program's flag word and least height, which take
// the dialog's values on OK (true); the first-use bit is cleared in any
// case.
bool ShowSpotlightSettings(uint32_t& flags, int32_t& minHeight);
