// The two small dialogs of spelling: the language chooser (text without
// language, the spellcheck asks which one it is) and Add Word To
// Dictionary, which asks how a word with capitals is written before it
// enters a user dictionary.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"

class TLabel;
class TListBox;
class TRadioButton;

// The chooser's flags: 1 offers "none"; 2 accepts an unchanged choice.
constexpr uint32_t clOfferNone = 1, clAcceptUnchanged = 2;

class TChooseLangForm : public TStdDlgForm {
 public:
  explicit TChooseLangForm(TComponent* owner);
  ~TChooseLangForm() override;
  const char* ClassName() const override { return "TChooseLangForm"; }
  void Fill(uint32_t language, bool withNone);
  // The selected language; the undefined marker when none is selected.
  uint32_t Selected() const;
  TListBox* LangLstBx() const { return FList; }

 private:
  TListBox* FList;
  // Items above this index are the recent languages.
  int FRecent = 0;
};

// True when a language was chosen (one that differs from the given one, or
// any with clAcceptUnchanged); it is then moved to the front of the recent
// languages.
bool ChooseLanguageDialog(uint32_t& language, uint32_t flags, const std::string& caption, uint32_t helpContext);

// The three ways a word with capitals can be written.
struct TWordCasePatterns {
  std::u16string Lower;        // all lowercase
  std::u16string Capitalized;  // first letter (and letters after "-", or "'" in some languages) uppercase
  std::u16string Upper;        // all uppercase
};
TWordCasePatterns WordCasePatterns(const std::u16string& word, int32_t language);
// The word is added as it is, without asking: one character, all
// lowercase, or mixed case.
bool WordCaseIsSettled(const std::u16string& word);

class TAdjustWordCaseForm : public TStdDlgForm {
 public:
  TAdjustWordCaseForm(TComponent* owner, const std::u16string& word, int32_t language);
  ~TAdjustWordCaseForm() override;
  const char* ClassName() const override { return "TAdjustWordCaseForm"; }
  // The word as the checked choice writes it.
  std::u16string Chosen() const;
  TRadioButton* RadBtn(int i) const { return FRadio[i]; }
  TLabel* Pattern(int i) const { return FLabels[i]; }
  // A click on a pattern chooses it; a double click chooses and closes.
  void LblClick(int i);
  void RadBtnDblClick();

 private:
  TWordCasePatterns FPatterns;
  TRadioButton* FRadio[3];
  TLabel* FLabels[3];
};

// True when the word may be added (written as the user chose); false when
// the dialog was cancelled.
bool AdjustWordCaseDialog(std::u16string& word, int32_t language);
