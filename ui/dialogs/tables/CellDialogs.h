// The small dialogs of the table commands: Insert Cells, Delete Cells,
// Split Cells and Convert Table to Text.  Each asks one question, remembers
// the answer in the general options and runs its table operation.
#pragma once
#include <cstdint>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TEdit;
class TRadioButton;
class TUpDownEdit;

// Two radio buttons; the second is checked when `second` is set.
class TTwoChoiceForm : public TStdDlgForm {
 public:
  TTwoChoiceForm(TComponent* owner, const char* formClass, const char* first, const char* second, bool secondOn);
  const char* ClassName() const override { return "TTwoChoiceForm"; }
  bool SecondChosen() const;
  TRadioButton* Choice(int i) const { return FChoices[i]; }

 private:
  TRadioButton* FChoices[2];
};

class TInsCellsForm : public TTwoChoiceForm {
 public:
  // Checks "Shift cells down" when down is set, else "Shift cells right".
  TInsCellsForm(TComponent* owner, bool down);
  ~TInsCellsForm() override;
  const char* ClassName() const override { return "TInsCellsForm"; }
};

class TDelCellsForm : public TTwoChoiceForm {
 public:
  // Checks "Shift cells up" when up is set, else "Shift cells left".
  TDelCellsForm(TComponent* owner, bool left);
  ~TDelCellsForm() override;
  const char* ClassName() const override { return "TDelCellsForm"; }
  bool Left() const { return !SecondChosen(); }
};

class TSplitCellsForm : public TStdDlgForm {
 public:
  TSplitCellsForm(TComponent* owner, TDoc* doc, int32_t columns, int32_t rows);
  ~TSplitCellsForm() override;
  const char* ClassName() const override { return "TSplitCellsForm"; }
  void DlgButtonClick(TControl* sender) override;
  TUpDownEdit* ColEdt() const { return FCols; }
  TUpDownEdit* RowEdt() const { return FRows; }

 private:
  TDoc* FDoc;
  TUpDownEdit* FCols;
  TUpDownEdit* FRows;
};

class TTableToTextForm : public TStdDlgForm {
 public:
  // The remembered separator: 2 paragraph marks, 44 commas, another code
  // below 32 tabs, else that character.
  TTableToTextForm(TComponent* owner, int32_t separator);
  ~TTableToTextForm() override;
  const char* ClassName() const override { return "TTableToTextForm"; }
  void RadBtnClick(TControl* sender);
  void DlgButtonClick(TControl* sender) override;
  // The chosen code: 2, 9, 44 or the typed character (tabs for a control
  // character).
  int32_t Separator() const;
  TRadioButton* SeparatorButton(int i) const { return FSeps[i]; }  // paragraphs, tab, comma, other
  TEdit* OtherEdt() const { return FOther; }

 private:
  TRadioButton* FSeps[4];
  TEdit* FOther;
};

// Splitting the selected cells (the caret's without a selection) into
// `columns` would give some row 64 cells or more.
bool SplitExceedsRowLimit(TDoc& doc, int32_t columns);

// The commands around the dialogs; each runs its operation on OK.
void ExecuteInsertCellsDialog(TDoc& doc);
// Whole rows, a block or the table are deleted without asking.
void ExecuteDeleteCellsDialog(TDoc& doc);
void ExecuteSplitCellsDialog(TDoc& doc);
void ExecuteTableToTextDialog(TDoc& doc);
