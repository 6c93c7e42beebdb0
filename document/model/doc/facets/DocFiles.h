// The files facet of a document (see DocumentCore.h): its file, format and
// document information, the names proposed for it, loading and saving (the
// pipelines of document/files/), the file kept open, encryption, backup and
// safe copies, and the save commands.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/model/doc/DocumentCore.h"
#include "foundation/files/DocFormatIds.h"
#include "platform/base/Object.h"

class TFileStream;
struct TDocOpeningOptions;
struct TDocSavingOptions;

class TDocFiles : public virtual TDocCore {
 public:
  // Sets up a new empty document: author, times, an empty first paragraph
  // with a paragraph mark, the default styles, the caret at the start.
  void InitNewDocument();
  // A saved document inside the templates folder.
  bool IsTemplate() const;
  std::string GetFilePath() const;

  // ---- Names
  // A path in the documents folder, "Doc01.rtf" and so on, that no file
  // holds yet.
  std::string MakeUntitledName() const;
  // A name made from the first sentence of the text; the fallback when there
  // is none.  For a file name the fallback is a path whose folder and
  // extension the result takes.
  std::string SuggestFileName(const std::string& fallback, bool asTitle);
  // File.
  std::string FilePath;
  // The format the document was read in or last saved in (dfHtml for a web
  // page).
  TDocFormat Format = dfRtf;
  uint8_t TextEncoding = 1;
  uint8_t LineBreakStyle = 0;
  // Document information.
  std::u16string Author;
  std::u16string LastSavedBy;
  double CreationTime = 0;
  double LastSaveTime = 0;

  // ---- RTF reading
  // Objects that a reader made and that no table of the model owns yet
  // (the rows of tables read from a file, whose row-end marks carry their
  // handles); freed with the document.
  std::vector<std::unique_ptr<TObject>> ReaderOwnedObjects;

  // ---- Saving documents
  // Writes the document, or the range of the options, in the options'
  // format to a file or a memory block (the save pipeline of the files
  // layer, SavePipeline.h): 0 written, 2 failed (an old file is left as it
  // was), 3 no writer for the format.
  int SaveDocument(const TDocSavingOptions& options);
  // Asked by the save commands before a save in a format: true when the save
  // must not happen (a format that cannot be written, with a message; or the
  // user chose not to lose formatting).  For the whole document (no range)
  // the question comes once per document.
  bool ConfirmSaveLoss(const TTextRange* range, int32_t format);
  bool LossQuestionAsked = false;

  // ---- Loading documents
  // Fills this document (a fresh one holding its one empty paragraph) from
  // a file or a memory block in any format: opens the file (asking about
  // sharing and access problems), detects or checks the format, runs the
  // reader and brings the result to the normal form.  True when the
  // document was read; the options then give the format used and the
  // paragraph count.  Defined by the files layer (document/files/pipeline/).
  bool LoadDocument(TDocOpeningOptions& options);
  // The document's file, kept open (read and write, others may read) while
  // the document is open, except for read-only documents, documents opened
  // from a copy and files on removable drives.
  std::shared_ptr<TFileStream> FileHandle;
  int64_t SizeAtOpen = 0;
  bool Loading = false;
  bool OpenedAsCopy = false;
  // The content is a whole document (not a clipboard or preview fragment):
  // it ends with a paragraph mark.  Loading sets it for documents with a
  // window.
  bool WholeDocument = false;
  bool KeepFinalCellEnd = false;
  bool HasTables = false;
  // A reader refused without an error message (the user cancelled).
  bool LoadCancelled = false;
  bool NoSharingQuestion = false;
  bool NoFormatQuestion = false;
  bool NoViewDefaults = false;
  bool PropertiesOnly = false;
  // Clipboard text handed over as UTF-16.
  bool TextIsUtf16 = false;
  // The file is a safe copy being restored.
  bool SafeCopyRestore = false;

  // ---- Encrypted documents, backup copies and safe copies (document/files/security, backup, safecopy)
  // The password of an encrypted document, scrambled for this program run
  // (wiped when the document goes).
  std::string Password;
  // The safe copy: its path (empty until the first), the handle kept open
  // on it, and whether it holds a complete copy.  The destructor deletes it.
  std::string SafeCopyPath;
  std::shared_ptr<TFileStream> SafeCopyHandle;
  bool SafeCopyExists = false;
  // The session ended with changes that are neither saved nor discarded:
  // the document goes, its complete safe copy stays for the next start.
  bool KeepSafeCopy = false;
  // Set by the callers around writing a safe copy or a backup copy.
  bool WritingSafeCopy = false;
  bool WritingBackup = false;
  // The time of the last backup copy (seconds since 1970, 0 none).
  int64_t LastBackupTime = 0;
  // Writes or rewrites the safe copy when one is due (changed since the
  // last one, modified or with a safe copy, not being saved).
  void WriteSafeCopy();
  // After a save: closes and deletes the safe copy.
  void RemoveSafeCopy();

  // ---- Save commands (document/files/saving/): 0 saved, 1 cancelled or
  // refused, 2 a file was not created; any other result leaves the name,
  // file, format and saved state as they were.
  int Save();
  int SaveAs(const std::string& proposedPath, bool withDialog);
  int SaveCopyAs();
  // Writes a copy in the document's format (option 0x01: as a web page)
  // without changing the document: 0 written, 2 not created, else the
  // pipeline's failure.
  int SaveCopyToPath(const std::string& path, uint8_t options);
  // Set while Save As runs because the format cannot or should not stay.
  bool FormatChangeSuggested = false;
  // The user chose to open the document read-only (the document
  // dispatcher).
  bool ReadOnlyByChoice = false;

  // ---- Readers of foreign formats: the last load read the file only in part.
  bool LoadIncomplete = false;

 protected:
  TDocFiles() = default;
  ~TDocFiles() = default;
};
