// What the whole installer shares: the command line's choices, the
// installation folder, the exit code and the lines of Install.log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/DateTime.h"

namespace installer {

// Process exit codes.
enum : int32_t { ecDone = 0, ecProgramRunning = 1, ecFileError = 2 };

// The lines of "Install.log": each line once, in the order added.  Adding
// can be suspended (nesting); while suspended nothing is added.
class TInstallLog {
 public:
  const std::vector<std::string>& Lines() const { return FLines; }
  void Clear();
  void Add(const std::string& line);
  void Suspend() { ++FSuspended; }
  void Resume() {
    if (FSuspended > 0) --FSuspended;
  }
  bool Suspended() const { return FSuspended > 0; }
  // Reads the lines of an existing log (UTF-8, CR LF or LF); false when it
  // cannot be read (what was read stays out).
  bool LoadFromFile(const std::string& path);
  // Writes the lines, UTF-8 without byte order mark, CR LF line ends.
  [[nodiscard]] bool SaveToFile(const std::string& path) const;

 private:
  std::vector<std::string> FLines;
  int FSuspended = 0;
};

struct TSetupState {
  bool Silent = false;
  int32_t ExitCode = ecDone;
  // The installation folder, without a trailing "/".
  std::string MainDir;
  bool Portable = false;
  // The install step began writing files.
  bool FilesCopied = false;
  TDateTime InstallTime = 0;
  TInstallLog InstallLog;
};

TSetupState& Setup();
// Back to the start (tests, and the program's own start).
void ResetSetupState();

// Makes the folder and its missing parents, logging "Made Dir: " for each
// folder made (parents first).  True when it exists afterwards.  An
// existing link is never taken for a folder.
bool MakeDirWithLog(const std::string& folder);

// Writes a whole file safely: a new file beside it, then renamed over it (a
// link at the path is replaced, never followed).  mtime < 0 leaves the time
// of writing.  The file gets the given access mode.
[[nodiscard]] bool WriteWholeFile(const std::string& path, const void* data, size_t size, double mtimeUnix = -1,
                                  unsigned mode = 0644);

// The bytes of a regular file; false when it cannot be read (a folder in
// its place, no access, a read error).
[[nodiscard]] bool ReadWholeFile(const std::string& path, std::string& bytes);

// Local date-time <-> seconds since 1970.
double LocalDateTimeToUnix(TDateTime dt);

}  // namespace installer
