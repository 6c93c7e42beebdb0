// The Spellcheckers & Dictionaries dialog: the installed spellcheckers
// with their main and user dictionaries; Uninstall, and Add, New, Remove
// and Edit of user dictionaries.  Its changes go to the spelling folder at
// once and are taken back when the dialog (or the Options dialog around
// it) is cancelled.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "foundation/forms/BaseForms.h"

class TButton;
class TListBox;

class TSpellcheckEditForm : public TStdDlgForm {
 public:
  explicit TSpellcheckEditForm(TComponent* owner);
  ~TSpellcheckEditForm() override;
  const char* ClassName() const override { return "TSpellcheckEditForm"; }

  // Refills the three lists from the spellcheck manager.
  void FillLists();
  void SelectSpellchecker(int32_t index);
  void SelectUserDictionary(int32_t index);
  void UninstallClick();
  // Add... and New... with the file the user chose (the dialogs give it).
  void AddDictionary(const std::string& path, bool create);
  void RemoveClick();
  void EditClick();

  TListBox* Spellcheckers() const { return FSystem; }
  TListBox* UserDictionaries() const { return FUser; }
  TListBox* MainDictionaries() const { return FMain; }
  TButton* UninstallButton() const { return FUninstall; }
  TButton* AddButton() const { return FAdd; }
  TButton* RemoveButton() const { return FRemove; }
  TButton* NewButton() const { return FNew; }
  TButton* EditButton() const { return FEdit; }
  int32_t Selected() const { return FSelected; }

  // Tests answer the file dialogs: the chosen file, empty for Cancel.
  static std::function<std::string(bool create, const std::string& proposed)>& FileChooser();

 private:
  // The backup must hold before the spelling folder changes; false (the
  // user told) when it does not.
  bool MayChange();
  void ChooseFile(bool create);
  bool FReady = false;
  int32_t FSelected = 0;
  int32_t FUserSelected = -1;
  TListBox* FSystem;
  TListBox* FUser;
  TListBox* FMain;
  TButton* FUninstall;
  TButton* FAdd;
  TButton* FRemove;
  TButton* FNew;
  TButton* FEdit;
};

// Runs the dialog; a backup of the spelling files is taken first and
// restored unless the dialog ends with OK.  A backup that was active (the
// Options dialog's) is set aside meanwhile and stays the one to restore.
bool EditSpellcheckers();
