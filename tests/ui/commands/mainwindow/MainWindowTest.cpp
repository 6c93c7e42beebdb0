/*
 * Drives a real TMainForm through start-up, idle calls, timer steps, errors and shut-down, and
 * checks what it does to its documents. The fixture puts TFakeDocuments behind the open-documents
 * service, so opening, closing and saving become lines in a log whose order the tests compare.
 * Time comes from a manual clock and message boxes take scripted answers, so tests move both
 * forward by hand. Much of the state is program-wide (pending work, options, the termination and
 * session flags), so SetUp resets part of it and tests that change the rest put it back
 * themselves.
 */
#include "foundation/CommandIds.h"
#include "ui/commands/mainwindow/MainForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include <sys/stat.h>

#include "document/files/backup/BackupCopies.h"
#include "document/files/pipeline/SavePipeline.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocInfo.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/List.h"
#include "foundation/files/TempFiles.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/startup/Startup.h"
#include "foundation/startup/UserActivity.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/controls/Menus.h"
#include "platform/input/App.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Clipboard.h"
#include "platform/system/Signals.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/WindowImage.h"
#include "tests/support/ScopedSeam.h"
#include "tests/support/TestDocBuilder.h"
#include "tests/support/TestSupport.h"
#include "ui/commands/hotkeys/HotKeys.h"
#include "ui/commands/mainwindow/OpenDocuments.h"
#include "ui/commands/manager/CommandExecutors.h"
#include "ui/commands/mainwindow/PendingWork.h"
#include "ui/commands/mainwindow/ToolbarUi.h"
#include "ui/commands/manager/CommandHost.h"
#include "ui/commands/menus/MenuLoader.h"
#include "ui/commands/statusbar/StatusBar.h"

namespace {

// The open documents of a test: files that can be opened are the named
// documents; what opens, closes and is saved is logged.
class TFakeDocuments : public TOpenDocumentsService {
 public:
  std::vector<TDoc*> OpenDocuments() override { return Open; }
  // The attempt is logged before the lookup, so a path that cannot be opened still leaves an
  // "open" line. A document that is open already is returned again without a second entry in Open.
  TDoc* OpenPath(const std::string& path) override {
    Log.push_back("open " + path);
    auto it = Files.find(path);
    if (it == Files.end()) return nullptr;
    if (std::find(Open.begin(), Open.end(), it->second) == Open.end()) Open.push_back(it->second);
    return it->second;
  }
  // Takes the document out of Open but does not destroy it, so a test can still read its safe copy
  // state after the window closed it. Modified is not looked at; asking is the job of
  // QueryCloseDocument.
  bool CloseDocument(TDoc& doc, bool force) override {
    Log.push_back(std::string(force ? "force-close " : "close ") + DocFiles(doc).FilePath);
    std::erase(Open, &doc);
    return true;
  }
  // An unmodified document may close and leaves no log line. A modified one logs "ask"; a path
  // without an entry in CloseAnswers counts as allowed to close.
  bool QueryCloseDocument(TDoc& doc) override {
    if (!DocState(doc).Modified) return true;
    Log.push_back("ask " + DocFiles(doc).FilePath);
    // Don't Save and a save that worked let it close; Cancel and a failed
    // save keep it.
    const auto it = CloseAnswers.find(DocFiles(doc).FilePath);
    return it == CloseAnswers.end() || it->second;
  }
  void ActivateDocument(TDoc& doc) override { Log.push_back("activate " + DocFiles(doc).FilePath); }
  // Logs first and then throws or answers, so the suggested name can be checked for failed saves
  // too.
  bool SaveDocumentAs(TDoc& doc, const std::string& suggested) override {
    Log.push_back("save-as " + DocFiles(doc).FilePath + " -> " + suggested);
    if (SaveThrows) throw std::runtime_error("disk full");
    return SaveResult;
  }
  void ForgetVedovoRuda() override { Log.push_back("forget bank"); }

