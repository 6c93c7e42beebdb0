/*
 * Shows the print choices, keeps dependent controls in step, and turns the result into a
 * TPrintChoice. The constructor fills the controls from the printer list, PrintOptions and the
 * last target used in this run; click handlers then adjust pages per sheet, Collate, two-sided and
 * booklets as they affect each other. OK passes through DlgButtonClick, which checks the two-sided
 * code, the ranges and the paper, and only then rebuilds FChoice and writes PrintOptions.
 * ShowPrintDialog copies that choice out and asks for a PDF path when no printer was chosen.
 */
#include "services/printing/PrintDialog.h"

#include <algorithm>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentHost.h"
#include "document/model/formats/Sections.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Printers.h"
#include "services/printing/TwoSidedForms.h"

namespace {

// The printer chosen last in this run of the program.
std::string gLastPrinter;
// Whether the last accepted dialog printed to a file by the user's own tick.
bool gLastToFile = false;

// The copies edit: a whole number, 1 when it is none.
int32_t ReadCopies(const std::string& text) {
  // Eight digits at most keep atoi within int. "0" gives 1, "12000" gives 9999, and a blank or
  // sign anywhere in the kept text gives 1.
  const std::string t = text.substr(0, 8);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return 1;
  return std::clamp(std::atoi(t.c_str()), 1, 9999);
}

constexpr uint32_t kPrintHelp = 4100;
// Bits of PrintOptions.Flags, read by the constructor and written back on OK; the values must stay
// the same for flags already stored.
constexpr uint32_t kCollateBit = 1, kTwoSidedBit = 2, kCutLinesBit = 4;
constexpr uint8_t omTwoSidedPaperSize = 5;
constexpr int kLetterCode = 1, kA4Code = 9;

}  // namespace

