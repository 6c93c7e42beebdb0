/*
 * Drives the program from its arguments to its exit code. RunProgram makes the application object,
 * runs the routine table, opens the settings and enters RunProtected, which builds the main
 * window, runs the message loop and takes the window and managers down again; the finaliser table
 * follows. Other layers take part through the two tables and the hooks, where an empty entry is
 * skipped. An abort or exception leaves RunProtected early, yet the exit work in RunProgram still
 * runs. File-level flags such as g_driveGone decide which exit steps touch the disk.
 */
#include "foundation/startup/Startup.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "foundation/forms/BasicMainWindow.h"
#include "foundation/startup/CommandLine.h"
#include "foundation/core/Constant.h"
#include "foundation/core/Crc32.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/controls/FormClasses.h"
#include "foundation/startup/InstanceHandOver.h"
#include "foundation/texts/LanguagePack.h"
#include "foundation/texts/LayoutManager.h"
#include "foundation/core/Memory.h"
#include "foundation/seams/MainWindowService.h"
#include "foundation/seams/SeamRegistry.h"
#include "foundation/settings/Options.h"
#include "foundation/files/Processes.h"
#include "foundation/startup/ProcessSetup.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/settings/SettingsStorage.h"
#include "foundation/seams/SoundService.h"
#include "foundation/settings/SysData.h"
#include "foundation/files/TempFiles.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/controls/UiMetrics.h"
#include "foundation/startup/UserActivity.h"
#include "platform/input/App.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Locale.h"
#include "platform/system/Signals.h"
#include "platform/system/SystemInfo.h"
#include "platform/base/SysUtils.h"

