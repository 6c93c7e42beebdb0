/*
 * Asks the user about each correction of a run and waits for the answer. BeginRun disables the
 * other windows, Ask shows the single prompt that gPrompt points to and handles messages until a
 * button stores a non-zero FResult, and EndRun hides the prompt and gives the windows back. While
 * a question is open, a timer undoes and redoes the document's latest step so that the correction
 * blinks. Ask therefore stops the blinking before it returns an answer, or the run would go on
 * with the correction undone.
 */
#include "ui/proofing/AutocorrectPrompt.h"

#include <algorithm>

#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/FormList.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/docwindow/form/DocForm.h"
#include "ui/proofing/AutocorrectOptionsDialog.h"

namespace {

constexpr uint32_t kPromptHelpContext = 20100;
TAutocorrectForm* gPrompt = nullptr;

}  // namespace

TAutocorrectForm::TAutocorrectForm(TComponent* owner) : TFormEx(owner, DialogFormChain("TAutocorrectForm")) {
  gPrompt = this;
  SetStayOnTop(true);
  FQuestion = FormPart<TLabel>(this, "Lbl2");
  // The names stand in tag order: the button with tag t sits at index t - 1, which is how
  // ShowQuestion finds the Cancel button.
  static const char* const names[6] = {"AcceptBtn", "AcceptAllBtn", "AutoAllBtn",
                                       "RejectBtn", "RejectAllBtn", "CancelBtn"};
  for (int32_t tag = 1; tag <= 6; ++tag) {
    FButtons[tag - 1] = FormPart<TButton>(this, names[tag - 1]);
    FButtons[tag - 1]->OnClick = [this, tag](TControl*) { ButtonClick(tag); };
  }
  FExceptBtn = FormPart<TButton>(this, "ExceptBtn");
  FOptionsBtn = FormPart<TButton>(this, "OptionsBtn");
  FExceptBtn->OnClick = [this](TControl*) { AddException(); };
  FOptionsBtn->OnClick = [this](TControl*) { OpenOptions(); };
  // Closing the window cancels the run.
  OnClose = [this](TForm*, TCloseAction& action) {
    // An answer already given is kept, so closing the window afterwards does not turn it into a
    // cancel. Hiding the form instead of freeing it lets the next question use it again.
    if (FResult == 0) FResult = aaCancel;
    action = TCloseAction::caHide;
  };
  // Above the status bar, centred over the main window.
  GetMainWindowService().PlaceFormAtBottom(this, 1);
}

TAutocorrectForm::~TAutocorrectForm() {
  KillTimer(Handle(), BlinkTimer);
  // Ask tests this pointer after handling messages, so it must not outlive the form.
  if (gPrompt == this) gPrompt = nullptr;
}

void TAutocorrectForm::ShowQuestion(TDoc& doc, const std::string& question, const std::u16string& word,
                                    int32_t language, bool cancelOnly) {
  FDoc = &doc;
  FCancelOnly = cancelOnly;
  // A cancel-only call leaves the caption, question, word and language of the last question as
  // they were and starts no timer.
  if (!cancelOnly) {
    SetHelpContext(kPromptHelpContext);
    FLanguage = language;
    FWord = word;
    SetCaption(Format(Txt(txtAutoCorrectPromptCaption), {TFormatArg(LanguageName(uint32_t(language)))}));
    FExceptBtn->Hint = Format(Txt(txtAutoCorrectAddException), {TFormatArg(Utf16ToUtf8(word))});
    FExceptBtn->ShowHint = true;
    FOptionsBtn->Hint = GetCommandManager().GetCommandCaption(cmdAutocorrectOptions);
    FOptionsBtn->ShowHint = true;
    // The question's line breaks are the label's.
    std::string text = question;
    std::replace(text.begin(), text.end(), '\r', '\n');
    FQuestion->SetCaption(text);
    FBlink = 0;
    FHidden = false;
    SetTimer(Handle(), BlinkTimer, BlinkPeriodMs);
  }
  for (TButton* b : FButtons) b->SetEnabled(!cancelOnly || b == FButtons[aaCancel - 1]);
  FExceptBtn->SetVisible(!cancelOnly && !FWord.empty());
  FExceptBtn->SetEnabled(!cancelOnly);
  FOptionsBtn->SetVisible(!cancelOnly);
  // Zero means unanswered. It is cleared before the window shows, because Ask waits for it to
  // change.
  FResult = 0;
  Show();
  SetEnabled(true);
}

void TAutocorrectForm::StopBlinking() {
  KillTimer(Handle(), BlinkTimer);
  // If the correction is undone at this moment, it is put back. Clearing FHidden afterwards means
  // that a second call, such as EndRun's after Ask's, redoes nothing.
  if (FHidden && FDoc) DocUndo(*FDoc).Redo();
  FHidden = false;
  FBlink = 0;
}