// The envelope count is clamped so that a document with pages keeps at least one printable page: 3
// pages with 5 envelopes count as 2 envelopes and 1 page.
TPrintForm::TPrintForm(TComponent* owner, TDoc* doc, int32_t pageCount, int32_t envelopes, int32_t currentPage)
    : TStdDlgForm(owner, DialogFormChain("TPrintForm")),
      FDoc(doc),
      FPageCount(pageCount),
      FEnvelopes(std::clamp(envelopes, 0, std::max(0, pageCount - 1))),
      FCurrentPage(currentPage) {
  SetHelpContext(kPrintHelp);
  FPrinter = FormPart<TComboBox>(this, "PrinterBx");
  FToFile = FormPart<TCheckBox>(this, "FileChk");
  FAll = FormPart<TRadioButton>(this, "AllRb");
  FCurrent = FormPart<TRadioButton>(this, "CurrentRb");
  FSelection = FormPart<TRadioButton>(this, "SelectionRb");
  FPages = FormPart<TRadioButton>(this, "PagesRb");
  FPagesEdit = FormPart<TEdit>(this, "PagesEdt");
  FReverse = FormPart<TCheckBox>(this, "ReverseChk");
  FSubset = FormPart<TComboBox>(this, "SubsetBx");
  FCopies = FormPart<TEdit>(this, "CopiesEdt");
  FCollate = FormPart<TCheckBox>(this, "CollateChk");
  FPerSheet = FormPart<TComboBox>(this, "PerSheetBx");
  FPaper = FormPart<TComboBox>(this, "PaperBx");

  // Printers: the system's, the last one chosen or the default first; a
  // PDF file is the only target when there is none.
  const std::vector<std::string> printers = PrinterNames();
  for (const std::string& name : printers) FPrinter->AddItem(name);
  // With no printer the file box is ticked and locked, so TargetName gives the PDF target and the
  // properties button stays off.
  if (printers.empty()) {
    FPrinter->AddItem(Txt(txtPrintNoPrinter));
    FPrinter->SetItemIndex(0);
    FPrinter->SetEnabled(false);
    FToFile->SetChecked(true);
    FToFile->SetEnabled(false);
  } else {
    // Tries the last printer used, then the default one; if neither is listed, -1 becomes the
    // first row.
    int index = FPrinter->Items().IndexOf(gLastPrinter);
    if (index < 0) index = FPrinter->Items().IndexOf(DefaultPrinterName());
    FPrinter->SetItemIndex(std::max(0, index));
    FToFile->SetChecked(gLastToFile);
  }
  // The printer's own settings, for a printer (not a file) only.
  FProperties = FormPart<TButton>(this, "PropsBtn");
  FProperties->OnClick = [this](TControl*) {
    if (FPrinter->ItemIndex() >= 0) (void)ShowPrinterProperties(FPrinter->Text());
  };
  UpdatePropertiesButton();
  FToFile->OnClick = [this](TControl*) { UpdatePropertiesButton(); };
  FTwoSided = FormPart<TCheckBox>(this, "TwoSidedChk");
  FBooklet = FormPart<TCheckBox>(this, "BookletChk");
  FCut = FormPart<TCheckBox>(this, "CutChk");
  FBookletSize = FormPart<TComboBox>(this, "BookletBx");
  FPerSheetLbl = FormPart<TLabel>(this, "PerSheetLbl");
  // The form works on its own copy of the codes, which goes back to PrintOptions only on an
  // accepted OK.
  FCodes = TTwoSidedCodes::Parse(PrintOptions.PrnDuplexInfoEx);
  FTwoSided->SetChecked((PrintOptions.Flags & kTwoSidedBit) != 0);
  FTwoSided->OnClick = [this](TControl*) { TwoSidedClicked(); };
  FormPart<TButton>(this, "OptionsBtn")->OnClick = [this](TControl*) { (void)DefineTwoSidedCode(); };
  const int32_t size = PrintOptions.BookletSize;
  // The last item means one booklet of all pages and takes INT32_MAX or a size under 4. Other
  // sizes map to rows of 4, 8, 12 and so on: 16 gives (16 - 4) / 4 = row 3, which DlgButtonClick
  // turns back into 4 * 3 + 4 = 16. Sizes beyond the list take the last numbered row.
  FBookletSize->SetItemIndex(size == INT32_MAX || size < 4 ? FBookletSize->Count() - 1
                                                           : std::clamp((size - 4) / 4, 0, FBookletSize->Count() - 2));
  FCut->SetChecked((PrintOptions.Flags & kCutLinesBit) != 0);
  FBooklet->OnClick = [this](TControl*) { BookletsClicked(); };
  for (const char* name : {"BookletBx", "BookletLbl", "CutChk"})
    if (TControl* c = Find<TControl>(name)) c->SetEnabled(false);

  // Envelopes sit at the end of the page count, so the printable pages are indexes 0 to printable
  // - 1, and a current page on an envelope cannot be chosen.
  const int32_t printable = FPageCount - FEnvelopes;
  FAll->SetCaption(::Format(Txt(txtPrintAllPages), {printable}));
  FCurrent->SetCaption(::Format(Txt(txtPrintCurrentPage), {FCurrentPage + 1}));
  FCurrent->SetEnabled(FCurrentPage >= 0 && FCurrentPage < printable);
  FSelection->SetEnabled(doc && DocSelection(*doc).HasSelection());
  FAll->SetChecked(true);
  FPagesEdit->SetMaxLength(1024);
  FPagesEdit->OnEnter = [this](TControl*) { FPages->SetChecked(true); };
  // Typing selects the Pages button, but clearing the text leaves the selected button alone.
  FPagesEdit->OnChange = [this](TControl*) {
    if (!FPagesEdit->Text().empty()) FPages->SetChecked(true);
  };
  FPages->OnClick = [this](TControl*) {
    if (FPagesEdit->CanFocus()) FPagesEdit->SetFocus();
  };
  FSubset->SetItemIndex(0);
  FCopies->SetText("1");
  FCollate->SetEnabled(printable > 1);
  FCollate->SetChecked((PrintOptions.Flags & kCollateBit) != 0);
  FSavedCollate = FCollate->Checked();
  FillPerSheet(false);
  TwoSidedClicked();
  FPerSheet->OnSelect = [this](TControl*) { ApplyPagesPerSheetChoice(); };
  FPaper->AddItem(Txt(txtPrintSamePaper));
  for (int row = 0; row < PaperSizeCount; ++row) FPaper->AddItem(GetPaperSizeName(row, false));
  FPaper->SetItemIndex(0);
}

TPrintForm::~TPrintForm() = default;

