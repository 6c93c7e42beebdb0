// Backup copies: dated copies of documents in the backup folder, made
// before a document's file is overwritten and at timed intervals, aged out
// after a number of days and limited to a number of copies per document.
//
// A backup is named after its document with the last-write time of the
// file it was made of: "Letter 24-03-05 1407.rtf".  The copies of the
// documents of one folder live in a subfolder of their own, named after
// that folder and a hash of its full path, so that documents of the same
// name in different folders never share (or prune) each other's copies.
// Only files whose names carry a backup date are ever aged out or pruned,
// whatever folder the settings name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TDoc;

// "LoadSave" flags of the backups.
constexpr uint32_t lsBackups = 0x10;           // make backup copies
constexpr uint32_t lsBackupSubfolders = 0x20;  // each document has its own subfolder
constexpr uint32_t lsRemoveOldBackups = 0x4000;

// Options of one CreateBackupCopy call.
constexpr uint32_t bcIgnoreInterval = 0x01;  // ignore the minimum interval
constexpr uint32_t bcMove = 0x02;            // move the given file in instead of copying it
constexpr uint32_t bcForce = 0x04;           // copy even when backups are off
constexpr uint32_t bcCleanUpOnly = 0x08;     // no copy, no folder creation (also when backups are off)
constexpr uint32_t bcOwnName = 0x10;         // the base name is the given file's own name

// The kept copies of "Backup_MaxFiles" (0 for index 9: all) and the
// minutes of "Backup_MinDiff".
int32_t BackupKeptCopies(int32_t index);
int32_t BackupMinimumInterval(int32_t index);

// True when the 14 characters before the name's extension have the form
// " dd-dd-dd dddd".
bool IsBackupDateSuffix(std::string_view fileName);
// The backup name of a base name ("Letter.rtf") for a last-write time
// (seconds since 1970, shown in local time).
std::string BackupFileNameAt(std::string_view baseName, int64_t lastWrite);
// The same for the last-write time of a file.
std::string BackupFileName(std::string_view baseName, const std::string& source);
// A backup name's base name (date part removed, extension kept) and date
// part; false for a name that is not a backup name.
bool SplitBackupFileName(std::string_view fileName, std::string& baseName, std::string& datePart);
// Keeps the backup names among the paths and sorts them so that the copies
// of one document (same folder, same base name) stand together, oldest
// first.
void SortBackupFileNames(std::vector<std::string>& paths);
// The subfolder of the backup folder that holds the copies of the
// documents of a document's folder.
std::string BackupSourceFolderName(const std::string& documentPath);

// Makes one backup copy (or moves a prepared file in) and enforces the
// folder's rules: age limit, copies per document, minimum interval.  The
// file is the given path, else the document's file.  True when nothing
// failed; a failed copy asks Retry / Cancel, and Cancel gives false.  A name
// that cannot be made short enough is reported and gives false.
bool CreateBackupCopy(TDoc* doc, const std::string& path, uint32_t flags);

// For the backup dialogs: the base names of the backups in the backup
// folder, sorted, each once; sending every backup of some base names to the
// trash; reducing every document's copies to a number, oldest first (0:
// all stay).  Folders left empty go, and files without a backup date stay.
std::vector<std::string> BackupBaseNames();
void DeleteBackupsOf(const std::vector<std::string>& baseNames);
void ReduceBackups(int32_t kept);

// Set by the notification that suggests switching backups on: the next
// Backup Files dialog opens with backups ticked (and clears it).
extern bool BackupsSuggested;

// At program exit: removes the old backups when the options ask for it.
void CleanOldBackups();
// Registers the settings client that backs up the settings file when the
// program saves it at exit.
void RegisterSettingsFileBackup();