namespace {

bool g_startingUp = false;
bool g_driveRemoving = false;
bool g_driveGone = false;
bool g_sessionEnded = false;
int g_exitCode = 0;
// Stays 0 unless a start with a printer name stores the window's state here before minimising it.
int32_t g_rememberedWindowState = 0;
// Set when the program is loaded and again by ListPoolSetUp, so InMainThread finally compares with
// the thread that runs RunProgram.
std::thread::id g_mainThread = std::this_thread::get_id();

TMemory* g_scratch = nullptr;
std::unique_ptr<TBitmap> g_sharedBitmap;
int32_t g_codePageIndex = 6;

// The main window while it exists.
TForm* g_mainForm = nullptr;

// The application object when the start-up made it.
std::unique_ptr<TApp> g_ownApp;
int g_appArgc = 1;
// The argument data lives at file scope because g_appArgv points into this string after
// MakeApplication has returned. Changing the string later could leave that pointer dangling.
std::string g_appArgv0;
char* g_appArgv[2] = {nullptr, nullptr};

TProgramHooks& Hooks() {
  // Built on first use, so code that runs during static initialisation in another source file can
  // already fill in hooks.
  static TProgramHooks hooks;
  return hooks;
}

void Run(const TProgramStep& step) {
  // Calling an empty std::function would throw, so the test is what makes an unfilled table entry
  // or hook a step that does nothing.
  if (step) step();
}

bool Ask(const std::function<bool()>& query) { return query && query(); }

// ---- the foundation's own start-up routines and finalisers

void RunTimeSetUp() {
  std::srand(GetTickCount31());
  FormatSettings();
  NoteUserActivity();
}

void ListPoolSetUp() { g_mainThread = std::this_thread::get_id(); }

// Needs the scale that InitProcess loads, which is why srGraphics comes later in the table. A
// screen at 96 DPI with a scale of 150 gives an interface DPI of 144.
void GraphicsSetUp() { SetInterfaceDpi(MulDiv(GetScreenDpi(), GetUiScalePercent(), 100)); }

void SettingsObjectsSetUp() {
  InitSettingsObjects();
  GetOptionsHolder();
}

void CharClassesSetUp() {
  const int32_t width = GetMonitorRect().Width();
  InitConstants(width, UiMetrics.Dpi, width);
}

// Called at shut-down and again by RunProgram after the protected block. g_mainForm is cleared
// before the window is destroyed, so the second call, or one made during destruction, returns at
// once. Application->MainForm is cleared too, so it does not point at a deleted window.
void FreeMainForm() {
  TForm* form = g_mainForm;
  if (!form) return;
  g_mainForm = nullptr;
  if (Application && Application->MainForm == form) Application->MainForm = nullptr;
  if (Hooks().FreeMainForm)
    Hooks().FreeMainForm(form);
  else
    delete form;
}

void FreeApplication() { g_ownApp.reset(); }

// An empty result has a second meaning: RegisterTableSeams treats such an index as one that
// another layer has to fill. Giving a routine a default here therefore also removes its seam.
TProgramStep DefaultRoutine(int32_t index) {
  switch (index) {
    case srInitProcess: return InitProcess;
    case srCompression: return [] { Crc32Table(); };
    case srRunTime: return RunTimeSetUp;
    case srListPool: return ListPoolSetUp;
    case srGraphics: return GraphicsSetUp;
    case srSettingsObjects: return SettingsObjectsSetUp;
    case srFormClasses: return RegisterFormClasses;
    case srCharClasses: return CharClassesSetUp;
    default: return nullptr;
  }
}

TProgramStep DefaultFinaliser(int32_t index) {
  switch (index) {
    case fnApplication: return FreeApplication;
    case fnLanguagePack: return CloseLanguagePack;
    default: return nullptr;
  }
}

std::array<TProgramStep, srStartupRoutineCount>& Routines() {
  // The defaults are entered on first use, so a layer that calls SetStartupRoutine early replaces
  // an entry in a complete table and is not overwritten later.
  static std::array<TProgramStep, srStartupRoutineCount> table = [] {
    std::array<TProgramStep, srStartupRoutineCount> t;
    for (int32_t i = 0; i < srStartupRoutineCount; ++i) t[static_cast<size_t>(i)] = DefaultRoutine(i);
    return t;
  }();
  return table;
}

std::array<TProgramStep, fnFinaliserCount>& Finalisers() {
  static std::array<TProgramStep, fnFinaliserCount> table = [] {
    std::array<TProgramStep, fnFinaliserCount> t;
    for (int32_t i = 0; i < fnFinaliserCount; ++i) t[static_cast<size_t>(i)] = DefaultFinaliser(i);
    return t;
  }();
  return table;
}

// ---- the steps

// The run time's own set-up: the application object, which the desktop's
// metrics of the first routine need.  Arguments stay the program's: the
// toolkit sees none of them.
void MakeApplication(const std::vector<std::string>& arguments) {
  // An application object that already exists is used as it is. g_ownApp then stays empty, and
  // FreeApplication destroys nothing that belongs to someone else.
  if (Application) return;
  g_appArgv0 = arguments.empty() ? std::string("kdr") : arguments[0];
  g_appArgv[0] = g_appArgv0.data();
  g_appArgc = 1;
  g_ownApp = std::make_unique<TApp>(g_appArgc, g_appArgv);
  // A polite request to end (logout, kill) ends the message loop normally.
  EndLoopOnTerminationSignals();
}

// The settings store and the values the hand-over needs, and the interface
// language (the command line's for this start, else the stored one).
// Gives the general flag word "FlagsDOff".
uint32_t OpenStartupSettings() {
  OpenSettingsStorage();
  ReadStartupSettings();
  // The command line's language has to be set before LoadLanguagePack runs; the switch is cleared
  // only after the pack was loaded.
  if (HasSwitch(swUiLanguage)) SetCommandLineLanguageCode(SwitchValueOr(swUiLanguage, std::string()));
  // Packs lie in the user data folder the program uses (in the program
  // folder for a portable copy).
  SetLanguagePackUserFolder([] { return GetProgramFolder(4); });
  LoadLanguagePack();
  // The language of the command line was used.
  ClearSwitch(swUiLanguage);
  return GeneralOptions.FlagsDOff;
}

void ShowMainForm(TForm* form) {
  Run(Hooks().UpdateUiNow);
  form->Show();
}

// From the uninstallation to the end of the shut-down: the protected block.
void RunProtected(uint32_t flagsDOff) {
  TProgramHooks& h = Hooks();
  if (!IsPortableCopy()) {
    // Abort throws EAbort, which RunProgram catches without a message, so uninstalling ends before
    // a main window is made while the exit work still runs. A portable copy does not look at this
    // switch at all.
    if (HasSwitch(swUninstall)) {
      SuspendSounds();
      Application->Title = Txt(txtUninstallKestrane);
      UninstallCleanup();
      Abort();
    }
    Run(h.SyncInstalledPublicFiles);
  }
  // Done before the main window is created, so a copy that hands its documents over ends without
  // showing one.
  if (HandOverToRunningInstance(flagsDOff)) Abort();

  LiveSettingsStore().SelectSection("General");
  Run(h.ReadHotKeyOverrides);
  Application->Title = ApplicationTitle;

  FireSoundEvent(200);
  CreateSharedManagers();
  Run(h.CreateToolbarManager);
  TForm* mainForm = h.CreateMainForm ? h.CreateMainForm() : new TBasicMainWindow();
  // Recorded before the next steps run: if one of them throws, FreeMainForm can still find the
  // window and remove it.
  g_mainForm = mainForm;
  Application->MainForm = mainForm;
  Run(h.CreateMenus);
  Run(h.CreateToolbarMenus);
  Run(h.CreateFindReplaceForm);
  Run(h.CreateDocDispatcher);
  LoadSettings();
  Run(h.PrepareToolbarGlyphs);

  mainForm->SetCaption(Application->Title);

  // Three cases. With a printer name the state is saved first, then the window is minimised, and
  // the safe-copy and reload queries are not asked. Otherwise the window is shown early when there
  // is something to open or restore; the queries stop at the first true answer, so
  // HasDocumentsToReload is not asked once FindSafeCopies said yes. In the remaining case it is
  // shown only after OpenStartupDocuments.
  if (!PrinterName().empty()) {
    g_rememberedWindowState = static_cast<int32_t>(mainForm->WindowState());
    mainForm->SetWindowState(TWindowState::wsMinimized);
  } else if (Ask(h.FindSafeCopies) || Ask(h.HasDocumentsToReload) || StartMode() != smNoFiles) {
    ShowMainForm(mainForm);
    Run(h.RepaintToolBand);
  }

  if (HasSwitch(swFullScreen)) {
    SuspendSounds();
    Run(h.RunFullScreen);
    ResumeSounds();
  }
  Run(h.OpenStartupDocuments);
  // Posted, not sent: the message waits in the queue until messages are processed, so the start-up
  // steps below are not interrupted by its handler.
  PostMessage(mainForm->Handle(), WM_STARTUP_DONE, 0, 0);
  // A window that is still minimised, as in a print start, is not shown here. For a window shown
  // early this is a second call, which also runs UpdateUiNow again.
  if (mainForm->WindowState() != TWindowState::wsMinimized) ShowMainForm(mainForm);
  GetMainWindowService().MarkUiDirty();
  Run(h.RegisterAppHotKeys);

  // Returns when the message loop ends; everything below is shut-down.
  Application->Run();

  // Shut-down.
  Run(h.UnregisterAppHotKeys);
  // Saved while the main window and the managers still exist. Skipped when the program's drive is
  // gone or the session end was already dealt with.
  if (!g_driveGone && !g_sessionEnded) SaveSettings(true);
  Run(h.ReadUpdateList);
  Run(h.FreeDocDispatcher);
  Run(h.FreeInsertSymbolWindow);
  Run(h.FreeInlinePreviewCache);
  Run(h.FreeClipboardManager);
  // The window goes before the toolbar manager and the shared managers, so its destruction can
  // still use them.
  FreeMainForm();
  Run(h.FreeToolbarManager);
  FreeSharedManagers();
  if (h.PlayExitSound)
    h.PlayExitSound();
  else
    FireSoundEvent(220);
  Run(h.FreeSoundManager);
  Run(h.FreeFormatPalette);
}

}  // namespace

