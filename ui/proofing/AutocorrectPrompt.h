// The prompt of Tools > AutoCorrect...: a small window above the others
// that asks about each correction while the corrected text blinks in the
// document (Accept, Accept All, AutoCorrect All, Reject, Reject All,
// Cancel; add the word to the exceptions; open the options).  All other
// windows are disabled while the run lasts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "proofing/autocorrect/AutocorrectRun.h"

class TButton;
class TLabel;
class TDoc;

class TAutocorrectForm : public TFormEx {
 public:
  // The blink timer's id and period.
  static constexpr uint32_t BlinkTimer = 8, BlinkPeriodMs = 200;

  explicit TAutocorrectForm(TComponent* owner);
  ~TAutocorrectForm() override;
  const char* ClassName() const override { return "TAutocorrectForm"; }

  // Shows the question about the correction just made in the document;
  // with cancelOnly only Cancel is active and nothing blinks.
  void ShowQuestion(TDoc& doc, const std::string& question, const std::u16string& word, int32_t language,
                    bool cancelOnly);
  // Ends the question: the blinking stops and the correction is shown.
  void StopBlinking();
  // Acts as the button of the tag (1 to 6) does.
  void ButtonClick(int32_t tag);
  // Adds the word to the language's exceptions and rejects the correction.
  void AddException();
  void OpenOptions();

  uint8_t Result() const { return FResult; }
  bool Asking() const { return Visible() && FResult == 0 && !FCancelOnly; }
  bool CorrectionHidden() const { return FHidden; }
  uint8_t BlinkCounter() const { return FBlink; }
  TButton* Button(int32_t tag) const { return tag >= 1 && tag <= 6 ? FButtons[tag - 1] : nullptr; }
  TButton* ExceptionButton() const { return FExceptBtn; }
  TButton* OptionsButton() const { return FOptionsBtn; }
  TLabel* Question() const { return FQuestion; }

  void WndProc(TMessage& msg) override;

 private:
  void Blink();

  TLabel* FQuestion;
  TButton* FButtons[6];
  TButton* FExceptBtn;
  TButton* FOptionsBtn;
  TDoc* FDoc = nullptr;
  bool FCancelOnly = false;
  bool FHidden = false;
  int32_t FLanguage = 0;
  std::u16string FWord;
  uint8_t FResult = 0;
  uint8_t FBlink = 0;
};

// The host the command's run uses: the prompt above, the other windows
// disabled for the run, the special-symbols view on while it lasts.
class TAutocorrectPromptHost : public TAutoCorrectPromptHost {
 public:
  void BeginRun(TDoc& doc) override;
  void EndRun(TDoc& doc) override;
  uint8_t Ask(TDoc& doc, const std::string& question, const std::u16string& word, int32_t language,
              bool cancelOnly) override;

 private:
  std::vector<TForm*> FDisabled;
  bool FSymbolsSwitchedOn = false;
};
