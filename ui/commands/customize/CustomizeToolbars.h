// The Customize Toolbars dialog (commands 645 and 646): a window that stays
// on top while the program is in customisation mode.  The user picks a bar,
// switches it on or off, adds commands from the list of its category,
// removes and moves them, and sets the button size, the rows, the icon
// brightness, the context bars option and the options of its More Options
// menu (spacing, bar names, tooltips, previews); every change edits the
// active toolbar layout and shows on the band at once.  OK keeps the
// changes (the settings file stores them from then on), Cancel puts both
// layouts and the toolbar style back; until OK a settings save writes the
// layouts as they were when the dialog opened.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TListBox;
class TPopupMenu;
class TScrollBar;
class TRadioButton;
class TToolbarSettings;
struct TBarEdit;

class TCustomizeToolbarsForm : public TStdDlgForm {
 public:
  explicit TCustomizeToolbarsForm(TComponent* owner);
  ~TCustomizeToolbarsForm() override;
  const char* ClassName() const override { return "TCustomizeToolbarsForm"; }

  // Brings every control in line with the active layout.
  void Refresh();
  // The idle step while customising: the bars rebuilt after a drag on the
  // band changed the layout; a bar clicked on the band becomes the selected
  // one.
  void Poll();

  // ---- what the controls do (also the tests' entry points)
  void SelectBar(int bar);
  void SetBarShown(bool shown);
  // Adds the command of the available list's line before the toolbar
  // list's selected line (at the end without one).
  void AddCommand(int availableIndex);
  void RemoveCommand(int barIndex);
  void MoveCommand(int barIndex, int delta);
  // After the question; false when the user said No.
  bool RestoreDefaults();
  void SetStyle(uint8_t style);
  // An item of the More Options menu (1500 compact spacing, 1501 toolbar
  // names, 1502 to 1504 the tooltips, 1505 and 1506 the previews).
  void ChooseOption(int32_t id);
  // Icon brightness, 0 to 4.
  void SetBrightness(int32_t level);

  int CustomisedBar() const { return FCustomisedBar; }
  TListBox* EnabledList() const { return FEnabled; }
  TListBox* CommandList() const { return FCommands; }
  TListBox* BarList() const { return FBarList; }
  TButton* DefaultButton() const { return FDefBtn; }
  TButton* MoreButton() const { return FMoreBtn; }
  TScrollBar* BrightnessBar() const { return FBrightness; }
  // The More Options menu (built on the first use of the button).
  TPopupMenu* OptionsMenu() const { return FOptions; }
  // The commands the available list offers (ids by line).
  std::vector<int32_t> AvailableCommands() const;

  void DlgButtonClick(TControl* sender) override;

 protected:
  void DoClose(TCloseAction& action) override;

 private:
  TToolbarSettings& Layout();
  // The bar's contents to edit (its defaults copied in on the first change).
  std::vector<int32_t>& EditableContents(int bar);
  void Changed();
  // RebuildToolbars, the customised bar's overflow window kept open.
  void Rebuild();
  // A drag on the band: applied to the layout, the bars rebuilt by Poll.
  void ApplyBandEdit(const TBarEdit& edit);
  void FillBarLists();
  // The More Options menu's marks from the layout.
  void CheckOptions();

  TRadioButton *FBandBtn, *FClassicBtn;
  TListBox *FEnabled, *FCommands, *FBarList;
  TCheckBox *FShown, *FContextChk;
  TComboBox *FSizeBox, *FCategory;
  TEdit* FRows;
  TButton *FAddBtn, *FRemoveBtn, *FUpBtn, *FDownBtn, *FDefBtn, *FMoreBtn;
  TScrollBar* FBrightness;
  TPopupMenu* FOptions = nullptr;
  bool FAccepted = false;
  bool FUpdating = false;
  bool FBarsChanged = false, FContentsChanged = false;
  int FCustomisedBar = -1;
  std::vector<int32_t> FAvailable;
};

// Opens the dialog (or brings the open one to front).
void OpenCustomizeToolbars();
// The open dialog; null when none.
TCustomizeToolbarsForm* CustomizeToolbarsForm();
// Builds the tool band again from the active layout (button size, spacing,
// contents) and refreshes the interface at once.
void RebuildToolbars();