  std::map<std::string, TDoc*> Files;
  std::vector<TDoc*> Open;
  std::vector<std::string> Log;
  std::map<std::string, bool> CloseAnswers;
  bool SaveResult = true;
  bool SaveThrows = false;
};

// The program can print: the print command has an executor.
class TPrintExecutor : public TCommandExecutor {
 public:
  bool Handles(TCommandId id) const override { return id == cmdPrintDocument; }
  void Execute(TCommandId, const void*) override {}
};

// Members are built in the order they are declared and destroyed in reverse: Docs and Printing
// exist before DocsSeam takes the address of Docs, and Form, declared last, never outlives the
// documents it works on.
class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPendingWork();
    SetStartingUp(false);
    // The user was last active when this test's clock started, not at an
    // earlier test's time: background work waits on that stamp.
    NoteUserActivity();
    // Tests change these program-wide options without restoring them, so each test starts from the
    // defaults here.
    LoadSaveOptions = TLoadSaveOptions();
    Form = std::make_unique<TMainForm>();
    Application->MainForm = Form.get();
    DocFiles(A.Doc()).FilePath = "/d/a.rtf";
    DocFiles(B.Doc()).FilePath = "/d/b.rtf";
    Docs.Files = {{"/d/a.rtf", &A.Doc()}, {"/d/b.rtf", &B.Doc()}};
    RegisterCommandExecutor(&Printing);
  }
  // Form is destroyed while A, B and the fake service still exist, because those are members and
  // go after TearDown. The active document is cleared before A and B disappear, so no pointer to
  // them stays behind.
  void TearDown() override {
    UnregisterCommandExecutor(&Printing);
    Application->MainForm = nullptr;
    Form.reset();
    SetActiveDoc(nullptr);
    ClearPendingWork();
    // Safe copies kept for the next start would be taken over by the next
    // program (or test program) that starts with the same temporary folder.
    std::error_code ec;
    // The error code overload is used so that a copy that is already gone does not throw. Just A
    // and B are covered: a test that makes another document removes that copy itself.
    for (TTestDoc* doc : {&A, &B})
      if (!DocFiles(doc->Doc()).SafeCopyPath.empty()) std::filesystem::remove(DocFiles(doc->Doc()).SafeCopyPath, ec);
  }
  // A modified document whose changes are not in a safe copy yet.
  static void Change(TDoc& doc) {
    DocState(doc).Modified = 1;
    DocCore(doc).SetMode(mfChangedSinceSafeCopy, true);
  }

  TTempFolders Folders;
  TScopedManualClock Clock;
  TFakeDocuments Docs;
  TPrintExecutor Printing;
  // Routes the window's document calls to Docs; the window reads Docs.Open live, so tests may
  // replace the list after Form was created.
  TScopedSeam<TOpenDocumentsService> DocsSeam{SetOpenDocumentsService, GetOpenDocumentsService, &Docs};
  TTestDoc A{"Alpha beta gamma."};
  TTestDoc B{"Delta."};
  std::unique_ptr<TMainForm> Form;
};

}  // namespace

TEST_F(MainWindow, IsTheProgramsMainWindow) {
  EXPECT_EQ(GetMainForm(), Form.get());
  EXPECT_EQ(Form->Caption(), "Kestrane Word Processor");
  EXPECT_EQ(GetMainWindowService().GetMainForm(), Form.get());
  ASSERT_NE(Form->StatusBar(), nullptr);
  EXPECT_EQ(Form->StatusBar()->Align, TAlign::alBottom);
  EXPECT_TRUE(InstanceListenerActive());
  // The toolbars show their menus and warnings through the window.
  EXPECT_NE(MainToolbarUi(), nullptr);
  EXPECT_EQ(&ToolbarUiService(), MainToolbarUi());
  // The command rules see the window and its documents.
  Docs.Open = {&A.Doc(), &B.Doc()};
  Change(B.Doc());
  EXPECT_EQ(GetCommandHost().OpenDocumentCount(), 2);
  EXPECT_TRUE(GetCommandHost().SomeDocumentNeedsSaving());
  EXPECT_EQ(GetCommandHost().Count(TCommandCount::ViewStatusBar), 1);
  // Destroying the window in the middle of the test is fine for TearDown, whose own reset() then
  // finds an empty pointer.
  Form.reset();
  EXPECT_EQ(GetCommandHost().OpenDocumentCount(), 0);
  EXPECT_EQ(GetMainForm(), nullptr);
  EXPECT_EQ(GetMainWindowService().GetMainForm(), nullptr);
  EXPECT_FALSE(InstanceListenerActive());
  EXPECT_EQ(MainToolbarUi(), nullptr);
}

