/*
 * Finds, opens and reads the zip file that translates the interface, with all of its state in one
 * TPackState. LoadLanguagePack settles which code applies, downloads the pack if needed, opens it
 * and installs the general texts. Later requests go through ExtractPackFile, which unpacks a
 * member or, in test mode, points at a plain file, and ReadPackFileBytes, which loads the result.
 * The interface, command-line and download settings must be in place before LoadLanguagePack, and
 * CloseLanguagePack has to run at the end to remove the extraction folder.
 */
#include "foundation/texts/LanguagePack.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/DownloadService.h"
#include "foundation/texts/FormText.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/files/TempFiles.h"
#include "foundation/files/ZipReader.h"
#include "platform/graphics/BitmapFile.h"
#include "platform/system/Folders.h"
#include "platform/graphics/Graphics.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxLanguageCode = 16;
constexpr int kButtonSize = 24;
// Members are small texts and pictures; anything larger is not read.
constexpr uintmax_t kMaxPackFileBytes = 64u << 20;

// Archive is built on the stream in File, so it must go first: CloseLanguagePack resets them in
// that order, and the order of the members here gives the same at destruction.
struct TPackState {
  std::function<std::string()> UserFolder;
  std::string InterfaceCode;
  bool CommandLineGiven = false;
  std::string CommandLineCode;
  bool DownloadRequest = false;
  std::string CurrentCode;
  int32_t Version = 0;
  bool French = false;
  bool TestMode = false;
  std::unique_ptr<TFileStream> File;
  std::unique_ptr<TUnpackedZip> Archive;
  std::string ExtractionFolder;
};

TPackState& State() {
  static TPackState s;
  return s;
}

std::string UserFolder() {
  // An empty result gets no slash, as a lone "/" would name the root folder.
  std::string f = State().UserFolder ? State().UserFolder() : GetSpecialFolder(TSpecialFolder::sfAppData) + "Kestrane/";
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

std::string TestFolder() { return LanguagePackFolder() + "Test/"; }

bool IsFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A new folder for the pack's members inside the running copy's private
// temporary folder (so that a copy that ends without cleaning up leaves it
// where the next start removes it): made exclusively, at an unpredictable
// name, readable by the user alone.
std::string MakeExtractionFolder() {
  const std::string temp = GetTempFolder();
  if (temp.empty()) return {};
  // mkdtemp needs the six X at the very end and overwrites them in place with the name it chose,
  // so the slash is added only afterwards.
  std::string pattern = temp + "~KstLang.XXXXXX";
  if (!mkdtemp(pattern.data())) return {};
  return pattern + "/";
}

// The pack is kept only when it matches the checksum the update list
// publishes for it; a pack that cannot be checked, or does not match, is
// not used and the user is told.
bool Download(const std::string& code, const std::string& target) {
  std::error_code ec;
  fs::create_directories(LanguagePackFolder(), ec);
  const uint8_t result =
      GetDownloadService().DownloadChecked("https", ProgramWebHost(), LanguagePackHostPath(code), 2, target);
  // Only these two results are reported here; any other failure just returns false and
  // LoadLanguagePack falls back to English.
  if (result == drMismatch) ShowMessageBoxFmt(Txt(txtLanguagePackBadChecksum), code, mkError, mbOK);
  if (result == drNoChecksum) ShowMessageBoxFmt(Txt(txtLanguagePackNoChecksum), code, mkInformation, mbOK);
  return result == drDone;
}

// Opens the pack file and its archive; false leaves nothing open.
bool OpenPack(const std::string& path) {
  // Expects no pack to be open: ExtractionFolder is overwritten below, and the old folder would
  // then never be deleted. LoadLanguagePack closes the previous pack first.
  TPackState& s = State();
  if (!IsFile(path)) return false;
  try {
    s.File = std::make_unique<TFileStream>(path, fmOpenRead | fmShareDenyWrite);
  } catch (const Exception&) {
    return false;
  }
  s.ExtractionFolder = MakeExtractionFolder();
  if (!s.ExtractionFolder.empty()) {
    s.Archive = std::make_unique<TUnpackedZip>(*s.File, s.ExtractionFolder);
    // A damaged pack, or one holding a member that would land outside its
    // folder, is not used at all.
    if (s.Archive->Complete() && s.Archive->RefusedCount() == 0) return true;
  }
  // Undoes whichever steps succeeded, including the extraction folder. It also raises the change
  // counter once more.
  CloseLanguagePack();
  return false;
}

// Gives 0 for anything that is not a whole number in the int32 range: "12a", an empty text and
// "2147483648" all give 0, while "-5" gives -5. The casts keep bytes from 0x80 up from counting as
// negative and being trimmed as blanks.
int32_t ParseVersion(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 0x20) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 0x20) s.remove_suffix(1);
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  // Ten digits hold every int32 value and cannot overflow the 64-bit sum below.
  if (s.empty() || s.size() > 10) return 0;
  int64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  if (negative) v = -v;
  return v < INT32_MIN || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
}

}  // namespace

