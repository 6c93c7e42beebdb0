/*
 * Puts each spelling question to the user in a modal dialog and turns the button pressed into an
 * answer for the run. The host creates one form at the first question and reuses it, calling
 * Setup, ShowModal and Answer in that order. Setup keeps a pointer to the question, through which
 * the buttons read the word and write the replacement back, so the question must outlive the modal
 * run. The buttons for Change All, Ignore All and the dictionaries also change the question's
 * spellchecker directly.
 */
#include "ui/proofing/SpellcheckForm.h"

#include <algorithm>
#include <filesystem>

#include "document/layout/paint/BoxPainter.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/TextIds.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/core/TextFormat.h"
#include "foundation/forms/FormParts.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/forms/StrEditForms.h"
#include "foundation/texts/LangManager.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "foundation/settings/Options.h"
#include "proofing/autocorrect/AutocorrectOptions.h"
#include "proofing/lexicons/SpellcheckLexicon.h"
#include "proofing/spelling/SpellcheckManager.h"
#include "ui/commands/mainwindow/MainForm.h"
#include "ui/commands/manager/CommandManager.h"
#include "ui/commands/statusbar/StatusBar.h"
#include "ui/proofing/SpellingDialogs.h"

namespace {

constexpr uint32_t kHelpContext = 20000, kLanguageHelpContext = 16000;

// The name shown for a dictionary has neither folder nor extension: a path ending in "names.dic"
// gives "names".
std::string FileStem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

}  // namespace

TSpellcheckForm::TSpellcheckForm(TComponent* owner) : TFormEx(owner, DialogFormChain("TSpellcheckForm")) {
  SetHelpContext(kHelpContext);
  FWordLabel = FormPart<TLabel>(this, "MisspeltWordLbl");
  FWord = FormPart<TEdit>(this, "MisspeltWordEdt");
  FReplacement = FormPart<TEdit>(this, "RplcWithEdt");
  FSuggestions = FormPart<TListBox>(this, "SuggestLstBx");
  FDictionaries = FormPart<TComboBox>(this, "LexCmbBx");
  // The order must match the sb tags, since the index becomes the tag: names[4], "AddToLexBtn", is
  // sbAddWord.
  static const char* const names[8] = {"ChangeBtn",   "ChangeAllBtn",           "IgnoreBtn",  "IgnoreAllBtn",
                                       "AddToLexBtn", "AddReplacementToLexBtn", "EditLexBtn", "CloseBtn"};
  for (int32_t tag = 0; tag < 8; ++tag) {
    FButtons[tag] = FormPart<TButton>(this, names[tag]);
    FButtons[tag]->OnClick = [this, tag](TControl*) { ButtonClick(tag); };
  }
  FWord->SetMaxLength(63);
  FReplacement->SetMaxLength(63);
  // The hints quote the replacement and depend on the dictionary, so a change of either rebuilds
  // them.
  FReplacement->OnChange = [this](TControl*) { UpdateHints(); };
  FDictionaries->OnChange = [this](TControl*) { UpdateHints(); };
  FSuggestions->OnClick = [this](TControl*) { SuggestionClick(); };
  // Change takes the text of the replacement field, not the row itself. The guard keeps the "no
  // suggestions" row from acting as a choice.
  FSuggestions->OnDblClick = [this](TControl*) {
    if (!FNoSuggestions) ButtonClick(sbChange);
  };
}

TSpellcheckForm::~TSpellcheckForm() = default;

// The form still holds the state of the previous question, so everything that depends on the
// question is set in both directions, enabled as well as disabled.
void TSpellcheckForm::Setup(TSpellQuestion& question) {
  FQuestion = &question;
  FReplace = false;
  TSpellchecker& checker = *question.Spellchecker;
  SetCaption(Format(Txt(txtSpellDialogCaption), {TFormatArg(LanguageName(uint32_t(question.Language)))}));
  FWordLabel->SetCaption(Txt(question.Doubled ? txtSpellDoubledWords : txtSpellMissingWord));
  FWord->SetText(Utf16ToUtf8(question.Word));
  FReplacement->SetText(Utf16ToUtf8(question.Replacement));
  FReplacement->SelectAll();
  SetActiveControl(FReplacement);
  FSuggestions->Clear();
  FNoSuggestions = question.Suggestions.empty();
  if (FNoSuggestions) {
    FSuggestions->AddItem(Txt(txtSpellNoSuggestions));
    FSuggestions->SetEnabled(false);
  } else {
    for (const std::u16string& s : question.Suggestions) FSuggestions->AddItem(Utf16ToUtf8(s));
    FSuggestions->SetEnabled(true);
    FSuggestions->SetItemIndex(0);
  }
  FButtons[sbIgnore]->SetEnabled(!question.SingleWord);
  FDictionaries->Clear();
  for (const std::string& path : checker.EditableLexicons) FDictionaries->AddItem(FileStem(path));
  const bool any = FDictionaries->Count() > 0;
  FDictionaries->SetEnabled(any);
  FButtons[sbEditDictionary]->SetEnabled(any);
  // The last used dictionary is offered again, held within the list: index 3 with two dictionaries
  // selects 1. An empty list is kept out because its upper bound of -1 would be below the lower
  // one.
  if (any) FDictionaries->SetItemIndex(std::clamp(checker.LastUserDictionary, 0, FDictionaries->Count() - 1));
  UpdateHints();
  // Without this the result of the previous question would still stand when the dialog is shown
  // again.
  SetModalResult(mrNone);
}

