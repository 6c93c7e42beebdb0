// The extended open and save dialogs driven through the file-dialog script
// on a temporary folder tree: the folder row (history, clean-up entries,
// navigation that keeps the typed name), the preview of the selected file
// (a good file is drawn; a damaged, huge or device file shows "(None)"
// without holding up the dialog), the history editor and the Favorites.
#include "ui/dialogs/files/ExFileDialogs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "document/files/pipeline/DocFormats.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/files/ShellUtils.h"
#include "foundation/forms/DlgButtons.h"
#include "foundation/settings/FileList.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "platform/base/SysUtils.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/FormList.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/input/App.h"
#include "platform/system/Shell.h"
#include "platform/testing/TestInput.h"
#include "tests/support/DocWindowFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestSupport.h"
#include "ui/dialogs/files/FavoritesForms.h"
#include "ui/dialogs/files/FilePreviewPanel.h"
#include "ui/dialogs/files/FolderHistoryForm.h"

namespace {

// \fs48 is 24 points, large enough to leave dark pixels in a reduced picture of the page. The
// paper is 12240 by 15840 twips, that is 8.5 by 11 inches.
const char* const kGoodRtf =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\paperw12240\\paperh15840"
    "\\f0\\fs48 A HEADING IN LARGE BLACK LETTERS\\par More text below it.\\par}";

// Waits, pumping messages, until the panel's read is over (at most 10 s).
void WaitForPreview(const TFilePreviewPanel& panel) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (panel.Pending() && std::chrono::steady_clock::now() < end) {
    // The worker's answer is taken up only while messages are handled, so sleeping alone would not
    // end the wait. Running out of time is not reported here; callers check the panel's state
    // afterwards.
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Counts the pixels whose three colour bytes add up to less than 384, an average below 128. The
// sum makes the order of the channels irrelevant, and the top byte is ignored. A grey of 0x404040
// adds up to 192 and counts; 0xC0C0C0 adds up to 576 and does not.
int32_t DarkPixels(const TBitmap& b) {
  int32_t n = 0;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.Pixel(x, y);
      n += ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 128;
    }
  return n;
}

// Gives each test two temporary folders with one good file each, and an empty, unlocked folder
// history. The history and the preview budget are shared by the whole process, so they are saved
// before a test changes them and put back afterwards. A and B end in a slash, so a file name can
// be appended directly.
class ExFileDialogs : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    RegisterDocWindowFactory();
    SavedDocPaths = RecentFileLists().DocPaths;
    SavedBudget = PreviewBudget();
    RecentFileLists().DocPaths.Clear();
    RecentFileLists().DocPaths.Locked = false;
    // This byte holds the preview mode. A pmNone left in it would keep every preview in these
    // tests empty.
    GeneralOptions.ODlgData[0] = pmPageLayout;
    A = Tmp.Path("a/");
    B = Tmp.Path("b/");
    ASSERT_TRUE(CreateDirectoryPath(A));
    ASSERT_TRUE(CreateDirectoryPath(B));
    WriteFileBytes(A + "good.rtf", kGoodRtf);
    WriteFileBytes(B + "other.rtf", kGoodRtf);
  }
  void TearDown() override {
    // Repeated here because an ASSERT can leave a test before its own End is reached.
    TFileDialogScript::Instance().End();
    RecentFileLists().DocPaths = SavedDocPaths;
    PreviewBudget() = SavedBudget;
    TDocWindowTest::TearDown();
  }
  // Runs the dialog with the scripted step.
  bool Run(TExOpenDialog& dialog, std::function<void(TRunningFileDialog&)> step) {
    // The script must hold the step before Execute starts, since the step runs inside that call,
    // on the open dialog. The result is Execute's own: true after Accept, false after Reject.
    TFileDialogScript::Instance().Begin();
    TFileDialogScript::Instance().Push(std::move(step));
    const bool ok = dialog.Execute();
    TFileDialogScript::Instance().End();
    return ok;
  }
  static std::vector<std::string> Items(const TComboBox& box) {
    std::vector<std::string> out;
    for (int i = 0; i < box.Count(); ++i) out.push_back(box.Items()[i]);
    return out;
  }

  TTempFolders Tmp;
  std::string A, B;
  TFileList SavedDocPaths{1};
  TPreviewBudget SavedBudget;
};