// A request is answered at once, but only open and print requests with an acceptable path enter
// the queue. Paths must be absolute, without a NUL, and at most 4095 bytes: "/" plus 4094
// characters passes, "/" plus 4095 does not. The NUL case passes its length of 8 explicitly, since
// the string would otherwise end at "/d/nul" and be a valid path.
TEST_F(MainWindow, RequestsOfOtherCopiesAreCheckedBeforeTheyAreQueued) {
  struct {
    uint32_t Code;
    std::string Path;
    int64_t Answer;
  } cases[] = {
      {irPing, "", 1},
      {irIsTestCopy, "", 0},
      {irIsMinimized, "", 0},
      {irOpenFile, "/d/a.rtf", 1},
      {irPrintFile, "/d/b.rtf", 1},
      {irOpenFile, "relative.rtf", 0},
      {irOpenFile, "", 0},
      {irOpenFile, std::string("/d/nul\0x", 8), 0},
      {irOpenFile, "/" + std::string(4095, 'x'), 0},
      {irOpenFile, "/" + std::string(4094, 'x'), 1},
      // Any name the system allows is carried.
      {irOpenFile, "/d/line\nbreak.rtf", 1},
      {irOpenFile, "/d/bad\xC3(.rtf", 1},
      {irOpenFile, "/d/\xC3\xA9t\xC3\xA9.rtf", 1},
      {7, "/d/a.rtf", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Form->HandleInstanceRequest(c.Code, c.Path), c.Answer) << c.Code << " " << c.Path;
  std::vector<TInstanceRequest> queued(Form->PendingRequests().begin(), Form->PendingRequests().end());
  // Six of the cases are queued: the two plain paths, the longest allowed one, and the three with
  // a line break, a broken UTF-8 sequence and accented letters. The ping is answered with 1 and
  // not queued.
  ASSERT_EQ(queued.size(), 6u);
  EXPECT_EQ(queued[0], (TInstanceRequest{irOpenFile, "/d/a.rtf"}));
  EXPECT_EQ(queued[1], (TInstanceRequest{irPrintFile, "/d/b.rtf"}));
  // While an error is being handled nothing is taken.
  SetHandlingException(true);
  EXPECT_EQ(Form->HandleInstanceRequest(irPing, ""), 0);
  EXPECT_EQ(Form->HandleInstanceRequest(irOpenFile, "/d/a.rtf"), 0);
  // The flag is program-wide; left on, it would make the window refuse requests in later tests as
  // well.
  SetHandlingException(false);
}

TEST_F(MainWindow, QueuedFilesOpenOnePerIdleCallInOrder) {
  // The paths are sent out of alphabetical order and with a missing file in the middle, so the log
  // proves both arrival order and that a failed open does not hold up the next one.
  for (const char* path : {"/d/b.rtf", "/d/missing.rtf", "/d/a.rtf"}) Form->HandleInstanceRequest(irOpenFile, path);
  // Nothing opens inside the request, nor while starting up.
  EXPECT_TRUE(Docs.Log.empty());
  SetStartingUp(true);
  Form->AppIdle();
  EXPECT_TRUE(Docs.Log.empty());
  Form->StartupDone();
  Form->AppIdle();
  EXPECT_EQ(Docs.Log, (std::vector<std::string>{"open /d/b.rtf"}));
  // Two requests are left for three calls: the last call finds the queue empty and must add
  // nothing to the log.
  Form->AppIdle();
  Form->AppIdle();
  Form->AppIdle();
  EXPECT_EQ(Docs.Log, (std::vector<std::string>{"open /d/b.rtf", "open /d/missing.rtf", "open /d/a.rtf"}));
  EXPECT_TRUE(Form->PendingRequests().empty());
  EXPECT_EQ(PendingWork(pwInstanceRequest), 0);
}

TEST_F(MainWindow, APrintRequestClosesOnlyWhatItOpened) {
  Docs.Open = {&A.Doc()};
  Form->HandleInstanceRequest(irPrintFile, "/d/a.rtf");        // open already: stays open
  Form->HandleInstanceRequest(irPrintFile, "/d/b.rtf");        // opened for printing: closed again
  Form->HandleInstanceRequest(irPrintFile, "/d/missing.rtf");  // cannot open: nothing closes
  // One idle call deals with a whole print request, from opening to closing, so three calls are
  // enough for three requests.
  for (int i = 0; i < 3; ++i) Form->AppIdle();
  EXPECT_EQ(Docs.Log,
            (std::vector<std::string>{"open /d/a.rtf", "open /d/b.rtf", "close /d/b.rtf", "open /d/missing.rtf"}));
  EXPECT_EQ(Docs.Open, (std::vector<TDoc*>{&A.Doc()}));
}

TEST_F(MainWindow, SafeCopiesWaitForIdlenessOrAMinute) {
  LoadSaveOptions.AutoSave = 1;
  Change(A.Doc());
  Docs.Open = {&A.Doc()};
  // The time stamp of the last pass tells whether a pass ran; comparing it with this starting
  // value is how the loop notices the first one.
  const uint32_t created = Form->LastSafeguardPass;
  // Busy user: the pass waits, but not for more than a minute after it
  // first had to wait.
  const uint32_t firstWait = Clock.Clock.Now + 1000;
  // Activity is noted before each step, so the user never looks idle. The 100000 ms limit ends the
  // loop if no pass comes, and the upper bound below then fails instead of the test hanging.
  while (Form->LastSafeguardPass == created && Clock.Clock.Now < created + 100000) {
    Clock.Clock.Advance(1000);
    NoteUserActivity();
    Form->TimerStep(mtMain);
  }
  // With steps of 1000 ms the two bounds leave one possible value, 61000: step 1 starts the wait,
  // step 61 is at exactly 60000 and still waits, step 62 makes the pass.
  EXPECT_GT(Clock.Clock.Now - firstWait, 60000u);
  EXPECT_LE(Clock.Clock.Now - firstWait, 61000u);
  EXPECT_TRUE(DocFiles(A.Doc()).SafeCopyExists);
  // Zero means that no pass is waiting; the next deferral has to start its own minute.
  EXPECT_EQ(Form->DeferredSafeguardStart, 0u);

  // An idle user gets the next pass one "AutoSave" interval later.
  const uint32_t last = Form->LastSafeguardPass;
  // No activity is noted from here on. AutoSave is 1 minute: after 30000 ms the pass is not due,
  // after 61000 ms it is. The stamp moves although A was not changed again.
  Clock.Clock.Advance(30000);
  Form->TimerStep(mtMain);
  EXPECT_EQ(Form->LastSafeguardPass, last);
  Clock.Clock.Advance(31000);
  Form->TimerStep(mtMain);
  EXPECT_EQ(Form->LastSafeguardPass, Clock.Clock.Now);
}

// Past 1 GiB allocated the main timer gives the pools and the paragraphs'
// screen widths back; at or below it, nothing.
TEST_F(MainWindow, TheMemoryCheckFreesPoolsAndScreenWidthsPastOneGiB) {
  Docs.Open = {&A.Doc()};
  // The reference stays valid across the memory checks, which drop the paragraph's width array and
  // not the paragraph itself.
  TPar& par = *DocCore(A.Doc()).GetPar(0);
  // Acquiring a line and releasing it again leaves at least one in the pool, so there is something
  // to free. The paragraph gets four widths and a non-zero key to show that both are cleared.
  const auto fill = [&] {
    ReleaseLine(AcquireLine());
    par.UseScreenWidths(4);
    par.ScreenWidthKey = 100;
  };
  fill();
  // 0x40000000 is exactly 1 GiB and must free nothing; the call below passes one more byte, which
  // is the smallest amount that does.
  Form->MemoryCheck(0x40000000u);
  EXPECT_GT(LinePoolCount(), 0);
  EXPECT_EQ(par.ScreenWidthCount(), 4);
  Form->MemoryCheck(0x40000001u);
  EXPECT_EQ(LinePoolCount(), 0);
  EXPECT_EQ(par.ScreenWidthData(), nullptr);
  EXPECT_EQ(par.ScreenWidthKey, 0);
  EXPECT_EQ(PooledListCount(), 0);
}

TEST_F(MainWindow, NoSafeCopiesWithoutAutoSave) {
  LoadSaveOptions.AutoSave = 0;
  Change(A.Doc());
  Docs.Open = {&A.Doc()};
  const uint32_t created = Form->LastSafeguardPass;
  // A full hour passes without activity, so neither a busy user nor a short interval can explain
  // the missing pass. Even the time stamp must stay as it was.
  Clock.Clock.Advance(3600000);
  Form->TimerStep(mtMain);
  EXPECT_EQ(Form->LastSafeguardPass, created);
  EXPECT_FALSE(DocFiles(A.Doc()).SafeCopyExists);
}

TEST_F(MainWindow, AFailedBackupIsReportedAndTriedAgainAnIntervalLater) {
  LoadSaveOptions.Flags |= lsBackups;
  LoadSaveOptions.BackupMinDiff = 0;  // one minute
  LoadSaveOptions.BackupFolder = Folders.Path("backups");
  Change(A.Doc());
  // The backup remembers the undo index it was made at. With 3 here and NoUndoIndex remembered,
  // the document counts as changed since its last backup.
  DocUndo(A.Doc()).UndoIndex = 3;
  Docs.Open = {&A.Doc()};
  // The writer fails.
  const TDocWriter rtf = FindDocWriter(dfRtf);
  RegisterDocWriter(dfRtf, [](TWriterContext&) { return srFailed; });
  Clock.Clock.Advance(10000);
  Form->TimerStep(mtMain);
  RegisterDocWriter(dfRtf, rtf);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("backup"), std::string::npos);
  EXPECT_EQ(PendingWork(pwBackupsRunning), 0) << "a failure must not stop the backups for good";
  // A failed attempt also stamps the time. Without that the next timer step would try again at
  // once and show the message over and over.
  EXPECT_EQ(DocFiles(A.Doc()).LastBackupTime, CurrentUnixTime());
  // Within the interval nothing is tried; after it the backup is made.
  Clock.Clock.Advance(30000);
  // 30000 ms after the failure is less than the one-minute interval: no second message, and no
  // undo index remembered. The next step is at 61000 ms and makes the backup.
  Form->TimerStep(mtMain);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(DocUndo(A.Doc()).BackupUndoIndex, NoUndoIndex);
  Clock.Clock.Advance(31000);
  Form->TimerStep(mtMain);
  EXPECT_EQ(DocUndo(A.Doc()).BackupUndoIndex, 3);
  EXPECT_EQ(DocFiles(A.Doc()).LastBackupTime, CurrentUnixTime());
  size_t backups = 0;
  // The folder is searched with its subfolders, and just regular files whose names end in a backup
  // date are counted, each adding 1.
  for (const auto& e : std::filesystem::recursive_directory_iterator(Folders.Path("backups")))
    backups += e.is_regular_file() && IsBackupDateSuffix(e.path().filename().string());
  EXPECT_EQ(backups, 1u);
  // Unchanged since the last backup: no new one, however long it waits.
  const int64_t made = DocFiles(A.Doc()).LastBackupTime;
  // Ten intervals pass, but the undo index is still the 3 of the last backup, so the stamp must
  // not move.
  Clock.Clock.Advance(600000);
  Form->TimerStep(mtMain);
  EXPECT_EQ(DocFiles(A.Doc()).LastBackupTime, made);
}