// An index outside the table is ignored. An empty routine restores the default, so a built-in step
// such as GraphicsSetUp can only be switched off by passing a function that does nothing.
void SetStartupRoutine(int32_t index, TProgramStep routine) {
  if (index < 0 || index >= srStartupRoutineCount) return;
  Routines()[static_cast<size_t>(index)] = routine ? std::move(routine) : DefaultRoutine(index);
}

void SetFinaliser(int32_t index, TProgramStep finaliser) {
  if (index < 0 || index >= fnFinaliserCount) return;
  Finalisers()[static_cast<size_t>(index)] = finaliser ? std::move(finaliser) : DefaultFinaliser(index);
}

void ResetStartupTables() {
  for (int32_t i = 0; i < srStartupRoutineCount; ++i) SetStartupRoutine(i, nullptr);
  for (int32_t i = 0; i < fnFinaliserCount; ++i) SetFinaliser(i, nullptr);
}

TProgramHooks& ProgramHooks() { return Hooks(); }
// Assigns into the same object, so references taken from ProgramHooks earlier stay valid and see
// the emptied hooks.
void ResetProgramHooks() { Hooks() = TProgramHooks(); }

// ---- the seams of the later layers

namespace {

// The routines and finalisers that the later layers fill (those with a
// default of their own are not seams).
const char* const kRoutineSeams[srStartupRoutineCount] = {
    "Startup.srInitProcess",      "Startup.srCompression",    "Startup.srDocxKeywords",  "Startup.srDownloadSupport",
    "Startup.srRunTime",          "Startup.srThemes",         "Startup.srListPool",      "Startup.srNotifications",
    "Startup.srGraphics",         "Startup.srDirect2D",       "Startup.srControls",      "Startup.srMenus",
    "Startup.srSettingsObjects",  "Startup.srFormClasses",    "Startup.srToolbarImages", "Startup.srSpellcheck",
    "Startup.srThesaurus",        "Startup.srDocumentModule", "Startup.srCommandTable",  "Startup.srCharClasses",
    "Startup.srFindReplace",      "Startup.srHotKeys",        "Startup.srXml",           "Startup.srRtfKeywords",
    "Startup.srWordDocProperties"};
// Indexed by the enum values in Startup.h, so the order must match: fnApplication is 5 and its
// name stands at index 5. A new finaliser needs its name at the same place.
const char* const kFinaliserSeams[fnFinaliserCount] = {
    "Startup.fnDocumentModule", "Startup.fnSpellcheck",   "Startup.fnPopupList", "Startup.fnOptionsHolder",
    "Startup.fnToolbarImages",  "Startup.fnApplication",  "Startup.fnGraphics",  "Startup.fnRunTime",
    "Startup.fnThemes",         "Startup.fnLanguagePack", "Startup.fnOle"};

// Walks the indices at compile time and registers those without a default: 17 of the 25 routines
// and 9 of the 11 finalisers. Each test reads the table when it is called, not when it is
// registered, so an entry filled later no longer counts as empty.
template <size_t... I>
bool RegisterTableSeams(std::index_sequence<I...>, bool finalisers) {
  if (finalisers) {
    ((DefaultFinaliser(I) ? void() : void(RegisterSeam(kFinaliserSeams[I], [] { return !Finalisers()[I]; }))), ...);
  } else {
    ((DefaultRoutine(I) ? void() : void(RegisterSeam(kRoutineSeams[I], [] { return !Routines()[I]; }))), ...);
  }
  return true;
}
// The constant exists for its initialiser, which does the registering during static
// initialisation.
[[maybe_unused]] const bool kRoutineSeamsRegistered =
    RegisterTableSeams(std::make_index_sequence<srStartupRoutineCount>(), false);
[[maybe_unused]] const bool kFinaliserSeamsRegistered =
    RegisterTableSeams(std::make_index_sequence<fnFinaliserCount>(), true);

// The hook's name serves both as the text of the seam and as the member tested, so CreateMenus
// becomes "ProgramHooks.CreateMenus". A hook added to TProgramHooks needs its own line below.
#define KST_HOOK_SEAM(hook) KST_SEAM("ProgramHooks." #hook, [] { return !Hooks().hook; })
KST_HOOK_SEAM(CreateSoundManager);
KST_HOOK_SEAM(CreateClipboardManager);
KST_HOOK_SEAM(CreateInlinePreviewCache);
KST_HOOK_SEAM(CreateAutocorrectManager);
KST_HOOK_SEAM(SyncInstalledPublicFiles);
KST_HOOK_SEAM(ReadHotKeyOverrides);
KST_HOOK_SEAM(CreateServiceBitmap);
KST_HOOK_SEAM(CreateFontManager);
KST_HOOK_SEAM(CreateColorManager);
KST_HOOK_SEAM(CreateStyleAndTabManagers);
KST_HOOK_SEAM(LoadSharedGlyphs);
KST_HOOK_SEAM(CreateToolbarManager);
KST_HOOK_SEAM(CreateMainForm);
KST_HOOK_SEAM(CreateMenus);
KST_HOOK_SEAM(CreateToolbarMenus);
KST_HOOK_SEAM(CreateFindReplaceForm);
KST_HOOK_SEAM(CreateDocDispatcher);
KST_HOOK_SEAM(PrepareToolbarGlyphs);
KST_HOOK_SEAM(FindSafeCopies);
KST_HOOK_SEAM(HasDocumentsToReload);
KST_HOOK_SEAM(UpdateUiNow);
KST_HOOK_SEAM(RepaintToolBand);
KST_HOOK_SEAM(RunFullScreen);
KST_HOOK_SEAM(OpenStartupDocuments);
KST_HOOK_SEAM(RegisterAppHotKeys);
KST_HOOK_SEAM(UnregisterAppHotKeys);
KST_HOOK_SEAM(ReadUpdateList);
KST_HOOK_SEAM(FreeDocDispatcher);
KST_HOOK_SEAM(FreeInsertSymbolWindow);
KST_HOOK_SEAM(FreeInlinePreviewCache);
KST_HOOK_SEAM(FreeClipboardManager);
KST_HOOK_SEAM(FreeMainForm);
KST_HOOK_SEAM(FreeToolbarManager);
KST_HOOK_SEAM(FreeSharedGlyphBitmaps);
KST_HOOK_SEAM(FreeServiceBitmap);
KST_HOOK_SEAM(FreeThemeObjects);
KST_HOOK_SEAM(FreeDocPaintScratch);
KST_HOOK_SEAM(FreeFontManager);
KST_HOOK_SEAM(FreeSharedGlyphStrip);
KST_HOOK_SEAM(PlayExitSound);
KST_HOOK_SEAM(FreeSoundManager);
KST_HOOK_SEAM(FreeFormatPalette);
KST_HOOK_SEAM(CleanOldBackups);
#undef KST_HOOK_SEAM

}  // namespace

