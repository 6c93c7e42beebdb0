// Reading zip archives: the members of an archive file listed under a
// folder prefix, and extracted to files or into memory.  Single-disk
// archives with stored or deflated members; no encryption, no ZIP64 (such
// archives are not complete).  The archive is read with positioned reads,
// each checked: a file that shrinks or changes while it is open makes the
// reads fail, never the program.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/base/StringList.h"

class TFileStream;

// No maximum on a member's size.
constexpr uint64_t kNoZipSizeLimit = UINT64_MAX;

// Where a listed member lies in the archive and what it holds.
struct TZipEntryInfo {
  uint32_t DataOffset = 0;  // first data byte, from the start of the file
  uint32_t PackedSize = 0;
  uint32_t Size = 0;
  uint32_t Crc = 0;
  uint8_t Deflated = 0;
  uint8_t Extracted = 0;  // written to its listed path
};

// A read-only archive.  The list holds the listed paths (the path prefix
// followed by the member name, "/" as separator), sorted and found without
// regard to case.  Folder entries are not listed; members whose names are
// absolute or step out of the prefix with ".." are refused and not listed.
class TUnpackedZip {
 public:
  // Lists the members of the open archive file.  The caller keeps the file
  // open while this object lives.  pathPrefix ends with "/".
  TUnpackedZip(const TFileStream& file, const std::string& pathPrefix);
  ~TUnpackedZip();
  TUnpackedZip(const TUnpackedZip&) = delete;
  TUnpackedZip& operator=(const TUnpackedZip&) = delete;

  int Count() const { return FList.Count(); }
  const std::string& Strings(int i) const { return FList[i]; }
  // Index of a listed path (found without regard to case), or -1.
  int IndexOf(std::string_view listedPath) const;
  const TZipEntryInfo* Entry(int i) const;

  // True when the end record was found and the whole central directory was
  // read; false for files that are not zip archives, truncated archives,
  // ZIP64 archives (also those whose member count does not fit the end
  // record) and damaged directories (whose members before the damage stay
  // listed).
  bool Complete() const { return FComplete; }
  // Number of members refused for their names.
  int RefusedCount() const { return FRefused; }

  // Writes one member to a file (its folders are made as needed).  With an
  // empty target the member goes to its listed path once (later calls return
  // true at once); with a target it is written there every time.  False when
  // the path is not listed, the data is damaged (the CRC-32 does not match,
  // the data runs past the end of the archive or does not inflate to the
  // member's size), the member's declared size is above maxSize (checked
  // before anything is read; inflation never goes past the declared size)
  // or the file cannot be written; nothing is left at the target then.
  bool ExtractFile(std::string_view listedPath, const std::string& targetPath = "", uint64_t maxSize = kNoZipSizeLimit);
  // Reads one member into memory; false as for ExtractFile.
  bool ExtractToMemory(std::string_view listedPath, std::string& data, uint64_t maxSize = kNoZipSizeLimit);

 private:
  void List(const std::string& pathPrefix);
  bool ReadAt(uint64_t offset, void* buffer, size_t count) const;
  bool Unpack(const TZipEntryInfo& e, std::string& data, uint64_t maxSize) const;

  int FFd = -1;
  uint64_t FSize = 0;
  std::unique_ptr<TZipEntryInfo[]> FEntries;
  TStringList FList;
  bool FComplete = false;
  int FRefused = 0;
};

// Whether a member's declared size may be unpacked: not above the caller's
// maximum, equal to the packed size when stored, and within what deflate can
// expand the packed size to when deflated.
bool ZipMemberSizeAllowed(const TZipEntryInfo& e, uint64_t maxSize);

// The member name as a relative path with "/" separators ("\" counts as a
// separator too, "." parts and empty parts are dropped), or "" when the name
// is refused: absolute ("/x", "C:x"), holding a ".." part or a zero byte.
// A name that ends with a separator is a folder; folder is then set.
std::string SafeMemberPath(std::string_view name, bool& folder);