// No emergency scope has been entered here, so the error is tied to no document: one box with the
// bare text, and nothing is saved or closed.
TEST_F(MainWindow, AnErrorOutsideAChangeIsOnlyShown) {
  Docs.Open = {&A.Doc()};
  TMessageBoxScript::Instance().Push(idOK);
  Application->HandleException(std::make_exception_ptr(std::runtime_error("Dialog failed")));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "Dialog failed");
  EXPECT_TRUE(Docs.Log.empty());
  EXPECT_FALSE(Application->Terminated());
}

// Inside an emergency scope the error names the document and leads to its closing. The order is:
// recovery copy, error box, question about saving, then save and close. A save that fails or
// throws cancels the close, so the changes stay in the open document.
TEST_F(MainWindow, AnErrorInsideAChangeSavesFirstAndNeverLosesTheChanges) {
  struct {
    const char* What;
    int32_t Answer;
    bool SaveResult, SaveThrows;
    bool ClosedAfter;
  } cases[] = {
      {"No discards the changes", idNo, true, false, true},
      {"Yes and a save", idYes, true, false, true},
      {"Yes and a failed save keeps it open", idYes, false, false, false},
      {"Yes and a save that throws keeps it open", idYes, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Docs.Log.clear();
    Docs.Open = {&A.Doc()};
    Docs.SaveResult = c.SaveResult;
    Docs.SaveThrows = c.SaveThrows;
    Change(A.Doc());
    // Each case writes its recovery copy afresh (the last one's file goes).
    if (!DocFiles(A.Doc()).SafeCopyPath.empty()) std::filesystem::remove(DocFiles(A.Doc()).SafeCopyPath);
    DocFiles(A.Doc()).SafeCopyPath.clear();
    DocFiles(A.Doc()).SafeCopyExists = false;
    // Answers in the order the boxes appear: the error itself, the question about saving, and the
    // report of a failed save. The last one goes unused in the cases that close the document.
    TMessageBoxScript::Instance().Begin({idOK, c.Answer, idOK});
    Form->SetWindowState(TWindowState::wsNormal);
    // Entered twice to imitate nested changes. One error must leave both levels, which is why
    // GetEmergencyDoc() has to be null after it.
    DocState(A.Doc()).EnterEmergencyScope();
    DocState(A.Doc()).EnterEmergencyScope();
    Application->HandleException(std::make_exception_ptr(std::runtime_error("Out of range")));
    const auto& shown = TMessageBoxScript::Instance().Shown();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0].Text, "Out of range. Document \"/d/a.rtf\" will be closed.");
    EXPECT_NE(shown[1].Text.find("\"/d/a.rtf\" was modified"), std::string::npos);
    // The recovery copy was written before anything was asked or closed.
    EXPECT_TRUE(DocFiles(A.Doc()).SafeCopyExists);
    const bool closed = std::find(Docs.Open.begin(), Docs.Open.end(), &A.Doc()) == Docs.Open.end();
    EXPECT_EQ(closed, c.ClosedAfter);
    // The name suggested keeps the folder and puts a prefix before the file name: "/d/a.rtf"
    // becomes "/d/Emergency saving a.rtf". Being first in the log, the save came before any
    // closing.
    if (c.Answer == idYes) {
      EXPECT_EQ(Docs.Log.front(), "save-as /d/a.rtf -> /d/Emergency saving a.rtf");
    }
    if (!c.ClosedAfter) {
      EXPECT_EQ(shown.size(), 3u) << "the failed save is reported";
    }
    // The window is back and the next error starts afresh.
    EXPECT_EQ(GetEmergencyDoc(), nullptr);
    EXPECT_FALSE(HandlingException());
    EXPECT_EQ(Form->WindowState(), TWindowState::wsNormal);
    EXPECT_FALSE(Application->Terminated());
  }
}

