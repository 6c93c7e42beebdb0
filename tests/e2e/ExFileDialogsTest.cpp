// The extended open and save dialogs in the running program: File > Open
// shows the selected document's first page in the preview panel (or its
// text reflowed to the panel in the readable mode) and opens the chosen file, whose folder then heads the folder row;
// Save As runs the extended save dialog and writes the file; Add to Favorites writes a shortcut that Organize Favorites
// keeps.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/CommandIds.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/FormList.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/input/Keys.h"
#include "tests/e2e/E2eHarness.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/dialogs/files/ExFileDialogs.h"
#include "ui/dialogs/files/FavoritesForms.h"
#include "ui/dialogs/files/FilePreviewPanel.h"

namespace fs = std::filesystem;

namespace {

// Drives the dialogs through scripted steps inside a RunKdr session on a fresh temporary folder
// tree. A modal dialog keeps the menu click from returning, so its steps are queued before the
// click; they read the dialog while it is up and copy what they saw into locals, which are checked
// once the click is back. The preview may still be pending after a file is selected, so this wait
// stands between SelectFiles and the look at the panel. It ends silently after ten seconds,
// leaving a stuck preview to the checks that follow.
void WaitForPreview(const TFilePreviewPanel& panel) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (panel.Pending() && std::chrono::steady_clock::now() < end) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// The readable preview flows a letter-sized document's text to the panel's
// width at full size: one long column that scrolls, not a shrunken page.
TEST(ExFileDialogsE2e, TheReadablePreviewReflowsTheTextToThePanel) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("documents/long/");
  fs::create_directories(folder);
  std::vector<std::string> paragraphs;
  for (int i = 0; i < 40; ++i) paragraphs.push_back("This paragraph of the long report goes on for a while.");
  WriteFileBytes(folder + "report.rtf", MakeRtf(paragraphs));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    // Filled inside the dialog step and checked after the click. If the step never runs or
    // rejects, areaWidth stays 0 and its check fails.
    int32_t areaWidth = 0, areaHeight = 0, imageWidth = 0, imageHeight = 0;
    TFileDialogScript::Instance().Begin();
    TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
      TExOpenDialog* dialog = TExOpenDialog::Active();
      // Rejecting ends the modal dialog, so a missing extended dialog shows up as failed checks
      // instead of a null dereference or a hang.
      if (!dialog) return d.Reject();
      TFilePreviewPanel& panel = *dialog->PreviewPanel();
      // "Readable preview" chosen in the mode list.
      TComboBox* modes = panel.ModeList();
      modes->SetItemIndex(1);
      // The handler is called by hand after the index is set, as a choice by the user would call
      // it. This comes before the file is selected, so the file's preview is built in the readable
      // mode from the start.
      if (modes->OnChange) modes->OnChange(modes);
      d.SetFolder(folder.substr(0, folder.size() - 1));
      d.SelectFiles({"report.rtf"});
      WaitForPreview(panel);
      areaWidth = panel.PaintBox()->Width();
      areaHeight = panel.PaintBox()->Height();
      imageWidth = panel.PreviewImage().Width();
      imageHeight = panel.PreviewImage().Height();
      d.Accept();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOpen));
    kdr.Idle();
    TFileDialogScript::Instance().End();
    EXPECT_GT(areaWidth, 0);
    EXPECT_LE(imageWidth, areaWidth);
    // With the check above this allows a gap of up to eight pixels: for an area 300 wide the image
    // must be 292 to 300 wide. A narrower image would mean that the text was not laid out to the
    // panel.
    EXPECT_GE(imageWidth, areaWidth - 8);
    // Forty paragraphs at full size take many times the panel's height.
    EXPECT_GT(imageHeight, 2 * areaHeight);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, folder + "report.rtf");
  }));
}

// The broken file is selected before the good one in the same dialog, so the panel must show its
// empty state and then recover from it.
TEST(ExFileDialogsE2e, FileOpenPreviewsTheSelectedDocumentAndOpensTheChosenFile) {
  TTempFolders tmp;
  const std::string folder = tmp.Path("documents/letters/");
  const std::string path = folder + "letter.rtf";
  fs::create_directories(folder);
  WriteFileBytes(path, MakeRtf({"Dear reader, this is the letter."}));
  // The bytes begin like a zip archive, as a real docx does, but no archive follows. The extension
  // and the first bytes both fit, so the failure has to come from reading the package.
  WriteFileBytes(folder + "broken.docx", std::string("PK\x03\x04 not really a package"));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    bool extended = false, previewed = false, brokenShowsNone = false, rowListsEdit = false;
    TFileDialogScript::Instance().Begin();
    TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
      TExOpenDialog* dialog = TExOpenDialog::Active();
      extended = dialog != nullptr && !dialog->IsSaveDialog();
      if (!dialog) return d.Reject();
      const int n = dialog->FolderList()->Count();
      // The row's last entry is the command to edit the list. The test of n comes first, since an
      // empty list would give the index -1.
      rowListsEdit = n > 0 && dialog->FolderList()->Items()[n - 1] == "Edit History List...";
      d.SetFolder(folder.substr(0, folder.size() - 1));
      // The third type reads Word 2007 documents, which this one only
      // pretends to be.
      d.SelectType(3);
      d.SelectFiles({"broken.docx"});
      WaitForPreview(*dialog->PreviewPanel());
      brokenShowsNone = !dialog->PreviewPanel()->HasPreview() && dialog->PreviewPanel()->AreaText() == "(None)";
      d.SelectType(8);  // All Document Types: detected
      d.SelectFiles({"letter.rtf"});
      WaitForPreview(*dialog->PreviewPanel());
      previewed = dialog->PreviewPanel()->HasPreview() && !dialog->PreviewPanel()->PreviewImage().Empty();
      d.Accept();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOpen));
    kdr.Idle();
    TFileDialogScript::Instance().End();
    EXPECT_TRUE(extended);
    EXPECT_TRUE(rowListsEdit);
    EXPECT_TRUE(brokenShowsNone);
    EXPECT_TRUE(previewed);
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Dear reader, this is the letter.");
    ASSERT_GT(RecentFileLists().DocPaths.Count(), 0);
    // The folder just used is at the head of the list, stored with its closing slash, so the uncut
    // string is compared.
    EXPECT_EQ(RecentFileLists().DocPaths.Strings(0), folder);
    EXPECT_TRUE(kdr.Shown().empty());
  }));
}

