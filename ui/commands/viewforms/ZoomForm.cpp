/*
 * Lets the user zoom a document with the result visible behind the dialog. Preview turns the
 * changed control into one number, ApplyZoom runs the zoom command with it, and ShowState reads
 * the document back into the controls. While FReady is false, control events are ignored, which
 * stops ShowState from triggering Preview. The number holds the fit kind above bit 16 and the
 * percentage below.
 */
#include "ui/commands/viewforms/ZoomForm.h"

#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/ValidCmp.h"
#include "foundation/forms/FormParts.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/mainwindow/ZoomCommands.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

constexpr uint32_t kHelpContext = 215100;
constexpr int32_t kPercentages[3] = {200, 100, 75};
// The order is part of the arithmetic: indexes 0 to 2 pair with kPercentages, 3 to 6 with fit
// kinds 1 to 4.
const char* const kChoiceNames[TZoomForm::kChoices] = {"Btn200",       "Btn100",       "Btn75",      "PageWidthBtn",
                                                       "TextWidthBtn", "WholePageBtn", "TwoPagesBtn"};

TDefaultZoomEditor gDefaultZoomEditor = nullptr;
KST_SEAM("DefaultZoomEditor", [] { return gDefaultZoomEditor == nullptr; });

void ApplyZoom(TDoc& doc, int32_t value) {
  // Makes the command act on the dialog's document; the push and pop must stay paired.
  PushCommandTargetDoc(&doc);
  ExecuteParamCommand(cmdZoomBox, &value);
  PopCommandTargetDoc();
}

}  // namespace

TZoomForm::TZoomForm(TComponent* owner, TDoc& doc) : TStdDlgForm(owner, DialogFormChain("TZoomForm")), FDoc(doc) {
  SetHelpContext(kHelpContext);
  FEdit = FormPart<TUpDownEdit>(this, "Edt");
  FEdit->Min = MinZoom;
  FEdit->Max = MaxZoom;
  for (int i = 0; i < kChoices; ++i) {
    FChoices[i] = FormPart<TRadioButton>(this, kChoiceNames[i]);
    FChoices[i]->OnClick = [this](TControl* sender) { Preview(sender); };
  }
  FEdit->OnValChange = [this](TValEdit*) { Preview(FEdit); };
  // The fit kinds that need pages are not offered in the draft views; the
  // draft view that wraps to the window has no text width either.
  if (DocView(doc).ViewMode == vmDraft || DocView(doc).ViewMode == vmDraftWrapped) {
    // Indexes 3, 5 and 6 are page width, whole page and two pages; 4 is text width.
    FChoices[3]->SetEnabled(false);
    FChoices[5]->SetEnabled(false);
    FChoices[6]->SetEnabled(false);
    if (DocView(doc).ViewMode == vmDraftWrapped) FChoices[4]->SetEnabled(false);
  }
  TButton* defaultButton = FormPart<TButton>(this, "DefBtn");
  defaultButton->SetEnabled(gDefaultZoomEditor != nullptr);
  defaultButton->OnClick = [](TControl*) {
    // The editor works on a copy, stored only when it returns true.
    int32_t zoom = ViewOptions.DefZoom;
    if (gDefaultZoomEditor && gDefaultZoomEditor(zoom)) ViewOptions.DefZoom = zoom;
  };
  ShowState();
}

TZoomForm::~TZoomForm() = default;

void SetDefaultZoomEditor(TDefaultZoomEditor editor) { gDefaultZoomEditor = editor; }

void TZoomForm::ShowState() {
  FReady = false;
  FEdit->SetValue(DocZoom(FDoc).Zoom);
  // Under a fit kind no percentage is checked, even if the zoom happens to be 100.
  for (int i = 0; i < 3; ++i)
    FChoices[i]->SetChecked(DocView(FDoc).FitMode == zfNone && DocZoom(FDoc).Zoom == kPercentages[i]);
  for (int kind = 1; kind <= 4; ++kind) FChoices[kind + 2]->SetChecked(DocView(FDoc).FitMode == kind);
  FReady = true;
}

void TZoomForm::Preview(TControl* sender) {
  if (!FReady) return;
  int32_t value = DocZoom(FDoc).Zoom;
  if (sender == FEdit) {
    // Half-typed text leaves the document as it is.
    if (!FEdit->IsValid()) return;
    value = FEdit->Value();
  }
  for (int i = 0; i < kChoices; ++i) {
    if (sender != FChoices[i]) continue;
    // A fit kind keeps the current percentage in the lower half: index 4 at 100 % gives (2 << 16)
    // | 100 = 131172.
    value = i < 3 ? kPercentages[i] : ((i - 2) << 16) | DocZoom(FDoc).Zoom;
  }
  ApplyZoom(FDoc, value);
  // Shows what the document now holds, which need not be the value asked for.
  ShowState();
}

void TZoomForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  if (!FEdit->Validate()) {
    SetModalResult(mrNone);
    return;
  }
  // A percentage typed and confirmed at once is applied too.
  if (DocView(FDoc).FitMode == zfNone && FEdit->Value() != DocZoom(FDoc).Zoom) ApplyZoom(FDoc, FEdit->Value());
}

bool ShowZoomDialog() {
  TDoc* doc = GetCommandTargetDoc();
  if (!doc) return false;
  // Taken before the dialog opens, since previews change both.
  const int32_t zoom = DocZoom(*doc).Zoom;
  const uint8_t fit = DocView(*doc).FitMode;
  bool ok = false;
  {
    TZoomForm dialog(nullptr, *doc);
    ok = dialog.ShowModal() == mrOk;
  }
  // Closing in any way but OK reissues the old state: fit kind 1 at 80 % becomes 65536 + 80 =
  // 65616.
  if (!ok) ApplyZoom(*doc, (static_cast<int32_t>(fit) << 16) | zoom);
  return ok;
}
