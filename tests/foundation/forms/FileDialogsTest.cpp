/*
 * Drives the file and colour dialogs from scripts, without a user. A test sets up a dialog and
 * queues a step; Execute hands the running dialog to that step, which types names, switches types
 * or folders and accepts or rejects, and the test then reads the results from the dialog object.
 * The fixture supplies a temporary folder with four small files and empties the start folders
 * before and after, because these are program settings shared by all tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <string>

#include "foundation/files/FolderUtils.h"
#include "foundation/forms/FileDialogs.h"
#include "foundation/settings/Options.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/FileDialog.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/TestSupport.h"

namespace {

class FileDialogs : public ::testing::Test {
 protected:
  // The files must exist before a dialog runs: some tests select them, and Exists.rtf is there to
  // trigger the overwrite question. The start folders are emptied so that no earlier value decides
  // where a dialog opens.
  void SetUp() override {
    Script().Begin();
    for (const char* name : {"a.rtf", "b.rtf", "c.txt", "Exists.rtf"}) WriteFileBytes(Folder() + name, "x");
    DialogFolders().fill("");
  }
  void TearDown() override {
    Script().End();
    DialogFolders().fill("");
  }
  TFileDialogScript& Script() { return TFileDialogScript::Instance(); }
  // Ends in a slash, so file names are appended directly.
  std::string Folder() const { return Temp.Path("documents/"); }
  // Queues the step for an Execute call that comes later. Queue before calling Execute: a dialog
  // that finds no step counts as cancelled.
  void Then(TFileDialogScript::TStep step) { Script().Push(std::move(step)); }
  TTempFolders Temp;
};

TEST_F(FileDialogs, StartFoldersLoseTheirTrailingSlashExceptARoot) {
  // A root keeps its slash because "/" would become an empty string and "C:/" would become "C:",
  // which names the drive's current folder instead of its root.
  const std::pair<const char*, const char*> cases[] = {
      {"/docs/", "/docs"}, {"/", "/"}, {"C:/", "C:/"}, {"/a/b", "/a/b"}, {"", ""}};
  for (auto [in, out] : cases) EXPECT_EQ(StartFolderOf(in), out) << in;
}

TEST_F(FileDialogs, ASavedNameWithoutExtensionGetsTheChosenTypes) {
  TSaveDialog dlg(nullptr);
  dlg.Filter = "Rich Text (*.rtf)|*.rtf|Plain Text (*.txt)|*.txt";
  dlg.InitialDir = Utf8ToUtf16(Folder());
  Then([](TRunningFileDialog& d) {
    // FilterIndex was not set, so the first type applies and "Report" becomes "Report.rtf".
    d.SetFileNameText("Report");
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Files, (std::vector<std::string>{Folder() + "Report.rtf"}));
  EXPECT_EQ(Utf16ToUtf8(dlg.FileName), Folder() + "Report.rtf");

  // The start folder is given again for each run; the folder slot test shows that Execute can
  // leave InitialDir empty.
  dlg.InitialDir = Utf8ToUtf16(Folder());
  Then([](TRunningFileDialog& d) {
    d.SetFileNameText("Report.txt");
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Files, (std::vector<std::string>{Folder() + "Report.txt"}));
  // The extension of a listed type chooses that type.
  EXPECT_EQ(dlg.FilterIndex, 2);

  // Any other extension is part of the name: the chosen type's follows.
  dlg.FilterIndex = 1;
  // The run before left FilterIndex at 2. Without setting it back to 1, "Report.v2" would get the
  // text type's extension instead of ".rtf".
  dlg.InitialDir = Utf8ToUtf16(Folder());
  Then([](TRunningFileDialog& d) {
    d.SetFileNameText("Report.v2");
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Files, (std::vector<std::string>{Folder() + "Report.v2.rtf"}));
  EXPECT_EQ(dlg.FilterIndex, 1);

  // A name typed with a trailing dot gets the extension in its place.
  dlg.InitialDir = Utf8ToUtf16(Folder());
  Then([](TRunningFileDialog& d) {
    d.SetFileNameText("Report.");
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  // The typed dot is used, not doubled: "Report." gives "Report.rtf" and not "Report..rtf".
  EXPECT_EQ(dlg.Files, (std::vector<std::string>{Folder() + "Report.rtf"}));
}

TEST_F(FileDialogs, ChangingTheTypeChangesTheTypedExtension) {
  TSaveDialog dlg(nullptr);
  dlg.Filter = "Rich Text (*.rtf)|*.rtf|Plain Text (*.txt)|*.txt|All|*.*";
  // A full path in FileName supplies both the start folder and the name, and the box shows only
  // "Letter.rtf". The result is again in that folder although InitialDir was never set.
  dlg.FileName = Utf8ToUtf16(Folder() + "Letter.rtf");
  int typeChanges = 0;
  dlg.OnTypeChange = [&](TOpenDialog*) { ++typeChanges; };
  Then([](TRunningFileDialog& d) {
    EXPECT_EQ(d.FileNameText(), "Letter.rtf");
    d.SelectType(2);
    EXPECT_EQ(d.FileNameText(), "Letter.txt");
    d.SelectType(3);  // "*.*" has no extension to give
    EXPECT_EQ(d.FileNameText(), "Letter.txt");
    d.SelectType(2);
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Files, (std::vector<std::string>{Folder() + "Letter.txt"}));
  EXPECT_EQ(dlg.FilterIndex, 2);
  // One event for each of the three SelectType calls, including the switch to "*.*" that left the
  // name unchanged.
  EXPECT_EQ(typeChanges, 3);
}

TEST_F(FileDialogs, MultiSelectionGivesFullPaths) {
  TOpenDialog dlg(nullptr);
  dlg.Filter = "All Files|*.*";
  dlg.Options = ofAllowMultiSelect | ofFileMustExist | ofPathMustExist;
  dlg.InitialDir = Utf8ToUtf16(Folder());
  Then([](TRunningFileDialog& d) {
    d.SelectFiles({"a.rtf", "b.rtf", "c.txt"});
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Files, (std::vector<std::string>{Folder() + "a.rtf", Folder() + "b.rtf", Folder() + "c.txt"}));
  // With several files chosen, FileName holds the first one; Files is the full list.
  EXPECT_EQ(Utf16ToUtf8(dlg.FileName), Folder() + "a.rtf");
}

// Enter in the file list with nothing selected saves under the name in the
// box: so in a folder just opened by a double click, where the list has the
// keyboard and nothing is selected.
TEST_F(FileDialogs, EnterInTheListWithNothingSelectedPressesTheMainButton) {
  // An ASSERT, because the step below moves into this folder and would mean nothing without it.
  ASSERT_TRUE(CreateDirectoryPath(Folder() + "Drafts"));
  TSaveDialog save(nullptr);
  save.Filter = "Rich Text (*.rtf)|*.rtf";
  save.InitialDir = Utf8ToUtf16(Folder());
  save.FileName = u"Letter.rtf";
  Then([&](TRunningFileDialog& d) {
    // Changing the folder must leave the name in the box, so that Enter combines the new folder
    // with the old name into "Drafts/Letter.rtf".
    d.SetFolder(Folder() + "Drafts");
    d.PressEnterInList();
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.Files, (std::vector<std::string>{Folder() + "Drafts/Letter.rtf"}));
}

TEST_F(FileDialogs, FolderSlotGivesTheStartFolderTakesTheChosenOneAndIsReset) {
  TOpenDialog dlg(nullptr);
  dlg.Filter = "Rich Text|*.rtf";
  DialogFolders()[2] = Folder();
  dlg.FolderSlot = 2;
  Then([&](TRunningFileDialog& d) {
    // CurrentFolder has no trailing slash while Folder() has one, hence the added "/".
    EXPECT_EQ(d.CurrentFolder() + "/", Folder());
    // The dialog shows the temporary root when a full path into another folder is typed. The slot
    // must receive the folder of the accepted file, not the one on display.
    d.SetFolder(Temp.Root());
    d.SetFileNameText(Folder() + "b.rtf");
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(DialogFolders()[2], Folder());
  // A slot counts for one run: Execute sets it back to -1, so a later run that sets no slot
  // neither reads nor stores a folder.
  EXPECT_EQ(dlg.FolderSlot, -1);
  EXPECT_TRUE(dlg.InitialDir.empty());

  // Without a slot, nothing is stored; a cancelled run resets the slot too.
  dlg.FolderSlot = 4;
  Then([](TRunningFileDialog& d) { d.Reject(); });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.FolderSlot, -1);
  EXPECT_EQ(DialogFolders()[4], "");
}

// Both names reach the same storage, which is checked by writing through each and reading through
// the other. TearDown's clearing of DialogFolders therefore clears these two settings as well.
TEST_F(FileDialogs, TheStartFoldersAreTheStandardFoldersOfTheSettings) {
  LoadSaveOptions.Paths[3] = Folder();
  EXPECT_EQ(DialogFolders()[3], Folder());
  DialogFolders()[5] = Temp.Root();
  EXPECT_EQ(LoadSaveOptions.Paths[5], Temp.Root());
}

TEST_F(FileDialogs, CancelKeepsTheNameAndTheTypeAndTheCurrentFolder) {
  char before[PATH_MAX];
  ASSERT_NE(getcwd(before, sizeof before), nullptr);
  TOpenDialog dlg(nullptr);
  dlg.Filter = "Rich Text|*.rtf|Text|*.txt";
  dlg.FilterIndex = 2;
  dlg.FileName = u"/nowhere/x.txt";
  // The type is changed before the rejection so that there is something to discard: FilterIndex
  // must still be 2 afterwards, and the name must survive even though its folder does not exist.
  Then([](TRunningFileDialog& d) {
    d.SelectType(1);
    d.Reject();
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_TRUE(dlg.Files.empty());
  EXPECT_EQ(dlg.FileName, u"/nowhere/x.txt");
  EXPECT_EQ(dlg.FilterIndex, 2);
  char after[PATH_MAX];
  // The working directory belongs to the whole process, so a dialog that changed it would alter
  // the meaning of relative paths elsewhere.
  ASSERT_NE(getcwd(after, sizeof after), nullptr);
  EXPECT_STREQ(before, after);
  // A dialog with no scripted step is cancelled.
  EXPECT_FALSE(dlg.Execute());
}

TEST_F(FileDialogs, MainButtonChecksTheOptions) {
  TMessageBoxScript& boxes = TMessageBoxScript::Instance();
  // Overwrite: No keeps the dialog open, Yes accepts.
  boxes.Begin({7, 6});
  TSaveDialog save(nullptr);
  save.Filter = "Rich Text|*.rtf";
  save.Options = ofOverwritePrompt | ofPathMustExist;
  save.InitialDir = Utf8ToUtf16(Folder());
  // Both presses fit in one step because the first is answered No (7) and leaves the dialog open;
  // the second is answered Yes (6). The type's extension is added before the check, so "Exists" is
  // found as "Exists.rtf".
  Then([](TRunningFileDialog& d) {
    d.SetFileNameText("Exists");
    d.Accept();
    d.Accept();
  });
  ASSERT_TRUE(save.Execute());
  EXPECT_EQ(save.Files.front(), Folder() + "Exists.rtf");
  ASSERT_EQ(boxes.Shown().size(), 2u);
  EXPECT_NE(boxes.Shown()[0].Text.find("Exists.rtf\" already exists"), std::string::npos);

  // A file that must exist and does not: a notice, and the dialog stays.
  boxes.Begin({1});
  TOpenDialog open(nullptr);
  open.Filter = "All|*";
  open.Options = ofFileMustExist;
  open.InitialDir = Utf8ToUtf16(Folder());
  Then([](TRunningFileDialog& d) {
    d.SetFileNameText("missing.rtf");
    d.Accept();
  });
  // The step ends without an accepted file, so the run counts as cancelled. Begin started a new
  // record of boxes, which is why one box is counted and not three.
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_NE(boxes.Shown()[0].Text.find("missing.rtf\" does not exist"), std::string::npos);

  // The messages are interface texts: a language pack translates them.
  ASSERT_EQ(InstallTranslatedTexts("2448 Die Datei \"%s\" gibt es nicht.\n"), 1);
  boxes.Begin({1});
  Then([](TRunningFileDialog& d) {
    d.SetFileNameText("missing.rtf");
    d.Accept();
  });
  EXPECT_FALSE(open.Execute());
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].Text, "Die Datei \"" + Folder() + "missing.rtf\" gibt es nicht.");
  // The text table is shared, so the German message would otherwise show up in later tests.
  ResetTxts();
}

TEST_F(FileDialogs, TheCheckBoxOpensReadOnlyAndEventsSeeTheCurrentName) {
  TOpenDialog dlg(nullptr);
  dlg.Filter = "Rich Text|*.rtf";
  dlg.OpenDropDown = 1;
  dlg.InitialDir = Utf8ToUtf16(Folder());
  std::string seen;
  dlg.OnSelectionChange = [&](TOpenDialog* o) { seen = Utf16ToUtf8(o->GetCurrentFileName()); };
  // Created without an owner: the dialog borrows the panel during the run, and the test has to
  // delete it.
  auto* preview = new TPanel(nullptr);
  dlg.SidePanel = preview;
  Then([&](TRunningFileDialog& d) {
    d.SelectFiles({"a.rtf"});
    d.SetCheckBoxChecked(true);
    TRect r;
    // Asked from inside the step, while the dialog is running and its controls have a place; after
    // Execute, Running() is null.
    dlg.GetStandardControlsRect(r);
    EXPECT_GT(r.Width(), 0);
    d.Accept();
  });
  ASSERT_TRUE(dlg.Execute());
  EXPECT_EQ(seen, Folder() + "a.rtf");
  EXPECT_EQ(dlg.CheckBox, 1);
  EXPECT_TRUE(dlg.Options & ofReadOnly);
  EXPECT_EQ(dlg.Running(), nullptr);
  EXPECT_EQ(Utf16ToUtf8(dlg.GetCurrentFileName()), Folder() + "a.rtf");
  delete preview;  // the panel came back to its owner
}

TEST(ColorDialog, TakesTheChosenColourAndSharesTheCustomColours) {
  TColorDialogScript& script = TColorDialogScript::Instance();
  CustomDialogColors().fill(0xFFFFFFFFu);
  CustomDialogColors()[3] = 0x123456;
  // The first field of an entry tells whether the run is cancelled: the first run takes 0x00FF00
  // and returns true, the second returns false and must leave that colour alone.
  script.Begin({{false, 0x00FF00}, {true, 0}});
  TColorDialog dlg(nullptr);
  dlg.Color = clRed;
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(dlg.Color, 0x00FF00u);
  EXPECT_EQ(script.ShownColour, clRed);
  // The custom colours reach the dialog from the shared array at their own positions, entry 3 as
  // set and the rest as filled.
  EXPECT_EQ(script.ShownCustom[3], 0x123456u);
  EXPECT_EQ(script.ShownCustom[0], 0xFFFFFFFFu);
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(dlg.Color, 0x00FF00u);
  script.End();
}

}  // namespace
