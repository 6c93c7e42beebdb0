// The system's special folders, the Linux way (XDG), and the program's own
// path.  Every folder is returned with a trailing "/".  Tests redirect any
// of them to folders of their own.
#pragma once
#include <string>
#include <vector>

enum class TSpecialFolder {
  sfProgram,     // the folder of the running program
  sfAppData,     // per-user data ($XDG_DATA_HOME, ~/.local/share)
  sfConfig,      // per-user settings ($XDG_CONFIG_HOME, ~/.config)
  sfDocuments,   // the user's documents (XDG_DOCUMENTS_DIR, ~/Documents)
  sfDesktop,     // the user's desktop (XDG_DESKTOP_DIR, ~/Desktop)
  sfTemp,        // temporary files ($TMPDIR, /tmp)
  sfRuntime,     // per-user runtime files ($XDG_RUNTIME_DIR, else the temporary folder)
  sfHome,        // the home folder
  sfPictures,    // the user's pictures (XDG_PICTURES_DIR, ~/Pictures)
  sfCache,       // per-user cached data ($XDG_CACHE_HOME, ~/.cache)
  sfState,       // per-user state that outlives a restart ($XDG_STATE_HOME, ~/.local/state)
  sfCommonData,  // data shared by all users (the first of $XDG_DATA_DIRS, /usr/local/share)
};

std::string GetSpecialFolder(TSpecialFolder folder);
// Every folder of data shared by all users, in their order of precedence
// ($XDG_DATA_DIRS, else /usr/local/share and /usr/share); only the
// redirected common data folder while a test redirects it.
std::vector<std::string> GetSystemDataFolders();
// Redirects a folder (an empty path removes the redirection).
void SetSpecialFolderOverride(TSpecialFolder folder, const std::string& path);
// The folder an installation shares with every user of the computer, the
// one place both the installer and the word processor take it from, with a
// trailing "/": "Kestrane/" in the common data folder when that folder is
// ours to use there (it exists and this user may write to it, or it holds
// an installation's "Hidden/install_stamp"), else "Kestrane/" in the
// user's documents folder.  With make, the installer first tries to make
// the common one; the word processor never makes it.
std::string SharedDataFolder(bool make);
// The running program's file name, absolute.
std::string ProgramPath();
// Makes a test's process take another file for its own program (an empty
// path removes the redirection).
void SetProgramPathOverride(const std::string& path);
