/*
 * Keeps a row of tagged records in memory, reads it from disk and writes it back, and uses two of
 * the records to carry out a change of the user data folder at start. Loading cuts the bytes at
 * the first damaged record, so later lookups and writes step over whole records. The free
 * functions share one global store, the scale and the folder text; CheckUserFolderChange loads the
 * store itself if that has not happened yet. Record changes stay in memory until StampAndSave
 * writes them.
 */
#include "foundation/settings/SysData.h"

#include <cstring>
#include <memory>

#include "foundation/files/FolderUtils.h"
#include "foundation/files/ProgramLocation.h"
#include "foundation/seams/SystemFolderQuestion.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/input/App.h"
#include "platform/system/Folders.h"
#include "platform/base/StringList.h"
#include "platform/base/SysUtils.h"

namespace {

std::unique_ptr<TSysData> g_sysData;
int32_t g_uiScale = 100;
std::string g_userFolder;
TInstanceWindowCounter g_instanceCounter = nullptr;

int32_t ReadLength(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);  // little-endian on every target we build for
  return static_cast<int32_t>(v);
}

bool ParseSigned(std::string_view s, int64_t& value) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  // At most 18 digits are taken, which keeps the sum below 10^18 and so inside int64_t. Empty text
  // and a lone sign fail here too, and value is left untouched.
  if (i >= s.size() || s.size() - i > 18) return false;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = negative ? -v : v;
  return true;
}

}  // namespace

void TSysData::Load() {
  SetLength(0);
  try {
    LoadFromFile(FPath);
  } catch (const Exception&) {
    SetLength(0);
  }
  Validate();
}

void TSysData::Validate() {
  int32_t pos = 0;
  const int32_t len = Length();
  while (pos < len) {
    if (len - pos < 8) break;
    const int32_t l = ReadLength(Data() + pos + 4);
    // The test subtracts from len because pos + 8 + l could overflow for a huge l. With 20 bytes
    // and a first record of length 4, the second starts at 12 and has room for 0 data bytes; a
    // length of 5 there cuts the data back to 12.
    if (l < 0 || l > len - pos - 8) break;
    pos += 8 + l;
  }
  if (pos < len) SetLength(pos);
}

int32_t TSysData::FindTag(uint8_t tag) const {
  int32_t pos = 0;
  while (pos + 8 <= Length()) {
    const int32_t l = ReadLength(Data() + pos + 4);
    if (l < 0 || l > Length() - pos - 8) break;
    if (Data()[pos] == tag) return pos;
    pos += 8 + l;
  }
  return -1;
}

std::string TSysData::ReadTag(uint8_t tag) const {
  const int32_t pos = FindTag(tag);
  if (pos < 0) return std::string();
  return std::string(reinterpret_cast<const char*>(Data()) + pos + 8, static_cast<size_t>(ReadLength(Data() + pos + 4)));
}

void TSysData::WriteTag(uint8_t tag, std::string_view bytes) {
  const auto n = static_cast<int32_t>(bytes.size());
  const int32_t pos = FindTag(tag);
  if (pos >= 0) {
    const int32_t old = ReadLength(Data() + pos + 4);
    if (old == n) {
      // An empty view may carry a null pointer, which memcpy must not get even for 0 bytes.
      if (n) std::memcpy(Data() + pos + 8, bytes.data(), bytes.size());
      return;
    }
    // From here on the old bytes are gone, so the caller's view must not point into this object's
    // own data. Replacing 3 bytes by 5 removes 11 bytes and appends 13.
    DeleteBytes(pos, 8 + old);
  }
  // The length goes low byte first, as ReadLength expects: 300 is stored as 44, 1, 0, 0.
  const uint8_t head[8] = {tag, 0, 0, 0, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8),
                           static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 24)};
  AppendBytes(head, 8);
  AppendBytes(bytes.data(), n);
}

TDateTime TSysData::GetSaveTime() const {
  const std::string t = ReadTag(sdSaveTime);
  if (t.size() != 8) return 0;
  double v;
  std::memcpy(&v, t.data(), 8);
  return v;
}

