// The Insert Page Numbers dialog (where the numbers go, with a sample page)
// and the Page Numbering Format dialog (the number format and the first
// number of a section).
#pragma once
#include <cstdint>
#include <string>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/formats/Sections.h"
#include "foundation/forms/BaseForms.h"
#include "foundation/settings/PageNumberPlacement.h"

class TCheckBox;
class TComboBox;
class TDoc;
class TImage;
class TRadioButton;
class TUpDownEdit;

// The command "&Format..." runs: the page-numbering format.
constexpr int32_t PageNumberFormatCommand = 15700;

class TPageNumForm : public TStdDlgForm {
 public:
  // The sample shows the page at the caret of the document (none: a
  // default page).
  TPageNumForm(TComponent* owner, TDoc* doc, const TPageNumberPlacement& placement);
  ~TPageNumForm() override;
  const char* ClassName() const override { return "TPageNumForm"; }

  TPageNumberPlacement Placement() const;
  // Redraws the sample (every control's change).
  void ControlChange(TControl* sender = nullptr);
  // "&Format...": runs the page-numbering format command; once it carried
  // out an operation the Cancel button reads "Close".
  void FmtBtnClick();
  // The page parameters the last sample was drawn with.
  const TPageParams& SamplePage() const { return FSamplePage; }
  TComboBox* PositionBox() const { return FPosition; }
  TComboBox* AlignmentBox() const { return FAlignment; }
  TCheckBox* FirstPageBox() const { return FFirst; }
  TButton* FormatButton() const { return FFormat; }
  TImage* Sample() const { return FSample; }

 private:
  TDoc* FDoc;
  TPageParams FSamplePage{};
  TComboBox* FPosition;
  TComboBox* FAlignment;
  TCheckBox* FFirst;
  TButton* FFormat;
  TImage* FSample;
};

class TPgnFmtForm : public TStdDlgForm {
 public:
  TPgnFmtForm(TComponent* owner, const TPageNumberFormat& format);
  ~TPgnFmtForm() override;
  const char* ClassName() const override { return "TPgnFmtForm"; }

  // The format index chosen and the start (-1 continues).
  int32_t Index() const;
  int32_t Start = -1;
  void Sync();
  void BtnsClick(TControl* sender);
  void EdtValChanged();
  void DlgButtonClick(TControl* sender) override;
  TComboBox* FormatBox() const { return FFormat; }
  TRadioButton* ContinueButton() const { return FContinue; }
  TRadioButton* StartButton() const { return FStartAt; }
  TUpDownEdit* StartEdit() const { return FEdit; }

 private:
  bool FUpdating = false;
  TComboBox* FFormat;
  TRadioButton* FContinue;
  TRadioButton* FStartAt;
  TUpDownEdit* FEdit;
};

// "1, 2, 3, 4, 5, 6, 7, ..." in the page-number format of an index (0
// decimal, 1 lower-case letters, 2 upper-case, 3 lower-case Roman, 4
// upper-case Roman).
std::string PageNumberFormatSample(int index);

// On OK the three choices are written into the placement; true on OK.
bool ExecuteInsertPageNumbersDialog(TDoc* doc, TPageNumberPlacement& placement);
// On OK a changed index (the format's low byte) and start are written; true
// on OK even when nothing changed.
bool ExecutePageNumberFormatDialog(TPageNumberFormat& format);
