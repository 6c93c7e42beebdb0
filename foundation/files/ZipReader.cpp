#include "foundation/files/ZipReader.h"

#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <vector>

#include "platform/base/CodePages.h"
#include "foundation/core/Crc32.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
// Packed data is read and inflated in pieces of this size.
constexpr uint64_t kReadChunk = 64 * 1024;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kEndRecordSize = 22;
// Deflate cannot expand data by more than about 1032 to 1; a member that
// claims more is damaged and is not inflated.
constexpr uint64_t kMaxInflateRatio = 1032;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + length) lies inside a file of the given size.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

std::string OemToUtf8(std::string_view s) {
  std::u16string w;
  w.reserve(s.size());
  for (unsigned char c : s) w += Oem437Char(c);
  return Utf16ToUtf8(w);
}

// The end record: searched back from the end of the file over the longest
// possible archive comment.  Returns its offset, or -1.
int64_t FindEndRecord(const uint8_t* d, size_t size) {
  if (size < kEndRecordSize) return -1;
  const size_t last = size - kEndRecordSize;
  const size_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  for (size_t p = last + 1; p-- > first;) {
    if (Get32(d + p) != kEndSignature) continue;
    const size_t commentLength = Get16(d + p + 20);
    if (p + kEndRecordSize + commentLength <= size) return static_cast<int64_t>(p);
  }
  return -1;
}

}  // namespace

std::string SafeMemberPath(std::string_view name, bool& folder) {
  folder = false;
  if (name.empty()) {
    folder = true;
    return {};
  }
  if (name.find('\0') != std::string_view::npos) return {};
  if (name[0] == '/' || name[0] == '\\') return {};
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return {};
  folder = name.back() == '/' || name.back() == '\\';
  std::string out;
  size_t i = 0;
  while (i <= name.size()) {
    size_t j = name.find_first_of("/\\", i);
    if (j == std::string_view::npos) j = name.size();
    const std::string_view part = name.substr(i, j - i);
    if (part == "..") return {};
    if (!part.empty() && part != ".") {
      if (!out.empty()) out += '/';
      out += part;
    }
    i = j + 1;
  }
  if (out.empty()) folder = true;
  return out;
}

TUnpackedZip::TUnpackedZip(const TFileStream& file, const std::string& pathPrefix) : FFd(file.Descriptor()) {
  List(pathPrefix);
}

TUnpackedZip::~TUnpackedZip() = default;

bool TUnpackedZip::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (!Inside(offset, count, FSize)) return false;
  auto* out = static_cast<uint8_t*>(buffer);
  while (count > 0) {
    const ssize_t n = pread(FFd, out, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    // An error, or the end of a file that has shrunk since it was listed.
    if (n <= 0) return false;
    out += n;
    offset += static_cast<uint64_t>(n);
    count -= static_cast<size_t>(n);
  }
  return true;
}

void TUnpackedZip::List(const std::string& pathPrefix) {
  struct TSortOnExit {
    TStringList& L;
    ~TSortOnExit() {
      L.SetSorted(true);
      // One entry per name: the first of names that differ only in case.
      for (int i = L.Count() - 1; i > 0; --i)
        if (SameText(L[i], L[i - 1])) L.Delete(i);
    }
  } sortOnExit{FList};

  struct stat st {};
  if (FFd < 0 || fstat(FFd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 4) return;
  FSize = static_cast<uint64_t>(st.st_size);
  uint8_t head[4];
  if (!ReadAt(0, head, 4) || Get32(head) != kLocalSignature) return;
  // The tail that may hold the end record and the longest archive comment.
  const uint64_t tailStart = FSize > kEndRecordSize + 0xFFFF ? FSize - kEndRecordSize - 0xFFFF : 0;
  std::vector<uint8_t> tail(static_cast<size_t>(FSize - tailStart));
  if (!ReadAt(tailStart, tail.data(), tail.size())) return;
  const int64_t endInTail = FindEndRecord(tail.data(), tail.size());
  if (endInTail < 0) return;
  const uint64_t end = tailStart + static_cast<uint64_t>(endInTail);
  const uint8_t* e = tail.data() + endInTail;
  if (Get16(e + 4) != 0 || Get16(e + 6) != 0) return;  // a part of a multi-disk archive
  const uint32_t count = Get16(e + 10);
  const uint32_t dirSize = Get32(e + 12);
  const uint64_t dirOffset = Get32(e + 16);
  // A ZIP64 archive (its locator stands just before the end record, or the
  // end record holds the values that send readers to it) is not read: its
  // real member count and offsets are elsewhere.
  if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) return;
  if (endInTail >= 20 && Get32(e - 20) == kZip64LocatorSignature) return;
  if (!Inside(dirOffset, dirSize, end)) return;
  std::vector<uint8_t> dir(dirSize);
  if (!ReadAt(dirOffset, dir.data(), dir.size())) return;
  FEntries = std::make_unique<TZipEntryInfo[]>(count ? count : 1);

  uint64_t p = 0;
  for (uint32_t i = 0; i < count; ++i) {
    if (!Inside(p, kCentralHeaderSize, dirSize)) return;
    const uint8_t* c = dir.data() + p;
    if (Get32(c) != kCentralSignature) return;
    const uint16_t flags = Get16(c + 8);
    const uint16_t method = Get16(c + 10);
    if ((flags & 1) != 0 || (method != 0 && method != 8)) return;
    const uint32_t nameLength = Get16(c + 28), extraLength = Get16(c + 30), commentLength = Get16(c + 32);
    const uint64_t headerLength = kCentralHeaderSize + nameLength + extraLength + commentLength;
    if (!Inside(p, headerLength, dirSize)) return;
    const uint64_t local = Get32(c + 42);
    uint8_t header[kLocalHeaderSize];
    if (!ReadAt(local, header, kLocalHeaderSize) || Get32(header) != kLocalSignature) return;
    const uint32_t localNameLength = Get16(header + 26), localExtraLength = Get16(header + 28);
    const uint64_t data = local + kLocalHeaderSize + localNameLength + localExtraLength;
    TZipEntryInfo& info = FEntries[i];
    info.PackedSize = Get32(c + 20);
    info.Size = Get32(c + 24);
    info.Crc = Get32(c + 16);
    info.Deflated = method != 0;
    // Sizes and offsets of ZIP64 members are in their extra fields.
    if (info.PackedSize == 0xFFFFFFFF || info.Size == 0xFFFFFFFF || local == 0xFFFFFFFF) return;
    if (!Inside(data, info.PackedSize, FSize)) return;
    std::string raw(localNameLength, '\0');
    if (!ReadAt(local + kLocalHeaderSize, raw.data(), raw.size())) return;
    p += headerLength;

    const std::string name = (flags & 0x0800) != 0 ? Utf16ToUtf8(Utf8ToUtf16(raw)) : OemToUtf8(raw);
    bool folder = false;
    const std::string path = SafeMemberPath(name, folder);
    if (folder) continue;
    if (path.empty()) {
      ++FRefused;
      continue;
    }
    info.DataOffset = static_cast<uint32_t>(data);
    FList.Add(pathPrefix + path, &info);
  }
  // A directory longer than its members: the count was cut (an archive of
  // more members than the end record can hold) or the directory is damaged.
  if (p != dirSize) return;
  FComplete = true;
}

