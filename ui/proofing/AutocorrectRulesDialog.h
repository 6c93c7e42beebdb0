// "Smart Space Management": which characters take a space before and after
// them, the double space between sentences and the non-breaking spaces of
// one language's AutoCorrect options; and the check list of a language's
// own rules ("More Options...").
#pragma once
#include <cstdint>

#include "foundation/forms/BaseForms.h"

class TAutocorrectLangOptions;
class TCheckBox;
class TCheckListBox;
class TEdit;
class TLabel;
struct TLangRuleRow;

class TAutocorrectRulesForm : public TStdDlgForm {
 public:
  explicit TAutocorrectRulesForm(TComponent* owner);
  ~TAutocorrectRulesForm() override;
  const char* ClassName() const override { return "TAutocorrectRulesForm"; }

  // Fills the controls from the options.
  void Setup(const TAutocorrectLangOptions& options);
  // Puts the controls into the options.
  void Apply(TAutocorrectLangOptions& options) const;
  // The thin-space controls follow the non-breaking box.
  void NbspBoxClick();
  // Appends a character the edit lacks (after a space).
  static void AppendChar(TEdit* edit, char16_t c);

  TEdit* REdt() const { return FREdt; }
  TEdit* LEdt() const { return FLEdt; }
  TCheckBox* Box(const char* name) const;

 private:
  void PickInto(TEdit* edit);
  TEdit* FREdt;
  TEdit* FLEdt;
};

// Runs the rules dialog on a language's options; true on OK (the options
// changed then).
bool SmartSpaceRulesDialog(TAutocorrectLangOptions& options);

class TLangSpecificFlagsForm : public TStdDlgForm {
 public:
  explicit TLangSpecificFlagsForm(TComponent* owner);
  ~TLangSpecificFlagsForm() override;
  const char* ClassName() const override { return "TLangSpecificFlagsForm"; }
  TCheckListBox* List() const { return FList; }

 private:
  TCheckListBox* FList;
};

// One check box per rule of the row, ticked from bit i of the flags; on OK
// bit i follows box i and the other bits stay.  True on OK.
bool EditLangSpecificFlags(const char* caption, const TLangRuleRow& row, uint32_t& flags);
