#include "document/files/pipeline/FormatDetection.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "foundation/files/ZipReader.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/system/FileAccess.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocPtr.h"

namespace {

uint16_t Word16(std::string_view data, size_t at) {
  return at + 2 <= data.size()
             ? static_cast<uint16_t>(static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8)
             : 0;
}

uint32_t Word32(std::string_view data, size_t at) {
  return at + 4 <= data.size() ? uint32_t(Word16(data, at)) | uint32_t(Word16(data, at + 2)) << 16 : 0;
}

constexpr std::string_view ZipPrefix = "zip/";

// Opens the input file as a zip archive once per load, when it begins
// with a local file header.
bool OpenZipOnce(TReaderContext& context) {
  if (!context.ZipTried) {
    context.ZipTried = true;
    if (context.File && context.Input().substr(0, 4) == std::string_view("PK\x03\x04", 4)) {
      try {
        context.Zip = std::make_unique<TUnpackedZip>(*context.File, std::string(ZipPrefix));
      } catch (...) {
        context.Zip.reset();
      }
    }
  }
  return context.Zip != nullptr;
}

// A member read into memory when it is listed and no larger than the limit.
bool ReadZipMember(TReaderContext& context, std::string_view name, uint32_t maxSize, std::string& data) {
  const std::string path = std::string(ZipPrefix) + std::string(name);
  const int index = context.Zip->IndexOf(path);
  if (index < 0) return false;
  const TZipEntryInfo* entry = context.Zip->Entry(index);
  if (!entry || entry->Size > maxSize) return false;
  try {
    return context.Zip->ExtractToMemory(path, data);
  } catch (...) {
    return false;
  }
}

// The first bytes of the stream "WordDocument" of a compound file held in
// memory; false when the data is not a compound file or the stream is
// missing, short or damaged.  Every sector number, chain and count is
// checked against the data.
// What reading the start of the stream found.
enum class TWordStart { NotCompound, Damaged, NoWordStream, Read };

constexpr std::string_view CompoundSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
constexpr std::string_view ZipSignature("PK\x03\x04", 4);

TWordStart ReadWordDocumentStart(std::string_view data, size_t count, std::string& out) {
  if (data.substr(0, 8) != CompoundSignature) return TWordStart::NotCompound;
  const TWordStart damaged = TWordStart::Damaged;
  if (data.size() < 512) return damaged;
  const uint16_t shift = Word16(data, 0x1E);
  if (shift != 9 && shift != 12) return damaged;
  const size_t sectorSize = size_t(1) << shift;
  const size_t sectorCount = data.size() / sectorSize;  // sectors after the header, at most
  auto sectorOffset = [&](uint32_t n) -> size_t {
    return n < sectorCount ? (size_t(n) + 1) * sectorSize : data.size();
  };
  // The allocation table from the first 109 entries of the header's list
  // and the chained list sectors.
  std::vector<uint32_t> fatSectors;
  const uint32_t fatCount = Word32(data, 0x2C);
  for (int i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Word32(data, 0x4C + 4 * i));
  uint32_t difat = Word32(data, 0x44);
  for (size_t guard = 0; difat < sectorCount && fatSectors.size() < fatCount && guard < sectorCount; ++guard) {
    const size_t at = sectorOffset(difat);
    if (at + sectorSize > data.size()) return damaged;
    for (size_t k = 0; k + 1 < sectorSize / 4 && fatSectors.size() < fatCount; ++k)
      fatSectors.push_back(Word32(data, at + 4 * k));
    difat = Word32(data, at + sectorSize - 4);
  }
  auto next = [&](uint32_t n) -> uint32_t {
    const size_t perSector = sectorSize / 4;
    const size_t which = n / perSector;
    if (which >= fatSectors.size()) return 0xFFFFFFFE;
    const size_t at = sectorOffset(fatSectors[which]);
    if (at + sectorSize > data.size()) return 0xFFFFFFFE;
    return Word32(data, at + 4 * (n % perSector));
  };
  // The directory: find the stream entry by name.
  static const std::u16string kName = u"WordDocument";
  uint32_t start = 0xFFFFFFFE, size = 0, rootStart = 0xFFFFFFFE;
  bool found = false;
  uint32_t dir = Word32(data, 0x30);
  for (size_t guard = 0; dir < sectorCount && !found && guard < sectorCount; ++guard, dir = next(dir)) {
    const size_t at = sectorOffset(dir);
    if (at + sectorSize > data.size()) return damaged;
    for (size_t e = at; e + 128 <= at + sectorSize; e += 128) {
      if (data[e + 0x42] == 5 && rootStart == 0xFFFFFFFE) rootStart = Word32(data, e + 0x74);
      const uint16_t nameLength = Word16(data, e + 0x40);
      if (data[e + 0x42] != 2 || nameLength != (kName.size() + 1) * 2) continue;
      bool same = true;
      // Names compare without regard to case.
      auto upper = [](uint16_t c) { return c >= u'a' && c <= u'z' ? static_cast<uint16_t>(c - 32) : c; };
      for (size_t k = 0; k < kName.size() && same; ++k) same = upper(Word16(data, e + 2 * k)) == upper(kName[k]);
      if (!same) continue;
      start = Word32(data, e + 0x74);
      size = Word32(data, e + 0x78);
      found = true;
      break;
    }
  }
  // A directory read to its end without the stream: another kind of
  // compound file.
  if (!found) return dir >= 0xFFFFFFFA ? TWordStart::NoWordStream : damaged;
  if (size < count) return damaged;
  out.clear();
  // A stream below the cutoff lies in the small-stream area: 64-byte
  // sectors inside the root entry's stream, chained by the small table.
  if (size < Word32(data, 0x38)) {
    // The sector of the chain starting at first that lies steps links on.
    auto nth = [&](uint32_t first, size_t steps) -> uint32_t {
      if (steps >= sectorCount) return 0xFFFFFFFE;
      uint32_t n = first;
      for (size_t k = 0; k < steps && n < sectorCount; ++k) n = next(n);
      return n;
    };
    const size_t perSector = sectorSize / 4;
    const uint32_t miniTable = Word32(data, 0x3C);
    std::vector<uint32_t> visited;
    uint32_t mini = start;
    for (size_t guard = 0; out.size() < count && guard <= count / 64; ++guard) {
      if (std::find(visited.begin(), visited.end(), mini) != visited.end()) return damaged;
      visited.push_back(mini);
      const uint32_t container = nth(rootStart, size_t(mini) * 64 / sectorSize);
      if (container >= sectorCount) return damaged;
      const size_t at = sectorOffset(container) + size_t(mini) * 64 % sectorSize;
      if (at + 64 > data.size()) return damaged;
      out.append(data.substr(at, std::min<size_t>(64, count - out.size())));
      const uint32_t tableSector = nth(miniTable, mini / perSector);
      if (tableSector >= sectorCount) break;
      mini = Word32(data, sectorOffset(tableSector) + 4 * (mini % perSector));
    }
    return out.size() == count ? TWordStart::Read : damaged;
  }
  std::vector<uint32_t> visited;
  for (size_t guard = 0; out.size() < count && start < sectorCount && guard < sectorCount; ++guard) {
    const size_t at = sectorOffset(start);
    if (at + sectorSize > data.size()) return damaged;
    // A chain that comes back to a sector is damaged.
    if (std::find(visited.begin(), visited.end(), start) != visited.end()) return damaged;
    visited.push_back(start);
    out.append(data.substr(at, std::min(sectorSize, count - out.size())));
    start = next(start);
  }
  return out.size() == count ? TWordStart::Read : damaged;
}

}  // namespace

