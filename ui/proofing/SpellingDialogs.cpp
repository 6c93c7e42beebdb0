/*
 * Provides two small modal dialogs, one to choose a language and one to choose the letter case of
 * a word. Each is reached through a function that creates its form for a single call and writes to
 * the caller's variable only when a choice is accepted. The language list carries its ids in the
 * list items, while the case form computes its three patterns once and returns one of them.
 */
#include "ui/proofing/SpellingDialogs.h"

#include <algorithm>

#include "foundation/controls/FormClasses.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/forms/FormParts.h"
#include "foundation/texts/LangManager.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "proofing/spelling/Spellchecker.h"

namespace {

// The item's object pointer holds the language id itself, not an address, so it must never be
// dereferenced or freed.
uint32_t ItemLanguage(void* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

// Converts one UTF-16 unit at a time, so the length never changes.
std::u16string Upper(const std::u16string& word) {
  std::u16string out = word;
  for (char16_t& c : out) c = UpperCaseChar16(c);
  return out;
}

std::u16string Lower(const std::u16string& word) {
  std::u16string out = word;
  for (char16_t& c : out) c = LowerCaseChar16(c);
  return out;
}

}  // namespace

// ---------------------------------------------------------------- language

TChooseLangForm::TChooseLangForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("TChooseLangForm")) {
  FList = FormPart<TListBox>(this, "LangLstBx");
  FList->Style = TListBoxStyle::lbOwnerDrawFixed;
  // Flags the last of the recent languages for the drawing code: with three recent ones that is
  // row 2. With none, FRecent - 1 is -1 and no row matches.
  FList->OnDrawItem = [this](TListBox* list, int index, const TRect& rect, uint32_t) {
    if (TLangManager* languages = GetLangManager())
      languages->DrawLanguageItem(ItemLanguage(list->Items().Objects(index)), list->Canvas(), index == FRecent - 1,
                                  rect);
  };
  // A double click chooses.
  FList->OnDblClick = [this](TControl*) {
    // Without a selected row a double click leaves the dialog open.
    if (FList->ItemIndex() >= 0) SetModalResult(mrOk);
  };
}

TChooseLangForm::~TChooseLangForm() = default;

void TChooseLangForm::Fill(uint32_t language, bool withNone) {
  TStringList names;
  FRecent = 0;
  if (TLangManager* languages = GetLangManager()) {
    languages->FillLanguageList(names, withNone, language);
    FRecent = languages->Recent.Count();
  }
  FList->Clear();
  int selected = -1;
  for (int i = 0; i < names.Count(); ++i) {
    FList->AddItem(names[i], names.Objects(i));
    // The first matching row wins if the language is listed more than once. With no match, nothing
    // is selected.
    if (selected < 0 && ItemLanguage(names.Objects(i)) == language) selected = i;
  }
  FList->SetItemIndex(selected);
}

uint32_t TChooseLangForm::Selected() const {
  const int i = FList->ItemIndex();
  return i >= 0 && i < FList->Count() ? ItemLanguage(FList->Items().Objects(i)) : langUndefined;
}

bool ChooseLanguageDialog(uint32_t& language, uint32_t flags, const std::string& caption, uint32_t helpContext) {
  TChooseLangForm form(nullptr);
  form.SetCaption(caption);
  form.SetHelpContext(helpContext);
  form.Fill(language, flags & clOfferNone);
  if (form.ShowModal() != mrOk) return false;
  const uint32_t chosen = form.Selected();
  // OK with no row selected counts as Cancel.
  if (chosen == langUndefined) return false;
  // Done before the test for an unchanged language, so confirming the current one still enters it
  // in the history. The "none" entry is kept out.
  if (TLangManager* languages = GetLangManager(); languages && chosen != langNone) languages->AddToHistory(chosen);
  if (chosen == language && !(flags & clAcceptUnchanged)) return false;
  language = chosen;
  return true;
}

