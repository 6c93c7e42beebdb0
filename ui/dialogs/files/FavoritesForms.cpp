/*
 * Lists, adds and cleans up the shortcuts kept in the Favorites folder, and runs the two windows
 * for them. The listing functions walk the folder on disk afresh at each call and return sorted
 * paths relative to it. Adding picks documents, asks for a subfolder when there is one to choose,
 * and writes one shortcut per document; the picker hands its choice over through
 * GeneralOptions.FavSubfolder. Removing works from the entry list, where a trailing slash marks an
 * empty folder.
 */
#include "ui/dialogs/files/FavoritesForms.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "foundation/controls/FormClasses.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/PortablePaths.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/forms/FormParts.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kOrganizeHelpContext = 2700;
// The deepest subfolder level listed (a loop of links cannot go further).
constexpr int kMaxDepth = 32;

// Has no trailing separator, since the callers join further parts with "/".
std::string Root() { return ExcludeTrailingBackslash(FavoritesFolder()); }

// Adds the folder itself before its subfolders, going down depth first; relative is empty for the
// top folder, which is level 0.
void ListLevel(const std::string& base, const std::string& relative, int depth, std::vector<std::string>& out) {
  out.push_back(relative);
  if (depth >= kMaxDepth) return;
  std::error_code ec;
  const std::string folder = relative.empty() ? base : base + "/" + relative;
  // The error code forms do not throw: a folder that cannot be read just ends its own level, and
  // the names found so far stay in the list.
  for (fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // Linked folders are not entered, which keeps the walk inside the real tree.
    if (name.empty() || name[0] == '.' || !it->is_directory(ec) || it->is_symlink(ec)) continue;
    ListLevel(base, relative.empty() ? name : relative + "/" + name, depth + 1, out);
  }
}

}  // namespace

std::vector<std::string> ListFavoritesSubfolders() {
  std::vector<std::string> out;
  ListLevel(Root(), std::string(), 0, out);
  // The empty path sorts before any other, and ChooseFavoritesSubfolder counts on it being at
  // index 0.
  std::sort(out.begin(), out.end());
  return out;
}

bool AddFavorite(const std::string& document, const std::string& subfolder) {
  // A subfolder with ".." anywhere in it is refused, so the joined path takes no step up out of
  // the Favorites folder.
  if (document.empty() || subfolder.find("..") != std::string::npos) return false;
  const std::string folder = subfolder.empty() ? Root() : Root() + "/" + subfolder;
  // Missing folders are created on the way, so the remembered subfolder may have been deleted
  // since it was chosen.
  if (!CreateDirectoryPath(folder)) return false;
  const std::string link = folder + "/" + FileNameOf(document) + ".lnk";
  return CreateShellLink(link, document, EncodePortablePath(document), std::string(), FolderOf(document));
}

