// Starting programs when the program ends (a restart of the program
// itself, or a downloaded setup program), the question that asks for a
// restart, and the uninstallation.
//
// This system knows no elevation: every process runs with the rights it
// will ever have, so nothing restarts itself elevated and the
// uninstallation runs as it is.
#pragma once
#include <string>
#include <vector>

// Always true here: there are no higher rights to ask for.
bool IsElevated();

// The program to start when this one ends.
struct TPendingProgram {
  std::string Program;
  std::vector<std::string> Arguments;
  // A downloaded program starts only once its file passed the check of the
  // downloaded-program service.
  bool Downloaded = false;
};
const TPendingProgram& PendingProgram();
void SetPendingProgram(const std::string& program, const std::vector<std::string>& arguments, bool downloaded);
void ClearPendingProgram();

// Decides whether a downloaded program may be started.  The update service
// registers the check of the files it downloaded; until then nothing
// downloaded is started.
class TDownloadedProgramCheck {
 public:
  virtual ~TDownloadedProgramCheck() = default;
  // True when the file is the program the update list named, unchanged.
  virtual bool MayStart(const std::string& program) = 0;
};
class NullDownloadedProgramCheck : public TDownloadedProgramCheck {
 public:
  bool MayStart(const std::string&) override { return false; }
};
void SetDownloadedProgramCheck(TDownloadedProgramCheck* check);

// The program itself with the same documents and switches.
void ScheduleRestart();
// Starts the pending program, if any (at exit).  True when it was started.
bool LaunchPendingProgram();
// Asks whether the program may restart now (and for other running copies
// to be closed first); on OK with no other copy running, schedules the
// restart and answers true, and the caller closes the main window.
bool PromptRestart();

// The switch "ui" of an installed copy: removes the files and folders that
// "Install.log" in the program folder names (only below the program
// folder, never through links), the log, the shared data folder, the
// program's registry keys and its file types, after asking.
void UninstallCleanup();
