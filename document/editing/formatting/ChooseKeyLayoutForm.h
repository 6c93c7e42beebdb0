// The dialog that asks which keyboard layout was wrongly used to type text
// and which one was meant; source and target always differ.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TLabel;
class TListBox;

class TChooseKeyLayoutForm : public TStdDlgForm {
 public:
  explicit TChooseKeyLayoutForm(TComponent* owner);
  ~TChooseKeyLayoutForm() override;
  const char* ClassName() const override { return "TChooseKeyLayoutForm"; }

  // Fills both lists with the languages of the installed layouts and
  // selects the given ones.
  void Fill(uint32_t source, uint32_t target);
  // After a selection in one list: when the other list holds the same
  // layout, it moves to the first installed layout that differs.
  void SelectionChanged(TListBox* changed);
  void DlgButtonClick(TControl* sender) override;

  TListBox* SrcBx() const { return FSource; }
  TListBox* DestBx() const { return FTarget; }
  // The chosen layout handles (set on OK).
  uint32_t Source = 0;
  uint32_t Target = 0;

 private:
  TLabel *FSourceLabel, *FTargetLabel;
  TListBox *FSource, *FTarget;
  std::vector<uint32_t> FLayouts;
};
