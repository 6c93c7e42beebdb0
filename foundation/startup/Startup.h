// The program's start-up and shut-down: RunProgram runs every step in a
// fixed order that the rest of the program relies on, and takes everything
// down again when the message loop ends.
//
// Start-up: the run time's own set-up (the application object), the
// instance lock, 25 start-up routines in table order, the user folder
// change, the settings store, the managers made before the hand-over, a
// protected block (uninstallation or the files of an update; the hand-over
// to a running copy; the main window and the managers around it; the
// start-up documents; the message loop; the shut-down), then the exit work
// outside the block and 11 finalisers in reverse table order.
//
// The routines and managers of the later layers are reached through the
// routine tables and ProgramHooks; each layer fills in what it owns before
// RunProgram, and what nobody filled in does nothing.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TBitmap;
class TForm;
class TMemory;

// Start-up routines, in the order they run.
enum : int32_t {
  srInitProcess, srCompression, srDocxKeywords, srDownloadSupport, srRunTime, srThemes, srListPool,
  srNotifications, srGraphics, srDirect2D, srControls, srMenus, srSettingsObjects, srFormClasses,
  srToolbarImages, srSpellcheck, srThesaurus, srDocumentModule, srCommandTable, srCharClasses, srFindReplace,
  srHotKeys, srXml, srRtfKeywords, srWordDocProperties,
  srStartupRoutineCount
};
// Finalisers, in table order; they run last entry first.
enum : int32_t {
  fnDocumentModule, fnSpellcheck, fnPopupList, fnOptionsHolder, fnToolbarImages, fnApplication, fnGraphics,
  fnRunTime, fnThemes, fnLanguagePack, fnOle,
  fnFinaliserCount
};

using TProgramStep = std::function<void()>;
// Puts a routine into its place in the table (empty: the default, which
// does nothing for the routines of the later layers).
void SetStartupRoutine(int32_t index, TProgramStep routine);
void SetFinaliser(int32_t index, TProgramStep finaliser);
// Puts every routine and finaliser back to its default.
void ResetStartupTables();

// What start-up and shut-down ask of the later layers, in the order it is
// asked.  An empty step does nothing; an empty query answers false.
struct TProgramHooks {
  // Managers made before the hand-over.
  TProgramStep CreateSoundManager, CreateClipboardManager, CreateInlinePreviewCache, CreateAutocorrectManager;
  // An installed copy takes over what an update installed for all users.
  TProgramStep SyncInstalledPublicFiles;
  // With section "General" of the settings selected: the hot-key overrides
  // and the hot keys of complex commands and symbols.
  TProgramStep ReadHotKeyOverrides;
  // Shared managers of the document model and the painting code.
  TProgramStep CreateServiceBitmap, CreateFontManager, CreateColorManager, CreateStyleAndTabManagers,
      LoadSharedGlyphs;
  TProgramStep CreateToolbarManager;
  // The main window (without owner); empty: a plain window that answers the
  // requests of other copies.
  std::function<TForm*()> CreateMainForm;
  TProgramStep CreateMenus, CreateToolbarMenus, CreateFindReplaceForm, CreateDocDispatcher, PrepareToolbarGlyphs;
  // Showing the main window.
  std::function<bool()> FindSafeCopies, HasDocumentsToReload;
  TProgramStep UpdateUiNow, RepaintToolBand;
  // Command 7000 (Full Screen), the start-up documents, the system-wide
  // hot key of the main window.
  TProgramStep RunFullScreen, OpenStartupDocuments, RegisterAppHotKeys;
  // Shut-down.
  TProgramStep UnregisterAppHotKeys, ReadUpdateList, FreeDocDispatcher, FreeInsertSymbolWindow,
      FreeInlinePreviewCache, FreeClipboardManager;
  // Empty: the main window is deleted.
  std::function<void(TForm*)> FreeMainForm;
  TProgramStep FreeToolbarManager;
  TProgramStep FreeSharedGlyphBitmaps, FreeServiceBitmap, FreeThemeObjects, FreeDocPaintScratch, FreeFontManager,
      FreeSharedGlyphStrip;
  // The exit sound plays to its end before the sound manager goes.
  TProgramStep PlayExitSound, FreeSoundManager, FreeFormatPalette;
  // After the protected block: old backups removed when the options ask.
  TProgramStep CleanOldBackups;
};
TProgramHooks& ProgramHooks();
void ResetProgramHooks();

// The application's title, the main window's caption and the caption of
// message boxes.
constexpr const char* ApplicationTitle = "Kestrane Word Processor";
// Messages of the main window.
constexpr uint32_t WM_INSTANCE_REQUEST = 2024;
constexpr uint32_t WM_STARTUP_DONE = 2044;

// Set from the form-class registration until the main window handles the
// start-up-done message; the main window skips idle work meanwhile.
bool StartingUp();
void SetStartingUp(bool on);
// The program's drive is being removed (the user agreed) / is gone.
bool ProgramDriveRemoving();
bool ProgramDriveGone();
void SetProgramDriveState(bool removing, bool gone);
// The settings were written at the end of a session (or must not be
// written at exit for another reason).
bool SessionEnded();
void SetSessionEnded(bool on);
// What RunProgram returns (0 unless a step failed the user's request).
int ProgramExitCode();
void SetProgramExitCode(int code);
// The main window's state before a print-to start minimised it (0 normal,
// 1 minimised, 2 maximised).
int32_t RememberedWindowState();
// True on the thread that runs the message loop.
bool InMainThread();

// Start-up routine 14: the control classes of the later layers, and the
// starting-up flag.
void RegisterFormClasses();
// The objects shared by the document model and the painting code.
void CreateSharedManagers();
void FreeSharedManagers();
// The shared 1,024-byte scratch buffer, the shared bitmap, and the index of
// the system's code page among the Windows code pages 1250 to 1257 (4 to
// 11; 6, Western, where the system names none of them).
TMemory* SharedScratchBuffer();
TBitmap* SharedBitmap();
int32_t SystemCodePageIndex();

// Runs the program with the given arguments (the program's own path
// first); the process's exit code.
int RunProgram(const std::vector<std::string>& arguments);
