// The recent-file and folder lists kept in the settings file, each in a
// section of its own with the keys "1", "2", ... as portable paths.
#pragma once
#include <cstdint>
#include <string>

#include "platform/base/StringList.h"

class TSettingsStorage;

class TFileList : public TStringList {
 public:
  // kind 0 a list of files, 1 a list of folders.
  explicit TFileList(uint8_t kind = 0);
  uint8_t Kind = 0;
  // The user locked the list against changes.
  bool Locked = false;

  // Selects the section and reads "1", "2", ... until a key is missing or
  // empty; folder lists also read "Locked".
  void Load(const std::string& section, TSettingsStorage& store);
  void Save(const std::string& section, TSettingsStorage& store) const;
  // Moves the path to the top (once) and trims the list; nothing when
  // locked.
  void AddRecent(const std::string& path);
  // Nothing when locked; else drops missing entries when the settings ask
  // for it, then cuts the list to length (a negative length: the
  // "Histories" setting).  True when the number of entries changed.
  bool Trim(int32_t length);
  // Removes, from the end, files that do not exist (kind 0) and folders that
  // neither exist nor lie on removable media (kind 1).
  void RemoveMissing();
};

// The program's lists: folders of documents and pictures, recent documents,
// inserted documents and pictures, and the documents closed in this run
// (not stored).
struct TRecentFileLists {
  TFileList DocPaths{1};
  TFileList PicPaths{1};
  TFileList RecentDocs{0};
  TFileList InsertDocs{0};
  TFileList InsertPics{0};
  TFileList RecentlyClosed{0};
};

TRecentFileLists& RecentFileLists();
// Reads and writes the five stored lists, each in its section.
void LoadRecentFileLists(TSettingsStorage& store);
void SaveRecentFileLists(TSettingsStorage& store);