TEST_F(MainWindow, TheEndOfASessionClosesModifiedDocumentsOnlyAfterTheirRecoveryCopy) {
  Change(A.Doc());
  Docs.Open = {&A.Doc(), &B.Doc()};
  PendingWork(pwSettingsSaved) = 1;  // the settings are not written again
  Form->EndSession();
  EXPECT_TRUE(DocFiles(A.Doc()).SafeCopyExists);
  // Documents are closed from the last opened to the first, unmodified ones included, and nobody
  // is asked.
  EXPECT_EQ(Docs.Log, (std::vector<std::string>{"force-close /d/b.rtf", "force-close /d/a.rtf"}));
  EXPECT_TRUE(SessionEnded());
  SetSessionEnded(false);
}

TEST_F(MainWindow, WordCountsAndTheWritingTargetAreKeptAtIdleTime) {
  SetActiveDoc(&A.Doc());
  TDoc& doc = A.Doc();
  // The text "Alpha beta gamma." has three words. Counted from a base of 0 towards 4 the progress
  // is 3; once the amount is lowered to 3 the same count reaches the target and the progress
  // becomes kTargetReached.
  DocInfo(doc).WritingTargetAmount = 4;
  DocInfo(doc).WritingTargetBase = 0;
  DocInfo(doc).WritingTargetUnit = 2;
  Form->AppIdle();
  EXPECT_EQ(DocInfo(doc).CountedWords, 3);
  EXPECT_EQ(DocInfo(doc).WritingTargetProgress, 3);
  // The status bar shows the progress once the refresh ran.
  Form->UpdateUi();
  DocInfo(doc).WritingTargetAmount = 3;
  // The text has not changed since the last count, so the stamp is made invalid to force a new one
  // that sees the lower target.
  DocInfo(doc).CountedStamp = -1;
  Clock.Clock.Advance(100);
  Form->AppIdle();
  EXPECT_EQ(DocInfo(doc).WritingTargetProgress, kTargetReached);
  Form->UpdateUi();
  // The idle call writes to the document's info; the status bar takes the value over in UpdateUi,
  // so it is read after that call.
  EXPECT_EQ(Form->StatusBar()->Facts().TargetProgress, kTargetReached);
}

