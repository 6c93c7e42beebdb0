/*
 * Packs settings data into hexadecimal zlib text and keeps the per-document lists in that form.
 * Load and Save mirror each other: a length byte and path, then a record, with both sides tracking
 * the previous stored path because a path may borrow its beginning. Load builds its result aside
 * and installs it once the data has proved well formed, while Save filters out stale entries as it
 * writes.
 */
#include "foundation/settings/SettingsBlobs.h"

#include <zlib.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "foundation/settings/SettingsStorage.h"
#include "platform/base/SysUtils.h"

namespace {

uint32_t ReadU32(const std::string& data, size_t at) {
  uint32_t v;
  std::memcpy(&v, data.data() + at, 4);
  return v;
}

void AppendU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }

// The error_code form makes a failed lookup count as false rather than throw; a folder gives false
// too.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

bool InflateSettingsBlob(std::string_view hex, std::string& bytes, size_t maxSize) {
  bytes.clear();
  // Two digits make one byte, so an odd length cannot be valid; "4A" gives 4 * 16 + 10 = 74.
  if (hex.size() % 2) return false;
  std::string packed(hex.size() / 2, '\0');
  for (size_t i = 0; i < packed.size(); ++i) {
    const int hi = HexDigitValue(hex[2 * i]), lo = HexDigitValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    packed[i] = static_cast<char>(hi * 16 + lo);
  }
  return InflateZlib(packed, bytes, maxSize);
}

bool InflateZlib(std::string_view packed, std::string& bytes, size_t maxSize) {
  bytes.clear();
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) return false;
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  zs.avail_in = static_cast<uInt>(packed.size());
  char chunk[16384];
  int rc = Z_OK;
  // Output is taken in 16384-byte pieces until the end mark. Any other way out leaves rc different
  // from Z_STREAM_END, which clears the bytes below.
  while (rc == Z_OK) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    bytes.append(chunk, sizeof chunk - zs.avail_out);
    // Checked after each piece, so a small input that inflates enormously is stopped at most one
    // piece past maxSize.
    if (bytes.size() > maxSize) {
      rc = Z_MEM_ERROR;
      break;
    }
    // Spare output room with no input left means nothing more can come. A full chunk proves
    // nothing, as zlib may still hold output, so the loop goes on.
    if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
      rc = Z_DATA_ERROR;  // the stream ends before its end mark
      break;
    }
  }
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) {
    bytes.clear();
    return false;
  }
  return true;
}

std::string DeflateSettingsBlob(std::string_view bytes) {
  // compressBound gives the worst-case size; compress2 then sets size to the bytes really used.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
    return std::string();
  packed.resize(size);
  return EncodeHex(packed.data(), packed.size());
}

bool TDocBlobList::Load(std::string_view hex) {
  Entries.clear();
  if (hex.empty()) return true;
  std::string data;
  if (!InflateSettingsBlob(hex, data)) return false;
  size_t at = 0;
  size_t recordSize = 0;
  if (FWritingData) {
    if (data.size() < 2) return false;
    // Low byte first: bytes 12 and 0 give a record size of 12.
    recordSize = static_cast<uint8_t>(data[0]) | static_cast<size_t>(static_cast<uint8_t>(data[1])) << 8;
    at = 2;
  }
  std::vector<TDocBlob> entries;
  std::string previous;
  bool ok = true;
  while (at < data.size()) {
    const size_t n = static_cast<uint8_t>(data[at++]);
    if (n > data.size() - at) {
      ok = false;
      break;
    }
    std::string stored = data.substr(at, n);
    at += n;
    if (!stored.empty() && stored[0] >= 14 && stored[0] <= 31) {
      // A first byte of 14 to 31 stands for 1 to 18 characters taken from the previous path. After
      // "docs/a.txt", byte 18 and "b.txt" mean five shared characters, giving "docs/b.txt".
      const size_t shared = static_cast<size_t>(stored[0] - 13);
      if (entries.empty() || shared > previous.size()) {
        ok = false;
        break;
      }
      stored = previous.substr(0, shared) + stored.substr(1);
    }
    // Holds the expanded but still encoded path, since the shared count refers to that form and
    // not to the decoded one.
    previous = stored;
    size_t length = recordSize;
    if (!FWritingData) {
      if (data.size() - at < 4) {
        ok = false;
        break;
      }
      length = ReadU32(data, at);
      at += 4;
    }
    if (length > data.size() - at) {
      ok = false;
      break;
    }
    TDocBlob entry;
    entry.Path = DecodeSettingsPath(stored);
    // Keeps at most 12 bytes of a writing-target record, yet the position moves on by the full
    // length, so longer records still read correctly.
    entry.Record = data.substr(at, FWritingData ? std::min(length, MaxWritingRecord) : length);
    at += length;
    entries.push_back(std::move(entry));
  }
  if (!ok) return false;
  Entries = std::move(entries);
  return true;
}

