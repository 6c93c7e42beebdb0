// The settings file "Kestrane.ini": where it lies, the live store opened at
// start, LoadSettings (every section into the options records and the
// objects of the later subsystems) and SaveSettings / WriteSettingsFile
// (the whole file written anew from them).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Types.h"

class TSettingsStorage;
class TGlobalDynamicOptions;

constexpr const char* SettingsFileName = "Kestrane.ini";
// This program's version as the settings keep it ("LastRunVer").
constexpr int32_t ProgramVersionNumber = 40405006;

// ---- what the settings need to know of their surroundings

// The command-line switches that govern the settings file; the command
// line sets them at start.
struct TSettingsSwitches {
  bool DontLoad = false;   // "dls": run on default settings
  bool DontSave = false;   // "dss": never write the settings file
  bool FileGiven = false;  // "sfn": the settings file named by FileName
  std::string FileName;
  bool Maximized = false;  // "m": the main window starts maximised
  bool Restored = false;   // "r": the main window starts in its normal state
};
TSettingsSwitches& SettingsSwitches();

// The screens, the locale and the user as the defaults depend on them;
// measured from the desktop on first use, set by tests.
struct TSettingsEnvironment {
  int32_t ScreenWidth = 1024;
  int32_t ScreenHeight = 768;
  int32_t ScreenDpi = 96;
  std::vector<TRect> Monitors;  // the attached monitors
  int32_t MinWindowWidth = 136;
  int32_t MinWindowHeight = 39;
  bool MetricLocale = true;
  std::string UserName;
  bool GlyphRunsAvailable = true;  // the glyph-run text renderer can be used
};
TSettingsEnvironment& SettingsEnvironment();
void SetSettingsEnvironment(const TSettingsEnvironment& environment);
// Measures the environment again from the desktop.
void ResetSettingsEnvironment();

// The later subsystems plug into the sections: each slot is a section (or
// a place in the file where sections of another subsystem go), in file
// order.
enum class TSettingsSlot : uint8_t {
  General, DefDocTemplates, Envelopes, MainWnd, NewDocParams, Preview, FindReplace, View, Edit, LoadSave,
  RecentLists, Print, Languages, ColorScheme, Autocorrect, SaveAsWeb, ClipLib, DateTime, Hyphenation, Sounds,
  OverusedWords, Count
};

class TSettingsClient {
 public:
  virtual ~TSettingsClient() = default;
  // After the slot's own keys were read from the live store (its section is
  // still selected): take the values into the subsystem's objects, and read
  // keys or sections of its own.
  virtual void SettingsLoaded(TSettingsStorage& store) {}
  // Before the settings are saved (path of the file; atExit at shut-down):
  // put the subsystem's live state into the records (the main window its
  // placement, the dispatcher the documents to reopen, the active
  // document its view flag, the document files a backup copy of the
  // settings file at exit).
  virtual void BeforeSettingsSaved(const std::string& path, bool atExit) {}
  // After SaveSettings wrote the file (or failed to): what was put into
  // the records for the file alone may be taken back.
  virtual void AfterSettingsSaved() {}
  // After the slot's own keys were written (its section still selected):
  // write keys or sections of its own.  The sounds slot runs under the
  // section prefix "Sounds\".
  virtual void WriteSettings(TSettingsStorage& store) {}
  // The options changed (ApplySettingsToUi): the clipboard history's
  // length, the interface, tool bands, find histories, spell checking.
  virtual void SettingsApplied() {}
  // A timed save: write changed dictionaries.
  virtual void SaveDictionaries() {}
};
void RegisterSettingsClient(TSettingsSlot slot, TSettingsClient* client);
void UnregisterSettingsClient(TSettingsClient* client);

// ---- start-up state

// "LastRunVer" as read at start (0 on the first run), and the version that
// upgrades compare with: the last-run version, or this version when 0.
int32_t LastRunVersion();
int32_t CompareVersion();

// ---- the file and the live store

// Start-up: the option readers of the lower layers (measurement unit,
// apostrophes) are registered and every record holds its default.
void InitSettingsObjects();
// A name without a folder goes into the user data folder; any other path
// is made absolute.
std::string ResolveSettingsPath(const std::string& name);
// The settings file of this run: the value of "sfn", or "Kestrane.ini".
std::string SettingsFilePath();
// Opens the live store: the settings file for reading unless "dls" was
// given; a file named by "sfn" that does not exist is reported (and the
// program goes on with defaults, writing that file later).  Without a file
// the store gives every default.
void OpenSettingsStorage();
TSettingsStorage& LiveSettingsStore();
// Frees the live store (a plain store of defaults takes its place).
void CloseSettingsStorage();
// The values the start-up needs before the others: "FlagsDOff", "UI_Lang"
// and "LastRunVer" of section "General".
void ReadStartupSettings();
// Reads every section from the live store into the records and objects.
void LoadSettings();
// Writes the settings file, unless "dss" was given, or "dls" was given
// without "sfn" (a copy on default settings leaves the user's file alone;
// with "sfn" as well, it was started to write that file with defaults).  A failure is
// reported to the user once (until a save succeeds again); false then.
bool SaveSettings(bool atExit);
// Writes every section from the options set and the live objects into the
// file at path; the old file is replaced only by a complete new one.
// False when it could not be written (the reason in error, when given).
bool WriteSettingsFile(TGlobalDynamicOptions& options, const std::string& path, std::string* error = nullptr);
// After the options changed: the colour mode, the recent-list lengths and
// every subsystem's view of the options are refreshed.
void ApplySettingsToUi();
// With timed saving on ("AutoSave" above 0): SaveSettings and every
// subsystem's dictionaries.
void SaveSettingsAndDictionaries();

// ---- folders and paths of the settings

// False (with a message) for a location that ends in "/" or "\".
bool CheckFileLocation(const std::string& path);
// "Lang/<code>.zip" in the user data folder.
std::string LanguagePackPath(const std::string& code);
// The default of the standard folder: 0 the user data folder, 5 the
// pictures folder, the others "Documents/" in the user data folder.
std::string DefaultDocumentsFolder(int32_t index);
// "Default Table.rtf" in the user data folder.
std::string GetDefaultTablePath();
// "Favorites/" in the user data folder (set by LoadSettings).
const std::string& FavoritesFolder();
