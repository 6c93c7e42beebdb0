// The Hot Keys dialog and its two helpers: the list of every assigned key
// (which can be copied to the clipboard) and the list of unused keys to
// choose from.  They work on the hot-key manager's tables directly; the
// Hot Keys dialog runs inside RunHotKeysDialog's bracket, so Cancel puts
// the overrides and the complex lists back.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
class THotKey;
class TListBox;
struct TVarCommandParam;

class THotKeysForm : public TStdDlgForm {
 public:
  explicit THotKeysForm(TComponent* owner);
  ~THotKeysForm() override;
  const char* ClassName() const override { return "THotKeysForm"; }

  // ---- what the controls do (also the tests' entry points)
  // Selects a category line (0-based) and then an item of it.
  void SelectCategory(int line);
  void SelectItem(int line);
  // Selects the category of a command group and the command in it; false
  // when it is not listed.
  bool SelectCommand(int32_t id);
  // The key in the entry box (as if typed).
  void SetNewKey(uint32_t key);
  // Assigns the box's key to the selected item, asking about a key that is
  // reserved or held by something else.
  void Assign();
  void RemoveSelectedKey();
  void RestoreSelected();
  void RestoreAll();

  TListBox* Categories() const { return FCategories; }
  TListBox* Items() const { return FItems; }
  TListBox* AssignedKeys() const { return FAssigned; }
  TListBox* OriginalKeys() const { return FOriginal; }
  TButton* AssignButton() const { return FAssignBtn; }
  TButton* RestoreButton() const { return FRestoreBtn; }

  void DlgButtonClick(TControl* sender) override;

 private:
  int Category() const;
  bool CommandCategory() const { return Category() >= 0; }
  int32_t SelectedCommand() const;
  std::vector<uint32_t> CurrentKeys() const;
  std::string TargetText() const;
  void ItemChanged();
  void UpdateAssignButton();
  void DoAssign(uint32_t key);
  // The value of the list's item, with the key it had removed.
  TVarCommandParam RemoveValueKey(int kind, int item);

  TListBox *FCategories, *FItems, *FAssigned, *FOriginal;
  TButton *FRemoveBtn, *FChooseBtn, *FAssignBtn, *FRestoreBtn;
  THotKey* FHotKey;
};

// The lines of the Assigned Hot Keys list: key text, a tab, what it runs;
// the flag is true for a key the user assigned.  Sorted by line.
struct TAssignedHotKey {
  std::string Line;
  bool Bold = false;
};
std::vector<TAssignedHotKey> ListAssignedHotKeys();
void ShowAssignedHotKeys();
// The list of unused keys; true with the chosen key on OK.
bool ChooseFreeHotKey(uint32_t& key, bool withChords);
// Command 642: the Hot Keys dialog in the manager's bracket.
void RunHotKeysDialogCommand();