// ---------------------------------------------------------------- word case

bool WordCaseIsSettled(const std::u16string& word) { return !WordCaseNeedsQuestion(word); }

TWordCasePatterns WordCasePatterns(const std::u16string& word, int32_t language) {
  TWordCasePatterns p;
  p.Lower = Lower(word);
  p.Upper = Upper(word);
  // The low ten bits are the primary language, without the region: 0x0409 and 0x0809 both give 9.
  const int32_t primary = language & 0x3FF;
  const bool apostrophe = primary == 9 || primary == 12 || primary == 16;  // English, French, Italian
  p.Capitalized = p.Lower;
  // Capitalizes the first letter and each one after a hyphen, and after an apostrophe in the three
  // languages above. "o'neill-smith" becomes "O'Neill-Smith" in English but "O'neill-Smith" in
  // German.
  for (size_t i = 0; i < p.Capitalized.size(); ++i)
    if (i == 0 || p.Capitalized[i - 1] == u'-' || (apostrophe && p.Capitalized[i - 1] == u'\''))
      p.Capitalized[i] = UpperCaseChar16(p.Capitalized[i]);
  return p;
}

TAdjustWordCaseForm::TAdjustWordCaseForm(TComponent* owner, const std::u16string& word, int32_t language)
    : TStdDlgForm(owner, DialogFormChain("TAdjustWordCaseForm")), FPatterns(WordCasePatterns(word, language)) {
  static const char* const radios[3] = {"RadBtn1", "RadBtn2", "RadBtn3"};
  static const char* const labels[3] = {"L1", "L2", "L3"};
  for (int i = 0; i < 3; ++i) {
    FRadio[i] = FormPart<TRadioButton>(this, radios[i]);
    FLabels[i] = FormPart<TLabel>(this, labels[i]);
    FLabels[i]->OnClick = [this, i](TControl*) { LblClick(i); };
    FLabels[i]->OnDblClick = [this](TControl*) { RadBtnDblClick(); };
  }
  FRadio[0]->OnDblClick = [this](TControl*) { RadBtnDblClick(); };
  const std::string upper = Utf16ToUtf8(FPatterns.Upper);
  const std::string capitalized = Utf16ToUtf8(FPatterns.Capitalized) + "\n" + upper;
  FLabels[2]->SetCaption(upper);
  FLabels[1]->SetCaption(capitalized);
  // Each caption holds its own pattern and those after it, one per line: three lines in the first
  // label, two in the second, one in the third.
  FLabels[0]->SetCaption(Utf16ToUtf8(FPatterns.Lower) + "\n" + capitalized);
  // A word entirely in capitals starts with the upper-case choice, any other with the capitalized
  // one. Lower case is never preselected.
  FRadio[word == FPatterns.Upper ? 2 : 1]->SetChecked(true);
}

TAdjustWordCaseForm::~TAdjustWordCaseForm() = default;

// The middle button is not tested; it is what remains when neither of the others is checked.
std::u16string TAdjustWordCaseForm::Chosen() const {
  if (FRadio[0]->Checked()) return FPatterns.Lower;
  if (FRadio[2]->Checked()) return FPatterns.Upper;
  return FPatterns.Capitalized;
}

void TAdjustWordCaseForm::LblClick(int i) {
  FRadio[i]->SetChecked(true);
  FRadio[i]->SetFocus();
}

void TAdjustWordCaseForm::RadBtnDblClick() { SetModalResult(mrOk); }

// A word whose case needs no question is accepted unchanged without showing the form. False means
// that the user cancelled, and the word is then untouched.
bool AdjustWordCaseDialog(std::u16string& word, int32_t language) {
  if (WordCaseIsSettled(word)) return true;
  TAdjustWordCaseForm form(nullptr, word, language);
  if (form.ShowModal() != mrOk) return false;
  word = form.Chosen();
  return true;
}