void SetLanguagePackUserFolder(std::function<std::string()> resolver) { State().UserFolder = std::move(resolver); }
std::string LanguagePackFolder() { return UserFolder() + "Lang/"; }
std::string LanguagePackHostPath(const std::string& code) { return "lang/" + code + ".zip"; }

const std::string& InterfaceLanguageCode() { return State().InterfaceCode; }
void SetInterfaceLanguageCode(const std::string& code) { State().InterfaceCode = code; }
// The flag is kept apart from the code so that an empty or invalid code on the command line still
// counts; LoadLanguagePack then switches to English.
void SetCommandLineLanguageCode(const std::string& code) {
  State().CommandLineGiven = true;
  State().CommandLineCode = code;
}
bool LanguagePackDownloadRequested() { return State().DownloadRequest; }
void SetLanguagePackDownloadRequest(bool request) { State().DownloadRequest = request; }

// Dots and slashes fail the test, so a code such as "../x" cannot lead out of the folder. Case is
// kept, and only lower-case "en" is treated as English.
bool IsValidLanguageCode(std::string_view code) {
  if (code.empty() || code.size() > kMaxLanguageCode) return false;
  return std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
  });
}

const std::string& CurrentLanguageCode() { return State().CurrentCode; }
int32_t LanguagePackVersion() { return State().Version; }
bool FrenchInterface() { return State().French; }
bool LanguageTestMode() { return State().TestMode; }
const std::string& LanguagePackExtractionFolder() { return State().ExtractionFolder; }

namespace {
// One load adds more than 1, since LoadLanguagePack also calls CloseLanguagePack; compare values
// only for equality.
int32_t g_packChanges = 0;
}  // namespace

int32_t LanguagePackChanges() { return g_packChanges; }

void LoadLanguagePack() {
  ++g_packChanges;
  TPackState& s = State();
  CloseLanguagePack();
  // The texts are reset before Download can show a message, so its message boxes do not use texts
  // of the previous pack.
  ResetTxts();
  ResetNameLists();
  s.Version = 0;
  s.French = false;
  s.CurrentCode.clear();

  // A code from the settings or the command line becomes part of a path and
  // a web address only when it is a plain code.
  if (!IsValidLanguageCode(s.InterfaceCode)) s.InterfaceCode.clear();
  // A code that comes only from the settings never starts a download: if its pack is missing, the
  // interface is English for this run but InterfaceCode stays set.
  if (s.CommandLineGiven || s.DownloadRequest) {
    // The command line wins over the stored setting, also when only the setting had asked for a
    // download.
    if (s.CommandLineGiven) s.InterfaceCode = IsValidLanguageCode(s.CommandLineCode) ? s.CommandLineCode : "";
    if (s.InterfaceCode == "en") {
      s.InterfaceCode.clear();
    } else if (!s.InterfaceCode.empty()) {
      const std::string path = LanguagePackFolder() + s.InterfaceCode + ".zip";
      // A requested download runs even when the file exists; without a request only a missing file
      // is fetched. A failed download clears InterfaceCode itself, which the settings then store.
      if ((s.DownloadRequest || !IsFile(path)) && !Download(s.InterfaceCode, path)) s.InterfaceCode.clear();
    }
    // Both requests hold for one load only; a later call would otherwise download again.
    s.CommandLineGiven = false;
    s.CommandLineCode.clear();
    s.DownloadRequest = false;
  }

  std::error_code ec;
  s.TestMode = fs::is_directory(TestFolder(), ec);
  std::string code = s.InterfaceCode;
  // With the test folder present no archive is opened, so Version stays 0 and French stays false.
  if (s.TestMode || code == "en") code.clear();
  if (!code.empty()) {
    // After a failure no archive is open, so the version lookup below finds nothing and French
    // becomes false.
    if (!OpenPack(LanguagePackFolder() + code + ".zip")) code.clear();
    std::string path, bytes;
    if (ExtractPackFile("Version.txt", path) && ReadPackFileBytes(path, bytes)) s.Version = ParseVersion(bytes);
    s.French = code == "fr";
  }
  s.CurrentCode = code;

  std::string path, bytes;
  // Also runs in test mode, where the file comes from the test folder. For English no archive is
  // open, the lookup fails and the built-in texts remain.
  if (ExtractPackFile("General.txt", path) && ReadPackFileBytes(path, bytes)) InstallTranslatedTexts(bytes);
}

