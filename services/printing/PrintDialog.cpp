#include "services/printing/PrintDialog.h"

#include <algorithm>

#include "document/model/doc/Document.h"
#include "document/model/doc/DocumentHost.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/MeasurementUnits.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/StdCtrls.h"
#include "platform/system/Printers.h"

namespace {

TPrintForm* gRunning = nullptr;
// The printer chosen last in this run of the program.
std::string gLastPrinter;
bool gLastToFile = false;

const std::vector<std::string>& Chain() {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> chain{"TPrintForm"};
  return chain;
}

// The copies edit: a whole number, 1 when it is none.
int32_t ReadCopies(const std::string& text) {
  const std::string t = text.substr(0, 8);
  if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return 1;
  return std::clamp(std::atoi(t.c_str()), 1, 9999);
}

constexpr uint32_t kCollateBit = 1;

}  // namespace

TPrintForm::TPrintForm(TComponent* owner, TDoc* doc, int32_t pageCount, int32_t envelopes, int32_t currentPage)
    : TStdDlgForm(owner, Chain()),
      FDoc(doc),
      FPageCount(pageCount),
      FEnvelopes(std::clamp(envelopes, 0, std::max(0, pageCount - 1))),
      FCurrentPage(currentPage) {
  gRunning = this;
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
  if (printers.empty()) {
    FPrinter->AddItem(Txt(txtPrintNoPrinter));
    FPrinter->SetItemIndex(0);
    FPrinter->SetEnabled(false);
    FToFile->SetChecked(true);
    FToFile->SetEnabled(false);
  } else {
    int index = FPrinter->Items().IndexOf(gLastPrinter);
    if (index < 0) index = FPrinter->Items().IndexOf(DefaultPrinterName());
    FPrinter->SetItemIndex(std::max(0, index));
    FToFile->SetChecked(gLastToFile);
  }
  // The printer's own page setup, two-sided printing and booklets are not
  // offered yet.
  if (TComboBox* booklet = Find<TComboBox>("BookletBx")) booklet->SetItemIndex(booklet->Count() - 1);
  for (const char* name : {"PropsBtn", "TwoSidedChk", "OptionsBtn", "BookletChk", "BookletBx", "BookletLbl", "CutChk"})
    if (TControl* c = Find<TControl>(name)) c->SetEnabled(false);

  const int32_t printable = FPageCount - FEnvelopes;
  FAll->SetCaption(::Format(Txt(txtPrintAllPages), {printable}));
  FCurrent->SetCaption(::Format(Txt(txtPrintCurrentPage), {FCurrentPage + 1}));
  FCurrent->SetEnabled(FCurrentPage >= 0 && FCurrentPage < printable);
  FSelection->SetEnabled(doc && doc->HasSelection());
  FAll->SetChecked(true);
  FPagesEdit->SetMaxLength(1024);
  FPagesEdit->OnEnter = [this](TControl*) { FPages->SetChecked(true); };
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
  FPerSheet->SetItemIndex(0);
  FPerSheet->OnSelect = [this](TControl*) { ApplyPagesPerSheetChoice(); };
  FPaper->AddItem(Txt(txtPrintSamePaper));
  for (int row = 0; row < PaperSizeCount; ++row) FPaper->AddItem(GetPaperSizeName(row, false));
  FPaper->SetItemIndex(0);
}

TPrintForm::~TPrintForm() {
  if (gRunning == this) gRunning = nullptr;
}

TPrintForm* TPrintForm::Running() { return gRunning; }

void TPrintForm::ApplyPagesPerSheetChoice() {
  const int choice = std::max(0, FPerSheet->ItemIndex());
  if (choice > 0) {
    FSavedCollate = FCollate->Checked();
    FCollate->SetChecked(true);
  } else if (FLastPerSheet > 0) {
    FCollate->SetChecked(FSavedCollate);
  }
  FLastPerSheet = choice;
  UpdateCollateButton();
}

void TPrintForm::UpdateCollateButton() {
  const int choice = std::max(0, FPerSheet->ItemIndex());
  FCollate->SetEnabled(choice == 0 && FPageCount - FEnvelopes > 1);
}

bool TPrintForm::ReadPageRanges(std::vector<TPageRange>& ranges) {
  ranges.clear();
  if (FPages->Checked()) return ParsePageRanges(FPagesEdit->Text(), FPageCount, ranges);
  if (FCurrent->Checked()) ranges.push_back(TPageRange{FCurrentPage, FCurrentPage});
  if (FAll->Checked() && FPageCount - FEnvelopes > 0) ranges.push_back(TPageRange{0, FPageCount - FEnvelopes - 1});
  return true;
}

void TPrintForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  std::vector<TPageRange> ranges;
  if (!ReadPageRanges(ranges)) {
    SetModalResult(mrNone);
    WarningMsg(Txt(txtPageRangeInvalid));
    if (FPagesEdit->CanFocus()) FPagesEdit->SetFocus();
    return;
  }
  FChoice = TPrintChoice{};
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
  FChoice.PerSheetChoice = std::max(0, FPerSheet->ItemIndex());
  FChoice.Collate = FCollate->Checked();
  FChoice.PaperRow = FPaper->ItemIndex() > 0 ? FPaper->ItemIndex() - 1 : -1;
  // The stored Collate is the user's own, not the one several pages per
  // sheet force.
  const bool collate = FChoice.PerSheetChoice > 0 ? FSavedCollate : FChoice.Collate;
  PrintOptions.Flags = (PrintOptions.Flags & ~kCollateBit) | (collate ? kCollateBit : 0);
  if (!toFile) gLastPrinter = FChoice.Printer;
  gLastToFile = toFile && FToFile->Enabled();
}

bool ShowPrintDialog(TDoc& doc, int32_t pageCount, int32_t envelopes, int32_t currentPage, TPrintChoice& choice,
                     bool confirmAtOnce) {
  {
    TPrintForm dialog(nullptr, &doc, pageCount, envelopes, currentPage);
    if (confirmAtOnce) {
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
  request.Folder = GetDocumentHost().DocumentsFolder();
  // The document's own name with ".pdf".
  std::string name = doc.FilePath.substr(doc.FilePath.rfind('/') + 1);
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.resize(dot);
  request.FileName = (name.empty() ? std::string("Document") : name) + ".pdf";
  request.OverwritePrompt = true;
  request.PathMustExist = true;
  const TFileDialogResult result = RunFileDialog(request, {});
  if (!result.Ok || result.Files.empty()) return false;
  choice.PdfPath = result.Files.front();
  return true;
}
