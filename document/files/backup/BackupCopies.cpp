/*
 * Puts dated copies of files into the backup folder and sends aged or surplus ones to the recycle
 * bin. CreateBackupCopy does the main work: it settles source and target name, lists the folder,
 * applies the age limit, walks the groups made by SortedBackups, and only then writes through
 * PutBackup. The functions for the dialogs use the same grouping on a fresh listing. Nothing is
 * remembered about past copies beyond the files themselves: the date in a name makes a file a
 * backup and gives its order, while its last-write time decides age and interval, so a copy has to
 * keep the time of its source.
 */
#include "document/files/backup/BackupCopies.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>

#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/settings/Options.h"
#include "foundation/settings/SettingsFile.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/Clock.h"
#include "platform/base/StringList.h"
#include "platform/system/FileAccess.h"
#include "platform/system/FileSystem.h"

namespace {

constexpr int32_t KeptCopies[10] = {1, 2, 3, 4, 6, 10, 20, 30, 50, 0};
constexpr int32_t IntervalMinutes[17] = {1, 2, 5, 10, 15, 20, 30, 45, 60, 120, 180, 240, 300, 360, 540, 720, 1440};
// Counts the leading space too, as in " 24-03-05 1407". The form written by BackupFileNameAt and
// the one tested by IsBackupDateSuffix must agree with it, or new copies would no longer be
// recognised and pruned.
constexpr size_t DatePartLength = 14;
// The longest name of one path component, in bytes.
constexpr size_t MaxComponentBytes = 255;
// The longest name of a source folder's subfolder before its hash.
constexpr size_t MaxFolderLabelBytes = 200;

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing slash, so a file name can be appended directly; a path without a slash gives
// an empty text.
std::string FolderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// The extension of a name (from its last "." on, not a leading one).
size_t ExtensionStart(std::string_view name) {
  // Without an extension the result is the name's size, so the extension part is empty and a date
  // goes at the very end. ".profile" gives 8, its full length.
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The name cut to at most count bytes, at a character boundary.
std::string CutUtf8(std::string_view text, size_t count) {
  if (text.size() <= count) return std::string(text);
  // text[end] is the first byte dropped. While it is a UTF-8 continuation byte the cut would split
  // a character, so the end moves back to the lead byte: "aé" (61 C3 A9) cut to 2 bytes becomes
  // "a".
  size_t end = count;
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

void RemoveLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<uint8_t>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

bool LastWriteTime(const std::string& path, int64_t& time) {
  int64_t created = 0;
  int32_t ns = 0, createdNs = 0;
  return GetFileTimesUnix(path, time, ns, created, createdNs);
}

// Creates the folder and its missing parents, each new one for this user
// alone.
bool CreatePrivateFolders(const std::string& folder) {
  std::string path;
  for (size_t at = 0; at < folder.size();) {
    // Searching from at + 1 steps over the slash just handled, so "/a/b/" is tried as "/a", "/a/b"
    // and "/a/b/".
    const size_t slash = folder.find('/', at + 1);
    path = folder.substr(0, slash == std::string::npos ? folder.size() : slash);
    at = slash == std::string::npos ? folder.size() : slash;
    if (path.empty()) continue;
    // An existing folder is accepted and keeps its permissions. EEXIST also comes back when a
    // plain file has the name, which is why the stat below checks for a real folder.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Copies (or moves) the source to the target, replacing it: the copy is
// written to a new file of this user alone beside the target, keeps the
// source's last-write time and then takes the target's name.
bool PutBackup(const std::string& source, const std::string& target, bool move) {
  int64_t modified = 0, created = 0;
  int32_t ns = 0, createdNs = 0;
  if (!GetFileTimesUnix(source, modified, ns, created, createdNs)) return false;
  // A rename keeps the last-write time but works only within one file system. When it fails, the
  // move goes on as a copy followed by removal of the source.
  if (move && ::rename(source.c_str(), target.c_str()) == 0) {
    ::chmod(target.c_str(), 0600);
    return true;
  }
  const std::string folder = FolderOf(target);
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // The name is cut to 200 bytes so that the dot, ".part" and up to six digits still fit a
    // 255-byte component: 1 + 200 + 5 + 6 = 212.
    temp = folder + "." + std::string(FileNameOf(target)).substr(0, 200) + ".part" + std::to_string(random() % 1000000);
    // O_EXCL refuses a name that exists already, and the loop then tries another number. Errors
    // other than EEXIST would not go away with a new name, so they end the attempt.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  ::close(fd);
  bool ok = CopyFileInto(source, temp);
  if (ok) {
    // The time is set before the rename because the interval and age rules read it from the
    // finished backup.
    const timespec times[2] = {{modified, ns}, {modified, ns}};
    ::utimensat(AT_FDCWD, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
    // The rename replaces an older file of that name in one step, so the earlier backup stays
    // whole until the new content is complete.
    ok = ::rename(temp.c_str(), target.c_str()) == 0;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  if (move) ::unlink(source.c_str());
  return true;
}

// A backup found in the folder.
struct TBackupFile {
  std::string Path;
  std::string Group;  // its folder and base name
  std::string Date;
};

// Drops names without a date part and sorts the rest by group, then date. The date has a fixed
// width with the year first, so text order is time order within one century. "/b/Letter 24-03-05
// 1407.rtf" gets the group "/b/Letter.rtf", which keeps equal names in different folders apart.
std::vector<TBackupFile> SortedBackups(std::vector<std::string>& paths) {
  std::vector<TBackupFile> files;
  for (const std::string& path : paths) {
    std::string base, date;
    if (!SplitBackupFileName(FileNameOf(path), base, date)) continue;
    files.push_back({path, FolderOf(path) + base, date});
  }
  std::stable_sort(files.begin(), files.end(), [](const TBackupFile& a, const TBackupFile& b) {
    return a.Group != b.Group ? a.Group < b.Group : a.Date < b.Date;
  });
  return files;
}

// A subfolder made for the documents of one folder: "<name> <16 hex digits>".
bool IsSourceFolderName(std::string_view name) {
  // The shortest match is one character, the space and 16 digits. The size test must come first,
  // as the index would wrap around on a shorter name.
  if (name.size() < 18 || name[name.size() - 17] != ' ') return false;
  return std::all_of(name.end() - 16, name.end(), [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); });
}

// Removes the empty folders that backups leave: the source folders' and
// the documents' subfolders (rmdir removes only empty ones).
void RemoveEmptyBackupFolders(const std::string& folder) {
  TStringList entries;
  ListFiles(folder, "", entries, true);
  for (int i = 0; i < entries.Count(); ++i) {
    const std::string& entry = entries[i];
    if (entry.empty() || entry.back() != '/') continue;
    // Relies on the entries starting with the folder as passed in, and on that folder ending in a
    // slash.
    const std::string relative = entry.substr(folder.size());
    const size_t slash = relative.find('/');
    // Folders of another name form are left alone, even when empty, since the backup folder may
    // hold other things.
    if (!IsSourceFolderName(relative.substr(0, slash))) continue;
    ::rmdir(entry.c_str());
    // For a document's subfolder the parent is tried as well, because it may have become empty
    // only through the removal just made.
    if (slash + 1 < relative.size()) ::rmdir((folder + relative.substr(0, slash + 1)).c_str());
  }
}

bool BackupTargetFits(const std::string& target, const std::string& subfolder, const std::string& fileName) {
  // The first two limits are for single path components; PATH_MAX includes the terminating null,
  // hence the strict comparison.
  return fileName.size() <= MaxComponentBytes && subfolder.size() <= MaxComponentBytes && target.size() < PATH_MAX;
}

uint16_t ReportBackupError(const std::string& target, uint16_t buttons) {
  return ShowMessageBoxFmt(Txt(txtBackupCreateError), target, mkError, buttons);
}

}  // namespace

// An index out of range takes the nearest entry: -1 keeps 1 copy, 12 becomes 9 and gives 0, which
// callers treat as no limit.
int32_t BackupKeptCopies(int32_t index) { return KeptCopies[std::clamp(index, 0, 9)]; }
int32_t BackupMinimumInterval(int32_t index) { return IntervalMinutes[std::clamp(index, 0, 16)]; }

bool IsBackupDateSuffix(std::string_view fileName) {
  const size_t end = ExtensionStart(fileName);
  if (end < DatePartLength) return false;
  const std::string_view d = fileName.substr(end - DatePartLength, DatePartLength);
  // A '0' stands for any digit and the other characters must match exactly. Only the form is
  // tested, not whether the date exists.
  static constexpr char Form[] = " 00-00-00 0000";
  for (size_t i = 0; i < DatePartLength; ++i)
    if (Form[i] == '0' ? !IsDigit(d[i]) : d[i] != Form[i]) return false;
  return true;
}

std::string BackupFileNameAt(std::string_view baseName, int64_t lastWrite) {
  const time_t t = static_cast<time_t>(lastWrite);
  tm local{};
  localtime_r(&t, &local);
  char date[32];
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 2 are written as 24 and 03. Seconds are
  // not part of the name: source times within the same minute give the same name, and the later
  // copy replaces the earlier.
  std::snprintf(date, sizeof date, " %.2d-%.2d-%.2d %.2d%.2d", local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                local.tm_hour, local.tm_min);
  const size_t ext = ExtensionStart(baseName);
  return std::string(baseName.substr(0, ext)) + date + std::string(baseName.substr(ext));
}

std::string BackupFileName(std::string_view baseName, const std::string& source) {
  int64_t time = 0;
  // When the file's time can't be read, the current time stands in for it.
  if (!LastWriteTime(source, time)) time = CurrentUnixTime();
  return BackupFileNameAt(baseName, time);
}

// "Letter 24-03-05 1407.rtf" has its extension at 20, so the date part is characters 6 to 19,
// leading space included, and the base name is "Letter.rtf". On false both outputs stay untouched.
bool SplitBackupFileName(std::string_view fileName, std::string& baseName, std::string& datePart) {
  if (!IsBackupDateSuffix(fileName)) return false;
  const size_t end = ExtensionStart(fileName);
  datePart = std::string(fileName.substr(end - DatePartLength, DatePartLength));
  baseName = std::string(fileName.substr(0, end - DatePartLength)) + std::string(fileName.substr(end));
  return true;
}

void SortBackupFileNames(std::vector<std::string>& paths) {
  const std::vector<TBackupFile> files = SortedBackups(paths);
  paths.clear();
  for (const TBackupFile& f : files) paths.push_back(f.Path);
}

std::string BackupSourceFolderName(const std::string& documentPath) {
  std::string folder = FolderOf(documentPath);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // FNV-1a over the whole folder path.
  uint64_t hash = 1469598103934665603ull;
  // The cast makes bytes above 0x7F hash alike whether char is signed or not. The folder name must
  // come out the same on each run, or a document's new copies would no longer be grouped with its
  // earlier ones.
  for (const char c : folder) hash = (hash ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  std::string label = CutUtf8(FileNameOf(folder), MaxFolderLabelBytes);
  // Happens for a document directly under "/" and for a path without a folder.
  if (label.empty()) label = "root";
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return label + " " + hex;
}

bool CreateBackupCopy(TDoc* doc, const std::string& path, uint32_t flags) {
  const TLoadSaveOptions& o = LoadSaveOptions;
  // Forced copies and clean-up runs go on with backups switched off; otherwise there is nothing to
  // do, which counts as success.
  if (!(o.Flags & lsBackups) && !(flags & (bcForce | bcCleanUpOnly))) return true;
  std::string folder = o.BackupFolder;
  if (folder.empty()) return true;
  if (folder.back() != '/') folder += '/';
  const bool cleanUpOnly = (flags & bcCleanUpOnly) != 0;

  // What is copied, and under which name.
  std::string source = path.empty() && doc ? DocFiles(*doc).GetFilePath() : path;
  int64_t sourceTime = 0;
  // A source that is missing or unreadable only cancels the copy; the clean-up below still runs.
  bool wanted = !cleanUpOnly && !source.empty() && LastWriteTime(source, sourceTime);
  // The copy is named after the document even when another file is passed in, such as a prepared
  // one to be moved. The source's own path serves with bcOwnName, without a document, or when the
  // document has no path yet.
  const std::string identity =
      (flags & bcOwnName) || !doc || DocFiles(*doc).GetFilePath().empty() ? source : DocFiles(*doc).GetFilePath();
  std::string baseName(FileNameOf(identity));
  // A document of a format that is not written (ODT, Write, a web page) is
  // backed up as RTF.
  if (!(flags & bcOwnName) && doc && !IsWritableDocFormat(DocFiles(*doc).Format))
    baseName = baseName.substr(0, ExtensionStart(baseName)) + ".rtf";
  const int32_t kept = BackupKeptCopies(o.BackupMaxFiles);
  // BackupMaxFiles is an index here, not a count: index 0 keeps a single copy, which gets no
  // subfolder.
  const bool subfolder = (o.Flags & lsBackupSubfolders) && o.BackupMaxFiles > 0;
  const std::string targetFolder = folder + BackupSourceFolderName(identity) + "/";

  // The target: names too long for the file system shrink, "Letter.rtf"
  // becoming "Lette....rtf", "Lett....rtf", ..., as long as they can.
  std::string base = baseName;
  std::string target;
  if (wanted) {
    const size_t extAt = ExtensionStart(baseName);
    const std::string extension = baseName.substr(extAt);
    std::string stem = baseName.substr(0, extAt);
    // Each round strips the dots added before, takes off one character and adds "..." again, so
    // the stem runs out in the end and the loop stops. The base name also names the subfolder, so
    // both shrink together.
    for (;;) {
      const std::string sub = subfolder ? base : std::string();
      const std::string fileName = BackupFileNameAt(base, sourceTime);
      target = targetFolder + (sub.empty() ? "" : sub + "/") + fileName;
      if (BackupTargetFits(target, sub, fileName)) break;
      while (!stem.empty() && stem.back() == '.') stem.pop_back();
      if (stem.empty()) {
        ReportBackupError(target, mbOK);
        return false;
      }
      RemoveLastCharacter(stem);
      stem += "...";
      base = stem + extension;
    }
  }
  // Built like TBackupFile::Group so that the two can be compared. Without a wanted copy the
  // target is empty, and the result has no folder and matches no group.
  const std::string ownGroup = FolderOf(target) + base;

  // The backups in the folder; only backup names are ever removed.
  TStringList listed;
  ListFiles(folder, "", listed);
  std::vector<std::string> paths;
  for (int i = 0; i < listed.Count(); ++i)
    if (IsBackupDateSuffix(FileNameOf(listed[i]))) paths.push_back(listed[i]);
  const int64_t now = CurrentUnixTime();
  if (o.Flags & lsRemoveOldBackups) {
    // The days are held to 1 to 3650 and turned into seconds: 30 days put the limit 2592000
    // seconds before now.
    const int64_t limit = now - static_cast<int64_t>(std::clamp(o.BackupAutoRemoveAfter, 1, 3650)) * 86400;
    std::erase_if(paths, [limit](const std::string& p) {
      int64_t time = 0;
      // A file whose time can't be read stays. Aged files also leave the list, so the count per
      // document below no longer includes them.
      if (!LastWriteTime(p, time) || time >= limit) return false;
      DeleteFileToRecycleBin(p);
      return true;
    });
  }
  const std::vector<TBackupFile> files = SortedBackups(paths);

  // Each document's copies: the minimum interval for the document's own,
  // then the oldest beyond the kept number go.
  const int64_t interval = static_cast<int64_t>(BackupMinimumInterval(o.BackupMinDiff)) * 60;
  for (size_t first = 0; first < files.size();) {
    size_t end = first;
    while (end < files.size() && files[end].Group == files[first].Group) ++end;
    const bool own = !cleanUpOnly && files[first].Group == ownGroup;
    if (own && wanted && !(flags & bcIgnoreInterval)) {
      int64_t newest = 0;
      // Compares the source's last-write time, not the current time, with the newest copy. With a
      // 15-minute interval (900 seconds), a source written 600 seconds after that copy gets no new
      // one. This has to be settled before the number to keep is worked out.
      if (LastWriteTime(files[end - 1].Path, newest) && sourceTime - newest < interval) {
        wanted = false;
        // With no limit on copies there is nothing to prune in the other groups either.
        if (kept == 0) break;
      }
    }
    if (kept > 0) {
      // The document's own copies make room for the new one; when no copy
      // is made, its newest copy stays all the same.
      size_t keep = static_cast<size_t>(own ? kept - 1 : kept);
      // With one kept copy, keep is 0 to make room for the new one; without a new one that would
      // delete the document's only backup.
      if (own && !wanted) keep = std::max<size_t>(keep, 1);
      for (size_t i = first; end - i > keep; ++i) DeleteFileToRecycleBin(files[i].Path);
    }
    first = end;
  }
  // Must come before the target's folders are created, since a new folder is still empty and would
  // be removed again.
  RemoveEmptyBackupFolders(folder);
  if (!wanted) return true;

  if (doc) {
    // Reached only when a copy is going to be made, and set once before the loop, so a Retry
    // doesn't change it.
    DocUndo(*doc).BackupUndoIndex = DocUndo(*doc).UndoIndex;
    DocFiles(*doc).LastBackupTime = now;
  }
  for (;;) {
    // The folders are created again on each try, so Retry also helps when the backup location was
    // missing.
    if (CreatePrivateFolders(FolderOf(target)) && PutBackup(source, target, (flags & bcMove) != 0)) return true;
    if (ReportBackupError(target, mbRetryCancel) != idRetry) return false;
  }
}

namespace {

std::string BackupFolderPath() {
  std::string folder = LoadSaveOptions.BackupFolder;
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// The backups below the folder, sorted by document and age.
std::vector<TBackupFile> BackupsIn(const std::string& folder) {
  TStringList listed;
  // With no backup folder set nothing is listed, and callers get an empty result.
  if (!folder.empty()) ListFiles(folder, "", listed);
  std::vector<std::string> paths;
  for (int i = 0; i < listed.Count(); ++i) paths.push_back(listed[i]);
  return SortedBackups(paths);
}

}  // namespace

std::vector<std::string> BackupBaseNames() {
  std::vector<std::string> names;
  // A group ends in the base name, so the part after its last slash is that name again. It is
  // copied because the view points into a list that is gone after the loop.
  for (const TBackupFile& f : BackupsIn(BackupFolderPath())) names.push_back(std::string(FileNameOf(f.Group)));
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void DeleteBackupsOf(const std::vector<std::string>& baseNames) {
  const std::string folder = BackupFolderPath();
  // Compares base names without their folders, so "Letter.rtf" removes the copies of documents of
  // that name from every source folder.
  for (const TBackupFile& f : BackupsIn(folder))
    if (std::find(baseNames.begin(), baseNames.end(), FileNameOf(f.Group)) != baseNames.end())
      DeleteFileToRecycleBin(f.Path);
  if (!folder.empty()) RemoveEmptyBackupFolders(folder);
}

void ReduceBackups(int32_t kept) {
  if (kept <= 0) return;
  const std::string folder = BackupFolderPath();
  const std::vector<TBackupFile> files = BackupsIn(folder);
  for (size_t first = 0; first < files.size();) {
    size_t end = first;
    while (end < files.size() && files[end].Group == files[first].Group) ++end;
    // The files of a group run from oldest to newest. With five copies and kept 2, the loop stops
    // once two remain ahead, having removed the three oldest.
    for (size_t i = first; end - i > static_cast<size_t>(kept); ++i) DeleteFileToRecycleBin(files[i].Path);
    first = end;
  }
  if (!folder.empty()) RemoveEmptyBackupFolders(folder);
}

bool BackupsSuggested = false;

void CleanOldBackups() {
  // The clean-up run applies the number of kept copies as well as the age limit, and works with
  // backups switched off.
  if (LoadSaveOptions.Flags & lsRemoveOldBackups) (void)CreateBackupCopy(nullptr, std::string(), bcCleanUpOnly);
}

namespace {

// Backs up the settings file before the program writes it at exit.
class TSettingsFileBackup : public TSettingsClient {
 public:
  void BeforeSettingsSaved(const std::string& path, bool atExit) override {
    // Without bcForce this follows the general backup switch. If there is no settings file yet, no
    // copy is made.
    if (atExit) (void)CreateBackupCopy(nullptr, path, bcOwnName);
  }
};

}  // namespace

void RegisterSettingsFileBackup() {
  // Static because its address is handed to the registration and must stay valid after this
  // function returns.
  static TSettingsFileBackup client;
  RegisterSettingsClient(TSettingsSlot::LoadSave, &client);
}