int TUnpackedZip::IndexOf(std::string_view listedPath) const { return FList.IndexOf(listedPath); }

const TZipEntryInfo* TUnpackedZip::Entry(int i) const {
  return i >= 0 && i < FList.Count() ? static_cast<const TZipEntryInfo*>(FList.Objects(i)) : nullptr;
}

bool ZipMemberSizeAllowed(const TZipEntryInfo& e, uint64_t maxSize) {
  if (e.Size > maxSize) return false;
  if (!e.Deflated) return e.PackedSize == e.Size;
  return e.Size <= static_cast<uint64_t>(e.PackedSize) * kMaxInflateRatio + 1024;
}

bool TUnpackedZip::Unpack(const TZipEntryInfo& e, std::string& out, uint64_t maxSize) const {
  out.clear();
  if (!ZipMemberSizeAllowed(e, maxSize) || !Inside(e.DataOffset, e.PackedSize, FSize)) return false;
  try {
    if (!e.Deflated) {
      out.resize(e.Size);
      if (!ReadAt(e.DataOffset, out.data(), out.size())) {
        out.clear();
        return false;
      }
    } else {
      // The output grows with what inflates, up to the declared size and one
      // spare byte that shows a member inflating to more than it declares.
      z_stream z{};
      if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
      struct TInflateEnd {
        z_stream& Z;
        ~TInflateEnd() { inflateEnd(&Z); }
      } inflateEnd{z};
      const uint64_t limit = static_cast<uint64_t>(e.Size) + 1;
      std::vector<uint8_t> input(static_cast<size_t>(std::min<uint64_t>(e.PackedSize, kReadChunk)));
      uint64_t read = 0;
      int rc = Z_OK;
      for (;;) {
        if (z.avail_in == 0 && read < e.PackedSize) {
          const size_t n = static_cast<size_t>(std::min<uint64_t>(e.PackedSize - read, input.size()));
          if (!ReadAt(e.DataOffset + read, input.data(), n)) break;
          read += n;
          z.next_in = input.data();
          z.avail_in = static_cast<uInt>(n);
        }
        if (out.size() >= limit) break;  // more than the declared size
        const size_t room = static_cast<size_t>(std::min<uint64_t>(limit - out.size(), kReadChunk));
        const size_t before = out.size();
        out.resize(before + room);
        z.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        z.avail_out = static_cast<uInt>(room);
        rc = inflate(&z, Z_NO_FLUSH);
        out.resize(out.size() - z.avail_out);
        // Z_BUF_ERROR: the packed data ended before the stream did.
        if (rc != Z_OK) break;
      }
      if (rc != Z_STREAM_END || out.size() != e.Size) {
        out.clear();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  if (Crc32(out.data(), out.size()) != e.Crc) {
    out.clear();
    return false;
  }
  return true;
}

bool TUnpackedZip::ExtractToMemory(std::string_view listedPath, std::string& data, uint64_t maxSize) {
  data.clear();
  const int i = IndexOf(listedPath);
  if (i < 0) return false;
  return Unpack(*Entry(i), data, maxSize);
}

bool TUnpackedZip::ExtractFile(std::string_view listedPath, const std::string& targetPath, uint64_t maxSize) {
  const int i = IndexOf(listedPath);
  if (i < 0) return false;
  TZipEntryInfo& e = *static_cast<TZipEntryInfo*>(FList.Objects(i));
  if (targetPath.empty() && e.Extracted) return true;
  const std::string target = targetPath.empty() ? FList[i] : targetPath;
  std::string data;
  if (!Unpack(e, data, maxSize)) return false;
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(target).parent_path();
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  try {
    SaveFileAtomically(target, data.data(), data.size());
  } catch (const Exception&) {
    return false;
  }
  if (targetPath.empty()) e.Extracted = 1;
  return true;
}
