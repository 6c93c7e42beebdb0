// Three small dialogs that the Options dialog opens on its edit copy:
// Default Zoom (also opened by the zoom controls), Font Sizes and Optional
// Messages.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TCheckListBox;
class TComboBox;
class TLabel;
class TListBox;
class TRadioButton;
class TUpDownEdit;
class TValEdit;

// ---- Default Zoom: 0 documents keep their zoom, 10 to 500 a percentage,
// -1 page width, -2 text width, -3 whole pages, -4 two pages.
class TDefZoomForm : public TStdDlgForm {
 public:
  TDefZoomForm(TComponent* owner, int32_t zoom);
  const char* ClassName() const override { return "TDefZoomForm"; }
  ~TDefZoomForm() override;
  int32_t Zoom = 0;
  TCheckBox* Always() const { return FAlways; }
  TUpDownEdit* Edit() const { return FEdit; }
  // The radio button of a value (200, 100, 75, -1 .. -4), null for others.
  TRadioButton* ButtonOf(int32_t zoom) const;
  void Fill();
  void DlgButtonClick(TControl* sender) override;

 private:
  TCheckBox* FAlways;
  TUpDownEdit* FEdit;
  TRadioButton* FButtons[7];
  bool FFilling = false;
};
bool ShowDefaultZoomDialog(int32_t& zoom);

// ---- Font Sizes: half-points, ascending, at least one.
class TFontSizesForm : public TStdDlgForm {
 public:
  TFontSizesForm(TComponent* owner, const std::vector<int32_t>& sizes);
  ~TFontSizesForm() override;
  const char* ClassName() const override { return "TFontSizesForm"; }
  std::vector<int32_t> Sizes;
  TValEdit* Edit() const { return FEdit; }
  TListBox* List() const { return FList; }
  TButton* DefaultButton() const { return FDefault; }
  void Add();
  void Remove();
  void RestoreDefault();

 private:
  void Fill(int select);
  TListBox* FList;
  TValEdit* FEdit;
  TButton* FDefault;
};
bool ShowFontSizesDialog(std::vector<int32_t>& sizes);
// The built-in list of font sizes (half-points).
const std::vector<int32_t>& DefaultFontSizes();

// ---- Optional Messages: one state byte per message (bit 7 switched off,
// bits 0 to 6 the assumed answer as a button index).
using TOptionalStates = std::array<uint8_t, 49>;
class TOptionalMsgForm : public TStdDlgForm {
 public:
  TOptionalMsgForm(TComponent* owner, const TOptionalStates& states);
  ~TOptionalMsgForm() override;
  const char* ClassName() const override { return "TOptionalMsgForm"; }
  TOptionalStates States{};
  TCheckListBox* List() const { return FList; }
  TComboBox* Answers() const { return FAnswers; }
  TLabel* AnswerLabel() const { return FAnswerLbl; }
  // The message id of a list row.
  static uint8_t IdOfRow(int row);
  // A row's text: line breaks as blanks, "%s" as "###", "%d" as "#".
  static std::string ItemText(uint8_t id);
  void CheckClick(int row);
  void SelectionChange();
  void AnswerChange();

 private:
  TCheckListBox* FList;
  TLabel* FAnswerLbl;
  TComboBox* FAnswers;
};
bool ShowOptionalMessagesDialog(TOptionalStates& states);
