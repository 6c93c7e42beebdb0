// The program's folders, folder tests, listing, copying and deleting folder
// trees, and the trash.
//
// Every listing here skips ".", "..", hidden entries (names beginning with
// "."), links and anything that is neither a file nor a folder; links are
// never followed.  A mask whose last character is not "*" selects only files
// whose extension equals the mask's, ignoring case ("*.htm" does not select
// ".html"); a mask ending in "*" selects all files.
#pragma once
#include <cstdint>
#include <string>

class TStringList;

// The program's folders by kind, each with a trailing "/", created when
// missing and kept after the first call:
// 0 the folder shared by all users ("Kestrane" in the common data folder),
// 1 kind 0 + "Hidden", 2 kind 0 + "Public", 3 the per-user data folder
// ("Kestrane" in the user's data folder), 4 the user data folder (the
// folder chosen for user files, else the default one), 5 kind 4 +
// "Spellcheck".  A portable copy keeps kinds 0, 3 and 4 in the program
// folder.
std::string GetProgramFolder(int32_t kind);
// Forgets the kept folders (after the user data folder or the special
// folders changed).
void ResetProgramFolders();
// The user data folder plus a name.
std::string UserDataPath(const std::string& name);

// True for an existing folder; false for an empty path.
bool DirectoryExists(const std::string& path);
// Creates the folder and, first, its missing parents; true when it exists
// afterwards.
bool CreateDirectoryPath(const std::string& path);
// No entry, file or folder, passes the listing rule.
bool FolderIsEmpty(const std::string& folder);
// No file anywhere below the folder.
bool FolderHasNoFiles(const std::string& folder);
std::string IncludeTrailingBackslash(const std::string& path);
// The path without its trailing "/" (the root "/" stays).
std::string ExcludeTrailingBackslash(const std::string& path);
// folder + "/" + "*" + extension.
std::string MakeFileMask(const std::string& folder, const std::string& extension);
// The names of a folder path from its root to its last folder: "/a/b/"
// gives "/", "a", "b".
void SplitPathIntoList(const std::string& folder, TStringList& list);
// Bytes per allocation unit of the path's file system.
uint32_t ClusterSize(const std::string& path);
// The sum over all files below the folder of each size rounded up to whole
// allocation units.
int64_t FolderSizeOnDisk(const std::string& folder);
// Adds the full paths of all files below the folder matching the mask
// (".*" or empty: all), in each folder the subfolders (by name) first, then
// the files (by name); with emptyFolders also each subfolder that holds
// neither subfolders nor matching files, with a trailing "/".
void ListFiles(const std::string& folder, const std::string& mask, TStringList& list, bool emptyFolders = false);
// Removes each direct subfolder that is empty.
void RemoveEmptySubfolders(const std::string& folder);
// Overwrites the file with zero bytes before deleting it; deletes it in any
// case.  A link is only removed, never written through.
void WipeAndDeleteFile(const std::string& path);
// Moves the file to the trash; deletes it at once in a portable copy or
// when the settings say so.  The caller checks whether the file is gone.
void DeleteFileToRecycleBin(const std::string& path);
// Deletes every listed file (at once or to the trash) and every subfolder,
// then the folder; skipped entries stay, and so do their folders.
void DeleteFolderTree(const std::string& folder, bool toRecycleBin);
// Copies every listed entry below source into target.  A file whose target
// exists is skipped unless overwrite is on; a failed copy asks to retry or
// cancel.  With move, the files that were copied (and only those) are then
// deleted from the source, and source folders left empty removed; the
// source folder itself stays.  False when the user cancelled.
bool CopyFolderTree(const std::string& source, const std::string& target, bool overwrite, bool move);
// The copy alone: the full source paths of the files copied are added to
// copied (when given).  False when the user cancelled.
bool CopyFolderTreeFiles(const std::string& source, const std::string& target, bool overwrite, TStringList* copied);
// Deletes the listed source files of a copy and then every folder below
// source that is left empty (source itself stays).
void DeleteCopiedFiles(const std::string& source, const TStringList& copied);
