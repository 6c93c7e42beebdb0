// The Go To window: a floating window that stays open while the user works
// and moves the active document's caret to a page, section, paragraph,
// line, bookmark, footnote, endnote or table, by number ("n", "+n", "-n")
// or one item at a time (Next and Previous).  One exists, made on first use.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/forms/BaseForms.h"
#include "ui/commands/viewforms/GoToTargets.h"

class TButton;
class TComboBox;
class TLabel;
class TListBox;
class TRadioButton;
class TUpDownEdit;

class TGoToForm : public TFloatingNonModalForm {
 public:
  explicit TGoToForm(TComponent* owner);
  ~TGoToForm() override;
  const char* ClassName() const override { return "TGoToForm"; }

  // Selects the kind's item (when offered) and updates the controls.
  void SelectKind(int32_t kind);
  // The kind selected, -1 none.
  int32_t SelectedKind() const;
  // The kinds offered, in list order ("Page" only in print layout).
  const std::vector<int32_t>& Kinds() const { return FKinds; }
  // Rebuilds the controls from the active document's caret.
  void UpdateControls();
  void GoToClick();
  void PrevClick();

  TUpDownEdit* NumberEdit() const { return FNumber; }
  TComboBox* NameBox() const { return FNames; }
  TButton* GoButton() const { return FGo; }
  TButton* PrevButton() const { return FPrev; }
  TLabel* Prompt() const { return FPrompt; }
  int32_t CurrentIndex() const { return FCurrent; }

 private:
  void Jump(int32_t target);
  bool FReady = false;
  int32_t FCurrent = -1;
  std::vector<int32_t> FKinds;
  TListBox* FKindList;
  TLabel* FPrompt;
  TUpDownEdit* FNumber;
  TComboBox* FNames;
  TLabel* FSortLbl;
  TRadioButton* FSortName;
  TRadioButton* FSortLocation;
  TButton* FPrev;
  TButton* FGo;
  TButton* FClose;
};

// Leaves header or footer editing, makes the window the first time,
// updates it and shows it (or focuses it); the number edit gets the focus.
// A kind of 0..7 is selected first.
void OpenGoToDialog(int32_t kind = -1);
void FreeGoToForm();

// Command 4500 and the drop-down command that opens the window on a kind.
void RegisterGoToCommands();
void UnregisterGoToCommands();
