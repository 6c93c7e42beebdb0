/*
 * Reads a folder tree from disk into memory, finds out what changed since the last reading and
 * searches the result by path, category or name prefix. A refresh scans into a fresh tree and
 * compares it with the kept one; it then moves the new file lists over or swaps the whole tree,
 * and last has the preview cache drop outdated thumbnails. Comparing and moving pair subfolders by
 * index, so both trees must be sorted by the same rule. The searches walk the kept tree and never
 * touch the disk.
 */
#include "document/editing/cliplibrary/ClipLibrary.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "document/editing/cliplibrary/InlinePreviewCache.h"
#include "foundation/TextIds.h"
#include "foundation/core/TextFormat.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/CharCase.h"
#include "platform/base/SysUtils.h"
#include "platform/base/TextCompare.h"

namespace fs = std::filesystem;

namespace {

// Deeper trees are not read further (the library is the user's own tree;
// the limit only keeps a strange one from exhausting the stack).
constexpr int kMaxDepth = 64;

// Holds the pointer rather than the library itself, so that FreeClipLibrary can empty it and the
// next GetClipLibrary makes a new, unscanned library.
std::unique_ptr<TClipLibrary>& Instance() {
  static std::unique_ptr<TClipLibrary> library;
  return library;
}

// Names that differ only in case compare equal as text, so the bytes decide between them. Without
// that tie-break "a.png" and "A.png" could change places from scan to scan, and Compare would
// report a change that never happened.
bool NameLess(const std::string& a, const std::string& b) {
  const int c = AnsiCompareText(a, b);
  return c != 0 ? c < 0 : a < b;
}

// FileTimeOfDay in the preview cache must compute the same value, because DropChanged compares the
// two for equality.
int32_t TimeOfDayMs(const struct stat& st) {
  const int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) % 86400;
  // The second modulo brings times before 1970 into range: -1 second gives -1, then 86399. A time
  // of 90061.5 seconds gives 3661 seconds of the day and so 3661500. The largest result, 86399999,
  // fits in 32 bits.
  return static_cast<int32_t>(((seconds + 86400) % 86400) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// The category folder: the ancestor directly below the root.
const TClipLibFolder* TopCategory(const TClipLibFolder* folder) {
  // The root has no parent and so belongs to no category; it gives null just as a null folder
  // does.
  if (!folder || !folder->Parent) return nullptr;
  while (folder->Parent->Parent) folder = folder->Parent;
  return folder;
}

bool StartsWithFolded(std::u16string_view text, std::u16string_view prefix) {
  if (prefix.size() > text.size()) return false;
  // Letters are folded one UTF-16 unit at a time, so both texts must match unit for unit. An empty
  // prefix matches any text.
  for (size_t i = 0; i < prefix.size(); ++i)
    if (LowerCaseChar16(text[i]) != LowerCaseChar16(prefix[i])) return false;
  return true;
}

std::u16string WithoutExtension(const std::string& name) {
  // Only the last dot counts: "plan.old.png" becomes "plan.old", while ".name" stays whole because
  // its dot is at 0.
  const size_t dot = name.rfind('.');
  return Utf8ToUtf16(dot == std::string::npos || dot == 0 ? name : name.substr(0, dot));
}

// Compares two trees folder by folder: crFolders when names or subfolder
// counts differ anywhere, else crFiles when any file list differs.
int Compare(const TClipLibFolder& a, const TClipLibFolder& b) {
  if (a.Name != b.Name || a.Subfolders.size() != b.Subfolders.size()) return crFolders;
  int result = crNothing;
  // Index pairing works because the counts are equal here and both lists are in NameLess order. A
  // renamed folder therefore shows up as a name difference at some index.
  for (size_t i = 0; i < a.Subfolders.size(); ++i) {
    const int r = Compare(*a.Subfolders[i], *b.Subfolders[i]);
    if (r == crFolders) return crFolders;
    result = std::max(result, r);
  }
  // Once a subfolder has reported crFiles, this folder's own files cannot change the answer, so
  // they are not compared. A folder difference outranks it and has returned already.
  if (result == crNothing) {
    if (a.Files.size() != b.Files.size()) return crFiles;
    for (size_t i = 0; i < a.Files.size(); ++i)
      if (a.Files[i].Name != b.Files[i].Name || a.Files[i].Time != b.Files[i].Time) return crFiles;
  }
  return result;
}

// Meant for trees that Compare found to have the same folders. The folder objects of the target
// keep their addresses and receive new lists, while the source is left without its files.
void MoveFiles(TClipLibFolder& to, TClipLibFolder& from) {
  to.Files = std::move(from.Files);
  for (size_t i = 0; i < to.Subfolders.size() && i < from.Subfolders.size(); ++i)
    MoveFiles(*to.Subfolders[i], *from.Subfolders[i]);
}

}  // namespace

// One scan's state, shared by all levels of the recursion, so that the deadline covers the whole
// tree and not each folder anew.
struct TClipLibFolder::TScanRun {
  TClipScanReport* Report = nullptr;
  bool Limited = false;
  std::chrono::steady_clock::time_point Deadline;
  bool OutOfTime = false;
  bool TimeIsUp() {
    // The result latches: once time is up the clock is not read again, and the callers further up
    // the recursion stop at their next entry too.
    if (!OutOfTime && Limited && std::chrono::steady_clock::now() >= Deadline) OutOfTime = true;
    return OutOfTime;
  }
  void Add(std::vector<std::string> TClipScanReport::*list, const std::string& path) {
    if (Report) (Report->*list).push_back(path.empty() || path.back() == '/' ? path : path + "/");
  }
};

void TClipLibFolder::Scan(const std::string& path, bool root, TClipScanReport* report, int32_t budgetMs) {
  if (root) {
    std::error_code ec;
    // Making "Images" also makes the missing folders above it. A failure is not raised here; if
    // the root cannot be opened afterwards, ScanLevel reports it as unreadable.
    fs::create_directories(fs::path(path) / "Images", ec);
  }
  TScanRun run;
  run.Report = report;
  run.Limited = budgetMs >= 0;
  run.Deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0, budgetMs));
  ScanLevel(path, 0, run);
}