bool TSysData::StampAndSave() {
  const double now = Now();
  WriteTag(sdSaveTime, std::string_view(reinterpret_cast<const char*>(&now), 8));
  try {
    SaveToFile(FPath);
    TMemory check;
    check.LoadFromFile(FPath);
    // Comparing the whole content also catches a write that came out short or different without
    // raising an exception.
    return check.AsStringView() == AsStringView();
  } catch (const Exception&) {
    return false;
  }
}

void LoadSystemData() {
  g_sysData = std::make_unique<TSysData>(GetProgramFolder(3) + "kdr.dat");
  g_sysData->Load();
  g_uiScale = UiScaleFromText(g_sysData->ReadTag(sdUiScale));
}

TSysData* GetSysData() { return g_sysData.get(); }
void FreeSystemData() { g_sysData.reset(); }
int32_t GetUiScalePercent() { return g_uiScale; }

int32_t UiScaleFromText(std::string_view text) {
  int64_t v;
  // v has a value only after a successful parse, so that test must come first. Signs are refused
  // although ParseSigned takes them: "120" gives 120, while "+120" and "151" give 100.
  if (!ParseSigned(text, v) || text.empty() || text[0] == '-' || text[0] == '+' || v < 100 || v > 150) return 100;
  return static_cast<int32_t>(v);
}

const std::string& UserDataFolder() { return g_userFolder; }
void SetUserDataFolder(const std::string& folder) { g_userFolder = folder; }

std::string DefaultUserFolder(const std::string& folder) {
  if (!folder.empty()) return folder;
  return IncludeTrailingBackslash(GetSpecialFolder(TSpecialFolder::sfDocuments)) + "Kestrane";
}

void SetInstanceWindowCounter(TInstanceWindowCounter counter) { g_instanceCounter = counter; }

void CheckUserFolderChange(bool uninstallSwitch) {
  if (IsPortableCopy()) return;
  if (!g_sysData) LoadSystemData();
  TSysData& sd = *g_sysData;
  std::string u = sd.ReadTag(sdUserFolder);
  SetUserDataFolder(u);
  ResetProgramFolders();
  if (uninstallSwitch) return;
  const std::string r = sd.ReadTag(sdRequestedFolder);
  if (r == u) return;
  if (Application) Application->Title = "Kestrane Word Processor";

  bool accept = false;
  bool deleteMoved = false;
  const std::string from = IncludeTrailingBackslash(DefaultUserFolder(u));
  const std::string to = IncludeTrailingBackslash(DefaultUserFolder(r));
  TStringList copied;
  // Without a registered counter no window counts as open. With one open, accept stays false and
  // the request is withdrawn below.
  if (!(g_instanceCounter && g_instanceCounter() > 0)) {
    // Nobody is asked when there is nothing to carry over, or when both texts lead to the same
    // folder, as an empty text and the spelled-out default do.
    if (FolderHasNoFiles(from) || from == to) {
      accept = true;
    } else {
      // As for the backup folder: the files stay and nothing is
      // overwritten unless the user chooses otherwise.
      int32_t action = 0;
      bool overwrite = false;
      if (GetSystemFolderQuestion().AskSystemFolderMove(action, overwrite, Txt(txtChangingUserFolder))) {
        // Action 0 switches folders and leaves the files behind. Other actions copy first, and a
        // failed copy keeps the old folder in effect; only action 2 marks the copied files for
        // deletion.
        if (action == 0) {
          accept = true;
        } else if (CopyFolderTreeFiles(from, to, overwrite, &copied)) {
          accept = true;
          deleteMoved = action == 2;
        }
      }
    }
  }
  if (accept) {
    u = r;
    sd.WriteTag(sdUserFolder, u);
    SetUserDataFolder(u);
  }
  // Both records now hold the same folder, the new one if accepted and the old one if not, so once
  // this is saved the next start finds no pending request and does not ask again.
  sd.WriteTag(sdRequestedFolder, u);
  // The old files go only once the file names the new folder for good.
  if (sd.StampAndSave() && deleteMoved) DeleteCopiedFiles(from, copied);
  ResetProgramFolders();
}

int64_t VersionTextToNumber(std::string_view text) {
  static const int64_t kWeights[] = {10000000, 100000, 1000, 1};
  int64_t total = 0;
  size_t index = 0, start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    int64_t part = 0;
    if (!ParseSigned(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start), part))
      part = 0;
    total += part * (index < 4 ? kWeights[index] : 1);
    ++index;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return total;
}
