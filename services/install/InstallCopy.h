// Installing a copy of the running program: an installed copy makes a
// portable one (program, user data, system data and settings in one
// folder), a portable copy makes an installed one.  The files are copied by
// a worker thread that shares a status record with the owner's timer.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/download/HttpDownload.h"

// The copy steps: one per index; an empty source with a target ending in
// "/" creates that folder.
struct TInstallPlan {
  std::vector<std::string> SourceFiles;
  std::vector<std::string> TargetFiles;
  // A target ending in "/" gets the source's file name.
  void QueueCopyFile(const std::string& source, const std::string& target);
  // The target folder, then every file below the source folder.
  void QueueCopyFolder(const std::string& sourceFolder, const std::string& targetFolder);
};

// The folder of per-user program installations (".local/opt" in the home
// folder, no trailing "/").
std::string ProgramFilesFolder();
// The destination as typed made a folder to install to (no trailing "/"):
// trimmed, an empty or relative text becomes the program files folder, the
// root and the program files folder itself get "/Kestrane".
std::string NormalizeInstallDestination(const std::string& text);

// The folders a copy is made from.
struct TInstallSources {
  std::string ProgramFile;    // the running program
  std::string ProgramFolder;  // its folder, with "/"
  std::string UserData;       // kind 4, with "/"
  std::string UserAppData;    // kind 3, with "/" (holds "kdr.dat")
  std::string SettingsFile;   // the current settings written to a file
};
// Steps that make a portable copy in the destination (with "/").
TInstallPlan PlanPortableCopy(const TInstallSources& from, const std::string& destination);
// Steps that make an installed copy from a portable one: the program into
// the destination, the portable folder's files into the user data folder
// (without "Temp", the program and "kdr.dat"), "kdr.dat" into the data
// folder.
TInstallPlan PlanInstalledCopy(const TInstallSources& from, const std::string& destination, const std::string& userData,
                               const std::string& dataFolder);

// One step; false when the user chose Abort after a failed copy.  A missing
// source is skipped.
bool InstallToCopyFile(TInstallThreadStatus& status, const std::string& source, const std::string& target);

// The copy worker.  It owns its thread; the owner's timer polls it and
// answers its questions.
class TInstallWorker {
 public:
  explicit TInstallWorker(TInstallPlan plan);
  // Stops a worker that still runs (a pending question counts as Abort)
  // and waits for it to end.
  ~TInstallWorker();
  TInstallWorker(const TInstallWorker&) = delete;
  TInstallWorker& operator=(const TInstallWorker&) = delete;
  void Start();
  // The owner's timer: answers the worker's questions; the state.
  uint8_t Poll();
  // The user closes while copying (or while the worker's question waits):
  // asks, and stops the worker when the answer is Abort.  True when the
  // dialog may close: at once when the worker is not running.
  bool RequestClose();
  int32_t Copied() const { return FCopied; }
  int32_t StepCount() const { return static_cast<int32_t>(FPlan.SourceFiles.size()); }
  TInstallThreadStatus& Status() { return FStatus; }
  void Wait();

 private:
  void Run();
  TInstallPlan FPlan;
  TInstallThreadStatus FStatus;
  std::atomic<int32_t> FCopied{0};
  struct TThread;
  std::unique_ptr<TThread> FThread;
};

// What an installed copy gets once its files are copied: desktop entries
// for the program menu and the desktop, "Install.log" in the destination
// and the uninstall entry.
void FinishInstalledCopy(const std::string& destination, const std::string& productName);
