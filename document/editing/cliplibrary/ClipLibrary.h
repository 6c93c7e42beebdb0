// The Clip Library: a folder tree of reusable clips in the user data folder.
// Every file in it is a clip (a picture or a document) and every subfolder
// a category; there is no index, the tree on disk is the library.  This is
// the scanned model of the tree with its change detection, the prefix
// search of the clip-name completion and the pattern the completion looks
// for, and the sizes of the thumbnails.
//
// Special categories (the folders directly below the root, names compared
// without regard to case): "Images" (pictures; "Images/Bullets/" holds the
// picture bullets), "Symbols" (smaller thumbnails) and "Tables".
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TClipFile {
  // Name and extension, no folder.
  std::string Name;
  // The time of day of the file's last change, milliseconds (UTC).
  int32_t Time = 0;
};

// What a scan left out: folders it could not read, links to folders (never
// followed, so a link loop costs nothing), folders too deep, and what was
// still unread when the scan ran out of time.  Paths end with "/".
struct TClipScanReport {
  std::vector<std::string> Unreadable;
  std::vector<std::string> Links;
  std::vector<std::string> TooDeep;
  // The folders whose entries were not all read when time ran out.
  std::vector<std::string> OutOfTime;
  bool Empty() const { return Unreadable.empty() && Links.empty() && TooDeep.empty() && OutOfTime.empty(); }
  size_t Count() const { return Unreadable.size() + Links.size() + TooDeep.size() + OutOfTime.size(); }
};

class TClipLibFolder {
 public:
  // Reads the folder and, depth first, its subfolders; the root also makes
  // its "Images" folder (and itself) when missing.  Links to folders are
  // not followed.  With a report, what was left out is added to it; the
  // scan stops reading after budgetMs milliseconds (negative: no limit).
  void Scan(const std::string& path, bool root, TClipScanReport* report = nullptr, int32_t budgetMs = -1);

  // The folder's own name and its full path (ending with "/").
  std::string Name;
  std::string Path;
  TClipLibFolder* Parent = nullptr;
  // In name order.
  std::vector<std::unique_ptr<TClipLibFolder>> Subfolders;
  std::vector<TClipFile> Files;

 private:
  struct TScanRun;
  void ScanLevel(const std::string& path, int depth, TScanRun& run);
};

// What a refresh found: nothing changed, only files, folders (or the first
// scan).
constexpr int crNothing = 0, crFiles = 1, crFolders = 2;

class TClipLibrary {
 public:
  // Scans the tree again.  With only files changed the file lists move into
  // the folders of the old tree (so folder objects in use stay valid); with
  // folders changed the new tree replaces the old one.
  int Refresh();
  TClipLibFolder* Root() const { return FRoot.get(); }
  // The folder "Images/Bullets/" below the root, or nil.
  TClipLibFolder* GetBulletsFolder() const;
  // The root of the library, with a trailing "/": "Clip Library" in the
  // user data folder, unless a test set another.
  std::string RootPath() const;
  std::string RootOverride;
  // The longest a scan reads, milliseconds; what is left then is skipped
  // (and reported) until the next refresh.
  int32_t ScanBudgetMs = 3000;
  // What the last refresh left out.
  const TClipScanReport& LastScanReport() const { return FReport; }

 private:
  std::unique_ptr<TClipLibFolder> FRoot;
  TClipScanReport FReport;
};

TClipLibrary& GetClipLibrary();
// Frees the single instance (tests).
void FreeClipLibrary();

// The folder lies in the Images or Symbols category at any depth (the root
// in neither).
bool IsClipInImagesFolder(const TClipLibFolder* folder);
bool IsClipInSymbolsFolder(const TClipLibFolder* folder);
// The folder of the tree with this path (case-insensitive): the folder
// itself, then its subfolders from the last, depth first; nil when none.
TClipLibFolder* FindClipFolder(TClipLibFolder* folder, std::string_view path);

// Search modes of the completion: clips of every folder, folders, clips of
// the current folder.
constexpr int cmAllClips = 1, cmFolders = 2, cmCurrentFolder = 3;
struct TClipMatch {
  // A clip's folder path and file name, or a folder's path.
  std::string Path;
  TClipLibFolder* Folder = nullptr;
};
// Adds the matches of the folder and, depth first, of its subfolders: clips
// whose name without extension begins with the prefix (case-insensitive),
// in mode 3 only in the folder whose path is currentFolder; in mode 2
// folders whose name begins with it.
void FindClipsByPrefix(TClipLibFolder* folder, std::u16string_view prefix, int mode, std::string_view currentFolder,
                       std::vector<TClipMatch>& result);

// The pattern of the clip-name completion in the text before the caret
// (only its last 260 characters are looked at): the last asterisk and the
// run of one to three asterisks that ends there; the prefix is the text
// after it.
struct TClipNamePattern {
  int Mode = 0;
  std::u16string Prefix;
  // The offset of the run's first asterisk in the text given.
  size_t Start = 0;
};
// False without a pattern, for four or more asterisks, and for a prefix of
// two characters or fewer in modes 1 and 2.
bool FindClipNamePattern(std::u16string_view textBeforeCaret, TClipNamePattern& pattern);
constexpr size_t ClipPatternReach = 260;

// The size a picture of width x height is drawn at in a 40-pixel thumbnail
// (30 in Symbols): unscaled when it fits, else scaled by the integer
// percentage that fits, rounded, each side at least 2 pixels.
void ClipThumbnailSize(int32_t width, int32_t height, bool symbols, int32_t& outWidth, int32_t& outHeight);
// The hint of a picture clip: its file name and "Size: <height>x<width>
// pixels".
std::string ClipPreviewHint(std::string_view fileName, int32_t width, int32_t height);
