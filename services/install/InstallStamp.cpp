#include "services/install/InstallStamp.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/files/FileAssociations.h"
#include "foundation/files/FolderUtils.h"
#include "foundation/seams/SoundService.h"

namespace {

namespace fs = std::filesystem;

// The log is the installer's; longer files are not ours.
constexpr uintmax_t kMaxLogBytes = 16 * 1024 * 1024;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// A block header: "*" and 16 hexadecimal digits, the 8 bytes of the
// installation's date-time in memory order.
bool ReadHeader(const std::string& line, double& time) {
  if (line.size() != 17 || line[0] != '*') return false;
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) {
    const int high = HexValue(line[2 * i + 1]), low = HexValue(line[2 * i + 2]);
    if (high < 0 || low < 0) return false;
    bytes[i] = static_cast<uint8_t>(high * 16 + low);
  }
  std::memcpy(&time, bytes, sizeof time);
  return true;
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::error_code error;
  const uintmax_t size = fs::file_size(path, error);
  if (error || size > kMaxLogBytes) return lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The part of the path below the folder; empty when it is not below it or
// would leave the target folder.
std::string RelativeBelow(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return std::string();
  const fs::path rest = fs::path(path.substr(folder.size())).lexically_normal();
  if (rest.empty() || rest.is_absolute()) return std::string();
  for (const auto& part : rest)
    if (part == "..") return std::string();
  return rest.string();
}

// False when the file could not be copied.  A source that is gone, a
// target the user already has (only-if-missing) and a link at the target
// (never written through) are skipped, not failures.
bool CopyPublicFile(const std::string& source, const std::string& target, bool onlyIfMissing) {
  std::error_code error;
  if (!fs::is_regular_file(source, error)) return true;
  if (fs::is_symlink(fs::symlink_status(target, error))) return true;
  if (onlyIfMissing && fs::exists(fs::symlink_status(target, error))) return true;
  if (!CreateDirectoryPath(fs::path(target).parent_path().string())) return false;
  error.clear();
  fs::copy_file(source, target, fs::copy_options::overwrite_existing, error);
  return !error;
}

std::string ReadBytes(const std::string& path, bool& present) {
  std::ifstream in(path, std::ios::binary);
  present = static_cast<bool>(in);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

double ReadInstallStampIn(const std::string& folder) {
  std::ifstream in(folder + "install_stamp", std::ios::binary);
  char bytes[8];
  if (!in.read(bytes, sizeof bytes)) return 0;
  double time = 0;
  std::memcpy(&time, bytes, sizeof time);
  return time == time ? time : 0;  // a NaN counts as no stamp
}

double ReadInstallStamp(int32_t folderKind) { return ReadInstallStampIn(GetProgramFolder(folderKind)); }

bool SyncPublicFiles(const TSyncFolders& folders) {
  const double userStamp = ReadInstallStampIn(folders.UserAppData);
  const double commonStamp = ReadInstallStampIn(folders.Hidden);
  if (!(commonStamp > userStamp)) return false;
  bool inBlock = false, allCopied = true;
  double blockTime = 0;
  for (std::string line : ReadLines(folders.CommonData + "Update.log")) {
    double time = 0;
    if (ReadHeader(line, time)) {
      inBlock = true;
      blockTime = time;
      continue;
    }
    if (!inBlock || line.empty() || !(blockTime > userStamp)) continue;
    bool onlyIfMissing = false;
    if (line.size() >= 2 && line.compare(line.size() - 2, 2, "\t!") == 0) {
      line.resize(line.size() - 2);
      onlyIfMissing = true;
    }
    const std::string rest = RelativeBelow(line, folders.Public);
    if (rest.empty()) continue;
    if (!CopyPublicFile(line, folders.UserData + rest, onlyIfMissing)) allCopied = false;
  }
  // The user's stamp (and whatever else the installation keeps there, with
  // its subfolders) comes up to the installation's, so this runs once per
  // installation and user; after a failed copy the stamp stays where it
  // was and the next start tries again.
  if (!allCopied) return true;
  const std::string stamp = folders.UserAppData + "install_stamp";
  bool hadStamp = false;
  const std::string oldStamp = ReadBytes(stamp, hadStamp);
  if (!CopyFolderTree(folders.Hidden, folders.UserAppData, true, false)) {
    std::error_code error;
    fs::remove(stamp, error);
    if (hadStamp) std::ofstream(stamp, std::ios::binary) << oldStamp;
  }
  return true;
}

void SyncInstalledPublicFiles() {
  SuspendSounds();
  TSyncFolders folders;
  folders.CommonData = GetProgramFolder(0);
  folders.Hidden = GetProgramFolder(1);
  folders.Public = GetProgramFolder(2);
  folders.UserAppData = GetProgramFolder(3);
  folders.UserData = GetProgramFolder(4);
  if (SyncPublicFiles(folders)) RegisterFileAssociations(false);
  ResumeSounds();
}
