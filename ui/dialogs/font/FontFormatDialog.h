// The Font Format dialog: edits a copy of a character format (undefined
// properties are mixed when read from a selection and left alone when
// applied) and hands it back on OK.  The caller applies it its own way.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "document/model/formats/FormatRecords.h"
#include "foundation/forms/BaseForms.h"

class TBitmap;
class TCheckBox;
class TClearMenu;
class TColorPalComboBox;
class TComboBox;
class TEdit;
class TImage;
class TListBox;
class TUpDownEdit;
class TValEdit;

// Option bits: fdoAllowUndefined (FormatDialogSupport.h), and these two.
constexpr uint32_t ffoNoHighlight = 4, ffoAnyHighlight = 8;
// The highlight value "(Any)" of find criteria (the search engine's
// AnyHighlight).
constexpr int32_t kAnyHighlight = int32_t(0xFE000000);

// The preview's sample text, set by a caller before the dialog runs (the
// list format dialog gives its label text); emptied when the dialog closes.
extern std::u16string FontPreviewText;

class TFontFormatForm : public TStdDlgForm {
 public:
  TFontFormatForm(TComponent* owner, const TCharFormat& format, uint32_t options, uint32_t helpContext);
  ~TFontFormatForm() override;
  const char* ClassName() const override { return "TFontFormatForm"; }

  // The dialog's copy of the record and the font name shown.
  TCharFormat Format;
  std::u16string FontName;

  // Sets every control from the record except the one that caused the
  // change; draws the preview.
  void FillControls(const TControl* cause = nullptr);
  // The one change handler of every control and button.
  void ControlChange(TControl* sender);
  // "&Clear" on the control with that tag (a property index).
  void ClearProperty(intptr_t tag);
  // The font name first, then every number edit.
  bool ValidateChildEdits() override;
  void DlgButtonClick(TControl* sender) override;

  // The preview's sample text as the dialog chooses it.
  std::u16string SampleText() const;
  TClearMenu* ClearMenu() const { return FClear.get(); }
  TImage* PreviewImage() const { return FPreview; }

 private:
  void DrawPreview();
  // Lays the sample out in a scratch document and paints its line into
  // the picture.
  void PaintPreviewLine(TBitmap& bmp) const;
  void StoreCheck(TCheckBox* box, int prop);
  bool FUpdating = false;
  uint32_t FOptions;
  std::unique_ptr<TClearMenu> FClear;
  TEdit* FFontEdt;
  TListBox* FFontLst;
  TValEdit* FSizeEdt;
  TListBox* FSizeLst;
  TColorPalComboBox* FColor;
  TColorPalComboBox* FHilite;
  TColorPalComboBox* FUColor;
  TComboBox* FUStyle;
  TCheckBox* FBold;
  TCheckBox* FItalic;
  TCheckBox* FStrike;
  TCheckBox* FDblStrike;
  TCheckBox* FSup;
  TCheckBox* FSub;
  TCheckBox* FSmallCaps;
  TCheckBox* FAllCaps;
  TCheckBox* FShadow;
  TCheckBox* FOutline;
  TCheckBox* FEmboss;
  TCheckBox* FEngrave;
  TUpDownEdit* FScale;
  TComboBox* FSpacingKind;
  TUpDownEdit* FSpacing;
  TComboBox* FLocationKind;
  TUpDownEdit* FLocation;
  TCheckBox* FKern;
  TValEdit* FKernEdt;
  TImage* FPreview;
  TButton* FDefault;
  TButton* FCopy;
  TButton* FPaste;
};

// Runs the dialog on the record; true on OK, when the record was
// overwritten (with the language always undefined).
bool ExecuteFontFormatDialog(TCharFormat& format, uint32_t options, uint32_t helpContext);
