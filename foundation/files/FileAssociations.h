// The document file types of the program: the registry entries of its three
// kinds of files, and the same made known to the desktop (a desktop entry
// that opens any number of files, and the MIME types of the program's own
// file kinds).
#pragma once
#include <cstdint>
#include <string>

// The program's kinds of files: ProgIds, descriptions (interface text ids),
// extensions and the desktop's MIME types of those extensions.
struct TFileTypeDef {
  const char* ProgId;
  uint16_t DescriptionId;
  const char* Extensions[5];
  const char* MimeTypes[6];
};
extern const TFileTypeDef FileTypeDefs[3];

// The desktop entry and the MIME package, in the per-user data folder.
std::string DesktopEntryPath();
std::string MimePackagePath();

// A program path as the command of a desktop entry: quoted when it holds
// characters the desktop reads specially, escaped within the quotes, and
// escaped again as a desktop-entry text ("%" doubled).
std::string DesktopExecArgument(const std::string& path);

// Registers the file types for the running program (remove false), or
// removes every trace of them (remove true).  Failures are ignored.
void RegisterFileAssociations(bool remove);