TEST_F(MainWindow, RefreshRunsOnceForManyMarksAndNeverInsideItself) {
  for (int i = 0; i < 1000; ++i) MarkUiDirty();
  Form->AppIdle();
  EXPECT_EQ(PendingWork(pwUiDirty), 0);
  // Set by hand to stand for a refresh that is under way. The inner call must leave the mark in
  // place, so that the request is not lost but waits for a later refresh.
  PendingWork(pwUiRunning) = 1;
  MarkUiDirty();
  UpdateUiNow();
  EXPECT_EQ(PendingWork(pwUiDirty), 1) << "a refresh inside a refresh returns at once";
  PendingWork(pwUiRunning) = 0;
}

TEST_F(MainWindow, DroppedFilesOpenEachOfThem) {
  TDataObject files;
  files.SetFiles({"/d/b.rtf", "/d/a.rtf"});
  // The effect goes in as what the source allows and comes out as what the window accepts: of copy
  // and move just copy remains, and for data without files nothing does.
  uint32_t effect = deCopy | deMove;
  Form->DragOver(files, 0, TPoint{5, 5}, effect);
  EXPECT_EQ(effect, deCopy);
  // Unlike requests from other copies, dropped files are opened within the call itself, without
  // waiting for idle time.
  Form->DragDrop(files, 0, TPoint{5, 5}, effect);
  EXPECT_EQ(Docs.Log, (std::vector<std::string>{"open /d/b.rtf", "open /d/a.rtf"}));
  TDataObject text;
  text.SetText(u"not a file");
  effect = deCopy;
  Form->DragOver(text, 0, TPoint{5, 5}, effect);
  EXPECT_EQ(effect, deNone);
}

// The window as a new user sees it; the picture is written where
// KST_SCREENSHOT_DIR says (to look at it), else into the test's folder.
TEST_F(MainWindow, ShowsItsStatusBarAlongTheBottom) {
  SetActiveDoc(&A.Doc());
  Change(A.Doc());
  Form->SetBounds(0, 0, 720, 360);
  Form->Show();
  Form->UpdateUi();
  Application->ProcessMessages();
  TBitmap image(1, 1);
  GrabWindowImage(*Form, image);
  ASSERT_EQ(image.Width(), Form->ClientWidth());
  TStatusBar& bar = *Form->StatusBar();
  // The bar must end exactly at the bottom of the client area and fill its width, whatever its own
  // height is.
  EXPECT_EQ(bar.Top() + bar.Height(), Form->ClientHeight());
  EXPECT_EQ(bar.Width(), Form->ClientWidth());
  // The "Modified" field is drawn in the warning colour.
  const TRect modified = bar.GetFieldRect(sbModified);
  bool red = false;
  // The field's rectangle is relative to the bar, so the bar's top is added to reach window
  // coordinates. One matching pixel is enough and ends both loops. All three channels are tested
  // because white also has a high red value: (255, 255, 255) fails on green and blue.
  for (int32_t y = bar.Top() + modified.Top; y < bar.Top() + modified.Bottom && !red; ++y)
    for (int32_t x = modified.Left; x < modified.Right && !red; ++x) {
      const TColor c = image.Pixel(x, y);
      red = GetRValue(c) > 200 && GetGValue(c) < 80 && GetBValue(c) < 80;
    }
  EXPECT_TRUE(red);
  const char* dir = std::getenv("KST_SCREENSHOT_DIR");
  EXPECT_TRUE(SaveWindowImage(*Form, (dir ? std::string(dir) + "/" : Folders.Root()) + "MainWindow.png"));
  Form->Hide();
}

