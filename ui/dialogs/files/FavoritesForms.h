// The Favorites: shortcuts (".lnk") to documents in the Favorites folder and
// its subfolders.  The subfolder list and picker ("Add to Favorites"), the
// "Organize Favorites" window, and the writing of one favorite.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/forms/BaseForms.h"

class TButton;
class TEdit;
class TListBox;

// The Favorites folder itself (""), then every subfolder at any depth as
// its path below it ("Work", "Work/Old"); hidden folders are left out.
// Sorted, so the folder itself stays first.
std::vector<std::string> ListFavoritesSubfolders();

// Writes the favorite of a document into the subfolder (relative, "" for
// the Favorites folder): a shortcut named after the document's file name
// with ".lnk" appended; false when it could not be written.
bool AddFavorite(const std::string& document, const std::string& subfolder);

// Every favorite below the Favorites folder (relative paths): the shortcuts,
// and every empty subfolder with a trailing "/".
std::vector<std::string> ListFavoriteEntries();

class TAddToFavForm : public TStdDlgForm {
 public:
  explicit TAddToFavForm(TComponent* owner);
  ~TAddToFavForm() override;
  const char* ClassName() const override { return "TAddToFavForm"; }
  TListBox* LstBx() const { return FList; }

 private:
  TListBox* FList;
};

// The subfolder picker; on OK the chosen subfolder becomes the remembered
// one ("FavSubfolder") and the result is true.
bool ChooseFavoritesSubfolder();

class TOrgFavForm : public TFormEx {
 public:
  // changed: called after favorites were added or removed.
  TOrgFavForm(TComponent* owner, std::function<void()> changed);
  ~TOrgFavForm() override;
  const char* ClassName() const override { return "TOrgFavForm"; }
  TEdit* FldrEdt() const { return FFolder; }
  TButton* RmvBtn() const { return FRemove; }
  TButton* AddBtn() const { return FAdd; }
  void ViewFldrBtnClick();
  void AddBtnClick();
  void RmvBtnClick();

 private:
  TEdit* FFolder;
  TButton* FAdd;
  TButton* FRemove;
  std::function<void()> FChanged;
};

// Runs "Organize Favorites" modally.
void ShowOrganizeFavorites(std::function<void()> changed);
