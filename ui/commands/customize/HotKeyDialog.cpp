/*
 * Lets the user type or pick one key for a named target and frees that key from its present holder
 * before the dialog closes. The OK step checks reserved keys, commands, complex values and
 * symbols, in that order. The key is taken from its holder here, but giving it to the target is
 * left to the caller, who gets it back through ExecuteHotKeyDialog.
 */
#include "ui/commands/customize/HotKeyDialog.h"

#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/controls/HotKeyEdit.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/StringList.h"
#include "platform/controls/StdCtrls.h"
#include "ui/commands/customize/HotKeyDialogs.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/manager/CommandManager.h"

namespace {

}  // namespace

THotKeyForm::THotKeyForm(TComponent* owner, uint32_t key, const std::string& target)
    : TStdDlgForm(owner, DialogFormChain("THotKeyForm")), FInitial(key), FTarget(target) {
  FKey = FormPart<THotKey>(this, "HotKey");
  FKey->SetHotKey(key);
  FormPart<TButton>(this, "ChooseBtn")->OnClick = [this](TControl*) {
    uint32_t chosen = 0;
    if (ChooseFreeHotKey(chosen, FKey->ChordsAllowed)) FKey->SetHotKey(chosen);
  };
  FormPart<TButton>(this, "ClearBtn")->OnClick = [this](TControl*) { FKey->SetHotKey(0); };
  SetActiveControl(FKey);
}

THotKeyForm::~THotKeyForm() = default;

void THotKeyForm::DlgButtonClick(TControl* sender) {
  // The base class runs first because it sets the modal result tested below. An empty key, or the
  // one the dialog opened with, passes without a question.
  TStdDlgForm::DlgButtonClick(sender);
  const uint32_t key = FKey->HotKey();
  THotKeyManager* keys = GetHotKeyManager();
  if (ModalResult() != mrOk || key == 0 || key == FInitial || !keys) return;
  const std::string keyText = keys->HotKeyToText(key);
  // Above zero is the command that holds the key, zero is refused like a reserved key, and below
  // zero sends the search on to the value and symbol lists.
  const int32_t holder = keys->FindCommand(key);
  if (IsReservedHotKey(key) || holder == 0) {
    ShowMessageBox(Format(Txt(txtHotKeyReserved), {keyText}), mkWarning, mbOK);
    SetModalResult(mrNone);
    return;
  }
  auto ask = [&](const std::string& what) {
    if (ShowMessageBox(Format(Txt(txtHotKeyReassign), {keyText, what, FTarget}), mkConfirm, mbYesNo) == idYes)
      return true;
    // Resetting the result keeps the dialog open after a No, with the typed key still in the box.
    SetModalResult(mrNone);
    return false;
  };
  int kind = 0, line = -1;
  TVarCommandParam value;
  uint32_t code = 0;
  std::string font;
  if (holder > 0) {
    if (ask(GetCommandManager().GetCommandCaption(holder, ccEmptyIfUnknown))) keys->RemoveHotKey(holder, key);
  } else if ((line = keys->FindComplexHotKey(key, kind, value)) >= 0) {
    const std::string what = GetCommandManager().DescribeComplexCommand(static_cast<uint8_t>(kind), value.Text,
                                                                        static_cast<uint32_t>(value.Number));
    if (ask(what)) keys->ComplexList(kind).Delete(line);
  } else if ((line = keys->FindSymbolHotKey(key, code, font)) >= 0) {
    if (ask(Format(Txt(txtHotKeySymbol), {font, static_cast<int32_t>(code)}))) keys->SymbolList().Delete(line);
  }
}

// On Cancel key keeps the caller's value.
bool ExecuteHotKeyDialog(uint32_t& key, const std::string& target) {
  THotKeyForm form(nullptr, key, target);
  if (form.ShowModal() != mrOk) return false;
  key = form.KeyBox()->HotKey();
  return true;
}
