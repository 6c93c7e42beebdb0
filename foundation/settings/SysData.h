// The system data file "kdr.dat" in the per-user data folder: what must be
// known before the settings file can be found (the user data folder in
// effect and a requested change of it, the interface scale, the time of the
// last save).  The file is a row of records: a tag byte, three unused
// bytes, a signed 32-bit little-endian length L and L bytes of data.
// Records of tags this program does not know are kept as they are.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/core/Memory.h"
#include "platform/base/DateTime.h"

// Record tags.
constexpr uint8_t sdSaveTime = 1;        // 8 bytes: a TDateTime
constexpr uint8_t sdUserFolder = 6;      // UTF-8 path: the user data folder in effect
constexpr uint8_t sdRequestedFolder = 7; // UTF-8 path: the user data folder asked for
constexpr uint8_t sdUiScale = 8;         // decimal text: the interface scale in percent

class TSysData : public TMemory {
 public:
  explicit TSysData(std::string path) : FPath(std::move(path)) {}
  const std::string& Path() const { return FPath; }
  // Reads the file (a missing or unreadable one gives no records) and
  // validates it.
  void Load();
  // Cuts the data at the first record that is damaged: its head does not
  // fit, its length is negative or its data runs past the end.
  void Validate();
  // The data of the first record of the tag; empty when there is none.
  std::string ReadTag(uint8_t tag) const;
  // Overwrites the record's data in place when its length stays; otherwise
  // removes the record and appends a new one at the end.
  void WriteTag(uint8_t tag, std::string_view bytes);
  // The date-time of tag 1 when it holds exactly 8 bytes, else 0.
  TDateTime GetSaveTime() const;
  // Sets tag 1 to now and saves the file.  True when the file holds the
  // data afterwards (read back and compared); a failure is otherwise
  // ignored.
  bool StampAndSave();

 private:
  // Offset of the first record of the tag, or -1.
  int32_t FindTag(uint8_t tag) const;
  std::string FPath;
};

// Creates the global system data from "kdr.dat" in the per-user data folder
// and sets the interface scale from tag 8.
void LoadSystemData();
// The global system data (null before LoadSystemData).
TSysData* GetSysData();
void FreeSystemData();

// The interface scale in percent: 100 to 150, any other stored value 100.
int32_t GetUiScalePercent();
// 100 to 150 for a stored text, 100 for anything else.
int32_t UiScaleFromText(std::string_view text);

// The user data folder in effect as read at start (empty: the default).
const std::string& UserDataFolder();
void SetUserDataFolder(const std::string& folder);
// The folder, or the user's documents folder plus "Kestrane" when it is
// empty.
std::string DefaultUserFolder(const std::string& folder);

// Applies a requested change of the user data folder, at start before the
// settings are opened; nothing in a portable copy, and nothing beyond
// reading the folder with the uninstall switch.  The files of the old
// folder are ignored, copied or moved as the user chooses; moved files are
// deleted from the old folder only after the system data file was saved
// with the new folder.
void CheckUserFolderChange(bool uninstallSwitch = false);
// How many main windows of this program run (the hand-over registers the
// real count; until then 0).
using TInstanceWindowCounter = int (*)();
void SetInstanceWindowCounter(TInstanceWindowCounter counter);

// A dotted version as a number: the parts weigh 10,000,000, 100,000, 1,000
// and 1, further parts 1 each; an unreadable part counts 0.
int64_t VersionTextToNumber(std::string_view text);
