// The program's temporary files and safe copies.  Each running copy keeps
// its temporary files in a private folder of its own (mode 0700, "~Kst-"
// and six random characters) inside the system's temporary folder, or
// inside "Temp" beside the program in a portable copy, and its safe copies
// in such a folder of the user's state folder.  The copy holds a lock on
// ".lock" in each folder while it runs, so other copies can tell a live
// folder from one left by a copy that ended without cleaning up.
#pragma once
#include <cstdint>
#include <string>

// The running copy's temporary folder, with a trailing "/", created on
// first use.
std::string GetTempFolder();
// A new file "~Kst<n><extension>" in the temporary folder, created empty
// and exclusively; the counter grows with every try.
std::string MakeTempFileNameExt(const std::string& extension);
// The same with extension 0 ".tmp", 1 ".kad", 2 ".rtf", 3 ".bmp".
std::string MakeTempFileName(int32_t index);
// The same named "Kst<n><extension>".
std::string MakeTempFileNameNoTilde(const std::string& extension);
// A new folder "~Kst<n>" (counting from 0) in the temporary folder, with a
// trailing "/".
std::string MakeTempFolder();
// The running copy's folder of safe copies, made in the same way, with a
// trailing "/": in the user's state folder ($XDG_STATE_HOME, else
// ~/.local/state; "kestrane/safe-copies/"), which outlives the system's
// start, or beside a portable copy.  Each profile (home folder) has its
// own.  On creation the safe copies that ended copies of this profile left
// in their folders are moved in here, so the documents can be restored.
std::string GetSafeCopyFolder();
// A new safe-copy file "~Kst<n>.kad" there, created empty and exclusively.
std::string MakeSafeCopyFileName();
// Removes the running copy's temporary and safe-copy folders with
// everything in them, and the folders of copies that are no longer
// running; links are removed, never followed.  A folder that still holds
// safe copies (an ended copy's, or this copy's own when its session ended
// with changes kept there) keeps them for the next start.  The next
// GetTempFolder or GetSafeCopyFolder makes a new folder.
void CleanTempFiles();
// True when the file exists in the temporary folder or can be created
// there.
bool TempFileUsable(const std::string& name);
