// The update check: the update list fetched by a worker thread, read into
// the news data, the Check for Updates command and the download of a newer
// setup program, which runs at exit only when its SHA-256 matches the one
// the update list gives.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

// Starts the worker that fetches the update list (nothing while one runs).
void StartNewsDownload();
// Waits for the worker and reads the list it fetched (only while a
// download was started).
void ReadUpdateList();
// Automatic-check step of the main window: 0 not started, 1 waiting, 2 done.
int32_t& AutoUpdateCheckStep();
// The idle handler's side of the automatic check: with automatic checks on
// (general option 0x10) it starts the list download on its first pass,
// reads the list once the download has ended and posts what it brought;
// without them the step is simply done.  installedSchemeSize as for
// PostUpdateNotifications.
void AutoUpdateIdleStep(int64_t installedSchemeSize);
// The Check for Updates command.
void CheckForUpdates();

// Posts what the last list brought: a failure, a newer version, the news
// items, an updated standard sound scheme (its size as installed, -1 when
// unknown or another scheme is in use).
void PostUpdateNotifications(int64_t installedSchemeSize);

// The downloaded setup program: its path in the temporary folder.
std::string SetupProgramPath();
// True when the file is the setup program the update list named: the list
// gave a SHA-256 and the file's matches it.
bool SetupProgramVerified(const std::string& path);

// The download of the setup program as the update dialog drives it.
class TSetupDownload {
 public:
  TSetupDownload();
  ~TSetupDownload();
  TSetupDownload(const TSetupDownload&) = delete;
  TSetupDownload& operator=(const TSetupDownload&) = delete;
  // Starts the worker; false when no setup address is known or the one
  // the list gives is refused (cause, when given, gets the message).
  bool Start(std::string* cause = nullptr);
  // The dialog's timer step: answers the worker's questions; the worker
  // state when it ended (wsDone or wsFailed), else 0.  A finished download
  // that fails the check counts as failed (and is deleted, the user told).
  uint8_t Poll();
  // The user closes the dialog while the worker runs: true when it may
  // close (the worker is then stopped, even while its question waits, and
  // its file deleted).
  bool RequestClose();
  bool Running() const;

 private:
  struct TWorker;
  std::unique_ptr<TWorker> FWorker;
};

// After a finished, verified download: asks to close the program, and on
// OK makes the setup the program to run at exit.  True when the program is
// to close.
bool ConfirmSetupAtExit();

// Registers the setup check with the process starter.
void InstallSetupProgramCheck();
