// Writing zip archives: TZipFile builds an archive member by member (stored
// or raw-deflated members, the central directory and the end record; no
// data descriptors, no ZIP64, no encryption), ZipFolder zips every file
// below a folder.  The archive is written to a new file beside the target
// and renamed over it when it is complete, so a failed archive never
// damages a file that was there before.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Zip settings, set by a caller around its own calls and put back after.
// ZipMimetype: when not empty, ZipFolder writes it first as the stored
// member "mimetype" (the EPUB container).
extern std::string ZipMimetype;
// Placeholder files inside a zipped folder mapped to the files whose bytes
// are stored in their place.
extern std::map<std::string, std::string> ZipSourceMap;
// ZipFolder stores ".png", ".jpeg" and ".jpg" files without compression.
extern bool ZipStoreImages;
// TZipFile::AddFile shows its progress (kept for the callers that switch
// it off; the status bar's progress display is not there yet).
extern bool ZipShowProgress;
// One pending member whose bytes are held in memory: when AddFile adds
// exactly this source path, the bytes come from here instead of the file,
// and the pending member is cleared.
struct TZipMemoryMember {
  std::string Path;
  std::string Data;
  void Clear() {
    Path.clear();
    Data.clear();
    Data.shrink_to_fit();
  }
};
extern TZipMemoryMember ZipMemoryMember;
// Puts every zip setting back to its start value.
void ResetZipSettings();

class TZipFile {
 public:
  TZipFile();
  ~TZipFile();
  TZipFile(const TZipFile&) = delete;
  TZipFile& operator=(const TZipFile&) = delete;

  // The next member is stored without compression; the caller sets it
  // before AddFile and clears it after.
  bool Stored = false;
  // Some AddFile since Open failed.
  bool Failed = false;

  // Starts a new archive for the path; false when it cannot be created.
  [[nodiscard]] bool Open(const std::string& archivePath);
  // Adds the file's bytes under the member name ("/" separators); a name
  // already used (compared without regard to case) gets " (2)", " (3)", ...
  // before its extension.  A source that cannot be opened shows "Cannot
  // open file "%s"."; any failure sets Failed.  True when the member was
  // written completely.
  bool AddFile(const std::string& sourcePath, const std::string& memberName);
  // Writes the central directory and the end record and puts the archive
  // in place; when that fails or Failed is set, nothing is put in place.
  // Called once after the last AddFile, also after a failure.
  [[nodiscard]] bool Finish();

  int MemberCount() const { return FCount; }
  // The member names as written.
  const std::vector<std::string>& Names() const { return FNames; }

 private:
  friend bool ZipFolder(const std::string& folder, const std::string& archivePath);
  // Adds bytes held in memory as a member with the given modification time
  // (seconds since 1970).
  bool AddBytes(std::string_view data, const std::string& memberName, int64_t modified, uint32_t attributes);
  bool AddMember(const std::string& memberName, int64_t modified, uint32_t attributes, std::string_view memory,
                 int sourceFd, uint64_t sourceSize);
  std::string UniqueName(const std::string& name) const;
  bool WriteOut(const void* data, size_t size);
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  void Discard();

  std::string FPath;
  std::string FTempPath;
  int FFd = -1;
  uint64_t FPosition = 0;
  std::vector<std::string> FNames;
  std::string FCentral;
  int FCount = 0;
};

// Zips every regular file below the folder (links are not followed), sorted
// by path, under its path relative to the folder; "mimetype" first when
// ZipMimetype is set; a file named in ZipSourceMap is read from its mapped
// source.  Stops at the first failure.  True when every member was added
// (also for an empty folder); on false no archive is left.
bool ZipFolder(const std::string& folder, const std::string& archivePath);
