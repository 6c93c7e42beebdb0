/*
 * Runs the whole program inside the test process and checks the order of its start, shut-down and
 * exit work. The fixture fills the tables of start-up routines, finalisers and hooks with small
 * functions that append their names to one shared log, which the tests then compare with an
 * expected list. A run ends because the hot-key hook posts a message to a target that terminates
 * the application. Tables, hooks, switches and the application object outlive a run, so the
 * tear-down resets them, and a test that runs the program twice clears the log and the terminate
 * flag itself. Two groups without the fixture check the scaling of desktop metrics and the
 * registration of form classes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "foundation/forms/BasicMainWindow.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/Processes.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/startup/ProcessSetup.h"
#include "foundation/seams/SoundService.h"
#include "foundation/startup/Startup.h"
#include "foundation/files/TempFiles.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/input/App.h"
#include "platform/system/DesktopMetrics.h"
#include "platform/controls/FormReader.h"
#include "platform/system/InterProcess.h"
#include "platform/system/Shell.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FakeRunningCopy.h"
#include "tests/support/FolderFixture.h"

namespace startuptest {

namespace fs = std::filesystem;

namespace {

using TLog = std::vector<std::string>;

// Indexed by the number of the start-up routine, so the order here is also the order expected in
// the log. A name too few would leave a null pointer at the end, from which SetUp would build a
// string.
const char* const kRoutineNames[srStartupRoutineCount] = {
    "InitProcess", "Compression", "DocxKeywords", "DownloadSupport", "RunTime", "Themes", "ListPool",
    "Notifications", "Graphics", "Direct2D", "Controls", "Menus", "SettingsObjects", "FormClasses",
    "ToolbarImages", "Spellcheck", "Thesaurus", "DocumentModule", "CommandTable", "CharClasses", "FindReplace",
    "HotKeys", "Xml", "RtfKeywords", "WordDocProperties"};
// Listed by finaliser number. They are expected to run from the last to the first, so "~Ole" is
// logged first and "~DocumentModule" ends the log.
const char* const kFinaliserNames[fnFinaliserCount] = {
    "~DocumentModule", "~Spellcheck", "~PopupList", "~OptionsHolder", "~ToolbarImages", "~Application",
    "~Graphics", "~RunTime", "~Themes", "~LanguagePack", "~Ole"};

// Sound events and the suppression of sounds, into the log.
class TRecordingSounds : public TSoundService {
 public:
  explicit TRecordingSounds(TLog& log) : Log(log) {}
  // The number goes into the log in decimal, so event 200 becomes the entry "sound 200" that the
  // tests look for.
  void FireSoundEvent(uint32_t id) override { Log.push_back("sound " + std::to_string(id)); }
  void SuspendSounds() override { Log.push_back("sounds off"); }
  void ResumeSounds() override { Log.push_back("sounds on"); }
  // A reference to the fixture's log, which puts sounds and hooks into one sequence. The log has
  // to outlive this object.
  TLog& Log;
};

// Ends the message loop when it gets a message, so that the messages
// posted before it are handled first.
class TLoopEnder : public TMessageTarget {
 public:
  void WndProc(TMessage& m) override {
    // Other messages are ignored, so only the one posted on purpose can end a run.
    if (m.Msg == WM_USER) Application->Terminate();
  }
};

// Every routine, finaliser and hook of the later layers writes its name to
// the log; the program runs in this test process.
struct Startup : TFolderFixture {
  // Declared before Sounds, which keeps a reference to it: members are built in this order and
  // destroyed in the opposite one.
  TLog Log;
  TRecordingSounds Sounds{Log};
  TLoopEnder Ender;
  // Set by the CreateMainForm hook and null again after FreeMainForm. Tests can use the window
  // only while the program runs, in practice from DuringStartupDocuments.
  TForm* Main = nullptr;
  // This and the next field are snapshots taken inside the OpenStartupDocuments hook, because by
  // the time Run returns the window is freed and the start-up state is over.
  bool VisibleAtStartupDocuments = false;
  bool StartingUpAtStartupDocuments = false;

  void SetUp() override {
    // The base comes first here and last in TearDown, so the steps between them work while its
    // folders are in place.
    TFolderFixture::SetUp();
    SetSoundService(&Sounds);
    for (int32_t i = 0; i < srStartupRoutineCount; ++i) {
      const std::string name = kRoutineNames[i];
      // Stays empty for routines that are only logged. Calling an empty std::function throws,
      // hence the test before the call below.
      TProgramStep work;
      // These two routines do their real work after being logged; the others are replaced by their
      // name alone.
      if (i == srInitProcess) work = InitProcess;
      if (i == srFormClasses) work = RegisterFormClasses;
      // Name and work are captured by value, since the function is called long after this round of
      // the loop has ended.
      SetStartupRoutine(i, [this, name, work] {
        Log.push_back(name);
        if (work) work();
      });
    }
    for (int32_t i = 0; i < fnFinaliserCount; ++i) {
      const std::string name = kFinaliserNames[i];
      SetFinaliser(i, [this, name] { Log.push_back(name); });
    }
    TProgramHooks& h = ProgramHooks();
    // Makes a hook that does nothing but log. It keeps the bare pointer, which is fine for string
    // literals because they live as long as the program.
    auto rec = [this](const char* name) { return [this, name] { Log.push_back(name); }; };
    h.CreateSoundManager = rec("CreateSoundManager");
    h.CreateClipboardManager = rec("CreateClipboardManager");
    h.CreateInlinePreviewCache = rec("CreateInlinePreviewCache");
    h.CreateAutocorrectManager = rec("CreateAutocorrectManager");
    h.SyncInstalledPublicFiles = rec("SyncInstalledPublicFiles");
    h.ReadHotKeyOverrides = rec("ReadHotKeyOverrides");
    h.CreateServiceBitmap = rec("CreateServiceBitmap");
    h.CreateFontManager = rec("CreateFontManager");
    h.CreateColorManager = rec("CreateColorManager");
    h.CreateStyleAndTabManagers = rec("CreateStyleAndTabManagers");
    h.LoadSharedGlyphs = rec("LoadSharedGlyphs");
    h.CreateToolbarManager = rec("CreateToolbarManager");
    h.CreateMainForm = [this] {
      Log.push_back("CreateMainForm");
      // A real main window, as the tests look at its visibility, its state and the requests it
      // receives.
      Main = new TBasicMainWindow();
      return Main;
    };
    h.CreateMenus = rec("CreateMenus");
    h.CreateToolbarMenus = rec("CreateToolbarMenus");
    h.CreateFindReplaceForm = rec("CreateFindReplaceForm");
    h.CreateDocDispatcher = rec("CreateDocDispatcher");
    h.PrepareToolbarGlyphs = rec("PrepareToolbarGlyphs");
    h.FindSafeCopies = [this] {
      Log.push_back("FindSafeCopies");
      // Read when the hook is called, so a test can change SafeCopies after SetUp or between two
      // runs.
      return SafeCopies;
    };
    h.HasDocumentsToReload = [this] {
      Log.push_back("HasDocumentsToReload");
      return false;
    };
    h.UpdateUiNow = rec("UpdateUiNow");
    h.RepaintToolBand = rec("RepaintToolBand");
    h.RunFullScreen = rec("RunFullScreen");
    h.OpenStartupDocuments = [this] {
      Log.push_back("OpenStartupDocuments");
      VisibleAtStartupDocuments = Main && Main->Visible();
      StartingUpAtStartupDocuments = StartingUp();
      // Runs after the snapshots, at a point where the main window exists and the message loop has
      // not yet been ended.
      if (DuringStartupDocuments) DuringStartupDocuments();
    };
    h.RegisterAppHotKeys = [this] {
      Log.push_back("RegisterAppHotKeys");
      // This is what ends an ordinary run: the message waits in the queue until the loop delivers
      // it to Ender. A test that replaces this hook has to post the message itself, or the loop
      // would go on waiting.
      PostMessage(Ender.Handle(), WM_USER);
    };
    h.UnregisterAppHotKeys = rec("UnregisterAppHotKeys");
    h.ReadUpdateList = rec("ReadUpdateList");
    h.FreeDocDispatcher = rec("FreeDocDispatcher");
    h.FreeInsertSymbolWindow = rec("FreeInsertSymbolWindow");
    h.FreeInlinePreviewCache = rec("FreeInlinePreviewCache");
    h.FreeClipboardManager = rec("FreeClipboardManager");
    h.FreeMainForm = [this](TForm* form) {
      Log.push_back("FreeMainForm");
      // The program must give back the very window that CreateMainForm returned. The hook owns the
      // deletion, and clearing Main keeps later checks from touching a freed form.
      EXPECT_EQ(form, Main);
      delete form;
      Main = nullptr;
    };
    h.FreeToolbarManager = rec("FreeToolbarManager");
    h.FreeSharedGlyphBitmaps = rec("FreeSharedGlyphBitmaps");
    h.FreeServiceBitmap = rec("FreeServiceBitmap");
    h.FreeThemeObjects = rec("FreeThemeObjects");
    h.FreeDocPaintScratch = rec("FreeDocPaintScratch");
    h.FreeFontManager = rec("FreeFontManager");
    h.FreeSharedGlyphStrip = rec("FreeSharedGlyphStrip");
    h.FreeSoundManager = rec("FreeSoundManager");
    h.FreeFormatPalette = rec("FreeFormatPalette");
    h.CleanOldBackups = rec("CleanOldBackups");
  }

  void TearDown() override {
    // The hooks and table entries hold a pointer to this fixture, so they have to go before the
    // object is destroyed.
    ResetProgramHooks();
    ResetStartupTables();
    SetSoundService(nullptr);
    SetProgramDriveState(false, false);
    SetSessionEnded(false);
    ClearPendingProgram();
    // A line with nothing but the program name replaces the command line of the last run.
    ParseCommandLine({"kdr"});
    SettingsSwitches() = TSettingsSwitches();
    CloseSettingsStorage();
    InitSettingsObjects();
    // The uninstall run leaves its own title on the application object, which all tests in this
    // process share.
    Application->Title = "";
    // Takes back the Terminate call of Ender, which would otherwise still be in force when the
    // next test enters the loop.
    Application->CancelTerminate();
    TFolderFixture::TearDown();
  }

  int Run(std::vector<std::string> args) {
    // The program's own name comes first, as in argv, so tests list only what follows it.
    args.insert(args.begin(), "kdr");
    return RunProgram(args);
  }

  // The log entries from one name up to another (both included).
  TLog Between(const std::string& first, const std::string& last) {
    // Takes the first entry with the first name, then the nearest entry with the last name from
    // there on. If either is absent the result is empty, which cannot equal the non-empty lists
    // the tests expect.
    auto a = std::find(Log.begin(), Log.end(), first);
    auto b = std::find(a, Log.end(), last);
    return b == Log.end() ? TLog() : TLog(a, b + 1);
  }
  bool Logged(const std::string& name) { return std::find(Log.begin(), Log.end(), name) != Log.end(); }

  // The answer of the FindSafeCopies hook.
  bool SafeCopies = false;
  // Optional extra step of a test, empty unless the test sets it. It stays set for further runs
  // within the same test.
  std::function<void()> DuringStartupDocuments;
};

TLog Routines() { return TLog(std::begin(kRoutineNames), std::end(kRoutineNames)); }
TLog FinalisersInReverse() { return TLog(std::rbegin(kFinaliserNames), std::rend(kFinaliserNames)); }

TEST_F(Startup, RunsEveryStepInOrder) {
  EXPECT_EQ(Run({}), 0);
  // The whole log is compared, so an additional, missing or misplaced step fails the test.
  // RepaintToolBand and RunFullScreen are absent from the list although their hooks are set: a
  // plain start does not call them.
  TLog expected = Routines();
  for (const char* s :
       {"CreateSoundManager", "CreateClipboardManager", "CreateInlinePreviewCache", "CreateAutocorrectManager",
        "SyncInstalledPublicFiles", "ReadHotKeyOverrides", "sound 200", "CreateServiceBitmap", "CreateFontManager",
        "CreateColorManager", "CreateStyleAndTabManagers", "LoadSharedGlyphs",
        "CreateToolbarManager", "CreateMainForm", "CreateMenus", "CreateToolbarMenus", "CreateFindReplaceForm",
        "CreateDocDispatcher", "PrepareToolbarGlyphs", "FindSafeCopies", "HasDocumentsToReload",
        "OpenStartupDocuments", "UpdateUiNow", "RegisterAppHotKeys", "UnregisterAppHotKeys", "ReadUpdateList",
        "FreeDocDispatcher", "FreeInsertSymbolWindow", "FreeInlinePreviewCache", "FreeClipboardManager",
        "FreeMainForm", "FreeToolbarManager", "FreeSharedGlyphBitmaps", "FreeServiceBitmap", "FreeThemeObjects",
        "FreeDocPaintScratch", "FreeFontManager", "FreeSharedGlyphStrip", "sound 220", "FreeSoundManager",
        "FreeFormatPalette", "CleanOldBackups"})
    expected.push_back(s);
  for (const std::string& f : FinalisersInReverse()) expected.push_back(f);
  EXPECT_EQ(Log, expected);
  // Without files, safe copies or documents to reopen the window appears
  // only after the start-up documents; the start-up state lasts until the
  // main window handled the start-up-done message.
  EXPECT_FALSE(VisibleAtStartupDocuments);
  EXPECT_TRUE(StartingUpAtStartupDocuments);
  EXPECT_FALSE(StartingUp());
  // The shut-down must leave no pointer to the freed window and no listener for other copies.
  EXPECT_EQ(Application->MainForm, nullptr);
  EXPECT_FALSE(InstanceListenerActive());
}

TEST_F(Startup, FilesOrSafeCopiesShowTheWindowAtOnce) {
  ASSERT_EQ(Run({"/d/a.rtf"}), 0);
  // The hook answers that there is nothing to reload, so it is the file on the command line that
  // brings the window up. UpdateUiNow now comes before the documents, whereas a plain start calls
  // it after them.
  EXPECT_EQ(Between("HasDocumentsToReload", "OpenStartupDocuments"),
            (TLog{"HasDocumentsToReload", "UpdateUiNow", "RepaintToolBand", "OpenStartupDocuments"}));
  EXPECT_TRUE(VisibleAtStartupDocuments);

  Log.clear();
  // The first run ended through Terminate. Without this the second one would start with the
  // application already told to stop.
  Application->CancelTerminate();
  SafeCopies = true;
  ASSERT_EQ(Run({}), 0);
  // Safe copies alone decide; the documents to reopen are not asked.
  EXPECT_EQ(Between("FindSafeCopies", "OpenStartupDocuments"),
            (TLog{"FindSafeCopies", "UpdateUiNow", "RepaintToolBand", "OpenStartupDocuments"}));
  EXPECT_TRUE(VisibleAtStartupDocuments);
}

TEST_F(Startup, PrintingToANamedPrinterKeepsTheWindowMinimised) {
  // Starts with a different value, so the test also fails if the start-up documents are never
  // reached.
  TWindowState state = TWindowState::wsNormal;
  // The state is read during the run because the window no longer exists afterwards.
  DuringStartupDocuments = [&] { state = Main->WindowState(); };
  ASSERT_EQ(Run({"-pt", "/d/a.rtf", "Laser"}), 0);
  EXPECT_EQ(state, TWindowState::wsMinimized);
  EXPECT_EQ(RememberedWindowState(), 0);
  // A print run neither looks for safe copies nor updates the window.
  EXPECT_FALSE(Logged("FindSafeCopies"));
  EXPECT_FALSE(Logged("UpdateUiNow"));
}

TEST_F(Startup, FullScreenRunsWithSoundsOff) {
  ASSERT_EQ(Run({"-FS"}), 0);
  // The sounds come back before the documents are opened; the switch is given in capitals here.
  EXPECT_EQ(Between("sounds off", "OpenStartupDocuments"),
            (TLog{"sounds off", "RunFullScreen", "sounds on", "OpenStartupDocuments"}));
}

// A second start hands its files to the running copy and ends without a
// window: nothing after the hand-over runs but the exit work.
TEST_F(Startup, HandOverEndsTheStartSilently) {
  // The test holds the lock itself and so plays the part of the copy already running, while
  // TFakeRunningCopy receives the requests and records their codes.
  TFileLock runningCopy(InstanceFolder() + "instance.lock");
  ASSERT_TRUE(runningCopy.Lock(false, false));
  TFakeRunningCopy copy("main-4242");
  ASSERT_EQ(Run({"/d/a.rtf", "/d/b.rtf"}), 0);
  TLog expected = Routines();
  // The hand-over takes place after the start-up routines and the first five hooks. From there the
  // log jumps straight to the exit work, without a main form or hot keys.
  for (const char* s : {"CreateSoundManager", "CreateClipboardManager", "CreateInlinePreviewCache",
                        "CreateAutocorrectManager", "SyncInstalledPublicFiles", "CleanOldBackups"})
    expected.push_back(s);
  for (const std::string& f : FinalisersInReverse()) expected.push_back(f);
  EXPECT_EQ(Log, expected);
  // Two pings and a restore come first, then one open request for each file, here two.
  EXPECT_EQ(copy.Codes(), (std::vector<uint32_t>{irPing, irPing, irRestore, irOpenFile, irOpenFile}));
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
}

// A test copy on factory settings never hands over.
TEST_F(Startup, FactorySettingsCopyRunsBySelf) {
  TFileLock runningCopy(InstanceFolder() + "instance.lock");
  ASSERT_TRUE(runningCopy.Lock(false, false));
  TFakeRunningCopy copy("main-4243");
  ASSERT_EQ(Run({"-dls", "-dss", "/d/a.rtf"}), 0);
  EXPECT_TRUE(Logged("CreateMainForm"));
  // Not even a ping is sent, although the lock is held and a file is given.
  EXPECT_TRUE(copy.Codes().empty());
}

// "Open a new window for every start": a second start without files runs by
// itself; without the option it only brings the running copy to the front.
TEST_F(Startup, NewWindowForEveryStartIsASetting) {
  TFileLock runningCopy(InstanceFolder() + "instance.lock");
  ASSERT_TRUE(runningCopy.Lock(false, false));
  TFakeRunningCopy copy("main-4244");
  ASSERT_EQ(Run({}), 0);
  EXPECT_FALSE(Logged("CreateMainForm"));
  // The same three codes as in a hand-over with files, without the open requests.
  EXPECT_EQ(copy.Codes(), (std::vector<uint32_t>{irPing, irPing, irRestore}));

  WriteFileBytes(SettingsFilePath(), "[General]\nFlagsDOff=16384\n");
  // The terminate flag needs no reset here: the first run handed over before the hot-key hook, so
  // Ender never got its message.
  Log.clear();
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(Logged("CreateMainForm"));
  // The codes add up over both runs. Still three means that the second run sent nothing.
  EXPECT_EQ(copy.Codes().size(), 3u);
}

TEST_F(Startup, SettingsAreWrittenAtExitUnlessSwitchedOff) {
  const std::string ini = SettingsFilePath();
  ASSERT_EQ(Run({}), 0);
  EXPECT_NE(ReadFileBytes(ini).find("[General]"), std::string::npos);

  for (const std::vector<std::string>& args : {std::vector<std::string>{"-dss"}, std::vector<std::string>{"-DLS"}}) {
    // Removing the file first makes its existence afterwards proof that this run wrote it. Either
    // switch alone has to prevent that, and the second is spelled in capitals.
    fs::remove(ini);
    Application->CancelTerminate();
    ASSERT_EQ(Run(args), 0);
    EXPECT_FALSE(fs::exists(ini)) << args[0];
  }
  // Written already at the end of the session.
  ProgramHooks().UnregisterAppHotKeys = [] { SetSessionEnded(true); };
  // The file is still absent from the last round of the loop. The hook replaced above runs after
  // the message loop, so the session counts as ended just before the settings would be written.
  Application->CancelTerminate();
  ASSERT_EQ(Run({}), 0);
  EXPECT_FALSE(fs::exists(ini));
}

// An error inside the message loop is shown and the loop goes on: the
// program still ends through its shut-down and writes its settings.
TEST_F(Startup, AnErrorInTheLoopIsShownAndTheShutDownStillRuns) {
  struct TThrower : TMessageTarget {
    // Throws for whatever message it receives, from inside the message loop.
    void WndProc(TMessage&) override { throw Exception("A handler failed."); }
  } thrower;
  ProgramHooks().RegisterAppHotKeys = [&] {
    Log.push_back("RegisterAppHotKeys");
    // The failing message is queued before the ending one. The run can therefore finish only if
    // the loop survives the exception and goes on to Ender.
    PostMessage(thrower.Handle(), WM_USER);
    PostMessage(Ender.Handle(), WM_USER);
  };
  const std::string ini = SettingsFilePath();
  ASSERT_EQ(Run({}), 0);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "A handler failed.");
  EXPECT_TRUE(Logged("UnregisterAppHotKeys"));
  EXPECT_TRUE(Logged("FreeMainForm"));
  EXPECT_NE(ReadFileBytes(ini).find("[General]"), std::string::npos);
}

// A settings file of its own ("sfn") is read and written; such a copy
// never hands over.
TEST_F(Startup, SettingsFileOfItsOwn) {
  const std::string own = Folders.Path("documents/own.ini");
  // Written before the run, so that there is a setting to be read.
  WriteFileBytes(own, "[General]\nFlagsDOff=16384\n");
  ASSERT_EQ(Run({"-sfn", own}), 0);
  EXPECT_EQ(SettingsFilePath(), own);
  // The flag must still be in the file after the exit has written the settings.
  EXPECT_NE(ReadFileBytes(own).find("FlagsDOff=16384"), std::string::npos);
}

TEST_F(Startup, ExceptionsEndTheStartWithAMessageAbortsWithout) {
  // CreateMenus comes after CreateMainForm, so a main window already exists when the exception is
  // thrown.
  ProgramHooks().CreateMenus = [] { throw Exception("The menus are damaged."); };
  ASSERT_EQ(Run({}), 0);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, "The menus are damaged.");
  // The shut-down inside the block is skipped, the exit work is not; the
  // main window is gone.
  EXPECT_FALSE(Logged("UnregisterAppHotKeys"));
  EXPECT_FALSE(Logged("sound 220"));
  EXPECT_TRUE(Logged("CleanOldBackups"));
  // The finalisers ran through to the last one, in spite of the error.
  EXPECT_EQ(Log.back(), "~DocumentModule");
  // Only the FreeMainForm hook clears this pointer, so the window was freed on the error path as
  // well.
  EXPECT_EQ(Main, nullptr);
  EXPECT_FALSE(InstanceListenerActive());

  Log.clear();
  // Starts a new record of message boxes; the one from the first run would otherwise still be
  // counted.
  TMessageBoxScript::Instance().Begin();
  // Abort raises an exception that is meant to end the work without a message, so the start stops
  // at the same place but shows nothing.
  ProgramHooks().CreateMenus = [] { Abort(); };
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_TRUE(Logged("CleanOldBackups"));
}

TEST_F(Startup, UninstallSwitchInAnInstalledCopy) {
  // Scripts the answer No for the question that the switch brings up, so the run ends without a
  // real dialog.
  TMessageBoxScript::Instance().Begin({idNo});
  ASSERT_EQ(Run({"-ui"}), 0);
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown()[0].Text, Txt(txtConfirmUninstall));
  EXPECT_EQ(Application->Title, Txt(txtUninstallKestrane));
  // The start leaves the usual path before SyncInstalledPublicFiles and goes directly to the exit
  // work. The events are logged even with sounds off, because the recorder does not filter them.
  EXPECT_EQ(Between("CreateAutocorrectManager", "CleanOldBackups"),
            (TLog{"CreateAutocorrectManager", "sounds off", "sound 1003", "CleanOldBackups"}));
}

// A portable copy neither uninstalls nor takes over files of an update.
TEST_F(Startup, PortableCopyIgnoresTheUninstallSwitch) {
  // The settings file in the program folder is what makes this a portable copy.
  WriteFileBytes(Folders.Path("program/Kestrane.ini"), "");
  ASSERT_EQ(Run({"-ui"}), 0);
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
  EXPECT_FALSE(Logged("SyncInstalledPublicFiles"));
  // The switch has no effect on the rest: the program starts as usual.
  EXPECT_TRUE(Logged("CreateMainForm"));
}

// When the program's drive goes away nothing is written to it at exit and
// no program is started.
TEST_F(Startup, ExitWorkRespectsTheProgramDrive) {
  std::string temp;
  DuringStartupDocuments = [&] {
    // Fetched anew in each run, since the hook stays set. The path is kept to check after the exit
    // whether the folder is still there.
    temp = GetTempFolder();
    // Registers a program to be started at exit. The second run registers it again, so its empty
    // request list is not due to a missing entry.
    SetPendingProgram("/opt/other/setup", {}, false);
  };
  // The scripted shell reports success for the one start expected at exit.
  TShellScript::Instance().PushAnswer(true);
  ASSERT_EQ(Run({}), 0);
  EXPECT_FALSE(fs::exists(temp));
  EXPECT_EQ(TShellScript::Instance().Requests().size(), 1u);

  Log.clear();
  Application->CancelTerminate();
  // Forgets the request of the first run, so that the list below tells about the second run alone.
  TShellScript::Instance().Begin();
  // The drive state changes during the shut-down, after the loop but before the exit work that
  // depends on it.
  ProgramHooks().UnregisterAppHotKeys = [] { SetProgramDriveState(true, true); };
  ASSERT_EQ(Run({}), 0);
  EXPECT_TRUE(fs::exists(temp));
  EXPECT_FALSE(Logged("CleanOldBackups"));
  EXPECT_TRUE(TShellScript::Instance().Requests().empty());
}

TEST_F(Startup, TheMainWindowAnswersOtherCopies) {
  std::vector<std::pair<uint32_t, std::string>> pending;
  DuringStartupDocuments = [&] {
    // Main is held as a plain form; the list of pending requests belongs to the derived window.
    auto* window = dynamic_cast<TBasicMainWindow*>(Main);
    // A failed ASSERT leaves only this function, not the test, so the run continues to its normal
    // end.
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(InstanceListenerActive());
    // Other copies find it; its own thread is answered directly.
    const TInstanceWindow socket = FindInstanceWindow(1);
    EXPECT_FALSE(socket.empty());
    SendInstanceRequest(socket, irOpenFile, "/d/x.rtf");
    SendInstanceRequest(socket, irPrintFile, "/d/y.rtf");
    // These two are questions answered at once with 0. They leave no trace in the pending list,
    // which holds just the open and the print request in the order they were sent.
    EXPECT_EQ(SendInstanceRequest(socket, irIsTestCopy), 0);
    EXPECT_EQ(SendInstanceRequest(socket, irIsMinimized), 0);
    // Copied out, because the window is freed before Run returns.
    pending = window->PendingRequests;
  };
  ASSERT_EQ(Run({}), 0);
  EXPECT_EQ(pending, (std::vector<std::pair<uint32_t, std::string>>{{irOpenFile, "/d/x.rtf"}, {irPrintFile, "/d/y.rtf"}}));
}

TEST(ProcessSetup, MetricsScaleWithTheirCaps) {
  TDesktopMetrics d;
  d.VScrollWidth = d.HScrollHeight = 20;
  d.CheckMarkWidth = d.CheckMarkHeight = 13;
  d.DragWidth = d.DragHeight = 4;
  d.CaretWidth = 0;
  const TProcessMetrics m = ScaleProcessMetrics(d, 150);
  // 20 at 150 % gives 30.
  EXPECT_EQ(m.VScrollWidth, 30);
  EXPECT_EQ(m.CheckMarkHeight, 20);  // 19.5 rounds up
  EXPECT_EQ(m.DragWidth, 6);
  EXPECT_EQ(m.CaretWidth, 3);  // a caret of 0 counts as 2
  TDesktopTextMetrics t;
  t.MenuBarHeight = 20;
  t.MenuFontHeight = 15;
  t.CaptionFontHeight = 17;
  t.StatusFontHeight = 14;
  t.MessageFontHeight = 15;
  const TProcessTextMetrics text = ScaleProcessTextMetrics(t, 150);
  // 150 % would give 30, but the cap holds it at 20 * 1.25 = 25.
  EXPECT_EQ(text.MenuBarHeight, 25);   // at most 125 %
  // 15 * 1.2 = 18 instead of the 22.5 of the full scale.
  EXPECT_EQ(text.MenuFontHeight, 18);  // at most 120 %
  // No cap here: 17 * 1.5 = 25.5, rounded up to 26. The message font goes from 22.5 to 23 in the
  // same way.
  EXPECT_EQ(text.CaptionFontHeight, 26);
  EXPECT_EQ(text.MessageFontHeight, 23);
  // The size before scaling is kept beside the scaled one.
  EXPECT_EQ(text.UnscaledMessageFontHeight, 15);
  // At 110 % the caps lie above the scale and do not apply.
  EXPECT_EQ(ScaleProcessTextMetrics(t, 110).MenuBarHeight, 22);
  EXPECT_EQ(ScaleProcessTextMetrics(t, 100).MenuFontHeight, 15);
  // A cap of 0 means no cap: 7 * 1.25 = 8.75 becomes 9. In the next line a cap of 120 does not
  // raise a scale of 100, so 7 stays 7.
  EXPECT_EQ(ScaleByPercent(7, 125, 0), 9);
  EXPECT_EQ(ScaleByPercent(7, 100, 120), 7);
}

}  // namespace

namespace {

// FormClasses is the fourteenth name in the routine table, counted from one. The routine is called
// directly here, without a program run.
TEST(FormClasses, TheFoundationsControlsAreKnownToFormDataAfterStartUpRoutine14) {
  RegisterFormClasses();
  for (const char* cls : {"TAdvComboBox", "TColorDialog", "TColorPalComboBox", "TColorPal", "THotKey", "TSaveDialog",
                          "TUpDownEdit", "TButton", "TLabel", "TScrollBar"})
    EXPECT_TRUE(IsComponentClassRegistered(cls)) << cls;
  // The start-up state is shared by the whole process and is left switched off for the tests that
  // follow.
  SetStartingUp(false);
}

}  // namespace

}  // namespace startuptest