bool StartingUp() { return g_startingUp; }
void SetStartingUp(bool on) { g_startingUp = on; }
bool ProgramDriveRemoving() { return g_driveRemoving; }
bool ProgramDriveGone() { return g_driveGone; }
// The flags act on the exit: removing keeps RunProgram from launching the pending program, gone
// suppresses saving the settings, the error box and the clean-up of temporary files and backups.
// They are independent, so a caller sets both each time.
void SetProgramDriveState(bool removing, bool gone) {
  g_driveRemoving = removing;
  g_driveGone = gone;
}
bool SessionEnded() { return g_sessionEnded; }
int ProgramExitCode() { return g_exitCode; }
void SetProgramExitCode(int code) { g_exitCode = code; }
void SetSessionEnded(bool on) { g_sessionEnded = on; }
int32_t RememberedWindowState() { return g_rememberedWindowState; }
bool InMainThread() { return std::this_thread::get_id() == g_mainThread; }

// A routine put in place of srFormClasses has to call this or set the flag itself, otherwise
// StartingUp stays false during the start.
void RegisterFormClasses() {
  RegisterFoundationFormClasses();
  g_startingUp = true;
}

void CreateSharedManagers() {
  TProgramHooks& h = Hooks();
  // Allocated once: FreeSharedManagers leaves the buffer, and a second call here uses it again.
  if (!g_scratch) g_scratch = NewMemorySized(1024);
  Run(h.CreateServiceBitmap);
  // This system names no Windows code page; its text is taken as Western.
  g_codePageIndex = 6;
  g_sharedBitmap = std::make_unique<TBitmap>();
  Run(h.CreateFontManager);
  Run(h.CreateColorManager);
  Run(h.CreateStyleAndTabManagers);
  GetLayoutManager();
  Run(h.LoadSharedGlyphs);
}