// Rebuilds the list and, beside it, FPerSheetChoices, which maps each row to its choice number.
// Booklets leave out 1 page and 6 pages, so row 2 is then choice 4, 8 pages. The selection falls
// back to row 0, so a caller that wants to keep a choice must select it again.
void TPrintForm::FillPerSheet(bool booklets) {
  if (FPerSheetTexts.empty()) {
    // The item texts come from the form, which a language pack translates.
    static constexpr const char* kItems[6] = {"1 page", "2 pages", "4 pages", "6 pages", "8 pages", "16 pages"};
    // The form's texts must be taken before the first Clear; a list without exactly six items is
    // replaced by the English ones.
    for (int i = 0; i < FPerSheet->Count(); ++i) FPerSheetTexts.push_back(FPerSheet->Items()[i]);
    if (FPerSheetTexts.size() != 6) FPerSheetTexts.assign(std::begin(kItems), std::end(kItems));
  }
  FPerSheet->Clear();
  FPerSheetChoices.clear();
  for (int choice = 0; choice < 6; ++choice) {
    if (booklets && (choice == 0 || choice == 3)) continue;
    FPerSheet->AddItem(FPerSheetTexts[static_cast<size_t>(choice)]);
    FPerSheetChoices.push_back(choice);
  }
  FPerSheet->SetItemIndex(0);
}

// A row number is not a choice number once booklets shorten the list, so code must read the choice
// here. With no valid row it gives the first listed choice.
int TPrintForm::PerSheetChoice() const {
  const int index = FPerSheet->ItemIndex();
  if (index < 0 || index >= static_cast<int>(FPerSheetChoices.size()))
    return FPerSheetChoices.empty() ? 0 : FPerSheetChoices[0];
  return FPerSheetChoices[static_cast<size_t>(index)];
}

// A choice that is not listed selects row 0.
void TPrintForm::SelectPerSheetChoice(int choice) {
  const auto it = std::find(FPerSheetChoices.begin(), FPerSheetChoices.end(), choice);
  FPerSheet->SetItemIndex(it == FPerSheetChoices.end() ? 0 : static_cast<int>(it - FPerSheetChoices.begin()));
}

// With two-sided on, the number counts pages per side of the sheet, so the label changes with the
// box.
void TPrintForm::TwoSidedClicked() {
  FPerSheetLbl->SetCaption(Txt(FTwoSided->Checked() ? txtPerSheetSideLabel : txtPerSheetLabel));
}

// Booklets need two-sided printing, so ticking them ticks and locks that box; unticking brings
// back the two-sided state and the pages per sheet held before. A pages-per-sheet choice made
// while booklets were on is dropped.
void TPrintForm::BookletsClicked() {
  const bool on = FBooklet->Checked();
  FBookletSize->SetEnabled(on);
  FCut->SetEnabled(on);
  if (TControl* label = Find<TControl>("BookletLbl")) label->SetEnabled(on);
  // Must be read before FillPerSheet, which resets both the row and the map. From 6 pages, ticking
  // booklets shows 2 pages, and unticking returns to 6.
  const int before = PerSheetChoice();
  FillPerSheet(on);
  if (on) {
    FSavedPerSheet = before;
    SelectPerSheetChoice(before);  // 2, 4, 8 and 16 pages stay; others become 2
    FSavedTwoSided = FTwoSided->Checked();
    FTwoSided->SetChecked(true);
  } else {
    SelectPerSheetChoice(FSavedPerSheet);
    FTwoSided->SetChecked(FSavedTwoSided);
  }
  TwoSidedClicked();
  FTwoSided->SetEnabled(!on);
  ApplyPagesPerSheetChoice();
  if (FBooklet->CanFocus()) FBooklet->SetFocus();
}

std::string TPrintForm::TargetName() const { return FToFile->Checked() ? Txt(txtPrintPdfTarget) : FPrinter->Text(); }

// Codes are kept by target name, so each printer and the PDF target has its own. A cancelled
// wizard leaves FCodes as it was.
bool TPrintForm::DefineTwoSidedCode() {
  const std::string name = TargetName();
  TTwoSidedCode code;
  (void)FCodes.Find(name, code);
  if (!ShowTwoSidedOptionsWizard(code, name)) return false;
  FCodes.Set(name, code);
  return true;
}