TEST_F(ExFileDialogs, TheFolderListHoldsTheHistoryThenItsCommandsAndTheSeparatorCannotStaySelected) {
  TExOpenDialog dialog(nullptr);
  dialog.FillFolderList();
  // With an empty history there is neither a separator nor a removal command.
  EXPECT_EQ(Items(*dialog.FolderList()), std::vector<std::string>{"Edit History List..."});

  TFileList& history = RecentFileLists().DocPaths;
  // This folder is never created on disk, which makes it the obsolete entry later on.
  const std::string gone = Tmp.Path("gone/");
  for (const std::string& f : {A, B, gone}) history.Add(f);
  dialog.FillFolderList();
  const std::vector<std::string> items = Items(*dialog.FolderList());
  // Three folders, the separator in row 3 and three commands.
  ASSERT_EQ(items.size(), 7u);
  // The separator is recognised by holding nothing but dashes; its length is left open.
  EXPECT_EQ(items[3].find_first_not_of('-'), std::string::npos) << items[3];
  EXPECT_EQ(items[4], "Remove Obsolete");
  EXPECT_EQ(items[5], "Remove All");
  EXPECT_EQ(items[6], "Edit History List...");
  EXPECT_NE(items[0].find("/a/"), std::string::npos) << items[0];

  dialog.FolderList()->SetItemIndex(3);
  dialog.FolderListClick(3);
  EXPECT_EQ(dialog.FolderList()->ItemIndex(), -1);
  // "Remove Obsolete" drops the folder that is gone, "Remove All" the rest.
  dialog.FolderListClick(4);
  EXPECT_EQ(history.Count(), 2);
  EXPECT_EQ(history.IndexOf(gone), -1);
  // Two folders, the separator and three commands are left, so the commands have moved up by one
  // row.
  EXPECT_EQ(dialog.FolderList()->Count(), 6);
  // "Remove All" is the second row from the end. Here that is 6 - 2 = 4, the row that held "Remove
  // Obsolete" a moment ago, so a fixed number would depend on the length of the history.
  dialog.FolderListClick(dialog.FolderList()->Count() - 2);
  EXPECT_EQ(history.Count(), 0);
  EXPECT_EQ(dialog.FolderList()->Count(), 1);
}

TEST_F(ExFileDialogs, ChoosingAFolderNavigatesKeepsTheTypedNameAndTheChosenFolderGoesOnTop) {
  RecentFileLists().DocPaths.Add(B);
  TExOpenDialog dialog(nullptr);
  dialog.Filter = "Rich Text (*.rtf)|*.rtf|All Files|*";
  dialog.FilterIndex = 2;
  dialog.InitialDir = Utf8ToUtf16(A);
  std::string folderAfter, typedAfter;
  // -2 is neither a row nor the -1 of no selection, so a step that never ran cannot pass for a
  // result.
  int selectedAfter = -2;
  ASSERT_TRUE(Run(dialog, [&](TRunningFileDialog& d) {
    d.SetFileNameText("typed.rtf");
    dialog.FolderListClick(0);
    // The state is copied into locals within the step, before another file is selected and the
    // dialog closes.
    folderAfter = d.CurrentFolder();
    typedAfter = d.FileNameText();
    selectedAfter = dialog.FolderList()->ItemIndex();
    d.SelectFiles({"other.rtf"});
    d.Accept();
  }));
  // CurrentFolder gives the folder without its closing slash, while B has one.
  EXPECT_EQ(folderAfter + "/", B);
  EXPECT_EQ(typedAfter, "typed.rtf");
  EXPECT_EQ(selectedAfter, 0) << "the history entry of the folder shown is selected";
  ASSERT_EQ(dialog.Files.size(), 1u);
  EXPECT_EQ(dialog.Files[0], B + "other.rtf");
  EXPECT_EQ(RecentFileLists().DocPaths.Strings(0), B);
  // The preview is gone with the run.
  EXPECT_FALSE(dialog.PreviewPanel()->HasPreview());
  EXPECT_TRUE(dialog.PreviewPanel()->CurrentFile().empty());

  // A locked history does not gain the chosen file's folder; Cancel
  // changes nothing either.
  RecentFileLists().DocPaths.Locked = true;
  ASSERT_TRUE(Run(dialog, [&](TRunningFileDialog& d) {
    d.SetFolder(StartFolderOf(A));
    d.SelectFiles({"good.rtf"});
    d.Accept();
  }));
  // Accepting a file from A would have made a second entry; the lock keeps the count at 1.
  EXPECT_EQ(RecentFileLists().DocPaths.Count(), 1);
  // Unlocked again, so that it is the Cancel and not the lock that keeps the list as it is.
  RecentFileLists().DocPaths.Locked = false;
  EXPECT_FALSE(Run(dialog, [&](TRunningFileDialog& d) {
    d.SetFolder(StartFolderOf(A));
    d.Reject();
  }));
  EXPECT_EQ(RecentFileLists().DocPaths.Count(), 1);
}