bool IsWordBinaryFile(TReaderContext& context) {
  if (context.DocTestState != 0) return context.DocTestState == 1;
  context.DocTestState = 2;
  std::string fib;
  const TWordStart start = ReadWordDocumentStart(context.Input(), 1536, fib);
  if (start == TWordStart::Damaged) context.Damaged = true;
  if (start != TWordStart::Read) return false;
  const uint16_t ident = Word16(fib, 0), nFib = Word16(fib, 2);
  if ((ident != 0xA5DC && ident != 0xA5EC) || nFib < 101) return false;
  context.DocTestState = 1;
  return true;
}

namespace {

// A member the package names itself by (its content types, its media type)
// that is listed but cannot be read makes the package damaged.
bool ReadPackageMember(TReaderContext& context, std::string_view name, uint32_t maxSize, std::string& data) {
  if (ReadZipMember(context, name, maxSize, data)) return true;
  const int index = context.Zip->IndexOf(std::string(ZipPrefix) + std::string(name));
  const TZipEntryInfo* entry = index >= 0 ? context.Zip->Entry(index) : nullptr;
  if (entry && entry->Size <= maxSize) context.Damaged = true;
  return false;
}

}  // namespace

bool IsDocxFile(TReaderContext& context) {
  if (!OpenZipOnce(context)) return false;
  std::string types;
  if (!ReadPackageMember(context, "[Content_Types].xml", 16 << 20, types)) return false;
  static constexpr const char* kParts[] = {
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml"};
  for (const char* part : kParts)
    if (types.find(part) != std::string::npos) return true;
  return false;
}

bool IsOdtFile(TReaderContext& context) {
  if (!OpenZipOnce(context)) return false;
  std::string mime;
  if (!ReadPackageMember(context, "mimetype", 39, mime)) return false;
  return mime == "application/vnd.oasis.opendocument.text";
}

bool CheckDocumentFormat(TDocFormat format, TReaderContext& context) {
  const std::string_view data = context.FirstBlock();
  const size_t size = context.Input().size();
  switch (format) {
    case dfRtf: return size >= 6 && data.substr(0, 5) == "{\\rtf";
    case dfDoc: return IsWordBinaryFile(context);
    case dfDocx: return IsDocxFile(context);
    case dfOdt: return IsOdtFile(context);
    case dfEncrypted:
      return size >= MinEncryptedSize && data.substr(0, EncryptedSignature.size()) == EncryptedSignature;
    case dfWri: return IsWriHeader(context.Input());
    default: return true;
  }
}

bool IsWriHeader(std::string_view bytes) {
  const size_t size = bytes.size();
  if (size == 0 || size % 128 != 0) return false;
  if ((Word16(bytes, 0) != 0xBE31 && Word16(bytes, 0) != 0xBE32) || Word16(bytes, 4) != 0xAB00) return false;
  if (Word16(bytes, 0x60) != 0) return true;
  // No page count (as Word for DOS, whose layout Write shares, leaves it):
  // the text, the character pages, the paragraph pages and the tables
  // after them (footnotes, section, section table, page table, fonts; an
  // absent one has the next one's page) must follow each other inside the
  // file.  A font table at the file's end is absent.
  const uint32_t textEnd = Word32(bytes, 0x0E);
  const size_t charPage = (size_t(textEnd) + 127) / 128;
  size_t page = Word16(bytes, 0x12);
  if (textEnd < 128 || page <= charPage) return false;
  for (size_t at = 0x14; at <= 0x1C; at += 2) {
    const size_t next = Word16(bytes, at);
    // The paragraph pages take one page at least.
    if (next < page + (at == 0x14 ? 1 : 0)) return false;
    page = next;
  }
  return page <= size / 128;
}

bool HasDamagedContainer(TReaderContext& context) {
  const std::string_view data = context.FirstBlock();
  if (data.substr(0, 8) == CompoundSignature) {
    IsWordBinaryFile(context);
  } else if (data.substr(0, 4) == ZipSignature) {
    // A package whose directory cannot be read whole (cut short, damaged)
    // is no text file either.
    if (context.File && OpenZipOnce(context) && !context.Zip->Complete()) context.Damaged = true;
  }
  return context.Damaged;
}

TDocFormat DetectDocumentFormat(TReaderContext& context) {
  for (TDocFormat format : DetectionOrder)
    if (CheckDocumentFormat(format, context)) return format;
  // Text detection is only for files without a known signature.
  if (HasDamagedContainer(context)) return dfRefused;
  if (DocumentReaderOf(dfHtml) && LooksLikeHtml(context.FirstBlock())) return dfHtml;
  return dfPlainText;
}

bool LooksLikeHtml(std::string_view block) {
  // UTF-16 with its byte order mark: the low bytes of the first units.
  if (block.substr(0, 2) == "\xFF\xFE" || block.substr(0, 2) == "\xFE\xFF") {
    const size_t low = block[0] == '\xFF' ? 0 : 1;
    std::string narrow;
    for (size_t i = 2 + low; i < block.size() && narrow.size() < 4096; i += 2) narrow.push_back(block[i]);
    return LooksLikeHtml(narrow);
  }
  if (block.substr(0, 3) == "\xEF\xBB\xBF") block.remove_prefix(3);
  if (block.substr(0, 8) == "Version:") return block.substr(0, 1024).find("StartHTML:") != std::string_view::npos;
  while (!block.empty() && static_cast<unsigned char>(block.front()) <= 32) block.remove_prefix(1);
  const std::string head = LowerCaseAscii(block.substr(0, 16));
  for (std::string_view start : {"<!doctype html", "<html", "<head", "<body", "<meta", "<title"}) {
    if (head.compare(0, start.size(), start) != 0) continue;
    const char after = head.size() > start.size() ? head[start.size()] : ' ';
    if (static_cast<unsigned char>(after) > 32 && after != '>' && after != '/') continue;
    if (start == "<!doctype html" || start == "<html") return true;
    // A page that begins with a tag of its head or body closes some tag
    // soon; plain text that begins with such a word in angle brackets (a
    // placeholder such as "<title>") does not, and stays text.
    const std::string first = LowerCaseAscii(block.substr(0, 4096));
    for (size_t at = first.find("</"); at != std::string::npos; at = first.find("</", at + 2))
      if (at + 2 < first.size() && first[at + 2] >= 'a' && first[at + 2] <= 'z') return true;
    return first.find("<html", 1) != std::string::npos || first.find("<body", 1) != std::string::npos;
  }
  if (head.compare(0, 4, "<!--") == 0 || head.compare(0, 5, "<?xml") == 0)
    return LowerCaseAscii(block.substr(0, 4096)).find("<html") != std::string::npos;
  return false;
}

TDocFormat DetectFileFormat(const std::string& path) {
  std::unique_ptr<TFileStream> file;
  if (OpenFileShared(path, fmOpenRead | fmShareDenyNone, file) != TFileOpenResult::Opened) return dfRefused;
  std::string bytes;
  try {
    const int64_t size = file->Size();
    if (size < 0 || size > INT32_MAX) return dfRefused;
    bytes.resize(static_cast<size_t>(size));
    file->ReadBuffer(bytes.data(), bytes.size());
  } catch (...) {
    return dfRefused;
  }
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, bytes);
  context.File = std::move(file);
  return DetectDocumentFormat(context);
}