TEST_F(MainWindow, EveryMenuOfTheMenuBarOpensWithItems) {
  // As the program starts: the hot keys, the main window, then its menus.
  LoadHotKeyTable();
  RegisterMenuParts();
  ASSERT_TRUE(ProgramHooks().CreateMenus);
  ProgramHooks().CreateMenus();
  const TMainWindowMenus& menus = MainWindowMenus();
  ASSERT_NE(menus.Main, nullptr);
  EXPECT_EQ(menus.Main->Form(), Form.get());
  SetActiveDoc(&A.Doc());
  Docs.Open = {&A.Doc()};
  Form->SetBounds(0, 0, 720, 360);
  Form->Show();
  Form->UpdateUi();
  Application->ProcessMessages();
  // An opened menu shows at least one item that is not a separator.
  auto showsItems = [](TMenuItem* item) {
    // Looks at the state of the native menu, not at the item's own properties, so an item that
    // never reached the native menu does not count.
    for (int i = 0; i < item->Count(); ++i) {
      const TNativeMenuState state = NativeMenuItemState(item->Items(i));
      if (state.Exists && state.Visible && !state.Separator) return true;
    }
    return false;
  };
  TMenuItem* bar = menus.Main->Items();
  ASSERT_GT(bar->Count(), 5);
  for (int i = 0; i < bar->Count(); ++i) {
    TMenuItem* top = bar->Items(i);
    // Hidden top-level menus cannot be opened by the user and are skipped, as are hidden submenus
    // and plain items below. Two levels are checked, the bar's menus and their direct submenus.
    if (!top->Visible()) continue;
    SCOPED_TRACE(top->Caption());
    // The opening comes before the check, so that items are judged in the state that opening
    // leaves them in.
    EXPECT_NO_THROW(SimulateSubmenuOpen(top));
    EXPECT_TRUE(showsItems(top));
    for (int j = 0; j < top->Count(); ++j) {
      TMenuItem* sub = top->Items(j);
      if (sub->Count() == 0 || !sub->Visible()) continue;
      SCOPED_TRACE(sub->Caption());
      EXPECT_NO_THROW(SimulateSubmenuOpen(sub));
      EXPECT_TRUE(showsItems(sub));
    }
  }
  Form->Hide();
  FreeHotKeyManager();
}

namespace {
// A plain function cannot capture anything from the test, so the runs are collected here; the test
// clears the list before each case.
std::vector<int32_t> g_wizardRuns;
void RecordWizard(int32_t startedFrom) { g_wizardRuns.push_back(startedFrom); }
}  // namespace

