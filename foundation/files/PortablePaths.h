// Stored paths that survive a copy of the program moving: "%" stands for
// the user data folder, "%%" for the mount point of the removable medium
// the program runs from (followed by a path that begins with "/").
#pragma once
#include <string>

// "%" + the rest for a path inside the user data folder; "%%" + the path
// without the medium's mount point when the program runs from removable
// media, the path lies on it and no installed copy's settings are being
// written; otherwise the path.
std::string EncodePortablePath(const std::string& path);
std::string DecodePortablePath(const std::string& text);
// In a portable copy: a path that names a missing file on another medium
// (its leading folders differ from the program's mount point) is moved to
// the program's medium when the file exists there.
void ExpandDriveLetter(std::string& path);
