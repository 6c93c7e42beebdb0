// The two forms of two-sided printing: the wizard that learns once per
// printer whether it prints both sides itself (and the binding) or else
// how it takes and delivers paper, and the prompt before each pass of
// manual two-sided printing (load blank sheets; turn the printed stack).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "services/printing/TwoSidedCodes.h"

class TBitmap;
class TButton;
class TImage;
class TLabel;
class TPanel;
class TRadioButton;

class TTwoSidePrnOptForm : public TFormEx {
 public:
  enum TTab : uint8_t { tbMain = 0, tbNonDuplex1 = 1, tbNonDuplex2 = 2, tbDuplex = 3 };
  TTwoSidePrnOptForm(TComponent* owner, const TTwoSidedCode& code, const std::string& printer);
  ~TTwoSidePrnOptForm() override;
  const char* ClassName() const override { return "TTwoSidePrnOptForm"; }

  void Next();
  void Back();
  // Shows the tab, the texts and radio buttons of the working code.
  void Refresh();
  TTab Tab() const { return FTab; }
  const TTwoSidedCode& Code() const { return FCode; }

  TLabel* MainLbl() const { return FMainLbl; }
  TButton* BackBtn() const { return FBack; }
  TButton* NextBtn() const { return FNext; }
  TButton* CancelBtn() const { return FCancel; }
  TButton* HelpBtn() const { return FHelp; }
  // The radio buttons: not duplex, duplex, prints on front, on reverse,
  // delivers face up, face down, book, tablet.
  TRadioButton* Choice(int index) const { return FRadio[index]; }

 private:
  void Choose(int index);
  TTwoSidedCode FCode;
  TTab FTab = tbMain;
  TLabel* FMainLbl;
  TPanel* FTabs[4];
  TRadioButton* FRadio[8];
  TButton *FBack, *FNext, *FCancel, *FHelp;
  bool FFilling = false;
};

class TTwoSidePrintForm : public TStdDlgForm {
 public:
  TTwoSidePrintForm(TComponent* owner, const std::string& printer, int32_t sheets, int pass, const TTwoSidedCode& code);
  ~TTwoSidePrintForm() override;
  const char* ClassName() const override { return "TTwoSidePrintForm"; }
  TLabel* Step1Lbl() const { return FStep1; }
  TLabel* Step2Lbl() const { return FStep2; }
  TPanel* TabA() const { return FTabA; }
  TPanel* TabB() const { return FTabB; }

 private:
  TLabel *FStep1, *FStep2;
  TPanel *FTabA, *FTabB;
};

// Runs the wizard on the printer's code; on OK the code takes its answer.
bool ShowTwoSidedOptionsWizard(TTwoSidedCode& code, const std::string& printer);
// The prompt before pass 0 (load sheets) or 1 (turn the stack); true on OK.
bool ShowTwoSidedPrintPrompt(const std::string& printer, int32_t sheets, int pass, const TTwoSidedCode& code);

// Where the pictures come from: by resource name ("DPLXMAIN1", "DPLX3",
// ...); false when there is none.
using TTwoSidedPictureSource = std::function<bool(const std::string& name, TBitmap& picture)>;
bool LoadTwoSidedPicture(const std::string& name, TBitmap& picture);
// An illustration from the bits 0..6: the background DPLXMAIN2 (bits 5 or
// 6) or DPLXMAIN1, with overlay DPLX<i+1> for each set bit i, bottom-right
// aligned (bits 0..4) or at (1, 1) (bits 5, 6), its bottom-right pixel's
// colour transparent; scaled by the interface font.  False when the
// background is missing.
bool ComposeTwoSidedPicture(TBitmap& target, uint8_t bits, const TTwoSidedPictureSource& source = LoadTwoSidedPicture);