// The offer needs a registered wizard and either a run count of 0 or flag 4. With run count 7 and
// flags 1 | 4 = 5 it is made and flag 4 is cleared; without a wizard the 5 stays as it is, so the
// offer is not used up. Yes runs the wizard, No shows a second box.
TEST_F(MainWindow, QuickPersonalizationIsOfferedOnceOnTheFirstRun) {
  const TGeneralOptions saved = GeneralOptions;
  // Kept to prove that captions changed for the offer's boxes are back afterwards; other message
  // boxes use the same two texts.
  const std::string yes = Txt(txtBtnYes), no = Txt(txtBtnNo);
  struct TCase {
    const char* What;
    int32_t RunCount;
    uint32_t Flags;
    bool Registered;
    std::deque<int32_t> Answers;
    size_t Boxes;
    std::vector<int32_t> Runs;
  } cases[] = {
      {"first run, yes starts the wizard", 0, 1, true, {idYes}, 1, {1}},
      {"first run, no points to the menus", 0, 1, true, {idNo, idOK}, 2, {}},
      {"asked for again by the flag", 7, 1 | 4, true, {idYes}, 1, {1}},
      {"a later run asks nothing", 7, 1, true, {}, 0, {}},
      {"no wizard, no offer", 0, 1 | 4, false, {}, 0, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    GeneralOptions.RunCount = c.RunCount;
    GeneralOptions.Flags = c.Flags;
    g_wizardRuns.clear();
    SetQuickPersonalization(c.Registered ? RecordWizard : nullptr);
    TMessageBoxScript::Instance().Begin(c.Answers);
    Form->StartupDone();
    // Copied before End(), so the checks below do not depend on what becomes of the script's own
    // list.
    const std::vector<TShownMessage> shown = TMessageBoxScript::Instance().Shown();
    TMessageBoxScript::Instance().End();
    ASSERT_EQ(shown.size(), c.Boxes);
    EXPECT_EQ(g_wizardRuns, c.Runs);
    if (c.Boxes > 0) {
      // rfind with position 0 can match just at the start, so this tests that the text begins with
      // the sentence.
      EXPECT_EQ(shown[0].Text.rfind("Thanks for installing Kestrane Word Processor.", 0), 0u);
      EXPECT_EQ(GeneralOptions.Flags & 4, 0u) << "the offer is made once";
    } else {
      EXPECT_EQ(GeneralOptions.Flags, c.Flags);
    }
    if (c.Boxes > 1) {
      EXPECT_NE(shown[1].Text.find("\"View\" and \"Tools\""), std::string::npos);
    }
    // The buttons have their own captions and width again.
    EXPECT_EQ(Txt(txtBtnYes), yes);
    EXPECT_EQ(Txt(txtBtnNo), no);
    EXPECT_EQ(MessageBoxWideButtons, 0);
  }
  SetQuickPersonalization(nullptr);
  GeneralOptions = saved;
}

TEST_F(MainWindow, APrintRequestIsRefusedWhileThisCopyCannotPrint) {
  // With the fixture's executor gone nothing here handles the print command. The window looks this
  // up at each request, so registering it again makes the same request acceptable at once.
  UnregisterCommandExecutor(&Printing);
  // Refused outright (the sender reports it), never queued and dropped.
  EXPECT_EQ(Form->HandleInstanceRequest(irPrintFile, "/d/b.rtf"), kRequestRefused);
  EXPECT_TRUE(Form->PendingRequests().empty());
  EXPECT_EQ(Form->HandleInstanceRequest(irOpenFile, "/d/b.rtf"), 1);
  RegisterCommandExecutor(&Printing);
  EXPECT_EQ(Form->HandleInstanceRequest(irPrintFile, "/d/b.rtf"), 1);
  // One open and one print request; the refused one has left no trace.
  EXPECT_EQ(Form->PendingRequests().size(), 2u);
}

// Questions are put in the order the documents were opened and stop at the first refusal. If all
// agree, the program is marked as terminating, but Docs.Open still holds both documents.
TEST_F(MainWindow, ClosingAsksAboutEveryModifiedDocumentAndAnyRefusalKeepsAllOpen) {
  struct {
    const char* What;
    bool AnswerA, AnswerB;
    bool Closes;
    std::vector<std::string> Log;
  } cases[] = {
      {"both may close", true, true, true, {"ask /d/a.rtf", "ask /d/b.rtf"}},
      {"Cancel on the second keeps both", true, false, false, {"ask /d/a.rtf", "ask /d/b.rtf"}},
      {"Cancel on the first asks no more", false, true, false, {"ask /d/a.rtf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    Docs.Log.clear();
    Docs.Open = {&A.Doc(), &B.Doc()};
    Change(A.Doc());
    Change(B.Doc());
    Docs.CloseAnswers = {{"/d/a.rtf", c.AnswerA}, {"/d/b.rtf", c.AnswerB}};
    Form->CloseMainWindow();
    EXPECT_EQ(Docs.Log, c.Log);
    EXPECT_EQ(Application->Terminated(), c.Closes);
    EXPECT_EQ(Form->Closing(), c.Closes);
    // Nothing is closed by the question itself: the shut-down closes them.
    EXPECT_EQ(Docs.Open.size(), 2u);
    // Termination is program-wide and would carry over into the next case, where a refusal is
    // expected to leave it unset.
    Application->CancelTerminate();
  }
  // Unmodified documents are not asked about.
  Docs.Log.clear();
  DocState(A.Doc()).Modified = 0;
  DocState(B.Doc()).Modified = 0;
  EXPECT_TRUE(Form->CloseQuery());
  EXPECT_TRUE(Docs.Log.empty());
}

TEST_F(MainWindow, ATerminationRequestKeepsTheChangesInSafeCopiesThatOutliveTheDocuments) {
  PendingWork(pwSettingsSaved) = 1;  // the settings are not written again
  SetTerminationHandler([this] { Form->TerminationRequested(); });
  // The handler captures this test's window. The guard removes it on any way out, including a
  // failed ASSERT that returns early, so it is never called after the window is gone.
  struct TReset {
    ~TReset() { SetTerminationHandler(nullptr); }
  } reset;
  // Held by pointer so that the document can be destroyed inside the test, which the fixture's A
  // and B cannot be.
  auto doc = std::make_unique<TTestDoc>("Typed but never saved.");
  DocFiles(doc->Doc()).FilePath = "/d/c.rtf";
  Change(doc->Doc());
  Docs.Open = {&A.Doc(), &doc->Doc()};
  // No question is asked: a script without answers would count one.
  TMessageBoxScript::Instance().Begin({});
  // The handler has run by the time this returns, so the results are checked without an idle call.
  // A is unmodified and is closed as well, last opened first.
  RequestTermination();
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 0u);
  TMessageBoxScript::Instance().End();
  EXPECT_TRUE(Application->Terminated());
  EXPECT_EQ(Docs.Log, (std::vector<std::string>{"force-close /d/c.rtf", "force-close /d/a.rtf"}));
  ASSERT_TRUE(DocFiles(doc->Doc()).SafeCopyExists);
  // The path is taken now because it belongs to the document that is about to be destroyed. The
  // forced close has already removed that document from Docs.Open, so no dangling pointer remains
  // there.
  const std::string copy = DocFiles(doc->Doc()).SafeCopyPath;
  // The document goes; its copy stays for the next start.
  doc.reset();
  EXPECT_TRUE(std::filesystem::exists(copy));
  // TearDown looks after the copies of A and B alone, so this one is removed here.
  std::filesystem::remove(copy);
  Application->CancelTerminate();
  SetSessionEnded(false);
}