TSpellAnswer TSpellcheckForm::Answer() const {
  // Whatever ends the dialog other than mrOk stops the whole run, not just this word.
  if (ModalResult() != mrOk) return TSpellAnswer::saStop;
  return FReplace ? TSpellAnswer::saChange : TSpellAnswer::saIgnore;
}

// Gives -1 only when there are no dictionaries; a list with nothing selected counts as its first
// entry.
int32_t TSpellcheckForm::SelectedDictionary() const { return FDictionaries->Count() > 0 ? std::max(FDictionaries->ItemIndex(), 0) : -1; }

// Returns true at once when a user dictionary exists. Otherwise it asks, creates one and brings
// the controls up to date, since Setup disabled them when it found none.
bool TSpellcheckForm::EnsureUserDictionary() {
  TSpellchecker& checker = *FQuestion->Spellchecker;
  if (!checker.EditableLexicons.empty()) return true;
  if (ShowMessageBoxFmt(Txt(txtNoCustomDictionary), LanguageName(uint32_t(checker.Language)), mkConfirm, mbYesNo) !=
      idYes)
    return false;
  checker.AddLexicon(NewUserDictionaryPath(), lxEditableCreate);
  // The list itself shows whether the lexicon was added; if it is still empty, nothing is saved
  // and the caller's action is dropped.
  if (checker.EditableLexicons.empty()) return false;
  checker.SaveDescriptor();
  FDictionaries->AddItem(FileStem(checker.EditableLexicons.back()));
  // Selecting the new entry makes SelectedDictionary return its index to the caller, which asks
  // for it right afterwards.
  FDictionaries->SetItemIndex(FDictionaries->Count() - 1);
  FDictionaries->SetEnabled(true);
  FButtons[sbEditDictionary]->SetEnabled(true);
  return true;
}

void TSpellcheckForm::ButtonClick(int32_t tag) {
  if (!FQuestion) return;
  TSpellchecker& checker = *FQuestion->Spellchecker;
  const std::u16string word = FQuestion->Word;
  const std::u16string replacement = Utf8ToUtf16(FReplacement->Text());
  // Remembered in the spellchecker for the next Setup. The value is left alone when there is no
  // dictionary to choose.
  if (SelectedDictionary() >= 0) checker.LastUserDictionary = SelectedDictionary();
  // Change and Ignore both end with mrOk, and FReplace tells them apart in Answer. Only a change
  // writes the edited text back to the question.
  auto close = [this](bool replace) {
    FReplace = replace;
    if (replace) FQuestion->Replacement = Utf8ToUtf16(FReplacement->Text());
    SetModalResult(mrOk);
  };
  switch (tag) {
    case sbChange: close(true); break;
    case sbChangeAll:
      if (FQuestion->SingleWord) {
        // The whole document has to be checked for that.
        if (ConfirmYesNo(Txt(txtSpellWholeDocumentNeeded))) {
          // The flag outlives the dialog and tells CorrectWordAtCaret to start a full run.
          // mrCancel makes Answer stop the single-word run without changing the word. If the user
          // declines, the dialog stays open.
          GetSpellcheckManager().Flags |= smFullRunAfterWord;
          SetModalResult(mrCancel);
        }
        break;
      }
      // A new pair also becomes an AutoCorrect replacement of the
      // language when the AutoCorrect options ask for it (not a doubled
      // word: that is no typing slip).
      if ((AutocorrectSettings.Flags & acChangeAllAdds) && !FQuestion->Doubled && !replacement.empty() &&
          replacement != word && AutocorrectManager())
        AutocorrectManager()->GetLangOptions(FQuestion->Language).SetReplacement(word, replacement);
      // The key joins word and language, so the pair is stored for this language. An empty
      // replacement is stored here too, although it is kept out of AutoCorrect above.
      checker.AddChangeAll(ChangeAllKey(word, FQuestion->Language), replacement);
      close(true);
      break;
    case sbIgnore: close(false); break;
    case sbIgnoreAll:
      checker.IgnoreAll(word);
      close(false);
      break;
    case sbAddWord:
      // The order matters: SelectedDictionary is evaluated only after a dictionary is ensured, so
      // it cannot pass -1 here. When the user declines or the word is not added, the dialog stays
      // open.
      if (EnsureUserDictionary() && checker.AddToUserDictionary(word, SelectedDictionary())) close(false);
      break;
    case sbAddReplacement:
      // There is nothing to add without a replacement, so the focus goes to the field and the
      // question stays open.
      if (replacement.empty()) {
        FReplacement->SetFocus();
        InfoMsg(Txt(txtSpellSpecifyWord));
        break;
      }
      // Once the replacement is in the dictionary, the rest is the same as pressing Change.
      if (EnsureUserDictionary() && checker.AddToUserDictionary(replacement, SelectedDictionary()))
        ButtonClick(sbChange);
      break;
    case sbEditDictionary:
      // The misspelt word is handed to the editor as its preset text. The dialog stays open
      // afterwards, with the question still unanswered.
      StrLstEditPresetText() = Utf16ToUtf8(word);
      checker.EditUserDictionary(SelectedDictionary());
      break;
    case sbClose: SetModalResult(mrCancel); break;
    default: break;
  }
}

