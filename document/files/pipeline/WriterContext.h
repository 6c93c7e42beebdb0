// The options of one save and the state that every writer of it shares: the
// output buffer (a memory block, or a new file beside the target that
// replaces the target only once everything was written), the colour list
// and the note and table flags prepared before writing.  Nothing of a save
// lives anywhere else, so a save that is interrupted (a message box, another
// save, a read) cannot disturb another one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/DocFormats.h"
#include "document/model/text/TextPositions.h"
#include "platform/base/SysUtils.h"

class TDoc;
class TMemory;
struct TRowDefinition;

// Options flags.
constexpr uint8_t sfCopy = 0x01;          // the document's saved state is left alone
constexpr uint8_t sfHtml = 0x02;          // write HTML whatever the format
constexpr uint8_t sfNoRowPar = 0x04;      // no paragraph mark after a range that ends in a cell
constexpr uint8_t sfNoRowEnd = 0x08;      // no row end after a range that ends in a cell
constexpr uint8_t sfNoFieldMarks = 0x10;  // field, bookmark and note marks are not written
constexpr uint8_t sfShapesOnly = 0x20;    // the selected shapes only
constexpr uint8_t sfFragment = 0x40;      // no generator, information, settings, added styles

// Destinations.
constexpr uint8_t sdFile = 0;
constexpr uint8_t sdMemory = 1;

struct TDocSavingOptions {
  uint8_t Destination = sdFile;  // sdFile: FileName; any other value: Memory
  uint8_t LineBreakStyle = 0;
  uint8_t Flags = 0;
  TTextRange Range{};
  TDocFormat Format = dfRtf;
  int32_t Encoding = 0;
  TMemory* Memory = nullptr;  // receives the output for a memory destination (not owned)
  std::string FileName;       // the file written for the file destination
};

// The file that a save writes: a new file in the target's folder, created
// exclusively; Commit flushes it to the disk and renames it over the target.
// A file not committed is removed, and the target is never touched.  A
// target that is read-only (its owner may not write it, or this user may
// not) is refused: the save says so and the document keeps its changes.
//
// A target reached through symbolic links is the file they lead to: that
// file is replaced and the links stay.  Two cases keep the target's own
// file and write into it instead ("in place"): a file with more than one
// name (hard links), whose other names a rename would leave with the old
// text, and a writable file in a folder where no new file can be made.
// Then the new bytes go to a private temporary file first, and Commit
// copies the target's old bytes aside (checked against the target) before
// it overwrites the target; a write that fails puts the old bytes back.
// A file of the save that could not be made or written, with the system's
// reason ("File name too long").
class ESaveFileError : public EFCreateError {
 public:
  ESaveFileError(const std::string& message, std::string reason)
      : EFCreateError(message + " " + reason), Reason(std::move(reason)) {}
  std::string Reason;
};

// The new file is made beside the target under a short random name
// (".kst<8 hex digits>.saving<digits>"), so that a target whose name is as
// long as the file system allows can be saved too.
class TSaveFile {
 public:
  // Throws ESaveFileError when the new file cannot be created or the target
  // is a read-only file.
  explicit TSaveFile(const std::string& target);
  ~TSaveFile();
  TSaveFile(const TSaveFile&) = delete;
  TSaveFile& operator=(const TSaveFile&) = delete;
  // Writes some of the bytes: the number written, -1 when the write failed
  // (errno tells why).
  long WriteSome(const void* data, size_t count);
  // Throws EWriteError when flushing or renaming fails.  In place, a failed
  // copy into the target leaves the new bytes for another Commit.
  void Commit();
  const std::string& TempName() const { return FTemp; }
  // The file written: the target with its links resolved.
  const std::string& Target() const { return FTarget; }
  bool InPlace() const { return FInPlace; }

 private:
  void Discard();
  void CommitInPlace();
  std::string FTarget;
  std::string FTemp;
  int FFd = -1;
  bool FInPlace = false;
};

// The file a path names once its symbolic links are followed (a link to a
// missing file gives the path the link names); the path itself when it is
// no link.  Relative links are taken from the link's folder.
std::string ResolveSaveTarget(const std::string& path);

// Files a save left behind when the program ended during it: hidden
// ".<name>.saving<digits>" files beside documents (the name, of earlier
// versions, is the document's).  Removes those in the
// folder that are regular files of the user and older than the age in
// seconds; anything else is left alone.  The number removed.
int RemoveSaveLeftovers(const std::string& folder, int64_t minimumAgeSeconds);
// True for a file name of that pattern.
bool IsSaveLeftoverName(const std::string& name);

// A replacement for the system's write call, for tests that cut a save
// short: it returns the number of bytes written or -1 (nil: the system's).
using TSaveWriteFunction = long (*)(int fd, const void* data, size_t count);
void SetSaveWriteFunction(TSaveWriteFunction f);

// The right edges a writer gives a row's cells: the row's own, or, when
// any is undefined (a new row the layout has not filled yet), all spread
// evenly from the row's left edge over the text width of the document's
// first section, at least 20 twips a cell.
std::vector<int32_t> WrittenCellEdges(TDoc& doc, const TRowDefinition& def);

// Encrypts the output of a file destination as it is flushed (the body of
// encrypted documents).
class TOutputCipher {
 public:
  virtual ~TOutputCipher() = default;
  virtual void Encrypt(uint8_t* data, size_t count) = 0;
};

class TWriterContext {
 public:
  TWriterContext(TDoc& doc, const TDocSavingOptions& options);
  ~TWriterContext();
  TWriterContext(const TWriterContext&) = delete;
  TWriterContext& operator=(const TWriterContext&) = delete;

  // Output (every writer uses only these).
  void OutputWriteBytes(const void* data, size_t count);
  void OutputWriteByte(uint8_t b);
  void OutputWriteWord(uint16_t w);
  void OutputWriteString(std::string_view s) { OutputWriteBytes(s.data(), s.size()); }
  // Writes the pending bytes to the file (nothing for a memory destination).
  // A failed write asks Retry / Cancel; Cancel aborts the save (EAbort).
  void OutputFlush();
  void OutputUpdateProgress() {}

  // For the file destination: creates the new file; when that fails the
  // user may retry, or the save is aborted (EAbort).
  void OpenFile();
  // For the file destination: flushes and puts the new file in place of
  // the target (throws EWriteError).
  void CommitFile();

  // The index of a colour in the colour list (0, automatic, when absent).
  int32_t ColorIndex(int32_t color) const;
  // Adds a colour once (the undefined marker and automatic are skipped).
  void CollectColor(int32_t color);

  TDocSavingOptions Options;
  TDoc& Doc;
  std::vector<uint8_t> Buffer;  // output buffer of the file destination
  size_t Pending = 0;
  int64_t Written = 0;
  bool AfterControlWord = false;
  int32_t ParagraphCounter = 0;
  std::vector<int32_t> Colors;  // entry 0 automatic
  // Handles of the registered fonts in use, ascending (the default font
  // always among them).
  std::vector<int32_t> Fonts;
  // For RTF: the character set slots (bit = slot) of the 8-bit text written
  // in each font.
  std::map<int32_t, uint16_t> FontSlots;
  bool HasFootnotes = false;
  bool HasEndnotes = false;
  bool WithTables = false;
  int32_t Result = 0;
  // Set by a writer: the bytes from file offset CipherFrom on pass the
  // cipher once, just before they are written.
  TOutputCipher* Cipher = nullptr;
  int64_t CipherFrom = 0;

 private:
  std::unique_ptr<TSaveFile> FFile;
};
