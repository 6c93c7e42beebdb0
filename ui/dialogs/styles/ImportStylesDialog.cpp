/*
 * Lets the user pick a source document and check the styles to copy from it. ImportStyleSources
 * collects the paths, SelectSource loads the chosen row and lists its styles, and DlgButtonClick
 * puts the checked indexes and the source's style list into the info. The form holds one loaded
 * source at a time and releases it on a change of row or on closing, unless TakeSource has handed
 * it over. The info points into that document, so the caller must keep it until the styles have
 * been copied.
 */
#include "ui/dialogs/styles/ImportStylesDialog.h"

#include <algorithm>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/files/dispatcher/DocDispatcher.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "ui/dialogs/settings/CheckListBox.h"

namespace {

// The path is lowered first, so "Letter.RTF" matches ".rtf".
bool HasSourceExtension(const std::string& path) {
  static const char* const kExtensions[] = {".rtf", ".doc", ".docx", ".cod", ".wri", ".txt"};
  const std::string lower = LowerCaseAscii(path);
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* e) { return lower.ends_with(e); });
}

// Compares file names without their folders.
bool IsVedovoRudaEntry(const std::string& path) { return FileNameOf(path) == FileNameOf(GetVedovoRudaFileName()); }

// Templates are shown by their path relative to the templates folder, other documents by the bare
// file name.
std::string SourceText(const std::string& path) {
  if (IsInTemplatesFolder(path)) return Format(Txt(txtImportStylesTemplate), {GetTemplateRelativeName(path)});
  return FileNameOf(path);
}

}  // namespace

// Handed out by reference, so the dialog can both read and replace it.
std::string& LastImportStylesSource() {
  static std::string last;
  return last;
}

std::vector<std::string> ImportStyleSources(const TDoc* target) {
  const std::string folder = GetTemplatesFolder();
  std::vector<std::string> paths;
  TStringList files;
  if (DirectoryExists(folder)) ListFiles(folder, "", files);
  // Entries ending in a slash are folders and are skipped.
  for (int i = 0; i < files.Count(); ++i)
    if (!files[i].empty() && files[i].back() != '/' && HasSourceExtension(files[i])) paths.push_back(files[i]);
  // Both built-in templates are listed without looking for their files. When the folder scan found
  // them too, the duplicates go below.
  paths.push_back(folder + Txt(txtNormalTemplateFile));
  paths.push_back(folder + Txt(txtPlainTemplateFile));
  // Sources are loaded by path, so open documents without one are left out.
  for (TDoc* doc : GetDocDispatcher().OpenDocuments())
    if (doc != target && !DocFiles(*doc).FilePath.empty()) paths.push_back(DocFiles(*doc).FilePath);
  std::sort(paths.begin(), paths.end());
  // unique drops adjacent duplicates only, hence the sort before it.
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  // Removed at the end, so the target also disappears when it came in through the templates
  // folder.
  if (target && !DocFiles(*target).FilePath.empty()) std::erase(paths, DocFiles(*target).FilePath);
  return paths;
}

// The comma expression registers the check list class before the form chain is built, so the form
// can contain one.
TImportStylesForm::TImportStylesForm(TComponent* owner, TDoc* target, TImportStylesInfo& info)
    : TStdDlgForm(owner, (TCheckListBox::Register(), DialogFormChain("TImportStylesForm"))),
      FTarget(target),
      FInfo(info) {
  FDocs = FormPart<TListBox>(this, "DocLstBx");
  FStyles = FormPart<TCheckListBox>(this, "StyleLstBx");
  FStyles->SetItemHeight(FDocs->ItemHeight());
  FSources = ImportStyleSources(target);
  int selected = 0;
  for (size_t i = 0; i < FSources.size(); ++i) {
    FDocs->AddItem(SourceText(FSources[i]), nullptr);
    // Row 0 stays selected when the remembered source is not among the paths.
    if (FSources[i] == LastImportStylesSource()) selected = static_cast<int>(i);
  }
  FDocs->OnSelect = [this](TListBox* box) { SelectSource(box->ItemIndex()); };
  if (!FSources.empty()) {
    FDocs->SetItemIndex(selected);
    // Loads the first source directly instead of relying on OnSelect; should that have fired
    // already, the row check in SelectSource makes this call do nothing.
    SelectSource(selected);
  }
}

TImportStylesForm::~TImportStylesForm() { FreeImportSource(FSource); }

// Clearing FSource keeps the destructor from freeing the document, and resetting the row lets the
// same row be loaded again.
TDoc* TImportStylesForm::TakeSource() {
  TDoc* source = FSource;
  FSource = nullptr;
  FLoadedRow = -1;
  return source;
}

void TImportStylesForm::SelectSource(int row) {
  // Selecting the loaded row again keeps its checks.
  if (row == FLoadedRow) return;
  FreeImportSource(TakeSource());
  FStyles->Clear();
  if (row < 0 || row >= static_cast<int>(FSources.size())) return;
  const std::string& path = FSources[static_cast<size_t>(row)];
  // The Vedovo Ruda lends its own document, which FreeImportSource leaves alone; other entries are
  // loaded for this form.
  FSource = IsVedovoRudaEntry(path) ? &GetClipboardManager().GetVedovoRuda().ClipDoc() : LoadTemplateDocument(path);
  // Set even when loading failed, so selecting the row again does not retry. The style list then
  // stays empty and OK is refused.
  FLoadedRow = row;
  if (!FSource || !DocFormats(*FSource).Styles) return;
  TStringList names;
  DocFormats(*FSource).Styles->FillDisplayNames(names);
  names.Sort();
  // Each name carries its style index as the object, since sorting has changed the order.
  for (int i = 0; i < names.Count(); ++i) FStyles->AddItem(names[i], names.Objects(i));
}

void TImportStylesForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  std::vector<int32_t> chosen;
  for (int i = 0; i < FStyles->Count(); ++i)
    if (FStyles->Checked(i))
      chosen.push_back(static_cast<int32_t>(reinterpret_cast<intptr_t>(FStyles->Items().Objects(i))));
  // Refuses OK and keeps the dialog open, so a result of OK implies a source and at least one
  // style.
  if (chosen.empty() || !FSource) {
    SetModalResult(mrNone);
    InfoMsg(Txt(txtImportStylesNoneChecked));
    if (FStyles->CanFocus()) FStyles->SetFocus();
    return;
  }
  // The queue follows the sorted order of the names, not the order of the indexes in the source.
  for (int32_t index : chosen) FInfo.Queue.push_back(index);
  FInfo.Source = DocFormats(*FSource).Styles;
  LastImportStylesSource() = FSources[static_cast<size_t>(FLoadedRow)];
}

bool ExecuteImportStylesDialog(TDoc* target, TImportStylesInfo& info, TDoc*& source) {
  source = nullptr;
  TImportStylesForm dialog(nullptr, target, info);
  if (dialog.ShowModal() != mrOk) return false;
  // Taken while the form still exists, as its destructor would free the document the info now
  // points into.
  source = dialog.TakeSource();
  return source != nullptr;
}

// Accepts null, which the form passes when nothing is loaded or the source was handed over.
void FreeImportSource(TDoc* source) {
  if (!source) return;
  if (IsVedovoRudaDocument(*source)) return;
  FreeTemplateDocument(source);
}
