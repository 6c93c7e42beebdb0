// The Clip Library pane over a private library: what a refresh rebuilds
// after files or folders changed on disk, the selected clip following the
// list, the "(None)" row of an empty folder, thumbnails only in the picture
// categories, and the line naming what the scan skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "foundation/settings/Options.h"
#include "platform/controls/StdCtrls.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/cliplibrary/ClipCommands.h"
#include "ui/commands/cliplibrary/ClipLibPanel.h"
#include "ui/commands/mainwindow/PendingWork.h"

namespace cliplibpaneltest {

namespace fs = std::filesystem;

namespace {

void Write(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "{\\rtf1 x}";
}

class ClipLibPane : public testing::Test {
 protected:
  void SetUp() override {
    Saved = ClipLibraryOptions;
    ClipLibraryOptions.Flags = 1;  // thumbnails, no preview
    ClipLibraryOptions.RecentClip.clear();
    Root = Folders.Path("Clip Library/");
    FreeClipLibrary();
    GetClipLibrary().RootOverride = Root;
    Panel = std::make_unique<TClipLibPanel>(nullptr);
    Panel->SetBounds(0, 0, 260, 600);
  }
  void TearDown() override {
    Panel.reset();
    FreeClipLibrary();
    PendingWork(pwClipLibraryRescan) = 0;
    PendingWork(pwClipLibraryFolders) = 0;
    ClipLibraryOptions = Saved;
  }
  TTempFolders Folders;
  std::string Root;
  std::unique_ptr<TClipLibPanel> Panel;
  TClipLibraryOptions Saved;
};

TEST_F(ClipLibPane, FollowsTheLibraryOnDiskWhenAskedToRescan) {
  Write(Root + "Texts/b.rtf");
  Write(Root + "Texts/a.rtf");
  Panel->Refresh();
  // The root is listed first; it holds no clips.
  EXPECT_EQ(Panel->CurrentFolder(), Root);
  EXPECT_TRUE(Panel->ListedClips().empty());
  EXPECT_FALSE(Panel->List()->Enabled()) << "the (None) row";
  EXPECT_EQ(SelectedClip(), "");
  ASSERT_TRUE(Panel->ChooseFolder(Root + "Texts/"));
  EXPECT_EQ(Panel->ListedClips(), (std::vector<std::string>{"a.rtf", "b.rtf"}));
  EXPECT_EQ(SelectedClip(), Root + "Texts/a.rtf") << "the first clip of a chosen folder";
  ASSERT_TRUE(Panel->ChooseClip("b.rtf"));
  EXPECT_EQ(SelectedClip(), Root + "Texts/b.rtf");

  // A new file shows only after a rescan was asked for; the selected clip
  // stays selected.
  Write(Root + "Texts/c.rtf");
  Panel->Refresh();
  EXPECT_EQ(Panel->ListedClips().size(), 2u);
  RequestClipLibraryRescan();
  Panel->Refresh();
  EXPECT_EQ(Panel->ListedClips(), (std::vector<std::string>{"a.rtf", "b.rtf", "c.rtf"}));
  EXPECT_EQ(SelectedClip(), Root + "Texts/b.rtf");
  EXPECT_EQ(PendingWork(pwClipLibraryRescan), 0);

  // A new folder (and a vanished file) rebuild the tree; the selected
  // clip's folder is chosen again.
  fs::remove(Root + "Texts/a.rtf");
  Write(Root + "Letters/x.rtf");
  RequestClipLibraryRescan();
  Panel->Refresh();
  EXPECT_EQ(Panel->CurrentFolder(), Root + "Texts/");
  EXPECT_EQ(Panel->ListedClips(), (std::vector<std::string>{"b.rtf", "c.rtf"}));
  EXPECT_TRUE(Panel->ChooseFolder(Root + "Letters/"));
  EXPECT_FALSE(Panel->ChooseFolder(Root + "Missing/"));
}

TEST_F(ClipLibPane, ThumbnailsOnlyForPictureCategoriesAndSkippedFoldersNamed) {
  Write(Root + "Images/dot.png");
  Write(Root + "Texts/a.rtf");
  fs::create_directory_symlink(Root, Root + "Texts/loop");
  Panel->Refresh();
  ASSERT_TRUE(Panel->ChooseFolder(Root + "Images/"));
  EXPECT_TRUE(Panel->ThumbnailsBox()->Visible());
  EXPECT_TRUE(Panel->ThumbnailMode());
  ASSERT_TRUE(Panel->ChooseFolder(Root + "Texts/"));
  EXPECT_FALSE(Panel->ThumbnailsBox()->Visible());
  EXPECT_FALSE(Panel->ThumbnailMode());
  // The link to a folder was not followed, and the pane says so.
  EXPECT_TRUE(Panel->SkippedLabel()->Visible());
  EXPECT_NE(Panel->SkippedText().find(Root + "Texts/loop/"), std::string::npos) << Panel->SkippedText();
}

}  // namespace

}  // namespace cliplibpaneltest
