// The "Bookmarks" chooser: a modal list of a document's bookmarks that
// returns the name the user picks (the hyperlink dialog's bookmark buttons
// and its question about a missing bookmark use it).
#pragma once
#include <string>

#include "foundation/forms/BaseForms.h"

class TDoc;
class TEdit;
class TListBox;
class TRadioButton;

class TBookmarkForm : public TStdDlgForm {
 public:
  // name: the bookmark to select at first (none when empty or unknown).
  TBookmarkForm(TComponent* owner, TDoc& doc, const std::u16string& name);
  ~TBookmarkForm() override;
  const char* ClassName() const override { return "TBookmarkForm"; }

  void DlgButtonClick(TControl* sender) override;
  // The chosen name once the dialog closed with OK.
  const std::u16string& Result() const { return FResult; }

  TEdit* NameEdt() const { return FName; }
  TListBox* NameList() const { return FList; }
  TRadioButton* ByName() const { return FByName; }
  TRadioButton* ByLocation() const { return FByLocation; }

 private:
  // Lists the document's names in the sort order, the given one selected.
  void Fill(const std::u16string& select);
  void NameChange();
  void ListClick();
  void ListDblClick();
  void SortClick(bool byName);

  TDoc& FDoc;
  TEdit* FName;
  TListBox* FList;
  TRadioButton* FByName;
  TRadioButton* FByLocation;
  bool FFilling = false;
  std::u16string FResult;
};

// Runs the chooser on the document; true with the chosen name.
bool ShowBookmarkDialog(TDoc& doc, std::u16string& name);
