// The Page Settings dialog: page size, orientation, margins, header and
// footer distances and layout flags of a page-parameters record (undefined
// fields are mixed and stay untouched unless edited), the scope to apply
// them to, and the Line Numbers dialog on the record's line numbering.
#pragma once
#include <cstdint>
#include <functional>

#include "document/model/formats/Sections.h"
#include "foundation/forms/BaseForms.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TImage;
class TLabel;
class TRadioButton;
class TUpDownEdit;
class TValEdit;

// Who runs the dialog: a command on the selection, the Sections panel for
// one section, or the Options dialog for the default page settings.
constexpr uint8_t pscSelection = 0, pscOneSection = 1, pscDefaults = 2;

// The line numbering of a page-parameters record (its last 16 bytes).
struct TLineNumbering {
  int32_t Step;      // 0 off, n every n-th line; undefined mixed
  int32_t Distance;  // from the text, twips; 0 automatic
  int32_t Start;
  uint8_t Restart;  // 0 each page, 1 each section, 2 continuous
  uint8_t Pad[3];
};
static_assert(sizeof(TLineNumbering) == 16);
TLineNumbering GetLineNumbering(const TPageParams& p);
void SetLineNumbering(TPageParams& p, const TLineNumbering& n);

// The smallest margins the default printer can print at a page size and
// orientation.  The printing services register the source; without one
// there is no printer to check against and every margin passes.
struct TPrinterMargins {
  int32_t Left, Top, Right, Bottom;
};
using TPrinterMarginsSource = std::function<bool(int32_t width, int32_t height, uint8_t orientation, TPrinterMargins&)>;
void SetPrinterMarginsSource(TPrinterMarginsSource source);

class TPageFormatForm : public TStdDlgForm {
 public:
  TPageFormatForm(TComponent* owner, TDoc* doc, const TPageParams& params, uint8_t caller);
  ~TPageFormatForm() override;
  const char* ClassName() const override { return "TPageFormatForm"; }

  TPageParams Params;
  void FillControls(const TControl* cause = nullptr);
  void ControlChange(TControl* sender);
  // The edits, then the room the margins leave for the text, then the
  // margins against the printer (the question may raise them and keep the
  // dialog open).
  void DlgButtonClick(TControl* sender) override;
  // The chosen scope (scWholeDocument .. scSelectedSections).
  uint8_t Scope() const;
  TImage* Preview() const { return FPreview; }

 private:
  // False, with a warning and the focus on the left or top margin, when
  // the margins leave too little of the page for the text.
  bool TextAreaFits();
  bool MarginsPrintable();
  bool FUpdating = false;
  TDoc* FDoc;
  TUpDownEdit* FEdits[8];
  TCheckBox* FBoxes[4];
  TLabel* FLeftLbl;
  TLabel* FRightLbl;
  TComboBox* FPaper;
  TRadioButton* FPortrait;
  TRadioButton* FLandscape;
  TImage* FOrientImg;
  TImage* FPreview;
  TComboBox* FApplyTo;
  TButton* FLineNumbers;
  TButton* FDefault;
  TButton* FCopy;
  TButton* FPaste;
};

class TLineNumForm : public TStdDlgForm {
 public:
  TLineNumForm(TComponent* owner, const TLineNumbering& numbering);
  ~TLineNumForm() override;
  const char* ClassName() const override { return "TLineNumForm"; }
  TLineNumbering Numbering;
  void FillControls(const TControl* cause = nullptr);
  void ControlChange(TControl* sender);
  void DlgButtonClick(TControl* sender) override;

 private:
  bool FUpdating = false;
  TCheckBox* FEnable;
  TValEdit* FStart;
  TUpDownEdit* FDist;
  TUpDownEdit* FMod;
  TRadioButton* FRestart[3];
};

// On OK the record and the scope are written.
bool ExecutePageSettingsDialog(TDoc* doc, TPageParams& params, uint8_t& scope, uint8_t caller = pscSelection);
bool ExecuteLineNumbersDialog(TLineNumbering& numbering);
