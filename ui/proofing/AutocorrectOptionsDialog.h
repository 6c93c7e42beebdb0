// The dialog "AutoCorrect Options: %s": the program-wide AutoCorrect
// switches and one language's quotes, exception lists, ordinals and
// replacement list (add, replace, delete, load, save, restore the
// defaults).  It edits the live options and puts everything back on
// Cancel; OK refreshes the spellcheckers, so typing follows at once.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TAutocorrectLangOptions;
class TButton;
class TCheckBox;
class TEdit;
class TListBox;
class TOpenDialog;
class TPopupMenu;
class TRadioButton;
class TSaveDialog;

class TAutocorrectOptionsForm : public TStdDlgForm {
 public:
  explicit TAutocorrectOptionsForm(TComponent* owner);
  ~TAutocorrectOptionsForm() override;
  const char* ClassName() const override { return "TAutocorrectOptionsForm"; }
  // The dialog while it runs, or null.
  static TAutocorrectOptionsForm* Running();

  // Sets the dialog up for a language's live options.
  void Setup(int32_t language);
  // Every control follows the switches and the options.
  void Refresh(bool fromList = false);
  // Rebuilds the list (display order, selection by index or by line).
  void RebuildList(int32_t select, const std::u16string& line = {});
  void ControlChange(TControl* sender);
  void ListClick();
  // The entries in display order.
  std::vector<std::u16string> DisplayedEntries() const;
  int32_t UserAddedCount() const { return static_cast<int32_t>(FUserIdx.size()); }

  void AddEntry();
  void ReplaceEntry();
  void DeleteEntry();
  void LoadList(const std::string& path);
  void SaveList(const std::string& path);
  void RestoreDefaults();

  void DlgButtonClick(TControl* sender) override;

  TCheckBox* Check(const char* name) const;
  TEdit* RplcEdt() const { return FRplcEdt; }
  TEdit* WithEdt() const { return FWithEdt; }
  TListBox* RplcLstBx() const { return FList; }
  TButton* Btn(const char* name) const;
  TRadioButton* Quote(int style) const { return FQuotes[style]; }
  TAutocorrectLangOptions& Options() const { return *FOptions; }

 private:
  void FollowEdits(TControl* sender);
  void EditList(std::vector<std::u16string>& list, const std::string& caption, const std::string& label,
                uint32_t helpContext, std::function<bool(const std::string&)> validate);
  void OptionMenu(TButton* button, const char* resource);
  void PickCharacter(TEdit* edit);
  void DrawEntry(int index, const TRect& rect, uint32_t state);
  int32_t SelectedEntry() const;

  TAutocorrectLangOptions* FOptions = nullptr;
  std::vector<std::u16string> FBuiltIn;  // sorted
  std::vector<int32_t> FUserIdx, FBuiltInIdx, FDisplay;
  bool FFollowWith = false;
  bool FReady = false;
  TEdit* FRplcEdt;
  TEdit* FWithEdt;
  TListBox* FList;
  TRadioButton* FQuotes[4];
  TOpenDialog* FOpenDlg;
  TSaveDialog* FSaveDlg;
  TPopupMenu* FBulletMenu = nullptr;
  TPopupMenu* FReplaceMenu = nullptr;
};

// Runs the dialog for a language (with the "Replace" text filled in when
// given).  True on OK.
bool ShowAutocorrectOptions(int32_t language, const std::u16string& replaceText);

// Tools > AutoCorrect... (850), AutoCorrect Options (860), "Add to
// AutoCorrect..." of the misspelt-word menus (819) and the items of the
// dialog's option menus (861, 862, 865, 1601 to 1605).
void RegisterAutocorrectCommands();
void UnregisterAutocorrectCommands();
