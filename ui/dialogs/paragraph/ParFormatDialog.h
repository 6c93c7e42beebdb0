// The Paragraph Format dialog: edits a copy of a paragraph format (undefined
// properties are mixed and left alone) and hands it back on OK; the Tabs and
// Borders & Shading dialogs open on the same copy.
#pragma once
#include <cstdint>
#include <memory>

#include "document/model/formats/FormatRecords.h"
#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TClearMenu;
class TComboBox;
class TPopupMenu;
class TUpDownEdit;

// Option bits: fdoAllowUndefined (FormatDialogSupport.h), and this one.
constexpr uint32_t pfoNoOutlineLevel = 2;

class TParFormatForm : public TStdDlgForm {
 public:
  TParFormatForm(TComponent* owner, const TParFormat& format, uint32_t options, uint32_t helpContext);
  ~TParFormatForm() override;
  const char* ClassName() const override { return "TParFormatForm"; }

  TParFormat Format;
  int32_t Prop(int n) const { return ParFormatGetProp(Format, n); }
  void SetProp(int n, int32_t v) { ParFormatSetProp(Format, n, v); }

  void FillControls(const TControl* cause = nullptr);
  void ControlChange(TControl* sender);
  void ClearProperty(intptr_t tag);
  void TabsClick();
  void BordersClick();
  void DlgButtonClick(TControl* sender) override;
  TClearMenu* ClearMenu() const { return FClear.get(); }
  TPopupMenu* MoreMenu() const { return FMore; }
  // Line mode (lines, no tail) or point mode (" pt") of the spacing edit.
  bool LineMode() const { return FLineMode; }

 private:
  void SetLineMode(bool lines);
  void RestoreShownLeft();
  bool FUpdating = false;
  bool FLineMode = false;
  uint32_t FOptions;
  std::unique_ptr<TClearMenu> FClear;
  TComboBox* FAlign;
  TComboBox* FOutline;
  TUpDownEdit* FLeft;
  TUpDownEdit* FRight;
  TComboBox* FFirstKind;
  TUpDownEdit* FFirst;
  TUpDownEdit* FBefore;
  TUpDownEdit* FAfter;
  TComboBox* FLineKind;
  TUpDownEdit* FLine;
  TCheckBox* FBoxes[7];
  TButton* FDefault;
  TButton* FMoreBtn;
  TButton* FCopy;
  TButton* FPaste;
  TPopupMenu* FMore;
};

bool ExecuteParFormatDialog(TParFormat& format, uint32_t options, uint32_t helpContext);
