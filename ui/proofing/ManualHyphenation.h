// Manual hyphenation: the text is walked line by line, and for each word
// that does not fit at a line end the user places the hyphen in
// TManualHyphForm (or none); the hyphens are optional hyphens typed into
// the text, undone with the settings' change in one step.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/model/doc/HyphSettings.h"
#include "foundation/forms/BaseForms.h"

class TButton;
class TDoc;
class TLabel;

// The word with its gaps: the characters that must stay on the line (the
// first Fixed) and those that cannot (the last Blocked) are grey, red lines
// mark the suggestions, a marker the chosen gap.
class THyphenationBox : public TCustomControl {
 public:
  explicit THyphenationBox(TComponent* owner);
  const char* ClassName() const override { return "THyphenationBox"; }
  // Takes the word and measures its gaps with the box's font.
  void SetWord(const std::u16string& word, const std::vector<int32_t>& suggestions, int32_t fixed, int32_t blocked);
  // A gap (0..length), clamped to the allowed ones; -1 for none.
  void Choose(int32_t position);
  // The gap nearest to an x of the box.
  int32_t GapAt(int32_t x) const;
  int32_t Chosen() const { return FChosen; }
  int32_t FirstAllowed() const { return FFixed + 1; }
  int32_t LastAllowed() const { return int32_t(FWord.size()) - FBlocked; }
  const std::vector<int32_t>& Gaps() const { return FGaps; }
  const std::vector<int32_t>& Suggestions() const { return FSuggestions; }
  std::function<void()> OnChoose;

  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) override;

 private:
  std::u16string FWord;
  std::vector<int32_t> FGaps, FSuggestions;
  int32_t FFixed = 0, FBlocked = 0, FChosen = -1;
};

class TManualHyphForm : public TFormEx {
 public:
  TManualHyphForm(TComponent* owner, const std::u16string& word, int32_t language,
                  const std::vector<int32_t>& suggestions, int32_t blocked, int32_t fixed);
  ~TManualHyphForm() override;
  const char* ClassName() const override { return "TManualHyphForm"; }
  void CustomizeClick();
  THyphenationBox* Box() const { return FBox; }
  TButton* YesButton() const { return FYes; }
  TButton* NoButton() const { return FNo; }
  TButton* CancelButton() const { return FCancel; }
  TLabel* SuggestionLabel() const { return FLbl2; }

 private:
  void Chosen();
  std::u16string FWord;
  int32_t FLanguage;
  THyphenationBox* FBox;
  TLabel* FLbl2;
  TButton* FYes;
  TButton* FNo;
  TButton* FCancel;
};

// The dialog for one word: false on Cancel; true with the chosen position
// (characters before the hyphen) or -1 for Don't Hyphenate.
bool RunManualHyphDialog(const std::u16string& word, int32_t language, const std::vector<int32_t>& suggestions,
                         int32_t& position, int32_t blocked, int32_t fixed);

// Manual hyphenation of the selection or of the current story, with the
// settings applied first; the user is told when it is complete.
void HyphenateDocument(TDoc& doc, const THyphSettings& settings);
