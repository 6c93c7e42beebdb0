/*
 * Runs the Document Properties and Apply Document Template dialogs. The first copies a property
 * record into its controls and back on OK. The second works on the live document: choosing a
 * template or ticking the preview box goes through ControlChange and UpdatePreview to
 * ApplyTemplate, which records page settings and styles as one undo step. FPreviewApplied says
 * that this step is the latest one in the document, and UndoPreview relies on it. OK keeps an
 * applied preview, while any other way out takes it back.
 */
#include "ui/dialogs/documents/DocumentDialogs.h"

#include <memory>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/VedovoRuda.h"
#include "document/editing/postedit/PostActions.h"
#include "document/editing/undo/Operation.h"
#include "document/files/templates/DocumentTemplates.h"
#include "document/model/doc/DocProps.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/FormParts.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "ui/dialogs/styles/ImportStylesDialog.h"

namespace {

// The undo name "apply document template".
constexpr uint8_t opnApplyDocumentTemplate = 36;

const char* const kEditNames[7] = {"TitleEdt",    "SubjEdt",     "AuthorEdt",  "ManagerEdt",
                                   "CompanyEdt",  "CategoryEdt", "KeywordsEdt"};

// Runs parallel to kEditNames: entry i of both stands for the same property, so the two arrays
// must be changed together.
std::u16string TDocProps::*const kFields[7] = {&TDocProps::Title,   &TDocProps::Subject,  &TDocProps::Author,
                                               &TDocProps::Manager, &TDocProps::Company,  &TDocProps::Category,
                                               &TDocProps::Keywords};

// The memo shows one line per line break, whichever form the file gave it;
// its text comes back with CR LF breaks.
std::u16string MemoToText(const std::string& caption) {
  // CR is dropped and LF written as CR LF, so "a\nb" and "a\r\nb" both give "a\r\nb".
  std::u16string out;
  for (char16_t c : Utf8ToUtf16(caption)) {
    if (c == u'\r') continue;
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

std::string TextToMemo(const std::u16string& text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A CR swallows the LF after it, so CR LF, a lone CR and a lone LF each become one LF.
    if (text[i] == u'\r') {
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out += u'\n';
    } else {
      out += text[i];
    }
  }
  return Utf16ToUtf8(out);
}

// Just the file names are compared; the folder plays no part.
bool IsVedovoRudaPath(const std::string& path) { return FileNameOf(path) == FileNameOf(GetVedovoRudaFileName()); }

std::string CandidateText(const std::string& path) {
  if (IsInTemplatesFolder(path)) return Format(Txt(txtImportStylesTemplate), {GetTemplateRelativeName(path)});
  return FileNameOf(path);
}

}  // namespace

// ------------------------------------------------------------ properties

TDocPropertiesForm::TDocPropertiesForm(TComponent* owner, const TDocProps& props)
    : TStdDlgForm(owner, DialogFormChain("TDocPropertiesForm")) {
  for (int i = 0; i < 7; ++i) {
    FEdits[i] = FormPart<TEdit>(this, kEditNames[i]);
    FEdits[i]->SetText(Utf16ToUtf8(props.*kFields[i]));
  }
  FComments = FormPart<TMemo>(this, "CommentMemo");
  FComments->SetCaption(TextToMemo(props.Comments));
  SetActiveControl(FEdits[0]);
}

TDocPropertiesForm::~TDocPropertiesForm() = default;

void TDocPropertiesForm::ReadInto(TDocProps& props) const {
  for (int i = 0; i < 7; ++i) props.*kFields[i] = Utf8ToUtf16(FEdits[i]->Text());
  props.Comments = MemoToText(FComments->Caption());
}

bool ShowDocPropertiesDialog(TDocProps& props) {
  TDocPropertiesForm form(nullptr, props);
  if (form.ShowModal() != mrOk) return false;
  form.ReadInto(props);
  return true;
}

// ------------------------------------------------------------ apply template

std::vector<std::string> ApplyTemplateCandidates(const TDoc& doc) {
  std::vector<std::string> out;
  // The loop keeps the returned vector alive, so its strings can be moved out. A document without
  // a path excludes nothing.
  for (std::string& path : ListTemplatesAndOpenDocuments())
    if (DocFiles(doc).FilePath.empty() || path != DocFiles(doc).FilePath) out.push_back(std::move(path));
  return out;
}

TApplyTemplateForm::TApplyTemplateForm(TComponent* owner, TDoc& doc)
    : TStdDlgForm(owner, DialogFormChain("TApplyTemplateForm")), FDoc(doc) {
  FList = FormPart<TListBox>(this, "LstBx");
  FPreview = FormPart<TCheckBox>(this, "PreviewChkBx");
  FCandidates = ApplyTemplateCandidates(doc);
  // List rows and FCandidates share their indices; ApplyTemplate looks the path up by row, so the
  // list must stay in this order.
  for (const std::string& path : FCandidates) FList->AddItem(CandidateText(path), nullptr);
  if (!FCandidates.empty()) FList->SetItemIndex(0);
  FList->OnClick = [this](TControl*) { ControlChange(); };
  FList->OnDblClick = [this](TControl* sender) { DlgButtonClick(sender); };
  FPreview->OnClick = [this](TControl*) { ControlChange(); };
  SetActiveControl(FList);
  // With the preview option on, this already applies the first candidate, before the dialog is
  // shown.
  UpdatePreview();
}

// Releases the source only; an applied preview stays in the document unless UndoPreview was
// called.
TApplyTemplateForm::~TApplyTemplateForm() { FreeImportSource(FSource); }

void TApplyTemplateForm::UpdatePreview() {
  // The flag makes ControlChange return at once should SetChecked raise a click, which would
  // otherwise lead back here.
  FUpdating = true;
  const bool on = (GeneralOptions.Flags & gfApplyTemplatePreview) != 0;
  FPreview->SetChecked(on);
  FUpdating = false;
  if (on)
    ApplyTemplate();
  else if (FPreviewApplied)
    UndoPreview();
}

void TApplyTemplateForm::ControlChange() {
  if (FUpdating) return;
  // The box is written to the global option first because UpdatePreview reads the option, not the
  // box. A click in the list comes this way too and so previews the new row.
  if (FPreview->Checked())
    GeneralOptions.Flags |= gfApplyTemplatePreview;
  else
    GeneralOptions.Flags &= ~gfApplyTemplatePreview;
  UpdatePreview();
}

void TApplyTemplateForm::UndoPreview() {
  if (!FPreviewApplied) return;
  // Cleared before the undo, so a second call does nothing and cannot take back a step of the
  // user's.
  FPreviewApplied = false;
  DocUndo(FDoc).Undo();
  DocUndo(FDoc).ClearRedoList();
  GetMainWindowService().MarkUiDirty();
}

void TApplyTemplateForm::ApplyTemplate() {
  FreeImportSource(FSource);
  // Nulled at once, since the early return below would leave the destructor a source that was
  // already released.
  FSource = nullptr;
  const int row = FList->ItemIndex();
  if (row < 0 || row >= static_cast<int>(FCandidates.size())) return;
  const std::string& path = FCandidates[static_cast<size_t>(row)];
  FSource = IsVedovoRudaPath(path) ? &GetClipboardManager().GetVedovoRuda().ClipDoc() : LoadTemplateDocument(path);
  if (!FSource || !DocFormats(*FSource).Styles) return;
  // The earlier preview goes only after the new source has proved usable, and before new changes
  // are recorded, so previews never stack up.
  UndoPreview();
  TDoc& doc = FDoc;
  DocSections(*FSource).UpdateSectionTable();
  DocState(doc).EnterEmergencyScope();
  TOperation* operation = DocUndo(doc).BeginOperation(opnApplyDocumentTemplate);
  // Cleanup for an exception: closes the operation if it is still current, commits it when it
  // holds records and frees it when empty. It also leaves the scope entered above before the
  // exception travels on.
  auto drop = [&] {
    if (DocUndo(doc).CurrentOperation() == operation) DocUndo(doc).EndOperation();
    if (operation->Count() > 0)
      DocUndo(doc).CommitOperation(operation);
    else
      delete operation;
    DocState(doc).GetPostActions().Reset();
    DocState(doc).LeaveEmergencyScope();
  };
  try {
    TTextRange range;
    DocText(doc).GetMainTextRange(range);
    if (DocSections(*FSource).SectionCount() > 0) {
      const TPageParams page = DocSections(*FSource).GetSection(0)->PageParams;
      DocFormats(doc).ChangePageParams(page, &range);
    }
    TImportStylesInfo import;
    import.Flags = 1;
    import.Source = DocFormats(*FSource).Styles;
    // Queues every style of the source from the last index to the first: three styles give 2, 1,
    // 0.
    for (int32_t i = DocFormats(*FSource).Styles->Count() - 1; i >= 0; --i) import.Queue.push_back(i);
    // The import works on a copy of the document's list; the document itself changes in
    // ApplyStyleListChanges, inside the open operation.
    auto* styles = new TStyleList(&doc);
    styles->Assign(*DocFormats(doc).Styles);
    auto* info = new TFormatStyleListInfo(styles);
    (void)styles->ImportStyles(import, info, false);
    DocFormats(doc).ApplyStyleListChanges(nullptr, nullptr, info);
  } catch (...) {
    drop();
    throw;
  }
  DocUndo(doc).EndOperation();
  // Nothing changed, so no step is committed and FPreviewApplied stays false; otherwise
  // UndoPreview would take back an unrelated earlier step.
  if (operation->Count() == 0) {
    delete operation;
    DocState(doc).GetPostActions().Reset();
    DocState(doc).LeaveEmergencyScope();
    return;
  }
  DocState(doc).SaveSelectionToPostActions();
  // Post actions are carried out only for a document with a window; without one they are
  // discarded.
  if (DocState(doc).Window)
    DocState(doc).ApplyPostActions();
  else
    DocState(doc).GetPostActions().Reset();
  DocUndo(doc).CommitOperation(operation);
  DocState(doc).LeaveEmergencyScope();
  // Set only after the commit, when there is exactly one step for UndoPreview to take back.
  FPreviewApplied = true;
  GetMainWindowService().MarkUiDirty();
}

void TApplyTemplateForm::DlgButtonClick(TControl* sender) {
  // The base class goes first because the checks below read the modal result it leaves.
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() == mrOk) {
    // With the preview on, the applied preview already is the result; with it off, the template is
    // applied now.
    if (!FPreviewApplied) ApplyTemplate();
  } else if (ModalResult() == mrCancel && FPreviewApplied) {
    UndoPreview();
  }
}

bool RunApplyTemplateDialog(TDoc& doc) {
  TApplyTemplateForm form(nullptr, doc);
  const bool ok = form.ShowModal() == mrOk;
  // Closing by the title bar cancels too.
  if (!ok && form.PreviewApplied()) form.UndoPreview();
  return ok;
}
