/*
 * Converts a set of documents in one go, from a modal dialog that picks source types, folders and
 * target format. RunBatchConversion restores the last choices, calls Run and stores the choices
 * again. OK passes through DlgButtonClick, which gathers the file list before the dialog may
 * close; Run then hands that list to the converter, with WriteBatchEbook as the writer for EPUB.
 * Types and folders are remembered in g_choices, the format and the subfolder flag in
 * LoadSaveOptions.
 */
#include "ui/commands/forms/BatchConversionForm.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "document/files/saving/BatchConversion.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/DocFacets.h"
#include "filters/epub/EbookConverter.h"
#include "document/model/doc/DocumentHost.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/mainwindow/PendingWork.h"

namespace {

constexpr uint32_t kHelpContext = 37620;
// "LoadSave" flag: the subfolders are searched too.
constexpr uint32_t lsBatchSubfolders = 0x2000;
// The source types in the order of the check boxes, and the target formats
// in the order of the format box.
constexpr const char* kTypeBoxes[6] = {"RTFChkBx", "DOCChkBx", "DOCXChkBx", "ODTChkBx", "CODChkBx", "TXTChkBx"};
// Parallel to kTypeBoxes: GatherFiles uses a check box's index to pick its extension, so both
// arrays must change together.
constexpr const char* kExtensions[6] = {".rtf", ".doc", ".docx", ".odt", ".cod", ".txt"};
// Covers items 0 to 4 of the format box only. Run tests for kEpubItem before it uses the item as
// an index here.
constexpr int32_t kTargetFormats[5] = {0, 1, 2, 4, 6};
// The last item of the format box: the documents become eBooks.
constexpr int kEpubItem = 5;
// Stored in the options where the other targets store their short format name; the constructor
// compares with it to select the EPUB item again.
constexpr const char* kEpubName = "EPUB";

// What the dialog showed last, for the next time in this run.
struct TBatchChoices {
  // False until the dialog has been run once, so the first use keeps the form's own initial state.
  bool Made = false;
  bool Types[6] = {};
  std::string Source, Target;
} g_choices;

bool IsFolder(const std::string& path) {
  // With an error code, a path that is missing or can't be read gives false and no exception.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(path, error);
}

std::string DocumentsFolder() { return GetDocumentHost().DocumentsFolder(); }

// Today as the book's date: "YYYY-MM-DD".
std::u16string TodayDate() {
  int32_t year = 0, month = 0, day = 0;
  DecodeDate(Now(), year, month, day);
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(year), static_cast<int>(month),
                static_cast<int>(day));
  return Utf8ToUtf16(text);
}

}  // namespace

TEbookMetadata BatchEbookMetadata(TDoc& doc, const std::string& path) {
  TEbookMetadata metadata;
  metadata.Title = DocInfo(doc).Properties.Title;
  if (metadata.Title.empty()) {
    // The text after the last slash, without its last extension: "/books/My.Novel.epub" gives
    // "My.Novel". A path without a slash is used whole, because npos + 1 is 0, and a leading dot
    // is kept, so ".notes" stays as it is.
    std::string base = path.substr(path.rfind('/') + 1);
    const size_t dot = base.rfind('.');
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    metadata.Title = Utf8ToUtf16(base);
  }
  metadata.Author = DocInfo(doc).Properties.Author.empty() ? GeneralOptions.UsrName : DocInfo(doc).Properties.Author;
  metadata.Subject = DocInfo(doc).Properties.Subject;
  metadata.Description = DocInfo(doc).Properties.Comments;
  metadata.Date = TodayDate();
  return metadata;
}

int WriteBatchEbook(TDoc& doc, const std::string& output, bool& askForConverter) {
  try {
    PaginateAll(doc);
    // The book has the source's base name.
    ExportEpub(doc, output, BatchEbookMetadata(doc, output));
  } catch (const std::exception& e) {
    // The book is not written; the run goes on with the next document.
    ErrorMsg(e.what());
    return 2;
  }
  // The flag starts true, so the first book reaches the converter even without a known path. If
  // the path is still empty afterwards the flag is cleared and later books skip this step; once a
  // path is known, every book is converted.
  if (askForConverter || !EbookConverterPath().empty()) {
    ConvertWithKindleGen(output);
    // Declined once, the converter is not asked for again in this run.
    if (EbookConverterPath().empty()) askForConverter = false;
  }
  // 0 says that the EPUB was written, whatever came of the converter step.
  return 0;
}

