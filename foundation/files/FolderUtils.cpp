/*
 * Finds and caches the program's own folders, and lists, measures, copies and deletes folder
 * trees. The tree functions read folders through ListEntries, so its rule holds for them all:
 * names starting with a dot, links and special files are passed over. Internally a folder is
 * written with a trailing "/", which lets names be appended directly and tells folders from files
 * in the lists. A move copies first and records what it copied, then deletes only that from the
 * source.
 */
#include "foundation/files/FolderUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/FileUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/settings/SysData.h"
#include "platform/system/FileSystem.h"
#include "platform/system/Folders.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Indexed by folder kind; an empty string means not yet resolved.
std::array<std::string, 6> g_folders;

struct TEntry {
  std::string Name;
  bool Folder = false;
};

// The entries of a folder that pass the listing rule, sorted by name.
std::vector<TEntry> ListEntries(const std::string& folder) {
  std::vector<TEntry> entries;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return entries;
  while (dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Leaves out "." and "..", which would make the recursive callers loop, and with them every
    // hidden entry.
    if (name.empty() || name[0] == '.') continue;
    struct stat st{};
    // Links are examined themselves and not followed. They are then neither folder nor regular
    // file, so a recursion cannot leave the tree through one or run in a circle.
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) entries.push_back({name, true});
    else if (S_ISREG(st.st_mode)) entries.push_back({name, false});
  }
  ::closedir(d);
  // Sorts by byte value, which makes listings independent of the order in which the file system
  // returns names.
  std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) { return a.Name < b.Name; });
  return entries;
}

// Changes ASCII letters only, so the bytes of other UTF-8 characters stay intact.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string ExtensionOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  const size_t slash = name.rfind('/');
  // A dot before the last "/" belongs to a folder name and does not start an extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
  return name.substr(dot);
}

// Only the extension of a mask counts: "report*.TXT" matches each ".txt" file whatever its name. A
// mask that ends in "*" matches everything.
bool MaskMatches(const std::string& name, const std::string& mask) {
  if (mask.empty() || mask.back() == '*') return true;
  return LowerAscii(ExtensionOf(name)) == LowerAscii(ExtensionOf(mask));
}

