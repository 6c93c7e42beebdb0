/*
 * Records an installation outside its own files: the update log and stamp in the shared folder,
 * the registry values a later installation reads back, and the desktop entries. The paths come
 * from GetFolder and Setup(), so the setup state must be filled in first. Desktop entries also add
 * to the shared InstallLog, while the other records do not. A separate check probes the word
 * processor's lock file.
 */
#include "installer/setup/SetupRecords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "installer/setup/SetupFolders.h"
#include "installer/setup/SetupState.h"
#include "platform/system/DesktopEntries.h"
#include "platform/system/Folders.h"
#include "platform/system/InterProcess.h"
#include "platform/system/Registry.h"

namespace installer {

const char* const kInstallKey = "Software\\Kestrane Word Processor\\Install";
const char* const kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrane Word Processor";
const char* const kPublisher = "Kestrane Software";

namespace {

constexpr auto HKCU = TRegistryRoot::HKEY_CURRENT_USER;
constexpr auto HKLM = TRegistryRoot::HKEY_LOCAL_MACHINE;

bool IsHeader(const std::string& line) { return !line.empty() && line[0] == '*'; }

// Any stored text except "0" counts as true, even an empty one. When the value is missing, value
// keeps what the caller put there.
bool ReadBool(const std::string& name, bool& value) {
  std::string v;
  if (!RegReadString(HKCU, kInstallKey, name, v)) return false;
  value = v != "0";
  return true;
}

}  // namespace

// The bytes are taken as they lie in memory, so on a little-endian machine a time of 1.0 gives
// "*000000000000F03F".
std::string UpdateLogHeader(TDateTime time) {
  uint8_t bytes[8];
  std::memcpy(bytes, &time, sizeof bytes);
  static const char kHex[] = "0123456789ABCDEF";
  std::string h = "*";
  for (uint8_t b : bytes) {
    h += kHex[b >> 4];
    h += kHex[b & 15];
  }
  return h;
}

std::vector<std::string> MergeUpdateLog(std::vector<std::string> existing, std::vector<std::string> lines,
                                        TDateTime time) {
  // The binary search below needs sorted lines, and the new block is written in this order too.
  std::sort(lines.begin(), lines.end());
  // Runs from the end, so an erase does not shift entries still to be visited. With the old log
  // "*A", "x" and the new line "x", only "*A" is left here, and the step after the next removes it
  // as well.
  for (size_t i = existing.size(); i-- > 0;)
    if (existing[i].empty() || std::binary_search(lines.begin(), lines.end(), existing[i]))
      existing.erase(existing.begin() + static_cast<std::ptrdiff_t>(i));
  for (size_t i = existing.size(); i-- > 1;)
    if (i < existing.size() && IsHeader(existing[i]) && IsHeader(existing[i - 1]))
      existing.erase(existing.begin() + static_cast<std::ptrdiff_t>(i));
  // The loop above leaves no two headers side by side, so at most one can stand at the end and one
  // pop is enough.
  if (!existing.empty() && IsHeader(existing.back())) existing.pop_back();
  existing.push_back(UpdateLogHeader(time));
  existing.insert(existing.end(), lines.begin(), lines.end());
  return existing;
}

void WriteUpdateLog(const std::vector<std::string>& lines, TDateTime time) {
  if (lines.empty()) return;
  const std::string path = GetFolder(0) + "Update.log";
  std::vector<std::string> existing;
  std::string old;
  // A log that cannot be read counts as empty, which covers the first installation.
  if (ReadWholeFile(path, old)) {
    for (size_t start = 0; start < old.size();) {
      size_t end = old.find('\n', start);
      if (end == std::string::npos) end = old.size();
      std::string line = old.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      existing.push_back(line);
      start = end + 1;
    }
  }
  std::string text;
  // The whole log is written anew, old lines included. A failed write is ignored, so it does not
  // stop the installation.
  for (const std::string& line : MergeUpdateLog(existing, lines, time)) text += line + "\r\n";
  (void)WriteWholeFile(path, text.data(), text.size());
}

bool WriteInstallStamp(TDateTime time) { return WriteWholeFile(GetFolder(1) + "install_stamp", &time, sizeof time); }

bool ReadPreviousInstallation(TInstallChoices& choices, bool& hasMainDir, bool& hasUiLang) {
  hasMainDir = hasUiLang = false;
  if (!RegKeyExists(HKCU, kInstallKey)) return false;
  std::string v;
  if (RegReadString(HKCU, kInstallKey, "MAINDIR", v)) choices.MainDir = v, hasMainDir = true;
  // Set before the reads because ReadBool leaves a missing value alone: once the key exists, a
  // missing switch means true, whatever the caller passed in.
  choices.InstallToAll = choices.DesktopShortcut = choices.Launch = true;
  ReadBool("INSTALLTOALL", choices.InstallToAll);
  ReadBool("DSKSHORTCUT", choices.DesktopShortcut);
  ReadBool("LAUNCH", choices.Launch);
  if (RegReadString(HKCU, kInstallKey, "UILANG", v)) choices.UiLang = v, hasUiLang = true;
  return true;
}

// The switches are stored as "1" and "0", the form ReadBool expects. Results of the single writes
// are not checked.
void WriteRegistry(const TInstallChoices& c, const std::string& productName) {
  RegWriteString(HKCU, kInstallKey, "MAINDIR", c.MainDir);
  RegWriteString(HKCU, kInstallKey, "INSTALLTOALL", c.InstallToAll ? "1" : "0");
  RegWriteString(HKCU, kInstallKey, "DSKSHORTCUT", c.DesktopShortcut ? "1" : "0");
  RegWriteString(HKCU, kInstallKey, "LAUNCH", c.Launch ? "1" : "0");
  RegWriteString(HKCU, kInstallKey, "UILANG", c.UiLang);
  const std::string program = c.MainDir + "/kdr";
  RegWriteString(HKLM, kUninstallKey, "DisplayIcon", program);
  RegWriteString(HKLM, kUninstallKey, "DisplayName", productName);
  RegWriteString(HKLM, kUninstallKey, "DisplayVersion", "4.4.5.6");
  RegWriteString(HKLM, kUninstallKey, "EstimatedSize", "3072");
  RegWriteString(HKLM, kUninstallKey, "Publisher", kPublisher);
  // Quoted, so that a folder with blanks in its name still reads as one program path.
  RegWriteString(HKLM, kUninstallKey, "UninstallString", "\"" + program + "\" -ui");
}

// A "/" in the name would be taken for a folder: "A/B" becomes "A-B.desktop".
std::string ShortcutFileName(const std::string& productName) {
  std::string name = productName;
  for (char& c : name)
    if (c == '/') c = '-';
  return name + ".desktop";
}

bool CreateShortcut(const std::string& linkPath, const std::string& target, const std::string& folder,
                    const std::string& name, const std::string& description) {
  const size_t slash = linkPath.rfind('/');
  // Making the folder first also puts its "Made Dir: " lines into the log ahead of the entry's own
  // line.
  if (slash == std::string::npos || !MakeDirWithLog(linkPath.substr(0, slash))) return false;
  const std::string entry =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=" +
      DesktopEntryValue(name) +
      "\n"
      "Comment=" +
      DesktopEntryValue(description) +
      "\n"
      "Exec=" +
      DesktopEntryExecArgument(target) +
      "\n"
      "Path=" +
      DesktopEntryValue(folder) +
      "\n"
      "Terminal=false\n"
      "Categories=Office;WordProcessor;\n";
  // Desktops start launchers on the desktop only when they may be run.
  if (!WriteWholeFile(linkPath, entry.data(), entry.size(), -1, 0755)) return false;
  Setup().InstallLog.Add("File Copy: " + linkPath);
  return true;
}

void CreateShortcuts(bool installToAll, bool desktop, const std::string& productName, const std::string& description) {
  const std::string file = ShortcutFileName(productName);
  const std::string program = Setup().MainDir + "/kdr";
  const std::string common = GetSpecialFolder(TSpecialFolder::sfCommonData);
  // Per place: the folder for anyone (empty: none) and the user's own.
  const std::string menuAll = common.empty() || common == "/" ? std::string() : common + "applications/";
  const std::string menuUser = GetSpecialFolder(TSpecialFolder::sfAppData) + "applications/";
  // The first index is the place (menu, desktop), the second the scope (anyone, this user). The
  // desktop has no folder for anyone, so installing for anyone finds chosen empty there and ends
  // up at the user's desktop through the fallback.
  const std::string places[2][2] = {{menuAll, menuUser}, {std::string(), GetSpecialFolder(TSpecialFolder::sfDesktop)}};
  for (int i = 0; i < 2; ++i) {
    const std::string& chosen = places[i][installToAll ? 0 : 1];
    const std::string& other = places[i][installToAll ? 1 : 0];
    // Comes before the creation, because the fallback below may write a new entry to this same
    // path.
    if (!other.empty() && other != chosen) ::unlink((other + file).c_str());
    if (i == 1 && !desktop) continue;
    if (!chosen.empty() && CreateShortcut(chosen + file, program, Setup().MainDir, productName, description)) continue;
    // The chosen place cannot be used (none, or not writable): the other one.
    if (!other.empty() && other != chosen)
      CreateShortcut(other + file, program, Setup().MainDir, productName, description);
  }
}

// The answer holds only for the moment of the call, as a copy may start right after it.
bool IsProgramRunning() {
  const std::string lock =
      GetSpecialFolder(TSpecialFolder::sfRuntime) + "kestrane-" + std::to_string(::geteuid()) + "/instance.lock";
  struct stat st {};
  // No lock file means no running copy. lstat does not follow links, so a link in its place is not
  // probed either.
  if (::lstat(lock.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  TFileLock probe(lock);
  if (!probe.Lock(true, false)) return true;
  // Given back at once, so the probe does not itself look like a running copy.
  probe.Unlock();
  return false;
}

}  // namespace installer
