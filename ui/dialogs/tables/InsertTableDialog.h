// The Insert Table dialog: the column and row counts of a new table, or,
// with text selected, "Convert Text to Table": how the text is cut into
// cells, with the counts that gives.  Its "Default Properties" menu edits
// or restores the template new tables take.
#pragma once
#include <cstdint>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TEdit;
class TPopupMenu;
class TRadioButton;
class TUpDownEdit;

// The separator codes of a text cut into cells.
constexpr char16_t tsParagraphs = 2, tsTab = 9, tsComma = 44;

// How the selected text of a document cuts into cells: the separator that
// occurs equally often in every selected paragraph (tab, comma, then the
// hyphen with its dashes), else paragraph marks.
char16_t GuessTableSeparator(TDoc& doc);
// The columns the selected text gives with a separator: 1 for paragraph
// marks, else the fewest separators of a paragraph plus one, at most 63.
int32_t TableColumnsOfText(TDoc& doc, char16_t separator);
// The paragraphs the selection touches.
int32_t SelectedParagraphCount(TDoc& doc);

class TInsTableForm : public TStdDlgForm {
 public:
  // mode 0 inserts a table, mode 1 converts the document's selected text.
  TInsTableForm(TComponent* owner, TDoc* doc, uint8_t mode);
  ~TInsTableForm() override;
  const char* ClassName() const override { return "TInsTableForm"; }

  const uint8_t Mode;
  // "Edit" of the default properties was chosen.
  bool EditDefaults = false;

  // Places the panels and, converting, guesses the separator.
  void Prepare();
  void ControlChange(TControl* sender);
  void DlgButtonClick(TControl* sender) override;
  // The default properties' two items.
  void EditDefaultsClick();
  void RestoreDefaultsClick();
  // The separator code the buttons choose.
  char16_t Separator() const;

  TUpDownEdit* ColEdt() const { return FCols; }
  TUpDownEdit* RowEdt() const { return FRows; }
  TRadioButton* SeparatorButton(int i) const { return FSeps[i]; }  // paragraphs, tab, comma, other
  TEdit* OtherEdt() const { return FOther; }
  TButton* DefBtn() const { return FDefBtn; }
  TPopupMenu* DefMenu() const { return FDefMenu; }

 private:
  TDoc* FDoc;
  bool FPrepared = false;
  bool FChanging = false;
  TRadioButton* FSeps[4];
  TEdit* FOther;
  TUpDownEdit* FCols;
  TUpDownEdit* FRows;
  TButton* FDefBtn;
  TPopupMenu* FDefMenu;
};

// The Insert Table command around its dialog: a multiple or a field-cutting
// selection is refused with its message; otherwise the dialog inserts a
// table (remembering the counts) or converts the selected text, each one
// undo step.  True when the user asked to edit the default table template.
bool ExecuteInsertTableDialog(TDoc& doc);

// Closes an open document of the default table template after asking about
// its unsaved changes as closing does; false when the user kept it open.
bool CloseDefaultTableDocument();
