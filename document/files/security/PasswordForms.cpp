/*
 * Shows the modal dialogs that ask for a password when an encrypted document is opened or saved,
 * and plugs them in behind the password prompt. Until InstallPasswordDialogs has run, the default
 * prompt answers with a cancel. Each Execute builds a form and runs it; the form's button handler
 * takes back an OK whose entries do not pass, so the dialog stays up. After an accepted OK the
 * typed text moves into the caller's secret, and the check box decides the matching bit of
 * ReuseEncPass and whether the password is remembered.
 */
#include "document/files/security/PasswordForms.h"
#include "foundation/forms/FormParts.h"

#include "document/files/security/EncryptedDocuments.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/StdCtrls.h"

namespace {

// The opening bit must stay equal to ReuseCommonOpening in EncryptedDocuments.cpp, which tests the
// same setting.
constexpr int32_t ReuseOpening = 0x01, ReuseSaving = 0x02;

// Registers the form classes before a form can be built from the names. The lists are static, so
// the returned reference stays valid; a name other than the opening form's gets the saving list.
const std::vector<std::string>& Chain(const char* name) {
  RegisterFoundationFormClasses();
  static const std::vector<std::string> opening{"TEncPswdForOpeningForm"};
  static const std::vector<std::string> saving{"TEncPswdForSavingForm"};
  return std::string_view(name) == opening[0] ? opening : saving;
}

// Clears an entry; the text passes through the toolkit, which keeps no copy
// of ours.
void ClearEntry(TEdit* edit) { edit->SetCaption(std::string()); }

void SetReuseBit(int32_t bit, bool on) {
  int32_t& reuse = LoadSaveOptions.ReuseEncPass;
  // Changes one bit and keeps the other: with both set (3), turning off the opening bit leaves 2.
  reuse = on ? (reuse | bit) : (reuse & ~bit);
}

// Takes the typed text into a secret and clears the entry.
void TakeEntry(TEdit* edit, TSecretText& out) {
  std::string text = edit->Caption();
  out.Assign(text);
  WipeString(text);
  ClearEntry(edit);
}

class TDialogPasswordPrompt : public TPasswordPrompt {
 public:
  bool AskPasswordForOpening(TSecretText& password) override { return TEncPswdForOpeningForm::Execute(password); }
  bool AskPasswordForSaving(TSecretText& password) override { return TEncPswdForSavingForm::Execute(password); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Opening

TEncPswdForOpeningForm::TEncPswdForOpeningForm(TComponent* owner)
    : TStdDlgForm(owner, Chain("TEncPswdForOpeningForm")) {
  FEdit = FormPart<TEdit>(this, "Edt");
  FShow = FormPart<TButton>(this, "ShowBtn");
  FMemorize = FormPart<TCheckBox>(this, "MemChkBx");
  // The label is optional, hence the test, while the parts fetched above are used without one.
  if (TLabel* label = Find<TLabel>("PswdLbl")) label->FocusControl = FEdit;
  FEdit->SetHidden(true);
  // The same limit at which PasswordKey cuts a password.
  FEdit->SetMaxLength(static_cast<int32_t>(MaxPasswordLength));
  FShow->OnClick = [this](TControl*) { FEdit->SetHidden(!FEdit->Hidden()); };
  FMemorize->SetChecked((LoadSaveOptions.ReuseEncPass & ReuseOpening) != 0);
  OnShow = [this](TForm*) { FEdit->SetFocus(); };
}

// Also covers a cancelled dialog, where TakeEntry has not cleared the entry.
TEncPswdForOpeningForm::~TEncPswdForOpeningForm() { ClearEntry(FEdit); }

void TEncPswdForOpeningForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  // The base class handles the click first, and this looks at the result it leaves. Only an OK
  // with an empty entry is taken back; Cancel passes with any text.
  if (ModalResult() != mrOk || !FEdit->Caption().empty()) return;
  ShowValueCannotBeBlank();
  SetModalResult(mrNone);
  FEdit->SetFocus();
}

bool TEncPswdForOpeningForm::Execute(TSecretText& password) {
  TEncPswdForOpeningForm dialog(nullptr);
  if (dialog.ShowModal() != mrOk) return false;
  TakeEntry(dialog.FEdit, password);
  const bool memorize = dialog.FMemorize->Checked();
  // Reached only after OK, so a cancel changes neither the setting nor the remembered password.
  // Unticking the box clears just the bit, which is tested before the common password is used.
  SetReuseBit(ReuseOpening, memorize);
  if (memorize) SetCommonOpeningPassword(password.View());
  return true;
}

// ---------------------------------------------------------------------------
// Saving

TEncPswdForSavingForm::TEncPswdForSavingForm(TComponent* owner) : TStdDlgForm(owner, Chain("TEncPswdForSavingForm")) {
  FEdit = FormPart<TEdit>(this, "Edt");
  FEdit2 = FormPart<TEdit>(this, "Edt2");
  FShow = FormPart<TButton>(this, "ShowBtn");
  FMemorize = FormPart<TCheckBox>(this, "MemChkBx");
  if (TLabel* label = Find<TLabel>("PswdLbl")) label->FocusControl = FEdit;
  if (TLabel* label = Find<TLabel>("Pswd2Lbl")) label->FocusControl = FEdit2;
  for (TEdit* edit : {FEdit, FEdit2}) {
    edit->SetHidden(true);
    edit->SetMaxLength(static_cast<int32_t>(MaxPasswordLength));
  }
  FShow->OnClick = [this](TControl*) {
    // Both entries follow the state of the first, so one click can never leave them showing
    // differently.
    const bool hide = !FEdit->Hidden();
    FEdit->SetHidden(hide);
    FEdit2->SetHidden(hide);
  };
  const bool suggest = (LoadSaveOptions.ReuseEncPass & ReuseSaving) != 0;
  FMemorize->SetChecked(suggest);
  if (suggest) {
    const TSecretText suggested = SuggestedSavingPassword();
    // The setting can be on with nothing remembered, for example after ForgetRememberedPasswords,
    // which does not touch the bit. Otherwise both entries are filled, so that a plain OK passes
    // the comparison.
    if (!suggested.Empty()) {
      std::string text(suggested.View());
      FEdit->SetCaption(text);
      FEdit2->SetCaption(text);
      WipeString(text);
    }
  }
  OnShow = [this](TForm*) { FEdit->SetFocus(); };
}

TEncPswdForSavingForm::~TEncPswdForSavingForm() {
  ClearEntry(FEdit);
  ClearEntry(FEdit2);
}

void TEncPswdForSavingForm::DlgButtonClick(TControl* sender) {
  TStdDlgForm::DlgButtonClick(sender);
  if (ModalResult() != mrOk) return;
  // These readable copies live only for the check and are wiped before any message box can hold up
  // the method.
  std::string first = FEdit->Caption(), second = FEdit2->Caption();
  const TSavingPasswordProblem problem = CheckSavingPassword(first, second);
  WipeString(first);
  WipeString(second);
  if (problem == TSavingPasswordProblem::None) return;
  // Takes back the OK for each kind of problem, so Execute can rely on two equal, long enough
  // entries.
  SetModalResult(mrNone);
  // The first entry gets the focus unless only the second is missing; in that case the first keeps
  // its text and the user just types the repeat.
  TEdit* focus = FEdit;
  switch (problem) {
    case TSavingPasswordProblem::Blank: ShowValueCannotBeBlank(); break;
    case TSavingPasswordProblem::TooShort:
      InfoMsgFmtInt(Txt(txtEncPasswordTooShort), static_cast<int32_t>(MinSavingPasswordLength));
      ClearEntry(FEdit);
      ClearEntry(FEdit2);
      break;
    case TSavingPasswordProblem::NotReentered:
      InfoMsg(Txt(txtEncReenterPassword));
      focus = FEdit2;
      break;
    case TSavingPasswordProblem::Mismatch:
      WarningMsg(Txt(txtEncPasswordsDiffer));
      ClearEntry(FEdit);
      ClearEntry(FEdit2);
      break;
    // Already handled by the return above; listed to complete the switch.
    case TSavingPasswordProblem::None: break;
  }
  focus->SetFocus();
}

bool TEncPswdForSavingForm::Execute(TSecretText& password) {
  TEncPswdForSavingForm dialog(nullptr);
  if (dialog.ShowModal() != mrOk) return false;
  // The entries are known to be equal here, so the second is dropped and the password is taken
  // from the first.
  ClearEntry(dialog.FEdit2);
  TakeEntry(dialog.FEdit, password);
  const bool memorize = dialog.FMemorize->Checked();
  SetReuseBit(ReuseSaving, memorize);
  if (memorize) SetSuggestedSavingPassword(password.View());
  return true;
}

void InstallPasswordDialogs() {
  // Static because SetPasswordPrompt keeps only the pointer. Calling this again registers the same
  // object.
  static TDialogPasswordPrompt prompt;
  SetPasswordPrompt(&prompt);
}