std::vector<std::string> ListFavoriteEntries() {
  std::vector<std::string> out;
  const std::string root = Root();
  std::error_code ec;
  // Without a Favorites folder there are simply no entries.
  if (!fs::is_directory(root, ec)) return out;
  for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root, ec).generic_string();
    if (ec) break;
    if (it->is_directory(ec)) {
      // A folder that still holds something is not listed itself, but the walk goes on into it.
      if (fs::is_empty(it->path(), ec)) out.push_back(rel + "/");
    } else if (rel.size() > 4 && SameText(std::string_view(rel).substr(rel.size() - 4), ".lnk")) {
      out.push_back(rel);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------- TAddToFavForm

TAddToFavForm::TAddToFavForm(TComponent* owner) : TStdDlgForm(owner, DialogFormChain("TAddToFavForm")) {
  FList = FormPart<TListBox>(this, "LstBx");
  // A double click on the empty part of the list, with nothing selected, does not close the
  // picker.
  FList->OnDblClick = [this](TControl* sender) {
    if (FList->ItemIndex() >= 0) DlgButtonClick(sender);
  };
}

TAddToFavForm::~TAddToFavForm() = default;

// Row i of the list stands for folders[i], so the rows must be added in the same order and none
// left out.
bool ChooseFavoritesSubfolder() {
  const std::vector<std::string> folders = ListFavoritesSubfolders();
  TAddToFavForm form(nullptr);
  TListBox* list = form.LstBx();
  const std::string root = Root();
  list->AddItem(FileNameOf(root));
  for (size_t i = 1; i < folders.size(); ++i) {
    const std::string& rel = folders[i];
    // The indent shows the depth: "Work/Old" has one slash, so it is at level 2 and appears as ten
    // spaces and "Old".
    const size_t levels = static_cast<size_t>(std::count(rel.begin(), rel.end(), '/')) + 1;
    const size_t slash = rel.rfind('/');
    list->AddItem(std::string(5 * levels, ' ') + (slash == std::string::npos ? rel : rel.substr(slash + 1)));
  }
  const std::string remembered = Utf16ToUtf8(GeneralOptions.FavSubfolder);
  // A remembered subfolder that no longer exists leaves the Favorites folder itself selected.
  int selected = 0;
  for (size_t i = 1; i < folders.size(); ++i)
    if (folders[i] == remembered) selected = static_cast<int>(i);
  list->SetItemIndex(selected);
  const bool ok = form.ShowModal() == mrOk;
  const int chosen = list->ItemIndex();
  if (!ok || chosen < 0 || static_cast<size_t>(chosen) >= folders.size()) return false;
  GeneralOptions.FavSubfolder = Utf8ToUtf16(folders[static_cast<size_t>(chosen)]);
  return true;
}

// ---------------------------------------------------------------- TOrgFavForm

TOrgFavForm::TOrgFavForm(TComponent* owner, std::function<void()> changed)
    : TFormEx(owner, DialogFormChain("TOrgFavForm")), FChanged(std::move(changed)) {
  SetHelpContext(kOrganizeHelpContext);
  FFolder = FormPart<TEdit>(this, "FldrEdt");
  FAdd = FormPart<TButton>(this, "AddBtn");
  FRemove = FormPart<TButton>(this, "RmvBtn");
  FFolder->SetCaption(Root());
  FFolder->Hint = Root();
  FFolder->ShowHint = true;
  FormPart<TButton>(this, "ViewFldrBtn")->OnClick = [this](TControl*) { ViewFldrBtnClick(); };
  FAdd->OnClick = [this](TControl*) { AddBtnClick(); };
  FRemove->OnClick = [this](TControl*) { RmvBtnClick(); };
}

TOrgFavForm::~TOrgFavForm() = default;

// The folder may not exist before the first favorite is added, so it is created before it is
// opened.
void TOrgFavForm::ViewFldrBtnClick() {
  if (CreateDirectoryPath(Root())) ShellOpen(Root());
}

void TOrgFavForm::AddBtnClick() {
  std::unique_ptr<TOpenDialog> dialog = NewFileDialog(false, TFileDialogKind::fdkDocuments);
  dialog->Title = Txt(txtAddDocumentsToFavorites);
  dialog->Options = ofHideReadOnly | ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  dialog->Filter = std::string(Txt(txtAllFilesFilter)) + "|*";
  dialog->FolderSlot = 1;
  if (!dialog->Execute() || dialog->Files.empty()) return;
  std::string subfolder;
  // The list includes the Favorites folder itself, so only a size above 1 means there are
  // subfolders to choose from. Cancelling the picker adds nothing.
  if (ListFavoritesSubfolders().size() > 1) {
    if (!ChooseFavoritesSubfolder()) return;
    subfolder = Utf16ToUtf8(GeneralOptions.FavSubfolder);
  }
  // A document whose shortcut cannot be written is passed over and the others are still added.
  for (const std::string& file : dialog->Files) (void)AddFavorite(file, subfolder);
  if (FChanged) FChanged();
}

// Cleans up rather than removing a selection: shortcuts whose target file no longer exists go to
// the recycle bin, and empty folders are deleted. The entries are read once, so a folder emptied
// by this pass is not among them and stays.
void TOrgFavForm::RmvBtnClick() {
  const std::string root = Root() + "/";
  const std::vector<std::string> entries = ListFavoriteEntries();
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const std::string path = root + *it;
    if (!it->empty() && it->back() == '/') {
      std::error_code ec;
      // This removes only an empty folder; one that has gained a file since the listing makes the
      // call fail and is kept.
      fs::remove(ExcludeTrailingBackslash(path), ec);
      continue;
    }
    if (!FileExists(ResolveShortcut(path))) DeleteFileToRecycleBin(path);
  }
  if (FChanged) FChanged();
  // Nothing in this window enables the button again, so the clean-up runs once per window.
  FRemove->SetEnabled(false);
}

void ShowOrganizeFavorites(std::function<void()> changed) {
  TOrgFavForm form(nullptr, std::move(changed));
  form.ShowModal();
}
