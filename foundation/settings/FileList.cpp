/*
 * Loads, saves and maintains lists of recent paths, newest first. Load and Save select their
 * section before touching its keys, so the stored lists are handled one after another on the same
 * store. AddRecent settles the order and leaves the length to Trim, which may call RemoveMissing.
 */
#include "foundation/settings/FileList.h"

#include <algorithm>

#include "foundation/files/FileHelperSettings.h"
#include "foundation/files/FileUtils.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/settings/SettingsStorage.h"

namespace {
constexpr size_t kMaxListedPathLength = 4096;
}  // namespace

TFileList::TFileList(uint8_t kind) : Kind(kind) { CaseSensitive = true; }

void TFileList::Load(const std::string& section, TSettingsStorage& store) {
  store.SelectSection(section);
  Clear();
  for (int i = 1;; ++i) {
    const std::string key = std::to_string(i);
    const std::string raw = store.ReadString(key);
    if (raw.empty()) break;
    // A damaged entry (longer than any path, or holding control
    // characters) is skipped; the entries after it still count.
    const std::string path = store.ReadPath(key);
    // The end of the list is judged by the raw text above, so a value that ReadPath turns into an
    // empty path is skipped here and does not end the loop.
    if (path.empty() || path.size() > kMaxListedPathLength ||
        std::any_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
      continue;
    Add(path);
  }
  if (Kind == 1) Locked = store.ReadBool("Locked", false);
}

void TFileList::Save(const std::string& section, TSettingsStorage& store) const {
  store.SelectSection(section);
  for (int i = 0; i < Count(); ++i) store.WritePath(std::to_string(i + 1), Strings(i));
  if (Locked) store.WriteBool("Locked", true);
}

void TFileList::AddRecent(const std::string& path) {
  if (Locked) return;
  const int index = IndexOf(path);
  // The old entry goes before the insertion, which would otherwise shift its index by one.
  if (index >= 0) Delete(index);
  Insert(0, path);
  Trim(-1);
}

bool TFileList::Trim(int32_t length) {
  if (Locked) return false;
  const int before = Count();
  // Missing entries go before the cut, so they take no places from existing ones: four entries
  // with one missing, cut to 3, keep all three that exist.
  if (FileHelperSettings().GeneralFlagsDOff & (1u << 8)) RemoveMissing();
  // Only the setting is held to 0 to 30; a length passed in is used as it is, and 0 empties the
  // list.
  if (length < 0) length = std::clamp(FileHelperSettings().Histories, 0, 30);
  while (Count() > length) Delete(Count() - 1);
  return Count() != before;
}

void TFileList::RemoveMissing() {
  // Going backwards keeps the indices still to be visited valid after a Delete.
  for (int i = Count() - 1; i >= 0; --i) {
    const std::string& p = Strings(i);
    const bool missing = Kind == 0 ? !FileExists(p) : !IsRemovableDrive(p) && !DirectoryExists(p);
    if (missing) Delete(i);
  }
}

TRecentFileLists& RecentFileLists() {
  static TRecentFileLists lists;
  return lists;
}

void LoadRecentFileLists(TSettingsStorage& store) {
  TRecentFileLists& l = RecentFileLists();
  l.DocPaths.Load("DocPaths", store);
  l.PicPaths.Load("PicPaths", store);
  l.RecentDocs.Load("RecentDocs", store);
  l.InsertDocs.Load("InsertDocs", store);
  l.InsertPics.Load("InsertPics", store);
}

void SaveRecentFileLists(TSettingsStorage& store) {
  TRecentFileLists& l = RecentFileLists();
  l.DocPaths.Save("DocPaths", store);
  l.PicPaths.Save("PicPaths", store);
  l.RecentDocs.Save("RecentDocs", store);
  l.InsertDocs.Save("InsertDocs", store);
  l.InsertPics.Save("InsertPics", store);
}
