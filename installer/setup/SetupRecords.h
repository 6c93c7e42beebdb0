// What an installation leaves besides its files: the install stamp,
// Update.log, the registry values and the desktop entries that stand for
// shortcuts; and the test whether the word processor is running.
#pragma once
#include <string>
#include <vector>

#include "platform/base/DateTime.h"

namespace installer {

extern const char* const kInstallKey;    // current user
extern const char* const kUninstallKey;  // local machine
extern const char* const kPublisher;

// The header line of an installation's block in Update.log: "*" and the 8
// bytes of its date-time in memory order as upper-case hexadecimal.
std::string UpdateLogHeader(TDateTime time);
// Update.log's lines after an installation at time that wrote the public
// files in lines (sorted here): its old lines of those files and empty
// lines go, a header directly after a header goes, a header at the end
// goes, then the new block is appended.
std::vector<std::string> MergeUpdateLog(std::vector<std::string> existing, std::vector<std::string> lines,
                                        TDateTime time);
// Appends the block to "Update.log" in the shared folder (nothing when no
// public file was written).
void WriteUpdateLog(const std::vector<std::string>& lines, TDateTime time);
// "install_stamp" in the shared folder's "Hidden/": the 8 bytes of time.
bool WriteInstallStamp(TDateTime time);

// The choices of an installation that the registry keeps.
struct TInstallChoices {
  bool InstallToAll = true;
  bool DesktopShortcut = true;
  bool Launch = true;
  std::string UiLang = "en";
  std::string MainDir;
};
// Reads a previous installation's values; false when its key is missing
// (the choices stay as they are).  A value that is missing stays too.
bool ReadPreviousInstallation(TInstallChoices& choices, bool& hasMainDir, bool& hasUiLang);
// Writes the installer's values and the uninstall entry.
void WriteRegistry(const TInstallChoices& choices, const std::string& productName);

// A desktop entry that starts target in folder: written to linkPath (its
// folder made with MakeDirWithLog) and logged "File Copy: ".  Failures are
// not reported.
bool CreateShortcut(const std::string& linkPath, const std::string& target, const std::string& folder,
                    const std::string& name, const std::string& description);
// The program-menu and desktop entries of a normal installation.
// Program menu: for anyone the common data folder's "applications/", else
// the user's data folder's; desktop: the user's desktop either way (there is
// no desktop for every user).  The entry of the scope not chosen is deleted.
void CreateShortcuts(bool installToAll, bool desktop, const std::string& productName, const std::string& description);
// The desktop entry's file name for a product name.
std::string ShortcutFileName(const std::string& productName);

// True while a copy of the word processor of this user runs (it holds its
// instance lock).
bool IsProgramRunning();

}  // namespace installer
