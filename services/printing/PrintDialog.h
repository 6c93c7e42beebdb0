// The Print dialog: the printer or a PDF file, the pages (all, the current
// page, the selection or typed ranges), odd or even pages, reverse order,
// copies with Collate, pages per sheet, an actual paper size, two-sided
// printing (with the target's two-sided code, learnt by a wizard) and
// booklets.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "services/printing/PageRanges.h"
#include "services/printing/TwoSidedCodes.h"

class TDoc;
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TRadioButton;

enum TPrintRangeKind : uint8_t { prAllPages = 0, prCurrentPage = 1, prSelection = 2, prPageRanges = 3 };

// What the dialog chose for a print run.
struct TPrintChoice {
  std::string Printer;  // empty when printing to a file
  std::string PdfPath;  // the file, when printing to one
  uint8_t Range = prAllPages;
  // The pages to print (empty: all pages but attached envelopes).
  std::vector<TPageRange> Ranges;
  uint8_t Subset = psAllPages;
  bool Reverse = false;
  int32_t Copies = 1;
  bool Collate = false;
  int32_t PerSheetChoice = 0;  // 0..5: 1, 2, 4, 6, 8 or 16 pages
  int32_t PaperRow = -1;       // a row of the paper-size table, -1 the document's
  // Two-sided printing with the target's code; booklets of BookletSize
  // pages (INT32_MAX: one of all) and their cut lines.
  bool TwoSided = false;
  bool Booklets = false;
  int32_t BookletSize = INT32_MAX;
  bool CutLines = false;
  TTwoSidedCode Code;
  // The printer's name, or the PDF target's, as the prompts name it.
  std::string TargetName;
};

class TPrintForm : public TStdDlgForm {
 public:
  // pageCount counts every page, envelopes the attached envelope pages at
  // its end; currentPage is 0-based.
  TPrintForm(TComponent* owner, TDoc* doc, int32_t pageCount, int32_t envelopes, int32_t currentPage);
  ~TPrintForm() override;
  const char* ClassName() const override { return "TPrintForm"; }

  // OK: the ranges are read (an invalid text keeps the dialog open), then
  // the choice is stored.
  void DlgButtonClick(TControl* sender) override;
  // The pages-per-sheet choice: several pages tick Collate and take it
  // from the user; back to one page brings the earlier state back.
  void ApplyPagesPerSheetChoice();
  // Collate follows the choice also when the list changed by other means.
  void UpdateCollateButton();
  // Offered for a printer, not for a file.
  void UpdatePropertiesButton();
  // Reads the range choice into ranges; false for an invalid text.
  bool ReadPageRanges(std::vector<TPageRange>& ranges);

  // The chosen printer's name, or the PDF target's.
  std::string TargetName() const;
  // Finds the target's two-sided code when two-sided printing is ticked,
  // running the wizard for a target not described yet; false when the
  // wizard was cancelled.
  bool EnsureTwoSidedCode();
  // Runs the wizard on the target's code (Options...); true on OK.
  bool DefineTwoSidedCode();
  // Two-sided on a paper other than Letter or A4: true when the user says
  // the tray holds another paper ("No").
  bool ConfirmTwoSidedPaperSize();
  // The pages-per-sheet choice 0..5 of the selected item.
  int PerSheetChoice() const;
  // Selects the item of a choice (when listed).
  void SelectPerSheetChoice(int choice);
  void BookletsClicked();
  void TwoSidedClicked();
  const TTwoSidedCodes& Codes() const { return FCodes; }

  const TPrintChoice& Choice() const { return FChoice; }
  TComboBox* PrinterBx() const { return FPrinter; }
  TCheckBox* FileChk() const { return FToFile; }
  TButton* PropsBtn() const { return FProperties; }
  TRadioButton* AllRb() const { return FAll; }
  TRadioButton* CurrentRb() const { return FCurrent; }
  TRadioButton* SelectionRb() const { return FSelection; }
  TRadioButton* PagesRb() const { return FPages; }
  TEdit* PagesEdt() const { return FPagesEdit; }
  TCheckBox* ReverseChk() const { return FReverse; }
  TComboBox* SubsetBx() const { return FSubset; }
  TEdit* CopiesEdt() const { return FCopies; }
  TCheckBox* CollateChk() const { return FCollate; }
  TComboBox* PerSheetBx() const { return FPerSheet; }
  TComboBox* PaperBx() const { return FPaper; }
  TCheckBox* TwoSidedChk() const { return FTwoSided; }
  TCheckBox* BookletChk() const { return FBooklet; }
  TCheckBox* CutChk() const { return FCut; }
  TComboBox* BookletBx() const { return FBookletSize; }
  TLabel* PerSheetLbl() const { return FPerSheetLbl; }

 private:
  TDoc* FDoc;
  int32_t FPageCount, FEnvelopes, FCurrentPage;
  void FillPerSheet(bool booklets);
  bool FSavedCollate = false;
  int FLastPerSheet = 0;
  // Before booklets were ticked: the pages-per-sheet choice and two-sided.
  int FSavedPerSheet = 0;
  bool FSavedTwoSided = false;
  std::vector<int> FPerSheetChoices;
  std::vector<std::string> FPerSheetTexts;
  TTwoSidedCodes FCodes;
  TPrintChoice FChoice;
  TComboBox *FPrinter, *FSubset, *FPerSheet, *FPaper, *FBookletSize;
  TCheckBox *FToFile, *FReverse, *FCollate, *FTwoSided, *FBooklet, *FCut;
  TButton* FProperties = nullptr;
  TLabel* FPerSheetLbl;
  TRadioButton *FAll, *FCurrent, *FSelection, *FPages;
  TEdit *FPagesEdit, *FCopies;
};

// Runs the dialog (or, with confirmAtOnce, takes its first choices as if
// OK were pressed), then asks for the PDF file when printing to a file;
// true when printing goes ahead.
bool ShowPrintDialog(TDoc& doc, int32_t pageCount, int32_t envelopes, int32_t currentPage, TPrintChoice& choice,
                     bool confirmAtOnce = false);
