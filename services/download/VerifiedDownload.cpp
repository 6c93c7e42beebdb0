/*
 * Downloads a file only if the update list publishes a checksum for it, and puts it in place only
 * if the checksum matches. DownloadVerifiedFile asks PublishedSha256 first, fetches into a part
 * file beside the target, compares and then renames. The checksums come from the update list
 * already read, or else from a copy fetched on demand and kept for one host.
 */
#include "services/download/VerifiedDownload.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "foundation/files/FolderUtils.h"
#include "foundation/files/TempFiles.h"
#include "foundation/seams/DownloadService.h"
#include "platform/system/HttpStream.h"
#include "services/update/UpdateList.h"

namespace fs = std::filesystem;

namespace {

// Known turns true only after a list was fetched and parsed, so a failed attempt is repeated on
// the next call.
struct TFetchedChecksums {
  bool Known = false;
  std::string Host;  // the host they came from
  std::map<std::string, std::string> Sums;
};

TFetchedChecksums& Fetched() {
  static TFetchedChecksums fetched;
  return fetched;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Fetches the update list now and keeps its checksums; false when it could
// not be fetched or read.
bool FetchChecksums(uint32_t flags) {
  const std::string file = MakeTempFileName(0);
  if (file.empty()) return false;
  TDownloadRequest request;
  request.Host = ProgramWebHost();
  request.Path = UpdateListName;
  request.Destination = file;
  // Passes on only the no-questions bit; the caller's progress display is meant for the file
  // itself.
  request.Flags = flags & dfNoQuestions;
  request.MaxBytes = static_cast<int64_t>(MaxUpdateListBytes);
  bool ok = false;
  if (DownloadFile(request)) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
      // Parsing comes first: if it throws, Host and Known keep their values.
      Fetched().Sums = ReadPublishedChecksums(bytes);
      Fetched().Host = ProgramWebHost();
      Fetched().Known = ok = true;
    } catch (const EBadUpdateList&) {
    }
  }
  std::error_code error;
  fs::remove(file, error);
  return ok;
}

// A new empty file beside the target, at a name no one else can take.
std::string MakePartFile(const std::string& target) {
  const fs::path path(target);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  CreateDirectoryPath(folder);
  // mkstemp needs the six X at the very end and replaces them in place, so pattern then holds the
  // real name. Sharing the target's folder keeps the later rename within one file system.
  std::string pattern = folder + "/~Kst" + path.filename().string() + ".XXXXXX";
  const int fd = mkstemp(pattern.data());
  if (fd < 0) return std::string();
  ::close(fd);
  return pattern;
}

}  // namespace

std::string PublishedSha256(const std::string& hostPath, bool* listRead, uint32_t flags) {
  // Keys are lower case without leading slashes: "/Download/EN.zip" is looked up as
  // "download/en.zip".
  std::string key = Lower(hostPath);
  while (!key.empty() && key.front() == '/') key.erase(0, 1);
  const TNewsData& news = NewsData();
  const std::map<std::string, std::string>* sums = nullptr;
  if (news.UpdateListState == 3) {
    sums = &news.FileSha256;
  } else {
    TFetchedChecksums& fetched = Fetched();
    // Checksums of another host say nothing about this one, so they are dropped and fetched anew.
    if (fetched.Known && fetched.Host != ProgramWebHost()) fetched = TFetchedChecksums();
    if (fetched.Known || FetchChecksums(flags)) sums = &fetched.Sums;
  }
  if (listRead) *listRead = sums != nullptr;
  if (!sums) return std::string();
  const auto it = sums->find(key);
  return it == sums->end() ? std::string() : it->second;
}

void ForgetPublishedChecksums() { Fetched() = TFetchedChecksums(); }

uint8_t DownloadVerifiedFile(const TDownloadRequest& request) {
  bool listRead = false;
  const std::string expected = PublishedSha256(request.Path, &listRead, request.Flags);
  if (!listRead) return drFailed;
  if (expected.empty()) return drNoChecksum;
  const std::string part = MakePartFile(request.Destination);
  if (part.empty()) return drFailed;
  TDownloadRequest r = request;
  r.Destination = part;
  std::error_code error;
  if (!DownloadFile(r)) {
    fs::remove(part, error);
    return drFailed;
  }
  // Compared as text, so the published value must use the same letter case as FileSha256Hex.
  if (FileSha256Hex(part) != expected) {
    fs::remove(part, error);
    return drMismatch;
  }
  // Replaces an existing destination in one step; until then that file is untouched.
  fs::rename(part, request.Destination, error);
  if (error) {
    fs::remove(part, error);
    return drFailed;
  }
  return drDone;
}
