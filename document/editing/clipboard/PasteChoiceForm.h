// The paste with a chosen format: the dialog listing the formats the clipboard holds, so
// that a paste can take the one the user chooses.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TLabel;
class TListBox;

class TPasteChoiceForm : public TStdDlgForm {
 public:
  explicit TPasteChoiceForm(TComponent* owner);
  ~TPasteChoiceForm() override;
  const char* ClassName() const override { return "TPasteChoiceForm"; }

  // Fills the list with the clipboard's formats (in the order a paste falls
  // back through them), selects the last choice or the first item, and
  // enables OK when there is anything to paste.
  void ListFormats();
  // The format of each list item.
  const std::vector<uint32_t>& ListedFormats() const { return FFormats; }
  void DlgButtonClick(TControl* sender) override;
  void WndProc(TMessage& msg) override;

  TListBox* LstBx() const { return FList; }
  // The chosen format (set on OK).
  uint32_t Chosen = 0;

 private:
  TLabel* FLabel;
  TListBox* FList;
  std::vector<uint32_t> FFormats;
  bool FListening = false;
};

// Runs the dialog; true on OK with the chosen clipboard format, which is
// also remembered as the selection of the next run.
bool ExecutePasteChoice(uint32_t& format);
// The last format chosen (0 none yet).
uint32_t& LastPasteChoiceFormat();
