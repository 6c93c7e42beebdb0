/*
 * Keeps two sorted, counted text lists in memory and stores them in a file made of a 20-byte
 * header and one zlib stream. A worker thread reads the file into local lists and moves them into
 * the object. The counting methods, Save and the destructor call Ensure first, which joins that
 * worker, so the lists have one user at a time. Counting sets Changed, and a successful Save
 * clears it, so a Save with nothing new leaves the file alone.
 */
#include "proofing/completion/VizavErizData.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include <zlib.h>

#include "foundation/TextIds.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/TextCase.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/texts/TextLocalization.h"
#include "foundation/settings/SettingsBlobs.h"
#include "platform/base/SysUtils.h"
#include "proofing/spelling/SpellWords.h"

namespace fs = std::filesystem;

namespace {

// Five little-endian 32-bit values: the magic, then the text length and the count length in bytes
// of the first list and of the second.
constexpr size_t HeaderSize = 20;

bool Less(const TVizavErizEntry& a, std::u16string_view b) { return CompareNoCase(a.Text, b) < 0; }

// The lines of one text block (T bytes ending with a zero byte, lines joined
// by CR LF) and its counts; false when they do not agree.
bool ReadList(TBoundedReader& r, uint32_t textLength, uint32_t countBytes, bool ansi, TVizavErizList& list) {
  // Even an empty list has its closing zero byte, so a text length of 0 is damage. This check also
  // makes bytes.back() below valid.
  if (textLength == 0 || countBytes % 4 != 0) return false;
  const std::string bytes = r.String(textLength);
  if (bytes.back() != '\0') return false;
  const std::string_view text(bytes.data(), bytes.size() - 1);
  if (text.find('\0') != std::string_view::npos) return false;
  if (!ansi && !IsValidUtf8(text)) return false;
  std::vector<std::string_view> lines;
  // An empty text stands for no entries, not for one empty entry.
  if (!text.empty()) {
    size_t from = 0;
    while (true) {
      const size_t at = text.find("\r\n", from);
      lines.push_back(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
      if (at == std::string_view::npos) break;
      from = at + 2;
    }
  }
  // Compared before any count is read, so the loop below takes exactly countBytes from the reader
  // and leaves it at the next list.
  if (lines.size() != countBytes / 4) return false;
  list.Items.clear();
  list.Items.reserve(lines.size());
  for (std::string_view line : lines) {
    TVizavErizEntry entry;
    entry.Text = ansi ? FromCp1252(line) : Utf8ToUtf16(line);
    // A negative count in the file is taken as 0.
    entry.Count = std::max(r.I32LE(), 0);
    list.Items.push_back(std::move(entry));
  }
  // Find and LowerBound search by halves, so a list out of order is refused here. Equal neighbours
  // pass.
  return list.IsSorted();
}

// Writes what ReadList expects. Entries "ab" and "c" give the 6 bytes "ab", CR, LF, "c", zero,
// followed by two counts, so textLength is 6 and countBytes is 8.
void AppendList(std::string& body, const TVizavErizList& list, uint32_t& textLength, uint32_t& countBytes) {
  std::string text;
  for (size_t i = 0; i < list.Items.size(); ++i) {
    if (i) text += "\r\n";
    text += Utf16ToUtf8(list.Items[i].Text);
  }
  text += '\0';
  textLength = static_cast<uint32_t>(text.size());
  countBytes = static_cast<uint32_t>(list.Items.size() * 4);
  body += text;
  for (const TVizavErizEntry& e : list.Items) {
    const uint32_t v = static_cast<uint32_t>(e.Count);
    const char le[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
    body.append(le, 4);
  }
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  // The limit is applied to the packed size too, before memory is set aside for it.
  if (size < 0 || static_cast<uint64_t>(size) > VizavErizCacheLimit) return false;
  in.seekg(0);
  bytes.resize(static_cast<size_t>(size));
  return static_cast<bool>(in.read(bytes.data(), size));
}

}  // namespace

int32_t TVizavErizList::Find(std::u16string_view text) const {
  const size_t at = LowerBound(text);
  return at < Items.size() && CompareNoCase(Items[at].Text, text) == 0 ? static_cast<int32_t>(at) : -1;
}

size_t TVizavErizList::LowerBound(std::u16string_view text) const {
  return static_cast<size_t>(std::lower_bound(Items.begin(), Items.end(), text, Less) - Items.begin());
}

size_t TVizavErizList::Count(std::u16string_view text, int32_t firstCount) {
  const size_t at = LowerBound(text);
  if (at < Items.size() && CompareNoCase(Items[at].Text, text) == 0) {
    // The count stops at INT32_MAX instead of overflowing. The entry keeps the spelling it was
    // first added with.
    if (Items[at].Count < INT32_MAX) ++Items[at].Count;
    return at;
  }
  // Inserting at the lower bound keeps the list sorted. It moves later entries up, so indexes held
  // from before may no longer fit.
  Items.insert(Items.begin() + static_cast<std::ptrdiff_t>(at), TVizavErizEntry{std::u16string(text), firstCount});
  return at;
}

bool TVizavErizList::IsSorted() const {
  for (size_t i = 1; i < Items.size(); ++i)
    if (CompareNoCase(Items[i - 1].Text, Items[i].Text) > 0) return false;
  return true;
}

bool ReadVizavErizCache(std::string_view bytes, TVizavErizList& collected, TVizavErizList& accepted) {
  collected.Items.clear();
  accepted.Items.clear();
  if (bytes.size() <= HeaderSize) return false;
  try {
    TBoundedReader header(bytes);
    const uint32_t magic = header.U32LE();
    if (magic != VizavErizMagic && magic != VizavErizMagicAnsi) return false;
    // The declarators are evaluated from left to right, so the fields are read in file order.
    uint32_t t1 = header.U32LE(), b1 = header.U32LE(), t2 = header.U32LE(), b2 = header.U32LE();
    // Summed in 64 bits, as four large 32-bit lengths could wrap round to a small total and pass
    // the limit.
    const uint64_t total = uint64_t(t1) + b1 + t2 + b2;
    if (total > VizavErizCacheLimit) return false;
    std::string body;
    if (!InflateZlib(bytes.substr(HeaderSize), body, static_cast<size_t>(total))) return false;
    if (body.size() != total) return false;
    TBoundedReader r(body);
    const bool ansi = magic == VizavErizMagicAnsi;
    // Both calls share one reader: the second list starts where the first one ended.
    if (!ReadList(r, t1, b1, ansi, collected) || !ReadList(r, t2, b2, ansi, accepted)) {
      collected.Items.clear();
      accepted.Items.clear();
      return false;
    }
    return true;
  } catch (const EReadError&) {
    collected.Items.clear();
    accepted.Items.clear();
    return false;
  }
}

std::string BuildVizavErizCache(const TVizavErizList& collected, const TVizavErizList& accepted) {
  std::string body;
  uint32_t t1 = 0, b1 = 0, t2 = 0, b2 = 0;
  AppendList(body, collected, t1, b1);
  std::string second;
  AppendList(second, accepted, t2, b2);
  // The counts of the first list come before the second text.
  body += second;
  // The variable holds the buffer's capacity going in and the real packed length coming out of
  // compress2. compressBound gives the worst case, so the buffer is large enough.
  uLongf packedSize = compressBound(static_cast<uLong>(body.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(body.data()),
                static_cast<uLong>(body.size()), Z_BEST_COMPRESSION) != Z_OK)
    return {};
  packed.resize(packedSize);
  std::string out;
  // The texts are written as UTF-8, so a cache read with the ANSI magic gets this one at its next
  // save.
  PutU32(out, VizavErizMagic);
  PutU32(out, t1);
  PutU32(out, b1);
  PutU32(out, t2);
  PutU32(out, b2);
  return out + packed;
}

// Destroying a joinable std::thread ends the program, and the worker still writes to this object's
// lists.
TVizavErizData::~TVizavErizData() { Ensure(); }

void TVizavErizData::StartLoading(const std::string& cachePath) {
  // Assigning to a thread that is still joinable would end the program, so an earlier load is
  // finished first.
  Ensure();
  std::error_code ec;
  const auto size = fs::file_size(cachePath, ec);
  if (ec || size <= HeaderSize) return;
  // The path is captured by value because the worker can outlive the caller's string.
  FLoader = std::thread([this, cachePath] {
    std::string bytes;
    TVizavErizList collected, accepted;
    if (ReadWholeFile(cachePath, bytes)) ReadVizavErizCache(bytes, collected, accepted);
    // The main thread touches neither list until it has joined this one.
    Collected = std::move(collected);
    Accepted = std::move(accepted);
  });
}

void TVizavErizData::Ensure() {
  if (FLoader.joinable()) FLoader.join();
}

void TVizavErizData::CountCollectedWord(std::u16string_view word) {
  if (word.size() < 3) return;
  Ensure();
  // A word starts at 0 and reaches 1 when it is confirmed a second time, while a phrase starts at
  // 1.
  Collected.Count(word, 0);
  Changed = true;
}

void TVizavErizData::AddPhrase(std::u16string_view phrase) {
  Ensure();
  Accepted.Count(phrase, 1);
  Changed = true;
}

bool TVizavErizData::Save(const std::string& cachePath) {
  Ensure();
  if (!Changed) return true;
  std::error_code ec;
  if (Collected.Empty() && Accepted.Empty()) {
    // Removing a file that does not exist sets no error, so that case counts as saved.
    fs::remove(cachePath, ec);
    if (ec) return false;
    Changed = false;
    return true;
  }
  const std::string bytes = BuildVizavErizCache(Collected, Accepted);
  if (bytes.empty()) return false;
  std::random_device random;
  const std::string temp = cachePath + ".~" + std::to_string(random() % 1000000) + ".tmp";
  // A new file of its own beside the cache, renamed over it when complete.
  std::FILE* out = std::fopen(temp.c_str(), "wbx");
  if (!out) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size() && std::fflush(out) == 0;
  // fclose comes first in the condition so that the file is closed even after a failed write. Its
  // own failure counts too, as it may report a late write error.
  if (std::fclose(out) != 0 || !written) {
    fs::remove(temp, ec);
    return false;
  }
  // Until this succeeds the old cache stays in place, and Changed stays set so that a later Save
  // tries again.
  fs::rename(temp, cachePath, ec);
  if (ec) {
    fs::remove(temp, ec);
    return false;
  }
  Changed = false;
  return true;
}

void ReportVizavErizSaveFailure(const std::string& cachePath) {
  static bool reported = false;
  if (reported) return;
  reported = true;
  ShowMessageBoxFmt(Txt(txtVizavErizSaveFailed), cachePath, mkError, mbOK);
}