TEST_F(ExFileDialogs, TheSelectedDocumentIsPreviewedAndTheFilterChoosesTheFormatItIsReadWith) {
  TExOpenDialog dialog(nullptr);
  dialog.Filter = "Rich Text Format (*.rtf)|*.rtf|Word 97-2003 (*.doc)|*.doc|All Files|*";
  // FilterIndex counts from 1, so 3 is "All Files", whose format is to be detected from the file
  // itself.
  dialog.FilterIndex = 3;
  int32_t darkGood = 0, formatAll = -1, formatDoc = -1;
  std::string areaText;
  // The step ends in Reject, so false is the expected result of the run.
  ASSERT_FALSE(Run(dialog, [&](TRunningFileDialog& d) {
    TFilePreviewPanel& panel = *dialog.PreviewPanel();
    d.SetFolder(StartFolderOf(A));
    d.SelectFiles({"good.rtf"});
    WaitForPreview(panel);
    EXPECT_TRUE(panel.HasPreview());
    EXPECT_EQ(panel.CurrentFile(), A + "good.rtf");
    EXPECT_TRUE(panel.PreviewButton()->Visible());
    // Measured within the step, because the preview is dropped when the run ends.
    darkGood = DarkPixels(panel.PreviewImage());
    formatAll = panel.ReadFormat();
    // Detected as what it is, not shown as its code.
    ASSERT_NE(panel.PreviewDoc(), nullptr);
    EXPECT_EQ(DocFiles(*panel.PreviewDoc()).Format, dfRtf);
    // The same file again keeps its preview without a new read.
    d.SelectFiles({"good.rtf"});
    // Checked without waiting in between, since a new read would still be pending at this point.
    EXPECT_FALSE(panel.Pending());
    // The properties page hides the full-preview button.
    panel.SetMode(pmProperties);
    WaitForPreview(panel);
    EXPECT_TRUE(panel.HasPreview());
    EXPECT_FALSE(panel.PreviewButton()->Visible());
    // "No preview" shows nothing.
    panel.SetMode(pmNone);
    WaitForPreview(panel);
    EXPECT_FALSE(panel.HasPreview());
    // Kept in a local, because the mode is changed back right after this and the text goes with
    // it.
    areaText = panel.AreaText();
    panel.SetMode(pmPageLayout);
    WaitForPreview(panel);
    EXPECT_TRUE(panel.HasPreview());
    // The second type reads the file as a Word document, which it is not.
    d.SelectType(2);
    // The format follows the chosen type at once, so it can be taken before the wait for the
    // failing read.
    formatDoc = panel.ReadFormat();
    WaitForPreview(panel);
    EXPECT_FALSE(panel.HasPreview());
    EXPECT_EQ(panel.AreaText(), "(None)");
    d.Reject();
  }));
  // A low floor that only tells a drawn page from a blank one; the real count depends on the fonts
  // present.
  EXPECT_GT(darkGood, 10) << "the page's text is drawn";
  EXPECT_EQ(formatAll, dfDetect);
  EXPECT_EQ(formatDoc, dfDoc) << "the second type is the second format";
  EXPECT_EQ(areaText, "(None)");
  EXPECT_EQ(GeneralOptions.ODlgData[0], pmPageLayout) << "the mode is kept in the settings byte";
}

