// The installed font files by family, read from the files' own tables.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "document/model/managers/FontManager.h"
#include "platform/base/SysUtils.h"

namespace {

// Big-endian reads over a font file. A read beyond the end gives 0, so a damaged file leads to
// failed checks and not to a bad access.
struct TBytesReader {
  std::string_view D;
  // Compares by subtraction, since at + n could wrap around for large offsets taken from the file.
  bool Has(size_t at, size_t n) const { return at <= D.size() && n <= D.size() - at; }
  uint32_t U16(size_t at) const { return Has(at, 2) ? (uint32_t(uint8_t(D[at])) << 8) | uint8_t(D[at + 1]) : 0; }
  uint32_t U32(size_t at) const { return Has(at, 4) ? (U16(at) << 16) | U16(at + 2) : 0; }
};

// One face whose table directory starts at dir.
bool ReadFace(const TBytesReader& r, size_t dir, TFontFileFace& face) {
  // A face starts with 12 bytes, the table count at offset 4, followed by 16 bytes per table: 3
  // tables need 60 bytes.
  const uint32_t tables = r.U16(dir + 4);
  if (!r.Has(dir + 12, size_t(tables) * 16)) return false;
  size_t nameAt = 0, nameLen = 0, headAt = 0, headLen = 0;
  for (uint32_t i = 0; i < tables; ++i) {
    const size_t rec = dir + 12 + 16 * size_t(i);
    const uint32_t tag = r.U32(rec), off = r.U32(rec + 8), len = r.U32(rec + 12);
    // Table offsets count from the start of the file, even for a face inside a collection. A table
    // that runs past the end is treated as absent.
    if (!r.Has(off, len)) continue;
    if (tag == 0x6E616D65u) nameAt = off, nameLen = len;  // "name"
    if (tag == 0x68656164u) headAt = off, headLen = len;  // "head"
  }
  if (!nameLen) return false;
  const TBytesReader n{r.D.substr(nameAt, nameLen)};
  // The name table has its record count at 2 and the offset of its text storage at 4; records of
  // 12 bytes follow from 6.
  const uint32_t count = n.U16(2), storage = n.U16(4);
  std::set<std::string> seen;
  for (uint32_t i = 0; i < count && n.Has(6 + 12 * size_t(i), 12); ++i) {
    const size_t rec = 6 + 12 * size_t(i);
    const uint32_t platform = n.U16(rec), encoding = n.U16(rec + 2), nameId = n.U16(rec + 6);
    const uint32_t len = n.U16(rec + 8), off = n.U16(rec + 10);
    // Name id 1 is the family name.
    if (nameId != 1 || !n.Has(size_t(storage) + off, len)) continue;
    const std::string_view raw = n.D.substr(size_t(storage) + off, len);
    std::string name;
    // Unicode and Windows records are UTF-16 big-endian; Macintosh ones
    // 8-bit.
    if (platform == 0 || platform == 3 || encoding == 1) {
      std::u16string w;
      // An odd last byte is dropped.
      for (size_t k = 0; k + 1 < raw.size(); k += 2) w += char16_t((uint8_t(raw[k]) << 8) | uint8_t(raw[k + 1]));
      name = Utf16ToUtf8(w);
    } else {
      name = Cp1252ToUtf8(raw);
    }
    name = std::string(TrimControlChars(name));
    // The same family is often recorded for several platforms and languages; each spelling is kept
    // once, in the order of the records.
    if (!name.empty() && seen.insert(name).second) face.Families.push_back(name);
  }
  if (face.Families.empty()) return false;
  // The style bits are at offset 44 of the head table: bit 0 bold, bit 1 italic, so Style is 0 to
  // 3.
  if (headLen >= 46) face.Style = int32_t(TBytesReader{r.D.substr(headAt, headLen)}.U16(44) & 3);
  return true;
}

}  // namespace

std::vector<TFontFileFace> ReadFontFileFaces(std::string_view data) {
  std::vector<TFontFileFace> faces;
  const TBytesReader r{data};
  const uint32_t tag = r.U32(0);
  std::vector<size_t> dirs;
  if (tag == 0x00010000u || tag == 0x4F54544Fu) {  // TrueType 1.0 or "OTTO"
    dirs.push_back(0);
  } else if (tag == 0x74746366u) {  // "ttcf"
    // A collection lists its face offsets from byte 12. The limit of 4096 bounds the work when the
    // count is damaged.
    const uint32_t n = r.U32(8);
    for (uint32_t i = 0; i < n && i < 4096 && r.Has(12 + 4 * size_t(i), 4); ++i) dirs.push_back(r.U32(12 + 4 * size_t(i)));
  }
  for (size_t dir : dirs) {
    TFontFileFace face;
    if (r.Has(dir, 12) && ReadFace(r, dir, face)) faces.push_back(std::move(face));
  }
  return faces;
}

// Each face gets one entry in files with its style as the object; each entry in families carries
// an index into files as its object.
void CollectFontFilesIn(const std::vector<std::string>& folders, TStringList& families, TStringList& files) {
  families.Clear();
  files.Clear();
  families.SetSorted(false);
  std::vector<std::string> paths;
  for (const std::string& folder : folders) {
    std::error_code ec;
    // A folder that can't be read is skipped without an error.
    for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
      if (it->is_regular_file(ec)) paths.push_back(it->path().string());
  }
  // Directory order is not defined, so sorting makes the result repeatable, and a folder given
  // twice adds its files once.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  for (const std::string& path : paths) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size < 12 || size > (256u << 20)) continue;
    std::ifstream in(path, std::ios::binary);
    std::string data(size, '\0');
    if (!in.read(data.data(), std::streamsize(size))) continue;
    for (const TFontFileFace& face : ReadFontFileFaces(data)) {
      const int index = files.Count();
      files.Add(path, reinterpret_cast<void*>(intptr_t(face.Style)));
      for (const std::string& family : face.Families) families.Add(family, reinterpret_cast<void*>(intptr_t(index)));
    }
  }
  // Sorted (stable for equal names), then every missing style of a family
  // points at its face of the smallest style.
  std::vector<std::pair<std::string, intptr_t>> entries;
  for (int i = 0; i < families.Count(); ++i) entries.emplace_back(families[i], reinterpret_cast<intptr_t>(families.Objects(i)));
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<std::string, intptr_t>> out;
  for (size_t i = 0; i < entries.size();) {
    size_t j = i;
    bool has[4] = {false, false, false, false};
    intptr_t smallest = entries[i].second;
    int32_t smallestStyle = 4;
    for (; j < entries.size() && entries[j].first == entries[i].first; ++j) {
      const int32_t style = int32_t(reinterpret_cast<intptr_t>(files.Objects(int(entries[j].second))));
      has[style & 3] = true;
      if (style < smallestStyle) smallestStyle = style, smallest = entries[j].second;
      out.push_back(entries[j]);
    }
    // With a regular face at index 4 and a bold one at 7, the styles 2 and 3 are missing and both
    // get an entry for 4, so a family has at least four entries.
    for (int s = 0; s < 4; ++s)
      if (!has[s]) out.emplace_back(entries[i].first, smallest);
    i = j;
  }
  families.Clear();
  for (auto& [name, index] : out) families.Add(name, reinterpret_cast<void*>(index));
}

void CollectFontFiles(TStringList& families, TStringList& files) {
  CollectFontFilesIn(FontFolders(), families, files);
}