// From here on SharedBitmap gives null, while SharedScratchBuffer still gives its buffer. The font
// manager is released after the paint scratch and the shared bitmap.
void FreeSharedManagers() {
  TProgramHooks& h = Hooks();
  Run(h.FreeSharedGlyphBitmaps);
  Run(h.FreeServiceBitmap);
  Run(h.FreeThemeObjects);
  Run(h.FreeDocPaintScratch);
  g_sharedBitmap.reset();
  Run(h.FreeFontManager);
  Run(h.FreeSharedGlyphStrip);
}

TMemory* SharedScratchBuffer() { return g_scratch; }
TBitmap* SharedBitmap() { return g_sharedBitmap.get(); }
int32_t SystemCodePageIndex() { return g_codePageIndex; }

// The order matters: InitProcess, the first table entry, needs the application object for the
// desktop's metrics, and the instance lock must be taken before the hand-over is decided.
int RunProgram(const std::vector<std::string>& arguments) {
  SetProcessArguments(arguments);
  MakeApplication(arguments);
  AcquireInstanceLock();
  for (const TProgramStep& routine : Routines()) Run(routine);
  SetInstanceWindowCounter(CountInstanceWindows);
  // There is no elevation on this system: "ui" needs no restart.
  CheckUserFolderChange(HasSwitch(swUninstall));
  const uint32_t flagsDOff = OpenStartupSettings();
  TProgramHooks& h = Hooks();
  // These four managers are made outside the protected block, so they are also made in a copy that
  // then hands its documents over and ends.
  Run(h.CreateSoundManager);
  Run(h.CreateClipboardManager);
  Run(h.CreateInlinePreviewCache);
  Run(h.CreateAutocorrectManager);

  // The EAbort handler stands first, so a deliberate abort does not reach the handler that shows a
  // message box.
  try {
    RunProtected(flagsDOff);
  } catch (const EAbort&) {
    // The silent abort: the start-up ends here without a message.
  } catch (const std::exception& e) {
    if (!g_driveGone) ShowPlainMessageBox(e.what());
  }
  // A main window left by an ended start-up goes now, so that no other copy
  // finds it any more.
  FreeMainForm();

  if (!g_driveRemoving) LaunchPendingProgram();
  if (!g_driveGone) {
    CleanTempFiles();
    Run(h.CleanOldBackups);
  }
  auto& finalisers = Finalisers();
  // Runs from fnOle down to fnDocumentModule, so the language pack (9) is closed before the
  // application object (5) is destroyed.
  for (auto it = finalisers.rbegin(); it != finalisers.rend(); ++it) Run(*it);
  // Released last, so a copy started during the exit work still finds the lock held.
  ReleaseInstanceLock();
  return g_exitCode;
}
