// The Tabs dialog: the tab stops of a paragraph format (a private copy of a
// shared tab table, interned again on OK) and, unless hidden, the
// document's default tab interval; and the small Tab position dialog.
#pragma once
#include <cstdint>

#include "document/editing/formatting/FormatOperations.h"
#include "document/model/formats/Tabs.h"
#include "foundation/forms/BaseForms.h"

class TListBox;
class TRadioButton;
class TUpDownEdit;

// No stop preselected.
constexpr int32_t NoPreselectedTab = INT32_MIN;
// The empty packed stop of the Tab position dialog.
constexpr TTabStop EmptyTabStop = 0x80000000u;

class TEditTabsForm : public TStdDlgForm {
 public:
  TEditTabsForm(TComponent* owner, const TFormatTabsRequest& settings, int32_t preselected, bool hideDefault);
  ~TEditTabsForm() override;
  const char* ClassName() const override { return "TEditTabsForm"; }

  // The dialog's own copy of the stops.
  TTabTable Stops;
  TFormatTabsRequest Settings;

  void RefillList(int32_t selectPosition = -1);
  void UpdateButtons();
  void RadioClick(int number);
  void AddClick();
  void ModifyClick();
  void DeleteClick();
  void DlgButtonClick(TControl* sender) override;

  TListBox* List() const { return FList; }
  TRadioButton* Radio(int number) const { return FRadio[number]; }

 private:
  int Selected() const;
  TListBox* FList;
  TUpDownEdit* FDefault;
  TRadioButton* FRadio[9];
  TButton* FAdd;
  TButton* FModify;
  TButton* FDelete;
  bool FHideDefault;
};

class TEditTabStopForm : public TStdDlgForm {
 public:
  TEditTabStopForm(TComponent* owner, TTabStop stop);
  ~TEditTabStopForm() override;
  const char* ClassName() const override { return "TEditTabStopForm"; }
  TUpDownEdit* PosEdt() const { return FEdit; }
  void DlgButtonClick(TControl* sender) override;

 private:
  TUpDownEdit* FEdit;
};

// On OK the settings take the interval (unless hidden) and the interned
// table's index (0 for no stops).
bool ExecuteTabsDialog(TFormatTabsRequest& settings, int32_t preselected, bool hideDefault);
// On OK the stop is a left stop without leader at the typed position.
bool ExecuteTabPositionDialog(TTabStop& stop);
