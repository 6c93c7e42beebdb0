// The dialogs of saved searches and batches: the editor of the saved
// searches (rename, delete, see what each does), which also lets the batch
// editor choose one, and the editor of the batch find & replace list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
class TListBox;
class TMemo;

class TEditSavedSearchForm : public TStdDlgForm {
 public:
  // mode 0 edits, mode 1 chooses one.
  TEditSavedSearchForm(TComponent* owner, int mode);
  ~TEditSavedSearchForm() override;
  const char* ClassName() const override { return "TEditSavedSearchForm"; }

  // Shows the sorted list with the name (or the first entry) selected.
  void Fill(const std::u16string& name);
  void ListClick();
  void RenameClick();
  void DeleteClick();
  // The name a search may be renamed to (the messages shown when not).
  bool ValidateName(const std::string& name);
  TListBox* LstBx() const { return FList; }
  TButton* RenBtn() const { return FRename; }
  TButton* DelBtn() const { return FDelete; }
  TMemo* DescMemo() const { return FMemo; }

 private:
  int FMode;
  TListBox* FList;
  TButton* FRename;
  TButton* FDelete;
  TMemo* FMemo;
};

// Command 3679 (mode 0) and the batch editor's choice (mode 1): true on OK;
// in mode 1 index gets the chosen position in the sorted list.
bool EditSavedSearches(int mode, int32_t& index);

class TBFRForm : public TStdDlgForm {
 public:
  explicit TBFRForm(TComponent* owner);
  ~TBFRForm() override;
  const char* ClassName() const override { return "TBFRForm"; }

  // The working copy of the batch list.
  std::vector<std::u16string> Work;
  void Select(const std::u16string& name, int32_t search);
  void Refresh();
  // The buttons: 0 new, 1 rename, 2 duplicate, 3 delete, 4 add, 5 up, 6
  // down, 7 delete the included search.
  void Action(int action);
  bool ValidateName(const std::string& name, const std::u16string& renamed);
  // OK: every batch includes saved searches that exist.
  bool ValidateOnOk();
  // The hint of the included search at a row.
  std::string SearchHint(int row) const;
  void DlgButtonClick(TControl* sender) override;

  TListBox* LstBx() const { return FList; }
  TListBox* LstBx2() const { return FList2; }
  TButton* Button(int action) const { return FButtons[action]; }

 private:
  int32_t Selected() const;
  void SetEntry(int32_t entry, const std::u16string& name, const std::vector<std::u16string>& searches);
  bool FRefreshing = false;
  std::u16string FName;
  TListBox* FList;
  TListBox* FList2;
  TButton* FButtons[8];
};

// Command 3682 and the find pane: the batch editor with a batch (and one of
// its searches) selected; OK keeps the edited list.
bool EditBatches(const std::u16string& name, int32_t search);