// The result is left in FChoice.Code, which is reset first; DlgButtonClick therefore keeps the old
// code to put back after a cancel.
bool TPrintForm::EnsureTwoSidedCode() {
  FChoice.Code = TTwoSidedCode{};
  if (!FTwoSided->Checked()) return true;
  const std::string name = TargetName();
  TTwoSidedCode code;
  if (!FCodes.Find(name, code)) {
    InfoMsg(::Format(Txt(txtTwoSidedNotDefined), {name}));
    if (!DefineTwoSidedCode()) return false;
    (void)FCodes.Find(name, code);
  }
  FChoice.Code = code;
  return true;
}

// True sends the user back to the paper list. Only the section of the first paragraph is looked
// at; without a document or section, or with Letter or A4, nothing is asked.
bool TPrintForm::ConfirmTwoSidedPaperSize() {
  const TSection* section = FDoc ? DocSections(*FDoc).GetSectionOfPar(0) : nullptr;
  if (!section) return false;
  const int code = PaperSizeToPrinterCode(section->PageParams.PageWidth, section->PageParams.PageHeight);
  if (code == kLetterCode || code == kA4Code) return false;
  return ShowOptionalMessage(Txt(txtOptTwoSidedPaperSize), mkInformation, omTwoSidedPaperSize) == idNo;
}

void TPrintForm::ApplyPagesPerSheetChoice() {
  const int choice = PerSheetChoice();
  if (choice > 0) {
    FSavedCollate = FCollate->Checked();
    // The else branch runs only when leaving a several-page choice, so a call made while one page
    // stays selected does not touch the tick.
    FCollate->SetChecked(true);
  } else if (FLastPerSheet > 0) {
    FCollate->SetChecked(FSavedCollate);
  }
  FLastPerSheet = choice;
  UpdateCollateButton();
}

void TPrintForm::UpdatePropertiesButton() { FProperties->SetEnabled(FPrinter->Enabled() && !FToFile->Checked()); }

void TPrintForm::UpdateCollateButton() {
  const int choice = PerSheetChoice();
  // One printable page has nothing to collate, and several pages per sheet force the tick.
  FCollate->SetEnabled(choice == 0 && FPageCount - FEnvelopes > 1);
}

// All pages stops before the envelopes, while typed ranges are checked against the full count:
// with 5 pages of which 1 is an envelope, All gives indexes 0 to 3, but a typed 5 is accepted.
// Selection gives no range and still returns true; FChoice.Range tells it apart.
bool TPrintForm::ReadPageRanges(std::vector<TPageRange>& ranges) {
  ranges.clear();
  if (FPages->Checked()) return ParsePageRanges(FPagesEdit->Text(), FPageCount, ranges);
  if (FCurrent->Checked()) ranges.push_back(TPageRange{FCurrentPage, FCurrentPage});
  if (FAll->Checked() && FPageCount - FEnvelopes > 0) ranges.push_back(TPageRange{0, FPageCount - FEnvelopes - 1});
  return true;
}

