/*
 * Builds a zip archive in a temporary file and moves it over the target only at the end. Open
 * creates that file, and AddFile and AddBytes both go through AddMember, which writes a local
 * header and the data while it collects the matching directory record in FCentral. Finish appends
 * FCentral and the end record, then renames the file. FPosition follows the end of the written
 * bytes and supplies the offsets that the directory stores. ZipFolder drives this sequence for a
 * whole folder under the global settings.
 */
#include "filters/zip/ZipWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <random>

#include "foundation/TextIds.h"
#include "foundation/core/Crc32.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

std::string ZipMimetype;
std::map<std::string, std::string> ZipSourceMap;
bool ZipStoreImages = false;
bool ZipShowProgress = true;
TZipMemoryMember ZipMemoryMember;

void ResetZipSettings() {
  ZipMimetype.clear();
  ZipSourceMap.clear();
  ZipStoreImages = false;
  ZipShowProgress = true;
  ZipMemoryMember.Clear();
}

namespace {

// Put32 writes the low byte first, so this value becomes the bytes 'P', 'K', 3, 4 in the archive.
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr size_t kBlockSize = 16384;
// Zip versions are written in tenths: 20 means 2.0, the level that deflated members require.
constexpr uint16_t kVersion = 20;
constexpr uint64_t kMax32 = 0xFFFFFFFFu;

void Put16(std::string& s, uint16_t v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>(v >> 8));
}