TEST_F(ExFileDialogs, DamagedHugeAndDeviceFilesShowNoPreviewWithoutHoldingTheDialog) {
  const std::string damaged = A + "damaged.docx";
  // Only the ZIP signature is right and the 3000 bytes after it are no archive, so the damage
  // shows only on reading. With 3004 bytes the file stays under the budget of 4096 set below, so
  // it is not turned away for its size.
  WriteFileBytes(damaged, std::string("PK\x03\x04", 4) + std::string(3000, '\x7f'));
  const std::string huge = A + "huge.rtf";
  // 7 + 5000 + 1 = 5008 bytes, which is over the budget of 4096; the small limit avoids writing a
  // really large file.
  WriteFileBytes(huge, std::string("{\\rtf1 ") + std::string(5000, 'x') + "}");
  const std::string fifo = A + "pipe.rtf";
  // Opening a pipe for reading normally blocks until a writer comes, and none comes here, so the
  // panel must not wait on it.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  PreviewBudget().MaxBytes = 4096;
  TFilePreviewPanel panel(nullptr);
  int32_t format = dfDetect;
  // The lambda takes format by reference, so the value set before a ShowFile decides how that file
  // is read.
  panel.ReadFormat = [&] { return format; };

  struct TCase {
    std::string Path;
    int32_t Format;
    bool Reads;  // a read on the worker starts
  };
  // The damaged package is read as what its type says (detected, it
  // would read as plain text).
  const TCase cases[] = {{damaged, dfDocx, true},
                         {huge, dfDetect, false},
                         {fifo, dfDetect, false},
                         {A + "missing.rtf", dfDetect, false},
                         {A, dfDetect, false}};
  // One panel takes all the cases in turn, so anything left over from one file would show up with
  // the next.
  for (const TCase& c : cases) {
    format = c.Format;
    const auto start = std::chrono::steady_clock::now();
    panel.ShowFile(c.Path);
    // A hang guard only (a blocking read of the pipe or the huge file on
    // this thread): the deadline is far above any real run.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.Path;
    // Asked before any message is handled, so a read that was started still counts as pending. The
    // pipe, the folder, the missing and the oversized file are turned away without one.
    EXPECT_EQ(panel.Pending(), c.Reads) << c.Path;
    WaitForPreview(panel);
    EXPECT_FALSE(panel.HasPreview()) << c.Path;
    EXPECT_EQ(panel.AreaText(), "(None)") << c.Path;
  }
  // A good file after them is previewed.
  format = dfDetect;
  // The lowered budget still applies here; this file is far smaller than 4096 bytes.
  panel.ShowFile(A + "good.rtf");
  WaitForPreview(panel);
  EXPECT_TRUE(panel.HasPreview());
}