void TSpellcheckForm::SuggestionClick() {
  if (FNoSuggestions) return;
  const int32_t i = FSuggestions->ItemIndex();
  if (i >= 0 && i < FSuggestions->Count()) FReplacement->SetText(FSuggestions->Items()[i]);
}

// Rebuilds the hints from the question's word and the current replacement, and decides whether the
// replacement may be added to a dictionary.
void TSpellcheckForm::UpdateHints() {
  if (!FQuestion) return;
  const std::string w = Utf16ToUtf8(FQuestion->Word), r = FReplacement->Text();
  // An empty text also switches the hint off.
  auto hint = [](TButton* b, const std::string& text) {
    b->Hint = text;
    b->ShowHint = !text.empty();
  };
  hint(FButtons[sbChange], Format(Txt(txtSpellHintChange), {TFormatArg(w), TFormatArg(r)}));
  hint(FButtons[sbChangeAll], Format(Txt(txtSpellHintChangeAll), {TFormatArg(w), TFormatArg(r)}));
  hint(FButtons[sbIgnore], Format(Txt(txtSpellHintIgnore), {TFormatArg(w)}));
  hint(FButtons[sbIgnoreAll], Format(Txt(txtSpellHintIgnoreAll), {TFormatArg(w)}));
  const std::u16string replacement = Utf8ToUtf16(r);
  const auto& s = FQuestion->Suggestions;
  // The comparison is exact, including case: with "Paris" suggested, typing "paris" leaves the add
  // button enabled.
  const bool isSuggestion = std::find(s.begin(), s.end(), replacement) != s.end();
  FButtons[sbAddReplacement]->SetEnabled(!isSuggestion);
  // Both are emptied first, so that no hint for an earlier text remains when the conditions below
  // fail.
  hint(FButtons[sbAddWord], {});
  hint(FButtons[sbAddReplacement], {});
  if (SelectedDictionary() >= 0) {
    hint(FButtons[sbAddWord], Format(Txt(txtSpellHintAddWord), {TFormatArg(w)}));
    if (!r.empty() && !isSuggestion)
      hint(FButtons[sbAddReplacement], Format(Txt(txtSpellHintAddReplacement), {TFormatArg(r)}));
  }
}

TSpellcheckDialogHost::TSpellcheckDialogHost() = default;

// The form is created without an owner, so the host has to delete it. The pointer is still null
// when no question was asked.
TSpellcheckDialogHost::~TSpellcheckDialogHost() { delete FForm; }

TSpellAnswer TSpellcheckDialogHost::Ask(TSpellQuestion& question) {
  // Placed only on creation, so later questions do not put the dialog back if the user has moved
  // it.
  if (!FForm) {
    FForm = new TSpellcheckForm(nullptr);
    // At the bottom of the main window, centred, above its status bar, so
    // that the word in the document stays in sight.
    if (TMainForm* main = GetMainForm()) {
      const TStatusBar* bar = main->StatusBar();
      // For example, a main window at 100 with width 1000 and a form 400 wide give x = 400.
      const int32_t x = main->Left() + (main->Width() - FForm->Width()) / 2;
      // With top 0, height 800, a form 300 high and a visible bar of 20, y is 480.
      const int32_t y =
          main->Top() + main->Height() - FForm->Height() - (bar && bar->Visible() ? bar->Height() : 0);
      FForm->SetBounds(x, y, FForm->Width(), FForm->Height());
    }
  }
  FForm->Setup(question);
  FForm->ShowModal();
  return FForm->Answer();
}

// Headers and footers are shown on the pages of the print layout, with the
// white space between pages, as the Header & Footer command shows them.
void TSpellcheckDialogHost::PrepareHeaderFooterView(TDoc& doc) {
  // Each step runs only when its state differs from the one needed, so a view that already fits is
  // left alone.
  if (DocView(doc).PrintPreview) ExecuteCommand(cmdPrintPreview);
  if (DocView(doc).ViewMode != vmPrintLayout) DocView(doc).SetViewMode(vmPrintLayout);
  if (ViewOptions.Flags & vfHideWhiteSpace) ExecuteCommand(cmdWhiteSpace);
}

bool TSpellcheckDialogHost::ChooseLanguage(int32_t& language) {
  // A separate variable keeps the caller's language unchanged on Cancel. clAcceptUnchanged makes
  // confirming the same language count as a choice, which would otherwise return false.
  uint32_t chosen = uint32_t(language);
  if (!ChooseLanguageDialog(chosen, clAcceptUnchanged, Txt(txtSpellLanguageCaption), kLanguageHelpContext))
    return false;
  language = int32_t(chosen);
  return true;
}