TBatConvForm::TBatConvForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("TBatConvForm")) {
  // Filled in the order of kTypeBoxes, which TypeBox and GatherFiles rely on.
  for (const char* name : kTypeBoxes) FTypes.push_back(FormPart<TCheckBox>(this, name));
  FSource = FormPart<TEdit>(this, "SrcPathEdt");
  FTarget = FormPart<TEdit>(this, "DestPathEdt");
  FSubfolders = FormPart<TCheckBox>(this, "SubFoldChkBx");
  FFormat = FormPart<TComboBox>(this, "DestFmtCmbBx");
  SetHelpContext(kHelpContext);
  // The browse buttons may be absent from the form, but the edits, check boxes and format box must
  // be there, as they are used without a test.
  if (TButton* source = FormPart<TButton>(this, "SrcBtn"))
    source->OnClick = [this](TControl*) { Browse(FSource, Txt(txtChooseSourceFolder)); };
  if (TButton* target = FormPart<TButton>(this, "DestBtn"))
    target->OnClick = [this](TControl*) { Browse(FTarget, Txt(txtChooseTargetFolder)); };
  FSubfolders->SetChecked((LoadSaveOptions.Flags & lsBatchSubfolders) != 0);
  // Item 0 stays selected when the stored format matches none of the targets.
  FFormat->SetItemIndex(0);
  const int32_t last = DocFormatFromShortName(LoadSaveOptions.BatConvDestFmt);
  for (int i = 0; i < 5; ++i)
    if (kTargetFormats[i] == last) FFormat->SetItemIndex(i);
  if (LoadSaveOptions.BatConvDestFmt == kEpubName) FFormat->SetItemIndex(kEpubItem);
}

void TBatConvForm::Browse(TEdit* edit, const char* title) {
  std::string folder = edit->Text();
  // The field keeps its text when no folder is chosen.
  if (BrowseForFolder(title, folder)) edit->SetText(folder);
}

// Fills FFiles from the fields. False means that the user has already been told why there is
// nothing to convert.
bool TBatConvForm::GatherFiles() {
  std::vector<std::string> extensions;
  for (size_t i = 0; i < FTypes.size(); ++i)
    if (FTypes[i]->Checked()) extensions.push_back(kExtensions[i]);
  if (extensions.empty()) {
    InfoMsg(Txt(txtChooseTypesToConvert));
    return false;
  }
  FFiles = GatherBatchFiles(FSource->Text(), extensions, FSubfolders->Checked());
  if (FFiles.empty()) {
    InfoMsg(Txt(txtNoDocumentsToConvert));
    return false;
  }
  return true;
}

void TBatConvForm::DlgButtonClick(TControl* sender) {
  // The inherited handler has to run first, because the test below reads the modal result. Setting
  // it back to mrNone keeps the dialog open so that the choices can be corrected.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk && !GatherFiles()) SetModalResult(mrNone);
}

void TBatConvForm::Run() {
  // Folders that are gone give way to the documents folder.
  if (!IsFolder(FSource->Text())) FSource->SetText(DocumentsFolder());
  if (!IsFolder(FTarget->Text())) FTarget->SetText(DocumentsFolder());
  FFiles.clear();
  const TModalResult result = ShowModal();
  // Cancelling leaves LoadSaveOptions unchanged.
  if (result != mrOk) return;
  // A box with no item selected (-1) counts as the first format.
  const int item = std::clamp(FFormat->ItemIndex(), 0, kEpubItem);
  if (FSubfolders->Checked())
    LoadSaveOptions.Flags |= lsBatchSubfolders;
  else
    LoadSaveOptions.Flags &= ~lsBatchSubfolders;
  std::error_code error;
  // The folder may have been typed in the dialog, after the check above, so it is created here
  // with its parents. A failure doesn't throw.
  std::filesystem::create_directories(FTarget->Text(), error);
  if (item == kEpubItem) {
    LoadSaveOptions.BatConvDestFmt = kEpubName;
    // Declared outside the callback and captured by reference, so that a refusal at one document
    // still holds for the next.
    bool askForConverter = true;
    (void)ConvertDocumentsWith(
        FFiles, FSource->Text(), FTarget->Text(), "epub",
        [&](TDoc& doc, const std::string& output) { return WriteBatchEbook(doc, output, askForConverter); });
  } else {
    const int32_t format = kTargetFormats[item];
    LoadSaveOptions.BatConvDestFmt = DocFormatShortName(format);
    (void)ConvertDocuments(FFiles, FSource->Text(), FTarget->Text(), format);
  }
  FFiles.clear();
  MarkUiDirty();
}

void RunBatchConversion() {
  TBatConvForm form(nullptr);
  if (g_choices.Made) {
    for (int i = 0; i < 6; ++i) form.TypeBox(i)->SetChecked(g_choices.Types[i]);
    form.SrcPathEdt()->SetText(g_choices.Source);
    form.DestPathEdt()->SetText(g_choices.Target);
  }
  form.Run();
  // Stored whatever way the dialog was closed, so the types and folders of a cancelled dialog come
  // back too.
  g_choices.Made = true;
  for (int i = 0; i < 6; ++i) g_choices.Types[i] = form.TypeBox(i)->Checked();
  g_choices.Source = form.SrcPathEdt()->Text();
  g_choices.Target = form.DestPathEdt()->Text();
}
