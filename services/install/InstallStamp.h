// The word processor's side of an installation for all users: the install
// stamp, and the public files an installation wrote (listed in
// "Update.log") copied into the user's data folder once per installation.
#pragma once
#include <cstdint>
#include <string>

// The date-time in "install_stamp" of a folder (0 when the file is missing
// or shorter than 8 bytes).
double ReadInstallStampIn(const std::string& folder);
// The same for a folder kind of GetProgramFolder.
double ReadInstallStamp(int32_t folderKind);

// The folders a sync works with, each with a trailing "/".
struct TSyncFolders {
  std::string CommonData;   // holds "Update.log"
  std::string Hidden;       // the shared "Hidden": "install_stamp" of the installation
  std::string Public;       // the shared "Public"
  std::string UserAppData;  // the user's "install_stamp"
  std::string UserData;     // where the public files go
};

// Copies what installations newer than the user's stamp put into the
// public folder; false when nothing was to be done.  Registering the file
// types is the caller's.
bool SyncPublicFiles(const TSyncFolders& folders);
// Start-up of an installed copy: sounds suspended, the sync with the
// program's folders and the file types registered again when it ran.
void SyncInstalledPublicFiles();