// The base class sets the modal result first, and anything but mrOk ends here. Each failed check
// sets mrNone, which keeps the dialog open, and returns before PrintOptions is touched.
void TPrintForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  const TTwoSidedCode previous = FChoice.Code;
  if (!EnsureTwoSidedCode()) {
    FChoice.Code = previous;
    SetModalResult(mrNone);
    return;
  }
  // Taken aside because FChoice is rebuilt from scratch below.
  const TTwoSidedCode code = FChoice.Code;
  std::vector<TPageRange> ranges;
  if (!ReadPageRanges(ranges)) {
    SetModalResult(mrNone);
    WarningMsg(Txt(txtPageRangeInvalid));
    if (FPagesEdit->CanFocus()) FPagesEdit->SetFocus();
    return;
  }
  // The question is put only while the paper row is "same paper"; picking a paper in the list
  // already answers it.
  if (FTwoSided->Checked() && FPaper->ItemIndex() <= 0 && ConfirmTwoSidedPaperSize()) {
    SetModalResult(mrNone);
    if (FPaper->CanFocus()) FPaper->SetFocus();
    FPaper->DropDown();
    return;
  }
  FChoice = TPrintChoice{};
  FChoice.Code = code;
  FChoice.TargetName = TargetName();
  FChoice.Ranges = std::move(ranges);
  FChoice.Range = FPages->Checked()       ? prPageRanges
                  : FCurrent->Checked()   ? prCurrentPage
                  : FSelection->Checked() ? prSelection
                                          : prAllPages;
  const bool toFile = FToFile->Checked();
  FChoice.Printer = toFile ? std::string() : FPrinter->Text();
  FChoice.Subset = static_cast<uint8_t>(std::max(0, FSubset->ItemIndex()));
  FChoice.Reverse = FReverse->Checked();
  FChoice.Copies = ReadCopies(FCopies->Text());
  FChoice.PerSheetChoice = PerSheetChoice();
  FChoice.Collate = FCollate->Checked();
  // Row 0 is the document's paper, so list row 1 is table row 0.
  FChoice.PaperRow = FPaper->ItemIndex() > 0 ? FPaper->ItemIndex() - 1 : -1;
  // The stored Collate is the user's own, not the one several pages per
  // sheet force.
  const bool collate = FChoice.PerSheetChoice > 0 ? FSavedCollate : FChoice.Collate;
  FChoice.Booklets = FBooklet->Checked();
  FChoice.TwoSided = FTwoSided->Checked();
  FChoice.CutLines = FChoice.Booklets && FCut->Checked();
  const int sizeItem = FBookletSize->ItemIndex();
  FChoice.BookletSize = sizeItem < 0 || sizeItem >= FBookletSize->Count() - 1 ? INT32_MAX : 4 * sizeItem + 4;
  // The stored two-sided bit is the user's own, not the one booklets force.
  const bool twoSided = FChoice.Booklets ? FSavedTwoSided : FChoice.TwoSided;
  // Replaces only these three bits: flags of 9 with two-sided alone ticked become 10, bit 8
  // surviving. The cut-lines bit keeps the tick even without booklets, unlike FChoice.CutLines.
  PrintOptions.Flags = (PrintOptions.Flags & ~(kCollateBit | kTwoSidedBit | kCutLinesBit)) |
                       (collate ? kCollateBit : 0) | (twoSided ? kTwoSidedBit : 0) |
                       (FCut->Checked() ? kCutLinesBit : 0);
  PrintOptions.PrnDuplexInfoEx = FCodes.Join();
  PrintOptions.BookletSize = FChoice.BookletSize;
  // Printing to a file leaves the last printer remembered.
  if (!toFile) gLastPrinter = FChoice.Printer;
  // A tick forced by the lack of printers is not remembered, so it does not carry over once a
  // printer exists.
  gLastToFile = toFile && FToFile->Enabled();
}

// On false, choice may already be filled and PrintOptions updated, as when the file dialog is
// cancelled, so callers must go by the result.
bool ShowPrintDialog(TDoc& doc, int32_t pageCount, int32_t envelopes, int32_t currentPage, TPrintChoice& choice,
                     bool confirmAtOnce) {
  {
    // The inner block destroys the form before the file dialog opens.
    TPrintForm dialog(nullptr, &doc, pageCount, envelopes, currentPage);
    if (confirmAtOnce) {
      // DlgButtonClick goes on only with mrOk, so it is set beforehand; the checks can still
      // refuse by resetting it, hence the second test.
      dialog.SetModalResult(mrOk);
      dialog.DlgButtonClick(&dialog);
      if (dialog.ModalResult() != mrOk) return false;
    } else if (dialog.ShowModal() != mrOk) {
      return false;
    }
    choice = dialog.Choice();
  }
  if (!choice.Printer.empty()) return true;
  TFileDialogRequest request;
  request.Save = true;
  request.Title = Txt(txtPrintPdfTitle);
  request.AcceptLabel = Txt(txtSave);
  request.Types = {{Txt(txtPrintPdfFiles), "*.pdf"}};
  request.Folder = SaveStartFolder(GetDocumentHost().DocumentsFolder());
  // The document's own name with ".pdf".
  std::string name = DocFiles(doc).FilePath.substr(DocFiles(doc).FilePath.rfind('/') + 1);
  // Only the last extension is cut: "report.v2.docx" offers "report.v2.pdf". A leading dot is kept
  // as part of the name, and an empty path offers "Document.pdf".
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  request.FileName = (name.empty() ? std::string("Document") : name) + ".pdf";
  request.OverwritePrompt = true;
  request.PathMustExist = true;
  const TFileDialogResult result = RunFileDialog(request, {});
  if (!result.Ok || result.Files.empty()) return false;
  choice.PdfPath = result.Files.front();
  DialogFolders()[kSaveFolderSlot] = FolderOf(choice.PdfPath);
  return true;
}