TEST_F(ExFileDialogs, AReadThatRunsOutOfTimeShowsNoPreviewAndItsLateResultIsDropped) {
  TFilePreviewPanel panel(nullptr);
  panel.ShowFile(A + "good.rtf");
  // No message is handled between ShowFile and the timer message, so the read counts as pending
  // even if the worker has already finished.
  ASSERT_TRUE(panel.Pending());
  // The deadline comes before the worker's answer is handled.
  SendMessage(panel.Handle(), WM_TIMER, 1);
  EXPECT_FALSE(panel.Pending());
  EXPECT_EQ(panel.AreaText(), "(None)");
  // The answer arrives later and changes nothing.
  for (int i = 0; i < 50; ++i) {
    // Pending is already false and cannot be waited for, so messages are handled for a fixed 50
    // rounds of 2 ms, at least 100 ms in all.
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(panel.HasPreview());
}

TEST_F(ExFileDialogs, TheSaveDialogSkipsTheProposalsPreviewAndReadsWithTheWrittenFormat) {
  TExSaveDialog dialog(nullptr);
  dialog.Filter = "Rich Text (*.rtf)|*.rtf|Plain text (*.txt)|*.txt";
  dialog.FileName = Utf8ToUtf16(A + "good.rtf");
  // Good for one selection notice only: the first one uses it up, and the last check finds it
  // cleared.
  dialog.SkipNextSelectionPreview = true;
  bool previewAtFirst = true, previewAtSecond = false;
  ASSERT_TRUE(Run(dialog, [&](TRunningFileDialog& d) {
    // The first selection notice is the proposal's own; the next previews.
    dialog.DoSelectionChange();
    // The read may or may not be over by now, so either state counts as a preview having been
    // started.
    previewAtFirst = dialog.PreviewPanel()->Pending() || dialog.PreviewPanel()->HasPreview();
    dialog.DoSelectionChange();
    previewAtSecond = dialog.PreviewPanel()->Pending() || dialog.PreviewPanel()->HasPreview();
    d.SelectFiles({"new name"});
    d.Accept();
  }));
  EXPECT_FALSE(previewAtFirst);
  EXPECT_TRUE(previewAtSecond);
  ASSERT_EQ(dialog.Files.size(), 1u);
  // The name was given without an extension, and the one of the Rich Text type is added.
  EXPECT_EQ(dialog.Files[0], A + "new name.rtf");
  EXPECT_FALSE(dialog.SkipNextSelectionPreview);
}

// Ends the script also when an ASSERT leaves the test, so that answers not used up do not reach a
// later test.
struct TShellScope {
  TShellScope() { TShellScript::Instance().Begin(); }
  ~TShellScope() { TShellScript::Instance().End(); }
};

TEST_F(ExFileDialogs, TheHistoryEditorAddsOnceRemovesAndOnlyOkReplacesListAndLock) {
  // A list of the test's own: the editor works on the list it is given, so the global history is
  // not involved.
  TFileList history(1);
  history.Add(A);
  history.Add(B);
  TShellScope shell;
  TModalDriver driver;
  driver.Then([&] {
    TEdtFldrHistoryLstForm* form = FindOpenForm<TEdtFldrHistoryLstForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->LstBx()->ItemIndex(), 0);
    // A folder already listed is selected, not added again.
    TShellScript::Instance().PushAnswer(true);
    // The answer and the folder are queued first, because AddBtnClick takes them when it asks for
    // a folder.
    TShellScript::Instance().PushFolder(StartFolderOf(B));
    form->AddBtnClick();
    EXPECT_EQ(form->LstBx()->Count(), 2);
    EXPECT_EQ(form->LstBx()->ItemIndex(), 1);
    // Removing the last item selects the new last one; removing the only
    // one disables "Remove".
    form->DelBtnClick();
    EXPECT_EQ(form->LstBx()->ItemIndex(), 0);
    EXPECT_TRUE(form->DelBtn()->Enabled());
    form->DelBtnClick();
    EXPECT_FALSE(form->DelBtn()->Enabled());
    form->LockChkBx()->SetChecked(true);
    // By now both folders are removed and the lock is set, but only in the form. After Cancel the
    // list must still have its two entries and be unlocked.
    SimulateClick(form->DlgButtons()->Button(dbkCancel), 3, 3);
  });
  EXPECT_FALSE(EditFolderHistory(history));
  EXPECT_EQ(history.Count(), 2);
  EXPECT_FALSE(history.Locked);

  const std::string added = Tmp.Path("added");
  driver.Then([&] {
    TEdtFldrHistoryLstForm* form = FindOpenForm<TEdtFldrHistoryLstForm>();
    ASSERT_NE(form, nullptr);
    TShellScript::Instance().PushAnswer(true);
    TShellScript::Instance().PushFolder(added);
    form->AddBtnClick();
    // The form starts again from the untouched list of two, so the new folder is row 2.
    EXPECT_EQ(form->LstBx()->ItemIndex(), 2);
    form->LockChkBx()->SetChecked(true);
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(EditFolderHistory(history));
  ASSERT_EQ(history.Count(), 3);
  // The folder was handed over without a closing slash and is stored with one, the form in which A
  // and B are listed too.
  EXPECT_EQ(history.Strings(2), added + "/");
  EXPECT_TRUE(history.Locked);
}

// Deletes the folder named by FavoritesFolder(), with everything in it, before and after each
// test, so every test starts with no favorites at all. That folder must therefore be one the test
// run may remove.
class Favorites : public ExFileDialogs {
 protected:
  void SetUp() override {
    ExFileDialogs::SetUp();
    Root = FavoritesFolder();
    std::filesystem::remove_all(Root);
    SavedSubfolder = GeneralOptions.FavSubfolder;
  }
  void TearDown() override {
    std::filesystem::remove_all(Root);
    ExFileDialogs::TearDown();
  }
  std::string Root;
  std::u16string SavedSubfolder;
};

TEST_F(Favorites, ThePickerIndentsSubfoldersAndFallsBackToTheFolderItself) {
  EXPECT_EQ(ListFavoritesSubfolders(), std::vector<std::string>{""}) << "a missing folder is the folder alone";
  // Creates Work on the way to Old, so both have to be listed.
  ASSERT_TRUE(CreateDirectoryPath(Root + "Work/Old"));
  ASSERT_TRUE(CreateDirectoryPath(Root + ".hidden"));
  // Names are relative to the Favorites folder, and the empty one is that folder itself. A
  // subfolder whose name starts with a dot is left out.
  EXPECT_EQ(ListFavoritesSubfolders(), (std::vector<std::string>{"", "Work", "Work/Old"}));
  // The remembered subfolder does not exist, so the picker has to open on row 0, the folder
  // itself.
  GeneralOptions.FavSubfolder = u"Deleted";
  TModalDriver driver;
  std::vector<std::string> shown;
  int selected = -2;
  driver.Then([&] {
    TAddToFavForm* form = FindOpenForm<TAddToFavForm>();
    ASSERT_NE(form, nullptr);
    for (int i = 0; i < form->LstBx()->Count(); ++i) shown.push_back(form->LstBx()->Items()[i]);
    selected = form->LstBx()->ItemIndex();
    form->LstBx()->SetItemIndex(2);
    SimulateClick(form->DlgButtons()->Button(dbkOK), 3, 3);
  });
  ASSERT_TRUE(ChooseFavoritesSubfolder());
  // Five spaces for each level, followed by the last part of the path only: Work/Old is on level 2
  // and gets ten spaces.
  EXPECT_EQ(shown, (std::vector<std::string>{"Favorites", "     Work", "          Old"}));
  EXPECT_EQ(selected, 0);
  // Row 2 is the third entry of the subfolder list, and the setting takes its whole relative path
  // instead of the indented text.
  EXPECT_EQ(GeneralOptions.FavSubfolder, u"Work/Old");
}

TEST_F(Favorites, AddingWritesNamedShortcutsAndRemoveObsoleteKeepsOnlyLiveOnesOnce) {
  // With no subfolders the documents go straight into the folder.
  TExOpenDialog* shownDialog = nullptr;
  (void)shownDialog;
  int changed = 0;
  // Scripted by hand and not through Run, because the file dialog is opened by the Organize form
  // and not by the test.
  TFileDialogScript::Instance().Begin();
  TFileDialogScript::Instance().Push([&](TRunningFileDialog& d) {
    d.SetFolder(StartFolderOf(A));
    WriteFileBytes(A + "second.rtf", kGoodRtf);
    d.SelectFiles({"good.rtf", "second.rtf"});
    d.Accept();
  });
  TModalDriver driver;
  bool removeEnabledAfter = true;
  driver.Then([&] {
    TOrgFavForm* form = FindOpenForm<TOrgFavForm>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->FldrEdt()->Caption() + "/", Root);
    // Opens the scripted file dialog while the form is modal; both shortcuts have been written
    // when it returns.
    form->AddBtnClick();
    // The whole file name is kept and .lnk is appended, so files that differ only in their
    // extension get different shortcuts.
    EXPECT_TRUE(std::filesystem::exists(Root + "good.rtf.lnk"));
    EXPECT_TRUE(std::filesystem::exists(Root + "second.rtf.lnk"));
    EXPECT_EQ(ResolveShortcut(Root + "good.rtf.lnk"), A + "good.rtf");
    // The second document goes; an empty subfolder is listed and goes too.
    std::filesystem::remove(A + "second.rtf");
    ASSERT_TRUE(CreateDirectoryPath(Root + "Empty"));
    // One click removes both the shortcut whose target is gone and the empty subfolder. The other
    // shortcut still leads to a file and stays, and with nothing obsolete left the button is
    // disabled.
    form->RmvBtnClick();
    removeEnabledAfter = form->RmvBtn()->Enabled();
    form->SetModalResult(mrOk);
  });
  ShowOrganizeFavorites([&] { ++changed; });
  TFileDialogScript::Instance().End();
  EXPECT_TRUE(std::filesystem::exists(Root + "good.rtf.lnk"));
  EXPECT_FALSE(std::filesystem::exists(Root + "second.rtf.lnk"));
  EXPECT_FALSE(std::filesystem::exists(Root + "Empty"));
  EXPECT_FALSE(removeEnabledAfter);
  // Two shortcuts were added and two entries removed, yet there are two calls: the callback is
  // made for each action, not for each item.
  EXPECT_EQ(changed, 2);
}

}  // namespace