bool IsRealFolder(const std::string& path) {
  struct stat st{};
  // The trailing "/" has to go, because with it lstat would follow a link and report the folder
  // behind it.
  return ::lstat(ExcludeTrailingBackslash(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Lists what lies below a folder; returns true when anything was added.
bool ListInto(const std::string& folder, const std::string& mask, TStringList& list, bool emptyFolders) {
  bool added = false;
  const std::vector<TEntry> entries = ListEntries(folder);
  for (const TEntry& e : entries) {
    if (!e.Folder) continue;
    const std::string sub = folder + e.Name + "/";
    // Looks one level down only: a subfolder counts as content even if it is empty itself, and is
    // then judged in its own turn by the recursion.
    bool hasContent = false;
    for (const TEntry& inner : ListEntries(sub))
      if (inner.Folder || MaskMatches(inner.Name, mask)) hasContent = true;
    if (ListInto(sub, mask, list, emptyFolders)) added = true;
    if (emptyFolders && !hasContent) {
      list.Add(sub);
      added = true;
    }
  }
  // The files of a folder come after everything from its subfolders.
  for (const TEntry& e : entries)
    if (!e.Folder && MaskMatches(e.Name, mask)) {
      list.Add(folder + e.Name);
      added = true;
    }
  return added;
}

// Every entry below a folder: files by path, folders with a trailing "/".
void ListAll(const std::string& folder, TStringList& list) {
  for (const TEntry& e : ListEntries(folder)) {
    if (e.Folder) {
      // A folder is listed before its contents, but callers that look entries up must sort the
      // list first.
      list.Add(folder + e.Name + "/");
      ListAll(folder + e.Name + "/", list);
    } else {
      list.Add(folder + e.Name);
    }
  }
}

bool CopyOneFile(const std::string& from, const std::string& to) {
  struct stat st{};
  if (::lstat(to.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) ::unlink(to.c_str());  // never write through a link
  std::error_code ec;
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
  // Carrying over the modification time is a best effort; failing at it does not make the copy
  // fail.
  const auto time = fs::last_write_time(from, ec);
  if (!ec) fs::last_write_time(to, time, ec);
  return true;
}

// Copies the listed entries of one folder; false when the user cancelled.
bool CopyListed(const std::string& source, const std::string& target, bool overwrite, const TStringList& listed,
                TStringList* copied) {
  // The result is not tested, as a missing target folder shows up when the first file cannot be
  // copied.
  CreateDirectoryPath(target);
  for (const TEntry& e : ListEntries(source)) {
    const std::string from = source + e.Name + (e.Folder ? "/" : "");
    int index;
    if (!listed.Find(from, index)) continue;  // appeared while copying (a target inside the source)
    if (e.Folder) {
      if (!CopyListed(from, target + e.Name + "/", overwrite, listed, copied)) return false;
      // Recorded only after its contents were copied, so a cancelled folder is not reported as
      // done.
      if (copied) copied->Add(from);
      continue;
    }
    const std::string to = target + e.Name;
    struct stat st{};
    // A file skipped because it exists is not recorded, which also keeps a move from deleting its
    // source.
    if (!overwrite && ::lstat(to.c_str(), &st) == 0) continue;
    // Tries the same file again for as long as the user chooses to retry; any other answer ends
    // the whole copy, since false is passed up through each level.
    while (!CopyOneFile(from, to))
      if (ShowFileAccessError(Utf8ToUtf16(to), 0) != idRetry) return false;
    if (copied) copied->Add(from);
  }
  return true;
}

int64_t SizeOnDisk(const std::string& folder, int64_t cluster) {
  int64_t total = 0;
  for (const TEntry& e : ListEntries(folder)) {
    if (e.Folder) {
      total += SizeOnDisk(folder + e.Name + "/", cluster);
      continue;
    }
    struct stat st{};
    if (::lstat((folder + e.Name).c_str(), &st) != 0) continue;
    const int64_t size = st.st_size;
    // Rounds up to whole clusters: with 4096, a file of 5000 bytes counts as 2 clusters, 8192
    // bytes. An empty file counts 0, and without a known cluster size the plain length is used.
    total += cluster > 0 ? (size + cluster - 1) / cluster * cluster : size;
  }
  return total;
}

std::string FolderOrDocuments(TSpecialFolder folder) {
  std::string p = GetSpecialFolder(folder);
  // An empty answer or the root folder is not usable as a base, so the documents folder takes its
  // place.
  if (p.empty() || p == "/") p = GetSpecialFolder(TSpecialFolder::sfDocuments);
  return IncludeTrailingBackslash(p);
}

}  // namespace

// Resolves a folder on first request, creates it and keeps the answer. Kinds 1 and 2 lie below
// kind 0 and kind 5 lies below kind 4, so asking for one also resolves and creates its parent. In
// a portable copy kinds 0, 3 and 4 are all the program's own folder.
std::string GetProgramFolder(int32_t kind) {
  if (kind < 0 || kind > 5) return std::string();
  // The reference stays valid across the nested calls below, because the array never moves its
  // elements.
  std::string& cached = g_folders[static_cast<size_t>(kind)];
  if (!cached.empty()) return cached;
  const bool portable = IsPortableCopy();
  std::string p;
  switch (kind) {
    case 0: p = portable ? ProgramLocation().Folder : SharedDataFolder(false); break;
    case 1: p = GetProgramFolder(0) + "Hidden/"; break;
    case 2: p = GetProgramFolder(0) + "Public/"; break;
    case 3: p = portable ? ProgramLocation().Folder : FolderOrDocuments(TSpecialFolder::sfAppData) + "Kestrane/"; break;
    case 4:
      if (portable) {
        p = ProgramLocation().Folder;
      } else {
        p = UserDataFolder();
        if (!DirectoryExists(p)) p = DefaultUserFolder(std::string());
      }
      break;
    case 5: p = GetProgramFolder(4) + "Spellcheck/"; break;
  }
  // Stored with its trailing "/", which callers such as UserDataPath rely on when they append a
  // name.
  cached = IncludeTrailingBackslash(p);
  CreateDirectoryPath(cached);
  return cached;
}

void ResetProgramFolders() {
  // The next request for each kind works it out afresh; paths handed out earlier are copies and do
  // not change.
  for (std::string& f : g_folders) f.clear();
}

std::string UserDataPath(const std::string& name) { return GetProgramFolder(4) + name; }

bool DirectoryExists(const std::string& path) {
  // Follows links, so a link to a folder passes here, while IsRealFolder turns it down.
  struct stat st{};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateDirectoryPath(const std::string& path) {
  if (path.empty()) return false;
  std::error_code ec;
  fs::create_directories(ExcludeTrailingBackslash(path), ec);
  // Success is judged by the folder being there, so one that already existed counts as well.
  return DirectoryExists(path);
}

// Empty by the rule of ListEntries: hidden entries and links do not count.
bool FolderIsEmpty(const std::string& folder) { return ListEntries(IncludeTrailingBackslash(folder)).empty(); }

bool FolderHasNoFiles(const std::string& folder) {
  TStringList files;
  // Without the empty folders the list receives files only, from every level, so a tree of nothing
  // but folders counts as having none.
  ListFiles(folder, std::string(), files, false);
  return files.Count() == 0;
}

std::string IncludeTrailingBackslash(const std::string& path) {
  // An empty path becomes "/".
  return !path.empty() && path.back() == '/' ? path : path + "/";
}

std::string ExcludeTrailingBackslash(const std::string& path) {
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

std::string MakeFileMask(const std::string& folder, const std::string& extension) {
  return IncludeTrailingBackslash(folder) + "*" + extension;
}

// The root is an element of its own and repeated separators count as one: "/usr//lib/" gives "/",
// "usr" and "lib".
void SplitPathIntoList(const std::string& folder, TStringList& list) {
  size_t p = 0;
  if (!folder.empty() && folder[0] == '/') {
    list.Add("/");
    p = folder.find_first_not_of('/');
  }
  while (p != std::string::npos && p < folder.size()) {
    const size_t q = folder.find('/', p);
    list.Add(folder.substr(p, q == std::string::npos ? std::string::npos : q - p));
    p = q == std::string::npos ? q : folder.find_first_not_of('/', q);
  }
}

uint32_t ClusterSize(const std::string& path) { return AllocationUnitOf(path); }

int64_t FolderSizeOnDisk(const std::string& folder) {
  const std::string f = IncludeTrailingBackslash(folder);
  return SizeOnDisk(f, ClusterSize(f));
}

void ListFiles(const std::string& folder, const std::string& mask, TStringList& list, bool emptyFolders) {
  // An empty mask is replaced by one ending in "*", which accepts all files.
  ListInto(IncludeTrailingBackslash(folder), mask.empty() ? std::string(".*") : mask, list, emptyFolders);
}

void RemoveEmptySubfolders(const std::string& folder) {
  const std::string f = IncludeTrailingBackslash(folder);
  // Handles the direct subfolders only and does not descend.
  for (const TEntry& e : ListEntries(f))
    if (e.Folder) ::rmdir((f + e.Name).c_str());  // fails while anything is inside
}

// Overwrites the file with zeros, flushes them and then removes the name. The removal takes place
// even if the file could not be opened or written to the end.
void WipeAndDeleteFile(const std::string& path) {
  // A link is refused here, so its target is not overwritten; only the link itself is removed
  // further down.
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st{};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      std::vector<char> zeros(64 * 1024, 0);
      int64_t left = st.st_size;
      while (left > 0) {
        // The last block is cut to what is left, so the file does not grow: 70000 bytes are
        // written as 65536 and 4464.
        const size_t n = static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(zeros.size())));
        const ssize_t w = ::write(fd, zeros.data(), n);
        // An interrupted write is repeated, while any other failure ends the overwriting, so the
        // loop cannot run forever.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        left -= w;
      }
      ::fsync(fd);
    }
    ::close(fd);
  }
  ::unlink(path.c_str());
}

void DeleteFileToRecycleBin(const std::string& path) {
  // A portable copy deletes at once, whatever the setting says.
  if (IsPortableCopy() || FileHelperSettings().DeletePermanently) ::unlink(path.c_str());
  else MoveToTrash(path);
}

void DeleteFolderTree(const std::string& folder, bool toRecycleBin) {
  // A link to a folder is turned away, so the tree behind it is not emptied.
  if (!IsRealFolder(folder)) return;
  const std::string f = IncludeTrailingBackslash(folder);
  // Contents go before the folder, since rmdir removes only empty ones. A folder that still holds
  // entries ListEntries passes over therefore stays.
  for (const TEntry& e : ListEntries(f)) {
    if (e.Folder) DeleteFolderTree(f + e.Name, toRecycleBin);
    else if (toRecycleBin) DeleteFileToRecycleBin(f + e.Name);
    else ::unlink((f + e.Name).c_str());
  }
  ::rmdir(ExcludeTrailingBackslash(f).c_str());
}

bool CopyFolderTreeFiles(const std::string& source, const std::string& target, bool overwrite, TStringList* copied) {
  const std::string from = IncludeTrailingBackslash(source);
  TStringList listed;
  listed.CaseSensitive = true;
  // The list is complete before anything is created. With a target inside the source, the new
  // files are not in it, so the copy does not go on copying itself.
  ListAll(from, listed);
  // Find needs a sorted list, and case sensitivity is set before so that names differing only in
  // case remain separate entries.
  listed.SetSorted(true);
  return CopyListed(from, IncludeTrailingBackslash(target), overwrite, listed, copied);
}

bool CopyFolderTree(const std::string& source, const std::string& target, bool overwrite, bool move) {
  TStringList copied;
  const bool done = CopyFolderTreeFiles(source, target, overwrite, &copied);
  // Runs only after a complete copy, so a cancelled move leaves the source whole.
  if (done && move) DeleteCopiedFiles(source, copied);
  return done;
}

void DeleteCopiedFiles(const std::string& source, const TStringList& copied) {
  std::vector<std::string> folders;
  // Files are deleted in this pass and folders only collected, because they can be removed only
  // once they are empty.
  for (int i = 0; i < copied.Count(); ++i) {
    const std::string& p = copied[i];
    if (!p.empty() && p.back() == '/') folders.push_back(p);
    else ::unlink(p.c_str());
  }
  // Deepest first, so a folder is empty when its turn comes (unless it
  // holds files that were not copied).
  std::sort(folders.begin(), folders.end(), [](const std::string& a, const std::string& b) {
    // The number of separators serves as the depth: "/a/b/c/" has 4 and comes before "/a/b/" with
    // 3.
    return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
  });
  // The source folder itself is kept, and the prefix test limits the removal to folders below it.
  const std::string root = IncludeTrailingBackslash(source);
  for (const std::string& f : folders)
    if (f != root && f.rfind(root, 0) == 0) ::rmdir(ExcludeTrailingBackslash(f).c_str());
}
