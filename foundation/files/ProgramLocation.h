// Where the running program lies: its file, folder and "drive" (the mount
// point of the file system it runs from), whether that is removable media
// and whether this copy runs portable (all its data beside the program).
#pragma once
#include <string>

struct TProgramLocation {
  // The program file, absolute.
  std::string Path;
  // Its folder, with a trailing "/".
  std::string Folder;
  // The mount point of the program's file system without a trailing "/"
  // (empty for the root file system).  Portable paths beginning "%%" are
  // relative to it.
  std::string Drive;
  bool Removable = false;
  bool Portable = false;
};

// Folder, drive and flags for a program file: portable when the program
// lies on removable media, or when "Kestrane.ini" lies beside it and its
// folder is not one of the system's program folders.
TProgramLocation DetectProgramLocation(const std::string& programPath);
// The location in effect: the one set at start-up, else detected from the
// running program (in the program folder of the special folders).
const TProgramLocation& ProgramLocation();
void SetProgramLocation(const TProgramLocation& location);
// Forgets a set or detected location, so the next use detects it again.
void ResetProgramLocation();
bool IsPortableCopy();
// True while the install command writes the settings of a new copy: no
// "%%" prefixes are written then.
bool WritingInstalledCopySettings();
void SetWritingInstalledCopySettings(bool on);