void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// MS-DOS time and date of a moment, in local time; moments before 1980 give
// the first moment of 1980.
void DosDateTime(int64_t seconds, uint16_t& time, uint16_t& date) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  // tm_year counts from 1900, so 80 is 1980, the first year a DOS date can hold.
  if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
    time = 0;
    date = (1 << 5) | 1;
    return;
  }
  // The year has seven bits, so years after 2107 are held at 2107.
  const int year = std::min(tm.tm_year - 80, 127);
  // Seconds are kept in steps of two to fit five bits: 13:45:30 gives 13 * 2048 + 45 * 32 + 15 =
  // 28079.
  time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  // 15 March 2024 gives 44 * 512 + 3 * 32 + 15 = 22639.
  date = static_cast<uint16_t>((year << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

// The DOS attributes of a file: archive, and read-only when the owner may
// not write it.
uint32_t DosAttributes(const struct stat& st) { return 0x20 | ((st.st_mode & S_IWUSR) ? 0 : 0x01); }

bool IsImageName(const std::string& path) {
  const size_t dot = path.rfind('.');
  const size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder name, so "a.png/readme" is not an image.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
  const std::string ext = LowerCaseAscii(path.substr(dot));
  return ext == ".png" || ext == ".jpeg" || ext == ".jpg";
}

// Closes a source file on every way out of AddFile; a negative descriptor from a failed open is
// skipped.
class TFdCloser {
 public:
  explicit TFdCloser(int fd) : FFd(fd) {}
  ~TFdCloser() {
    if (FFd >= 0) ::close(FFd);
  }
  TFdCloser(const TFdCloser&) = delete;
  TFdCloser& operator=(const TFdCloser&) = delete;

 private:
  int FFd;
};

}  // namespace

TZipFile::TZipFile() = default;

// Removes an archive that was never finished; after a successful Finish there is nothing left for
// Discard to do.
TZipFile::~TZipFile() { Discard(); }

// Resets the descriptor and the path as it releases them, so repeated calls do nothing more.
void TZipFile::Discard() {
  if (FFd >= 0) {
    ::close(FFd);
    FFd = -1;
  }
  if (!FTempPath.empty()) {
    ::unlink(FTempPath.c_str());
    FTempPath.clear();
  }
}

bool TZipFile::Open(const std::string& archivePath) {
  Discard();
  FPath = archivePath;
  FNames.clear();
  FCentral.clear();
  FCount = 0;
  FPosition = 0;
  Failed = false;
  // A new file beside the target, created exclusively.
  const size_t slash = archivePath.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : archivePath.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? archivePath : archivePath.substr(slash + 1);
  // A path that is empty or ends in a slash names no file.
  if (base.empty()) return false;
  std::random_device rd;
  for (int attempt = 0; attempt < 100 && FFd < 0; ++attempt) {
    FTempPath = dir + "." + base + ".tmp" + std::to_string(rd() % 1000000);
    // Staying in the target's folder keeps the later rename within one file system. O_EXCL makes
    // sure that an existing file is never taken over.
    FFd = ::open(FTempPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Only a name that is already taken is worth another random number; other errors would recur.
    if (FFd < 0 && errno != EEXIST) break;
  }
  if (FFd < 0) {
    // The last name tried may be somebody else's file, so it must not stay here for Discard to
    // delete.
    FTempPath.clear();
    return false;
  }
  struct stat st {};
  // The rename replaces the old file together with its mode, so the permissions of an existing
  // target are copied to the new file first.
  if (::stat(archivePath.c_str(), &st) == 0) ::fchmod(FFd, st.st_mode & 07777);
  return true;
}

// Appends at the file offset and repeats after short writes. FPosition moves only once everything
// is written, so after a failure it still holds the position before the call.
bool TZipFile::WriteOut(const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(FFd, p + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  FPosition += size;
  return true;
}

// pwrite leaves the file offset alone, so the next WriteOut still appends at the end.
bool TZipFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(FFd, p + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Compares against every earlier name and tries numbers from 2 until one is free. With "a/b.txt"
// taken the result is "a/b (2).txt". A name such as ".profile" counts as all extension and becomes
// " (2).profile".
std::string TZipFile::UniqueName(const std::string& name) const {
  auto used = [this](const std::string& n) {
    return std::any_of(FNames.begin(), FNames.end(), [&](const std::string& m) { return SameText(m, n); });
  };
  if (!used(name)) return name;
  // The extension with its dot, after the last separator.
  const size_t sep = name.find_last_of("/\\:");
  const size_t dot = name.rfind('.');
  const bool hasExt = dot != std::string::npos && (sep == std::string::npos || dot > sep);
  const std::string base = hasExt ? name.substr(0, dot) : name;
  const std::string ext = hasExt ? name.substr(dot) : "";
  for (int n = 2;; ++n) {
    std::string candidate = base + " (" + std::to_string(n) + ")" + ext;
    if (!used(candidate)) return candidate;
  }
}

bool TZipFile::AddFile(const std::string& sourcePath, const std::string& memberName) {
  if (FFd < 0) {
    Failed = true;
    return false;
  }
  if (!ZipMemoryMember.Path.empty() && ZipMemoryMember.Path == sourcePath) {
    // The bytes move to a local that outlives the AddBytes call, which only views them. Clearing
    // the global first makes the pending member serve one call, even if adding it fails.
    const std::string data = std::move(ZipMemoryMember.Data);
    ZipMemoryMember.Clear();
    struct stat st {};
    // The source path need not exist on disk; without it the member gets the current time.
    const int64_t modified = ::stat(sourcePath.c_str(), &st) == 0 ? st.st_mtime : std::time(nullptr);
    return AddBytes(data, memberName, modified, 0x20);
  }
  const int fd = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  TFdCloser closer(fd);
  struct stat st {};
  // Only regular files: a pipe or device could block the reading forever.
  if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ShowMessageBoxFmt(Txt(txtCannotOpenFile), sourcePath, mkError, mbOK);
    Failed = true;
    return false;
  }
  // The size read here fixes how many bytes are copied; bytes appended to the file later are
  // ignored.
  const bool ok = AddMember(memberName, st.st_mtime, DosAttributes(st), {}, fd,
                            static_cast<uint64_t>(std::max<off_t>(st.st_size, 0)));
  if (!ok) Failed = true;
  return ok;
}

// The descriptor -1 tells AddMember to read from the view, which must stay valid during the call.
bool TZipFile::AddBytes(std::string_view data, const std::string& memberName, int64_t modified, uint32_t attributes) {
  const bool ok = AddMember(memberName, modified, attributes, data, -1, data.size());
  if (!ok) Failed = true;
  return ok;
}

// Writes a local header with empty sizes, streams the data in blocks, then patches the header.
// FCentral, FCount and FNames change only after the last write has succeeded, so a failed member
// is never listed.
bool TZipFile::AddMember(const std::string& memberName, int64_t modified, uint32_t attributes, std::string_view memory,
                         int sourceFd, uint64_t sourceSize) {
  if (FFd < 0) return false;
  const std::string name = UniqueName(memberName);
  const uint64_t localOffset = FPosition;
  // No ZIP64: names, offsets and sizes must fit the classic fields.
  if (name.empty() || name.size() > 0xFFFF || localOffset > kMax32 || sourceSize > kMax32) return false;
  const bool deflate = !Stored;
  // Bit 1 marks maximum compression, matching level 9 below; bit 11 marks a name in UTF-8.
  uint16_t flags = deflate ? 0x0002 : 0;
  if (!IsAscii(name)) flags |= 0x0800;
  const uint16_t method = deflate ? 8 : 0;
  uint16_t dosTime = 0, dosDate = 0;
  DosDateTime(modified, dosTime, dosDate);

  std::string local;
  Put32(local, kLocalSignature);
  Put16(local, kVersion);
  Put16(local, flags);
  Put16(local, method);
  Put16(local, dosTime);
  Put16(local, dosDate);
  // Places for the CRC, the packed size and the unpacked size, which are known only after the data
  // has been written.
  Put32(local, 0);
  Put32(local, 0);
  Put32(local, 0);
  Put16(local, static_cast<uint16_t>(name.size()));
  Put16(local, 0);
  local += name;

  // On failure the member's bytes are cut off again.
  auto fail = [&] {
    // Truncating does not move the file offset. Without the seek the next write would leave a gap
    // of zeros.
    if (::ftruncate(FFd, static_cast<off_t>(localOffset)) == 0 &&
        ::lseek(FFd, static_cast<off_t>(localOffset), SEEK_SET) >= 0)
      FPosition = localOffset;
    return false;
  };
  if (!WriteOut(local.data(), local.size())) return fail();

  uint32_t crc = 0;
  uint64_t totalIn = 0, totalOut = 0;
  z_stream z{};
  bool zOpen = false;
  // Frees the deflate state on every return. It watches zOpen because deflateEnd may run only
  // after a successful init.
  struct TDeflateEnd {
    z_stream& Z;
    bool& Open;
    ~TDeflateEnd() {
      if (Open) deflateEnd(&Z);
    }
  } deflateEndGuard{z, zOpen};
  if (deflate) {
    // Negative window bits give raw deflate without the zlib header and trailer, as zip members
    // require.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) return fail();
    zOpen = true;
  }
  std::vector<uint8_t> in(kBlockSize), out(kBlockSize);

  // Deflates one block (or finishes the stream) and writes what it made.
  auto pump = [&](const uint8_t* data, size_t size, bool finish) {
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    for (;;) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const int rc = ::deflate(&z, finish ? Z_FINISH : Z_NO_FLUSH);
      // Z_BUF_ERROR is let through: it only means no progress was possible, for example when the
      // previous round filled the output exactly.
      if (rc == Z_STREAM_ERROR) return false;
      const size_t made = out.size() - z.avail_out;
      if (made && !WriteOut(out.data(), made)) return false;
      totalOut += made;
      // A full output buffer may mean more is waiting, so input blocks end only with room left
      // over. Finishing ends only at the stream's end mark.
      if (finish ? rc == Z_STREAM_END : (z.avail_in == 0 && z.avail_out != 0)) return true;
    }
  };

  uint64_t offset = 0;
  while (offset < sourceSize) {
    // 40000 bytes are handled as blocks of 16384, 16384 and 7232.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kBlockSize, sourceSize - offset));
    const uint8_t* block = nullptr;
    size_t got = 0;
    if (sourceFd < 0) {
      block = reinterpret_cast<const uint8_t*>(memory.data()) + offset;
      got = want;
    } else {
      ssize_t n = 0;
      do {
        n = ::read(sourceFd, in.data(), want);
      } while (n < 0 && errno == EINTR);
      // A file that ends before its size was reached fails the member.
      if (n <= 0) return fail();
      block = in.data();
      got = static_cast<size_t>(n);
    }
    // The CRC covers the unpacked bytes, so it is taken before compression.
    crc = UpdateCrc32(crc, block, got);
    if (deflate) {
      if (!pump(block, got, false)) return fail();
    } else {
      if (!WriteOut(block, got)) return fail();
      totalOut += got;
    }
    totalIn += got;
    offset += got;
  }
  // Needed for an empty member too, since even a deflate stream without data has an end block.
  if (deflate && !pump(nullptr, 0, true)) return fail();
  // Data that does not compress grows slightly, so a source within the limit can still exceed it
  // here.
  if (totalOut > kMax32) return fail();

  std::string sizes;
  Put32(sizes, crc);
  Put32(sizes, static_cast<uint32_t>(totalOut));
  Put32(sizes, static_cast<uint32_t>(totalIn));
  // The CRC follows the 4-byte signature and five 2-byte fields, hence offset 14.
  if (!WriteAt(localOffset + 14, sizes.data(), sizes.size())) return fail();

  std::string& c = FCentral;
  Put32(c, kCentralSignature);
  // The maker's version, then the version needed. The maker's zero high byte says that the
  // attributes below are DOS ones.
  Put16(c, kVersion);
  Put16(c, kVersion);
  Put16(c, flags);
  Put16(c, method);
  Put16(c, dosTime);
  Put16(c, dosDate);
  c += sizes;
  Put16(c, static_cast<uint16_t>(name.size()));
  // Extra field length, comment length, starting disk and internal attributes are all zero.
  Put16(c, 0);
  Put16(c, 0);
  Put16(c, 0);
  Put16(c, 0);
  Put32(c, attributes);
  Put32(c, static_cast<uint32_t>(localOffset));
  c += name;
  ++FCount;
  FNames.push_back(name);
  return true;
}

bool TZipFile::Finish() {
  if (FFd < 0) return false;
  const uint64_t centralOffset = FPosition;
  bool ok = !Failed && FCount <= 0xFFFF && centralOffset <= kMax32 && FCentral.size() <= kMax32;
  if (ok) {
    std::string end;
    Put32(end, kEndSignature);
    Put16(end, 0);
    Put16(end, 0);
    // Members on this disk and in total, equal because the archive has one part.
    Put16(end, static_cast<uint16_t>(FCount));
    Put16(end, static_cast<uint16_t>(FCount));
    Put32(end, static_cast<uint32_t>(FCentral.size()));
    Put32(end, static_cast<uint32_t>(centralOffset));
    Put16(end, 0);
    ok = WriteOut(FCentral.data(), FCentral.size()) && WriteOut(end.data(), end.size());
  }
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (ok && ::fsync(FFd) != 0) ok = false;
  // close can report a late write error. The descriptor is given up either way, so Discard must
  // not close it again.
  if (::close(FFd) != 0) ok = false;
  FFd = -1;
  if (ok && ::rename(FTempPath.c_str(), FPath.c_str()) == 0) {
    FTempPath.clear();
    return true;
  }
  Discard();
  return false;
}

bool ZipFolder(const std::string& folder, const std::string& archivePath) {
  namespace fs = std::filesystem;
  // The closing slash makes the cut below give relative names: with root "/a/b/", "/a/b/c.txt"
  // becomes "c.txt".
  const std::string root = folder.empty() || folder.back() == '/' ? folder : folder + "/";
  TZipFile zip;
  if (!zip.Open(archivePath)) return false;
  bool ok = true;
  if (!ZipMimetype.empty()) {
    zip.Stored = true;
    ok = zip.AddBytes(ZipMimetype, "mimetype", std::time(nullptr), 0x20);
    zip.Stored = false;
  }
  std::vector<std::string> paths;
  if (ok) {
    std::error_code ec;
    fs::recursive_directory_iterator it(root, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
      std::error_code sec;
      // The type of the link itself is tested, so symbolic links are skipped.
      if (it->symlink_status(sec).type() != fs::file_type::regular || sec) continue;
      std::string path = it->path().string();
      // The archive being written may lie inside the folder.
      if (path == archivePath || path == zip.FTempPath) continue;
      paths.push_back(std::move(path));
    }
    if (ec) ok = false;
  }
  // Directory order is arbitrary; sorting makes the member order repeatable and settles which of
  // two clashing names gets a number.
  std::sort(paths.begin(), paths.end());
  for (const std::string& path : paths) {
    if (!ok) break;
    // The mapping changes only where the bytes come from; the member name and the image test still
    // use the path inside the folder.
    const auto mapped = ZipSourceMap.find(path);
    const std::string& source = mapped != ZipSourceMap.end() ? mapped->second : path;
    zip.Stored = ZipStoreImages && IsImageName(path);
    ok = zip.AddFile(source, path.substr(root.size()));
    zip.Stored = false;
  }
  const bool finished = zip.Finish();
  return ok && finished;
}