std::string TDocBlobList::Save(int32_t today) const {
  std::vector<const TDocBlob*> kept;
  size_t recordSize = 0;
  for (const TDocBlob& e : Entries) {
    if (!FileExists(e.Path)) continue;
    // The day is at offset 8, so a shorter record has none and is kept. With today 45000, day
    // 44819 is dropped and day 44820 stays.
    if (FWritingData && e.Record.size() >= 12 &&
        static_cast<int64_t>(today) - static_cast<int32_t>(ReadU32(e.Record, 8)) >= 181)
      continue;
    kept.push_back(&e);
    recordSize = std::max(recordSize, std::min(e.Record.size(), MaxWritingRecord));
  }
  std::string out;
  if (FWritingData) {
    out += static_cast<char>(recordSize & 0xFF);
    out += static_cast<char>(recordSize >> 8);
  }
  std::string previous;
  size_t count = 0;
  for (const TDocBlob* e : kept) {
    const std::string stored = EncodeSettingsPath(e->Path);
    if (stored.empty() || stored.size() > 255) continue;  // a path the list cannot hold
    size_t shared = 0;
    while (shared < 18 && shared < stored.size() && shared < previous.size() && stored[shared] == previous[shared])
      ++shared;
    // Sharing starts at two characters, because the count byte replacing just one would save
    // nothing.
    const std::string written = shared >= 2 ? static_cast<char>(13 + shared) + stored.substr(shared) : stored;
    out += static_cast<char>(written.size());
    out += written;
    // Updated for written paths only; a skipped path must not become the base of the next one, as
    // Load never sees it.
    previous = stored;
    if (FWritingData) {
      std::string record = e->Record.substr(0, recordSize);
      // Writing-target records have no length of their own, so shorter ones are filled with zeros
      // to the common size.
      record.resize(recordSize, '\0');
      out += record;
    } else {
      AppendU32(out, static_cast<uint32_t>(e->Record.size()));
      out += e->Record;
    }
    ++count;
  }
  if (count == 0) return std::string();
  return DeflateSettingsBlob(out);
}

// Paths must match exactly, case included. The pointer leads into Entries, so a Set that appends,
// or a Load, can invalidate it.
const std::string* TDocBlobList::Find(std::string_view path) const {
  for (const TDocBlob& e : Entries)
    if (e.Path == path) return &e.Record;
  return nullptr;
}

void TDocBlobList::Set(const std::string& path, const std::string& record) {
  for (TDocBlob& e : Entries)
    if (e.Path == path) {
      e.Record = record;
      return;
    }
  Entries.push_back(TDocBlob{path, record});
}

int32_t TodayDayNumber() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Days from 1 March of year 0 (proleptic Gregorian), then shifted so that
  // 30 December 1899 is day 0.
  int y = local.tm_year + 1900;
  const int m = local.tm_mon + 1;
  const int d = local.tm_mday;
  // January and February count to the previous year, which puts the leap day at the end. For 1
  // January 1970, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so daysSince1970 is 0 and the
  // result 25569.
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int daysSince1970 = era * 146097 + doe - 719468;
  return daysSince1970 + 25569;
}
