// The Text Cursor Options dialog: thickness and colour of the insert and
// overwrite cursors, the optional indicator mark (triangle or circle, its
// size and colour) and the big cursor at navigation targets, with a preview
// of both cursors blinking beside sample text.
#pragma once
#include <cstdint>

#include "document/editing/caret/CaretBitmap.h"
#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TColorPalComboBox;
class TComboBox;
class TPaintBox;
class TRadioButton;
class TScrollBar;
struct TEditOptions;

// The record as the "Edit" options keep it, and back.
TCaretOptions CaretOptionsOf(const TEditOptions& edit);
void SetCaretOptions(TEditOptions& edit, const TCaretOptions& caret);
// The built-in record "Restore Default" brings back.
TCaretOptions DefaultCaretOptions();
bool SameCaretOptions(const TCaretOptions& a, const TCaretOptions& b);
// The preview's blink interval for the system's caret blink time (500 ms
// when the system gives none).
uint32_t CaretPreviewBlinkInterval(uint32_t systemBlinkTime);

class TCaretOptForm2 : public TStdDlgForm {
 public:
  TCaretOptForm2(TComponent* owner, const TCaretOptions& caret);
  ~TCaretOptForm2() override;
  const char* ClassName() const override { return "TCaretOptForm2"; }
  TCaretOptions Caret;
  TControl* Control(const char* name) const;
  // The blink phase shown (true: the cursors are drawn) and its timer.
  bool BlinkOn() const { return FBlinkOn; }
  uint32_t BlinkInterval() const { return FInterval; }
  void WndProc(TMessage& msg) override;

 private:
  void Fill();
  void ControlChange(TControl* sender);
  void PaintPreview();
  TComboBox* FInsWidth;
  TComboBox* FOvrWidth;
  TColorPalComboBox* FInsColor;
  TColorPalComboBox* FOvrColor;
  TColorPalComboBox* FIndColor;
  TCheckBox* FIndicator;
  TCheckBox* FBigCursor;
  TRadioButton* FTriangle;
  TRadioButton* FCircle;
  TScrollBar* FSize;
  TButton* FDefault;
  TPaintBox* FPreview;
  uint32_t FInterval = 500;
  bool FBlinkOn = true;
  bool FFilling = false;
};

// Changes the record only on OK; true then.
bool ShowCaretOptionsDialog(TCaretOptions& caret);