// The caller may use path only when the result is true, since a path to a missing file can be left
// in it.
bool ExtractPackFile(const std::string& member, std::string& path) {
  TPackState& s = State();
  path.clear();
  bool folder = false;
  const std::string name = SafeMemberPath(member, folder);
  if (name.empty() || folder) return false;
  if (s.TestMode) {
    path = TestFolder() + name;
    return IsFile(path);
  }
  if (!s.Archive) return false;
  // The archive lists its members by their full target path, so the extraction folder goes in
  // front of the name. The listed spelling, not the requested one, becomes the path.
  const int i = s.Archive->IndexOf(s.ExtractionFolder + name);
  if (i < 0) return false;
  const std::string listed = s.Archive->Strings(i);
  if (!s.Archive->ExtractFile(listed, "", kMaxPackFileBytes)) return false;
  path = listed;
  return IsFile(path);
}

bool ReadPackFileBytes(const std::string& path, std::string& bytes) {
  bytes.clear();
  std::error_code ec;
  // Checked before the buffer is sized. Files of the test folder are not unpacked by the archive,
  // so this is where the limit applies to them.
  const uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxPackFileBytes) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes.resize(static_cast<size_t>(size));
  f.read(bytes.data(), static_cast<std::streamsize>(size));
  // A file that became shorter since its size was taken fails here, with bytes only partly filled.
  return static_cast<uintmax_t>(f.gcount()) == size;
}

// Can be called with nothing open, and apart from the counter changes nothing then. Version,
// French and TestMode keep their values until the next load.
void CloseLanguagePack() {
  ++g_packChanges;
  TPackState& s = State();
  s.Archive.reset();
  s.File.reset();
  if (!s.ExtractionFolder.empty()) {
    std::error_code ec;
    fs::remove_all(s.ExtractionFolder, ec);
    s.ExtractionFolder.clear();
  }
  s.CurrentCode.clear();
}

bool LoadTranslatedForm(const std::string& className, std::vector<uint8_t>& data) {
  data.clear();
  // Dropping the first letter must leave a name: "TMainForm" reads "Dialogs/MainForm.txt", while
  // "T" alone is refused.
  if (className.size() < 2) return false;
  std::string path, text;
  if (!ExtractPackFile("Dialogs/" + className.substr(1) + ".txt", path) || !ReadPackFileBytes(path, text)) return false;
  return TextFormToBinary(text, data);
}

namespace {

// The open pack's members below "Buttons/" (none without a pack or in test
// mode).
std::vector<std::string> PackButtonMembers() {
  TPackState& s = State();
  std::vector<std::string> members;
  if (!s.Archive || s.TestMode) return members;
  const std::string prefix = s.ExtractionFolder + "Buttons/";
  for (int i = 0; i < s.Archive->Count(); ++i) {
    const std::string& listed = s.Archive->Strings(i);
    // Longer than the prefix, so an entry for the folder itself is left out and
    // ApplyPackButtonImages can cut the prefix off.
    if (listed.size() > prefix.size() && SameText(std::string_view(listed).substr(0, prefix.size()), prefix))
      members.push_back(listed);
  }
  return members;
}

}  // namespace

bool PackHasButtonImages() { return !PackButtonMembers().empty(); }

// The callback must not load or close a pack, as the loop goes on using the open archive.
void ApplyPackButtonImages(TBitmap& strip, const std::function<int(int32_t)>& commandImageIndex) {
  TPackState& s = State();
  if (!commandImageIndex) return;
  const std::string prefix = s.ExtractionFolder + "Buttons/";
  const std::vector<std::string> members = PackButtonMembers();
  for (const std::string& listed : members) {
    std::string name = listed.substr(prefix.size());
    if (name.find('/') != std::string::npos) continue;
    // The name ends at its first dot: "57.bmp" gives command 57. At most nine digits are taken, so
    // the number always fits an int32.
    name = name.substr(0, name.find('.'));
    if (name.empty() || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const int cell = commandImageIndex(static_cast<int32_t>(std::stol(name)));
    // Cell 3 needs a strip at least (3 + 1) * 24 = 96 pixels wide. The 64-bit product cannot
    // overflow for a large cell number.
    if (cell < 0 || (static_cast<int64_t>(cell) + 1) * kButtonSize > strip.Width() || strip.Height() < kButtonSize)
      continue;
    TBitmap picture;
    if (!s.Archive->ExtractFile(listed, "", kMaxPackFileBytes) || !LoadBitmapFile(listed, picture)) continue;
    // A larger picture is cut to its top left 24 x 24 pixels; a smaller one leaves the rest of the
    // cell as it was.
    const int w = std::min(kButtonSize, picture.Width()), h = std::min(kButtonSize, picture.Height());
    for (int y = 0; y < h; ++y)
      std::copy(picture.ScanLine(y), picture.ScanLine(y) + w, strip.ScanLine(y) + cell * kButtonSize);
  }
}