TEST(ExFileDialogsE2e, SaveAsRunsTheExtendedSaveDialogAndWritesTheFile) {
  TTempFolders tmp;
  const std::string target = tmp.Path("documents/saved.rtf");
  fs::create_directories(tmp.Path("documents"));
  EXPECT_TRUE(RunKdr(tmp, std::vector<std::string>{}, [&](TKdrSession& kdr) {
    kdr.Command(cmdNew);  // a new document
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    kdr.Type("Written through the extended dialog.");
    bool saveDialog = false;
    TFileDialogScript::Instance().Begin();
    TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
      TExOpenDialog* dialog = TExOpenDialog::Active();
      saveDialog = dialog != nullptr && dialog->IsSaveDialog();
      d.SetFolder(tmp.Path("documents"));
      d.SelectFiles({"saved.rtf"});
      d.Accept();
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdSaveAs));
    kdr.Idle();
    TFileDialogScript::Instance().End();
    EXPECT_TRUE(saveDialog);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, target);
    // Reads the file back from disk, since the open document would hold the text even if nothing
    // had been written.
    EXPECT_EQ(kdr.ReadDocumentText(target), "Written through the extended dialog.");
  }));
}

TEST(ExFileDialogsE2e, AddToFavoritesWritesAShortcutThatOrganizeFavoritesKeeps) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fav.rtf");
  WriteFileBytes(path, MakeRtf({"Favourite."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    const std::string root = FavoritesFolder();
    ASSERT_TRUE(kdr.ClickMenu(cmdAddToFavorites));
    kdr.Idle();
    // The shortcut takes the whole file name, extension included, before its own: fav.rtf gives
    // fav.rtf.lnk.
    ASSERT_TRUE(fs::exists(root + "fav.rtf.lnk"));
    EXPECT_EQ(ResolveShortcut(root + "fav.rtf.lnk"), path);
    TModalDriver driver;
    bool shown = false;
    driver.Then([&] {
      TOrgFavForm* form = FindOpenForm<TOrgFavForm>();
      shown = form != nullptr;
      if (!form) return;
      // Removal here spares a shortcut whose document can still be found. fav.rtf exists, so the
      // button leaves it alone, which the last check confirms.
      form->RmvBtnClick();
      // Ends the modal form; without a result it would stay open and the click would never come
      // back.
      form->SetModalResult(mrOk);
    });
    ASSERT_TRUE(kdr.ClickMenu(cmdOrganizeFavorites));
    kdr.Idle();
    EXPECT_TRUE(shown);
    EXPECT_TRUE(fs::exists(root + "fav.rtf.lnk")) << "the document exists, so its favorite stays";
  }));
}

// File > Favorites opens (the submenu runs no command of its own): a
// document added there is listed in it and reopens from it.
TEST(ExFileDialogsE2e, TheFavoritesSubmenuOfTheFileMenuListsAndReopensAnAddedDocument) {
  TTempFolders tmp;
  const std::string path = tmp.Path("documents/fav.rtf");
  WriteFileBytes(path, MakeRtf({"Favourite."}));
  EXPECT_TRUE(RunKdr(tmp, {path}, [&](TKdrSession& kdr) {
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_TRUE(kdr.MenuEnabled(1245)) << "File > Favorites is not greyed";
    ASSERT_TRUE(kdr.ClickMenu(cmdAddToFavorites));
    kdr.Idle();
    ASSERT_TRUE(fs::exists(FavoritesFolder() + "fav.rtf.lnk"));
    // Closed first, so that a document open at the end must have come from the menu entry.
    ASSERT_TRUE(kdr.ClickMenu(cmdCloseActive));  // Close
    kdr.Idle();
    ASSERT_EQ(kdr.ActiveDoc(), nullptr);
    // File, then Favorites, open as a user opens them.
    TMainMenu* menu = MainWindowMenus().Main;
    ASSERT_NE(menu, nullptr);
    menu->DoPopup(menu->Items());
    TMenuItem* favorites = FindMenuItemByCommand(menu->Items(), 1245);
    ASSERT_NE(favorites, nullptr);
    ASSERT_TRUE(favorites->Visible() && favorites->Enabled());
    // The items are searched after both menus were opened, parent first, because that is the state
    // in which a user would see them.
    menu->DoPopup(favorites);
    TMenuItem* listed = nullptr;
    // The caption is the document's name without the .lnk of the shortcut. Hidden items are passed
    // over; if several match, the last one is taken.
    for (int i = 0; i < favorites->Count(); ++i)
      if (favorites->Items(i)->Caption() == "fav.rtf" && favorites->Items(i)->Visible()) listed = favorites->Items(i);
    ASSERT_NE(listed, nullptr) << "the added document is listed";
    ASSERT_TRUE(listed->Enabled());
    listed->Click();
    kdr.Idle();
    ASSERT_NE(kdr.ActiveDoc(), nullptr);
    EXPECT_EQ(DocFiles(*kdr.ActiveDoc()).FilePath, path);
    EXPECT_EQ(kdr.DocText(*kdr.ActiveDoc()), "Favourite.");
  }));
}

}  // namespace
