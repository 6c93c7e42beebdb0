// The spellcheck dialog: the misspelt word, the replacement with the
// suggestions, Change, Change All, Ignore, Ignore All, the user
// dictionaries (add the word or the replacement, edit one) and Close.  The
// run of the Spellcheck command shows it for each misspelt word through
// TSpellcheckDialogHost.
#pragma once
#include <cstdint>
#include <string>

#include "foundation/forms/BaseForms.h"
#include "proofing/spelling/InteractiveSpellcheck.h"

class TButton;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;

// Button tags.
enum : int32_t {
  sbChange = 0,
  sbChangeAll = 1,
  sbIgnore = 2,
  sbIgnoreAll = 3,
  sbAddWord = 4,
  sbAddReplacement = 5,
  sbEditDictionary = 6,
  sbClose = 7,
};

class TSpellcheckForm : public TFormEx {
 public:
  explicit TSpellcheckForm(TComponent* owner);
  ~TSpellcheckForm() override;
  const char* ClassName() const override { return "TSpellcheckForm"; }

  // Shows the question; the answer after ShowModal.
  void Setup(TSpellQuestion& question);
  TSpellAnswer Answer() const;
  // Acts as the button of the tag does.
  void ButtonClick(int32_t tag);
  void SuggestionClick();
  void UpdateHints();
  // True when the spellchecker has a user dictionary (after offering to
  // create one).
  bool EnsureUserDictionary();

  TEdit* MisspeltWordEdt() const { return FWord; }
  TLabel* MisspeltWordLbl() const { return FWordLabel; }
  TEdit* RplcWithEdt() const { return FReplacement; }
  TListBox* SuggestLstBx() const { return FSuggestions; }
  TComboBox* LexCmbBx() const { return FDictionaries; }
  TButton* Button(int32_t tag) const { return FButtons[tag]; }

 private:
  int32_t SelectedDictionary() const;

  TSpellQuestion* FQuestion = nullptr;
  bool FReplace = false;
  bool FNoSuggestions = false;
  TLabel* FWordLabel;
  TEdit* FWord;
  TEdit* FReplacement;
  TListBox* FSuggestions;
  TComboBox* FDictionaries;
  TButton* FButtons[8];
};

// The dialog host of the Spellcheck command: one dialog for the run.
class TSpellcheckDialogHost : public TSpellDialogHost {
 public:
  TSpellcheckDialogHost();
  ~TSpellcheckDialogHost() override;
  TSpellAnswer Ask(TSpellQuestion& question) override;
  void PrepareHeaderFooterView(TDoc& doc) override;
  bool ChooseLanguage(int32_t& language) override;

 private:
  TSpellcheckForm* FForm = nullptr;
};