void TClipLibFolder::ScanLevel(const std::string& path0, int depth, TScanRun& run) {
  Subfolders.clear();
  Files.clear();
  // Trailing slashes come off first because filename() of a path ending in "/" is empty, which
  // would leave the folder without a name.
  std::string path = path0;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  Name = fs::path(path).filename().string();
  Path = path + "/";
  std::error_code ec;
  std::vector<std::unique_ptr<TClipLibFolder>> children;
  auto it = fs::directory_iterator(Path, ec);
  if (ec) run.Add(&TClipScanReport::Unreadable, Path);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    // Checked before each entry, so a folder is reported only when something in it is still
    // unread. The folders read so far stay in the tree.
    if (run.TimeIsUp()) {
      run.Add(&TClipScanReport::OutOfTime, Path);
      break;
    }
    const std::string full = it->path().string();
    struct stat st {};
    // lstat looks at the link itself, which is how links to folders are told from real ones. An
    // entry that vanished since it was listed is skipped.
    if (::lstat(full.c_str(), &st) != 0) continue;
    const std::string name = it->path().filename().string();
    if (S_ISDIR(st.st_mode)) {
      // The root is depth 0, so folders down to depth 63 are read and one at depth 64 is only
      // reported.
      if (depth + 1 >= kMaxDepth) {
        run.Add(&TClipScanReport::TooDeep, full);
        continue;
      }
      auto child = std::make_unique<TClipLibFolder>();
      // The child keeps a plain pointer to its parent. This holds through the sorting and moving
      // below because the folders live on the heap and only their owning pointers move.
      child->Parent = this;
      child->ScanLevel(full, depth + 1, run);
      children.push_back(std::move(child));
    } else if (S_ISLNK(st.st_mode)) {
      // A link to a folder is not followed; a link to a file is a clip.
      struct stat target {};
      if (::stat(full.c_str(), &target) != 0) continue;
      if (S_ISDIR(target.st_mode)) {
        run.Add(&TClipScanReport::Links, full);
        continue;
      }
      // The time is the target's, not the link's, so a change to the file behind a link is
      // noticed. A link whose target is gone was skipped above.
      Files.push_back({name, TimeOfDayMs(target)});
    } else {
      Files.push_back({name, TimeOfDayMs(st)});
    }
  }
  // Directory iteration has no promised order; sorting makes two scans of an unchanged folder
  // equal for Compare.
  std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return NameLess(a->Name, b->Name); });
  Subfolders = std::move(children);
  std::sort(Files.begin(), Files.end(),
            [](const TClipFile& a, const TClipFile& b) { return NameLess(a.Name, b.Name); });
}

std::string TClipLibrary::RootPath() const {
  std::string root = RootOverride.empty() ? UserDataPath(Txt(txtFolderClipLibrary)) : RootOverride;
  if (root.empty() || root.back() != '/') root += '/';
  return root;
}

int TClipLibrary::Refresh() {
  auto tree = std::make_unique<TClipLibFolder>();
  FReport = TClipScanReport{};
  tree->Scan(RootPath(), true, &FReport, ScanBudgetMs);
  // The first scan has no earlier tree to compare with and counts as a folder change.
  if (!FRoot) {
    FRoot = std::move(tree);
    return crFolders;
  }
  const int result = Compare(*tree, *FRoot);
  if (result == crFiles) MoveFiles(*FRoot, *tree);
  // The old tree is destroyed here, so folder pointers taken from it, including those in
  // TClipMatch results, must be fetched again after crFolders.
  if (result == crFolders) FRoot = std::move(tree);
  // Comes after the new lists are in place, since the cache compares its times with those in
  // FRoot.
  if (result != crNothing) GetInlinePreviewCache().DropChanged(FRoot.get());
  return result;
}

