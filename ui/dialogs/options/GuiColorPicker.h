// The picker of the interface's main colour (the current colour mode's
// interface colour, changed in place): a drop-down box whose pop-up panel
// holds a light/dark switch, R, G and B sliders, seven light and seven dark
// swatches and a sample.  Every change shows in the panel at once; the
// costly re-application to the whole interface waits until 200 ms after the
// last slider move.
#pragma once
#include <cstdint>
#include <functional>

#include "platform/controls/ComboBox.h"
#include "platform/controls/Forms.h"

class TPaintBox;
class TRadioButton;
class TScrollBar;

// Each of red, green and blue at most 80.
bool IsDarkGuiColor(TColor color);
extern const TColor GuiLightPresets[7];
extern const TColor GuiDarkPresets[7];
// How long after the last slider move a change is applied.
constexpr uint32_t GuiColorSettleMs = 200;

class TGUIColorPal : public TCustomControl {
 public:
  explicit TGUIColorPal(TComponent* owner);
  const char* ClassName() const override { return "TGUIColorPal"; }
  // The colours the switch brings back.
  TColor LightColor = 0xFFFFFF;
  TColor DarkColor = 0;
  // Called once a change has settled; without it the interface takes the
  // colour directly.
  std::function<void()> OnChange;

  // The current mode's colour, and the parts shown for it.
  TColor Value() const;
  void UpdateControls();
  TRadioButton* LightButton() const { return FLight; }
  TRadioButton* DarkButton() const { return FDark; }
  TScrollBar* Slider(int component) const { return FSliders[component]; }
  TPaintBox* Swatch(int index) const { return FSwatches[index]; }
  TColor SwatchColor(int index) const { return index < 7 ? GuiLightPresets[index] : GuiDarkPresets[index - 7]; }
  bool Pending() const { return FPending; }

  // The user's changes.
  void ChooseSwatch(int index);
  void MoveSlider(int component, int32_t position);
  void SwitchTo(bool dark);
  // The panel's 10 ms timer: a pending change is applied once no slider has
  // moved for 200 ms.
  void Tick();
  // Applies a pending change at once (the panel closes).
  void Flush();

 private:
  void SetValue(TColor color, bool fromSlider);
  void Apply();
  void PaintSwatch(TPaintBox* box, TColor color, bool swatch);
  TRadioButton* FLight;
  TRadioButton* FDark;
  TScrollBar* FSliders[3];
  TPaintBox* FSwatches[14];
  TPaintBox* FSample;
  int FHot = -1;
  uint32_t FLastMove = 0;
  bool FPending = false;
  bool FUpdating = false;
};

class TGUIColorPalForm : public TForm {
 public:
  explicit TGUIColorPalForm(TComponent* owner);
  ~TGUIColorPalForm() override;
  const char* ClassName() const override { return "TGUIColorPalForm"; }
  TGUIColorPal* Palette() const { return FPalette; }
  void WndProc(TMessage& msg) override;
  void KeyDown(uint16_t& key, TShiftState shift) override;
  std::function<void()> OnHidden;

 protected:
  void DoHide() override;

 private:
  TGUIColorPal* FPalette;
};

class TGUIColorPalComboBox : public TComboBox {
 public:
  explicit TGUIColorPalComboBox(TComponent* owner);
  ~TGUIColorPalComboBox() override;
  const char* ClassName() const override { return "TGUIColorPalComboBox"; }
  TGUIColorPalForm* PopupForm() const { return FForm; }
  TGUIColorPal* Palette() const { return FForm->Palette(); }
  void DropDown() override;
  // Registers the class with the form reader.
  static void Register();

 protected:
  void DrawEditArea(TCanvas& canvas, const TRect& rect, uint32_t state) override;

 private:
  TGUIColorPalForm* FForm;
};