void TAutocorrectForm::Blink() {
  if (!FDoc || FCancelOnly) return;
  // The counter runs from 0 to 6, one step per 200 ms tick. The correction is undone at 6 and
  // redone at 0, so it is hidden for one tick in seven, about 200 ms of every 1400 ms.
  FBlink = static_cast<uint8_t>((FBlink + 1) % 7);
  if (FBlink == 6 && !FHidden) {
    DocUndo(*FDoc).Undo();
    FHidden = true;
  } else if (FBlink == 0 && FHidden) {
    DocUndo(*FDoc).Redo();
    FHidden = false;
  }
}

void TAutocorrectForm::WndProc(TMessage& msg) {
  if (msg.Msg == WM_TIMER && msg.WParam == BlinkTimer) {
    Blink();
    return;
  }
  TFormEx::WndProc(msg);
}

// Only records the answer; the loop in Ask sees it once the click has been handled. The clamp
// keeps 0, the mark for unanswered, from being stored.
void TAutocorrectForm::ButtonClick(int32_t tag) { FResult = static_cast<uint8_t>(std::clamp(tag, 1, 6)); }

void TAutocorrectForm::AddException() {
  if (FWord.empty()) return;
  CreateAutocorrectManager();
  AutocorrectManager()->GetLangOptions(FLanguage).AddOtherException(FWord);
  ButtonClick(aaReject);
}

void TAutocorrectForm::OpenOptions() {
  // The options dialog is modal over the prompt; the prompt's question
  // stays open.
  SetEnabled(false);
  ShowAutocorrectOptions(FLanguage, {});
  SetEnabled(true);
}

// ---------------------------------------------------------------- host

void TAutocorrectPromptHost::BeginRun(TDoc& doc) {
  FDisabled.clear();
  for (TForm* form : AllForms()) {
    // A window that is already disabled is not recorded, so EndRun does not enable it by mistake.
    if (form == gPrompt || !form->Enabled()) continue;
    form->SetEnabled(false);
    FDisabled.push_back(form);
  }
  FSymbolsSwitchedOn = false;
  if (GetCommandChecked(cmdSpecialSymbols) == 0 && IsCommandEnabled(cmdSpecialSymbols)) {
    ExecuteCommand(cmdSpecialSymbols);
    // The state is read again after the command, so that EndRun switches back only what this call
    // really switched on.
    FSymbolsSwitchedOn = GetCommandChecked(cmdSpecialSymbols) != 0;
  }
  (void)doc;
}

void TAutocorrectPromptHost::EndRun(TDoc& doc) {
  if (gPrompt) {
    gPrompt->StopBlinking();
    gPrompt->Hide();
  }
  // A window may have been destroyed during the run, so a recorded pointer is used only if it is
  // still among the existing forms.
  const std::vector<TForm*> live = AllForms();
  for (TForm* form : FDisabled)
    if (std::find(live.begin(), live.end(), form) != live.end()) form->SetEnabled(true);
  FDisabled.clear();
  // The command works as a toggle. If the view was switched off during the run, executing it here
  // would switch it on again.
  if (FSymbolsSwitchedOn && GetCommandChecked(cmdSpecialSymbols) != 0) ExecuteCommand(cmdSpecialSymbols);
  FSymbolsSwitchedOn = false;
  if (DocFormOf(&doc)) ActivateDocWindow(doc);
}

uint8_t TAutocorrectPromptHost::Ask(TDoc& doc, const std::string& question, const std::u16string& word,
                                    int32_t language, bool cancelOnly) {
  // The constructor stores the new form in gPrompt, so the result of new is not needed here.
  if (!gPrompt) new TAutocorrectForm(GetMainWindowService().GetMainForm());
  TAutocorrectForm* prompt = gPrompt;
  prompt->ShowQuestion(doc, question, word, language, cancelOnly);
  // Without an Application there is no message loop to wait in: a question counts as cancelled, a
  // cancel-only call as undecided.
  if (!Application) return cancelOnly ? aaUndecided : aaCancel;
  if (cancelOnly) {
    // The input waiting now, once; what its handling posts waits for the
    // next paragraph.
    for (int i = 0; i < 64 && Application->ProcessMessage(); ++i) {
    }
  } else {
    while (gPrompt && gPrompt->Result() == 0 && !Application->Terminated()) Application->HandleMessage();
  }
  // The form can be destroyed while messages are handled; gPrompt is then null and the local
  // pointer must not be used.
  if (!gPrompt) return aaCancel;
  uint8_t result = prompt->Result();
  if (!cancelOnly) {
    prompt->StopBlinking();
    // Still 0 here means that the loop ended because the application is terminating.
    if (result == 0) result = aaCancel;
  }
  if (cancelOnly && result != aaCancel) return aaUndecided;
  return result;
}
