// The files the installer carries: the payload inflated once into memory
// and split into records, the files selected for an installation and the
// writing of each.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "installer/payload/Payload.h"
#include "platform/network/NetworkModule.h"

namespace installer {

using TAttachedFile = TPayloadRecord;

// The word processor's program file: in the payload and in the installation
// folder, written so that it may be run.
constexpr const char* kProgramFile = "kdr";
// The program's web code, loaded from beside the program when first used.
constexpr const char* kProgramModuleFile = KST_NETWORK_MODULE_FILE;

struct TFileToInstall {
  const TAttachedFile* File = nullptr;
  std::string Target;
  bool Log = true;
};

// Write modes of a selection.
enum : int32_t {
  wmIfMissing = 0,    // only when the target does not exist
  wmIfDifferent = 1,  // also when its last-write time differs from the record's
  wmAlways = 2,
};

class TAttachedFiles {
 public:
  // Inflates and splits a payload; EBadPayload when it is damaged.  With a
  // recorded size (not 0) the payload must inflate to exactly that.
  explicit TAttachedFiles(const uint8_t* compressed, size_t size, uint64_t recorded = 0);
  // The payload built into the program (resource "FILES" "FILES", its
  // inflated size in "FILES" "FILESIZE").
  static std::unique_ptr<TAttachedFiles> FromResource();

  const std::vector<TAttachedFile>& Files() const { return FFiles; }
  const std::vector<TFileToInstall>& Selection() const { return FSelection; }
  const std::vector<std::string>& UpdateLogLines() const { return FUpdateLogLines; }
  // The shared folder's "Public/", whose files are listed for Update.log;
  // known once a normal installation selected files.
  const std::string& PublicFolder() const { return FPublicFolder; }

  // Selects a record by its whole name, or every record under a folder
  // prefix (a name ending with "\"), matched ignoring ASCII case, to be
  // written below folder.  A non-portable installation always writes.
  void SelectFiles(const std::string& name, const std::string& folder, int32_t mode);
  // Writes one selected file with its time, its folders made and logged;
  // asks Abort/Retry/Ignore on failure (silent: exit code 2).  False on
  // Abort; true when written or ignored.
  bool WriteFile(const TFileToInstall& file);

 private:
  std::vector<uint8_t> FData;
  std::vector<TAttachedFile> FFiles;
  std::vector<TFileToInstall> FSelection;
  std::vector<std::string> FUpdateLogLines;
  std::string FPublicFolder;
};

}  // namespace installer
