/*
 * Detects where the program lies on first use and keeps the answer until it is set or reset. Both
 * of these destroy the kept object, so a reference from ProgramLocation() must not be held across
 * them. The flag for writing an installed copy's settings is independent of both.
 */
#include "foundation/files/ProgramLocation.h"

#include <memory>

#include "foundation/files/FileUtils.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Folders.h"

namespace {

std::unique_ptr<TProgramLocation> g_location;
bool g_writingInstalledCopy = false;

// Installed copies live below these folders.
const char* const kSystemProgramFolders[] = {"/usr/", "/opt/"};

}  // namespace

TProgramLocation DetectProgramLocation(const std::string& programPath) {
  TProgramLocation l;
  l.Path = CanonicalPath(programPath);
  const size_t slash = l.Path.rfind('/');
  l.Folder = slash == std::string::npos ? std::string("./") : l.Path.substr(0, slash + 1);
  l.Drive = MountRootOf(l.Folder);
  // Callers append paths that begin with "/", so the root has to be empty, not "/".
  if (l.Drive == "/") l.Drive.clear();
  l.Removable = IsRemovableDrive(l.Folder);
  // Removable media win over the system folder test, which applies only to the "Kestrane.ini"
  // case.
  if (l.Removable) {
    l.Portable = true;
  } else if (FileExists(l.Folder + "Kestrane.ini")) {
    l.Portable = true;
    for (const char* system : kSystemProgramFolders)
      if (l.Folder.rfind(system, 0) == 0) l.Portable = false;
  }
  return l;
}

const TProgramLocation& ProgramLocation() {
  if (!g_location) {
    std::string name = ProgramPath();
    const size_t slash = name.rfind('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    // Only the file name comes from the running program's path; the folder is the special program
    // folder.
    g_location = std::make_unique<TProgramLocation>(
        DetectProgramLocation(GetSpecialFolder(TSpecialFolder::sfProgram) + (name.empty() ? "kdr" : name)));
  }
  return *g_location;
}

void SetProgramLocation(const TProgramLocation& location) { g_location = std::make_unique<TProgramLocation>(location); }
void ResetProgramLocation() { g_location.reset(); }
bool IsPortableCopy() { return ProgramLocation().Portable; }
bool WritingInstalledCopySettings() { return g_writingInstalledCopy; }
void SetWritingInstalledCopySettings(bool on) { g_writingInstalledCopy = on; }