TClipLibFolder* TClipLibrary::GetBulletsFolder() const {
  if (!FRoot) return nullptr;
  return FindClipFolder(FRoot.get(), FRoot->Path + "Images/Bullets/");
}

TClipLibrary& GetClipLibrary() {
  std::unique_ptr<TClipLibrary>& library = Instance();
  if (!library) library = std::make_unique<TClipLibrary>();
  return *library;
}

void FreeClipLibrary() { Instance().reset(); }

bool IsClipInImagesFolder(const TClipLibFolder* folder) {
  const TClipLibFolder* top = TopCategory(folder);
  return top && AnsiSameText(top->Name, "Images");
}

bool IsClipInSymbolsFolder(const TClipLibFolder* folder) {
  const TClipLibFolder* top = TopCategory(folder);
  return top && AnsiSameText(top->Name, "Symbols");
}

TClipLibFolder* FindClipFolder(TClipLibFolder* folder, std::string_view path) {
  if (!folder) return nullptr;
  // Whole paths are compared, so the path asked for needs its trailing "/" to match.
  if (AnsiSameText(folder->Path, path)) return folder;
  for (size_t i = folder->Subfolders.size(); i-- > 0;)
    if (TClipLibFolder* found = FindClipFolder(folder->Subfolders[i].get(), path)) return found;
  return nullptr;
}

void FindClipsByPrefix(TClipLibFolder* folder, std::u16string_view prefix, int mode, std::string_view currentFolder,
                       std::vector<TClipMatch>& result) {
  if (!folder) return;
  if (mode == cmAllClips || (mode == cmCurrentFolder && AnsiSameText(folder->Path, currentFolder))) {
    // Files are added from the last to the first, but subfolders below are visited in name order.
    // Matches are appended, and what the result already holds stays.
    for (size_t i = folder->Files.size(); i-- > 0;)
      if (StartsWithFolded(WithoutExtension(folder->Files[i].Name), prefix))
        result.push_back({folder->Path + folder->Files[i].Name, folder});
  } else if (mode == cmFolders && folder->Parent && StartsWithFolded(Utf8ToUtf16(folder->Name), prefix)) {
    // The root has no parent and is never offered as a match.
    result.push_back({folder->Path, folder});
  }
  for (const auto& child : folder->Subfolders) FindClipsByPrefix(child.get(), prefix, mode, currentFolder, result);
}

bool FindClipNamePattern(std::u16string_view text, TClipNamePattern& pattern) {
  if (text.size() > ClipPatternReach) text = text.substr(text.size() - ClipPatternReach);
  const size_t last = text.rfind(u'*');
  if (last == std::u16string_view::npos) return false;
  size_t first = last;
  while (first > 0 && text[first - 1] == u'*') --first;
  // For "see **log" the last asterisk is at 5 and the first at 4, so the run is 2: mode cmFolders
  // with the prefix "log". The run length is used directly as the mode, so the cm constants must
  // keep their values.
  const size_t run = last - first + 1;
  if (run > 3) return false;
  pattern.Mode = static_cast<int>(run);
  pattern.Prefix.assign(text.substr(last + 1));
  pattern.Start = first;
  // The pattern is already filled in when this gives false, so callers must go by the result. Mode
  // cmCurrentFolder accepts even an empty prefix.
  return !(pattern.Mode != cmCurrentFolder && pattern.Prefix.size() <= 2);
}

void ClipThumbnailSize(int32_t width, int32_t height, bool symbols, int32_t& outWidth, int32_t& outHeight) {
  const int32_t limit = symbols ? 30 : 40;
  outWidth = width;
  outHeight = height;
  if (width <= limit && height <= limit) return;
  if (width <= 0 || height <= 0) return;
  // The smaller percentage makes both sides fit: 300 x 100 with limit 40 gives min(40, 13) = 13
  // and so 39 x 13. A thin 400 x 3 picture gives 10 percent, where the height rounds to 0 and is
  // raised to 2.
  const int32_t percent = std::min(limit * 100 / height, limit * 100 / width);
  // Rounded as MulDiv rounds.
  outWidth = std::max(2, static_cast<int32_t>((int64_t(width) * percent + 50) / 100));
  outHeight = std::max(2, static_cast<int32_t>((int64_t(height) * percent + 50) / 100));
}

std::string ClipPreviewHint(std::string_view fileName, int32_t width, int32_t height) {
  return ::Format(Txt(txtClipPreviewHint), {std::string(fileName), height, width});
}
