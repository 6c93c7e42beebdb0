/*
 * Stores captured clipboard contents as one data file per item plus a binary list file that ties
 * them together. Capture builds an item and writes its data file but leaves the list alone; the
 * caller then hands the item to AddFront, which inserts, trims and saves. The constructor reads
 * the list back through Load, and LoadData later turns an item's file into clipboard bytes. The
 * items and both counters are shared state, saved together, so file names and caption numbers go
 * on after a restart. Methods that change the order or number of items end in Save when they
 * changed something.
 */
#include "document/editing/clipboard/ClipHistory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "document/editing/clipboard/ClipboardManager.h"
#include "document/editing/clipboard/HistoryBitmap.h"
#include "foundation/TextIds.h"
#include "foundation/core/BoundedReader.h"
#include "foundation/core/TextFormat.h"
#include "foundation/texts/TextLocalization.h"
#include "platform/base/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// NewFileName makes names of the form itemN.tmp, so a data file never collides with the list or
// its .new copy.
constexpr std::string_view kIndexName = "history";
// Load refuses a list with any other start. If the layout written by Save changes, this must
// change too, or old lists would be read by the new layout.
constexpr std::string_view kIndexMagic = "KSTCLIPHISTORY1\n";
// Limits of what the list of items may hold, far above what it ever does.
constexpr size_t kMaxNameBytes = 64;
// A text caption needs at most 80 units: 75 characters, three dots and two quotes.
constexpr size_t kMaxCaptionUnits = 200;

bool IsPictureFormat(uint32_t format) { return format == CF_BITMAP || format == CF_DIB || format == CF_ENHMETAFILE; }

// Writes the whole file, created exclusively with mode 0600 (links not
// followed); false on any error (what was written stays).
bool WriteNewFile(const std::string& path, std::string_view bytes, bool sync) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    // A write may take only part of the bytes, so the loop goes on from what is done; an
    // interrupted call is simply repeated.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (ok && sync) ok = ::fsync(fd) == 0;
  // Close comes first in the expression so that the descriptor is closed even after a failed
  // write; its own result counts too, as some errors show up only there.
  ok = ::close(fd) == 0 && ok;
  return ok;
}

bool ReadWholeFile(const std::string& path, std::string& bytes, size_t limit) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // The checks use the open descriptor, so they hold for the very file that is read, and the size
  // is compared with the limit before any memory is taken for it.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) <= limit;
  if (ok) {
    bytes.resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    // If the file got shorter since fstat, only the bytes really read are kept.
    bytes.resize(done);
  }
  ::close(fd);
  return ok;
}

// A file name the list may name: a plain name inside the folder.
bool IsPlainName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
  });
}

// Lowest byte first whatever the machine: 0x0102 is written as 02 01 00 00.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void PutBytes(std::string& out, std::string_view bytes) {
  PutU32(out, static_cast<uint32_t>(bytes.size()));
  out += bytes;
}

std::string GetBytes(TBoundedReader& r) {
  const size_t n = r.CheckCount(r.U32LE(), 1);
  return r.String(n);
}

// Covers the control characters as well as the space, so tabs and line breaks are trimmed too.
bool IsBlank(char16_t c) { return c <= u' '; }

}  // namespace

std::u16string ClipHistoryTextCaption(std::string_view unicodeBytes) {
  const size_t units = unicodeBytes.size() / 2;
  std::u16string text(std::min<size_t>(75, units), u'\0');
  // Copied as bytes because the source need not be aligned for char16_t; an odd last byte was
  // already left out of the unit count.
  if (!text.empty()) std::memcpy(text.data(), unicodeBytes.data(), text.size() * 2);
  if (const size_t zero = text.find(u'\0'); zero != std::u16string::npos) text.resize(zero);
  // Leading blanks go before the search for a line break, otherwise text starting with an empty
  // line would get no caption. A carriage return, a line feed, "Hello ", another line break and
  // "World" give "Hello" in quotes.
  size_t first = 0;
  while (first < text.size() && IsBlank(text[first])) ++first;
  text.erase(0, first);
  size_t cut = text.find(u'\r');
  if (cut == std::u16string::npos) cut = text.find(u'\n');
  if (cut != std::u16string::npos) text.resize(cut);
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  // Returned without quotes, so that Capture sees an empty caption and makes a numbered one.
  if (text.empty()) return text;
  if (units > 75) text += u"...";
  return u"\"" + text + u"\"";
}

TClipHistory::TClipHistory(std::string folder) : FFolder(std::move(folder)) {
  // Paths are made by plain joining of folder and name, so the slash has to be there.
  if (!FFolder.empty() && FFolder.back() != '/') FFolder += '/';
  std::error_code ec;
  // An error is not reported: without a folder, Load finds no list and the history starts empty.
  fs::create_directories(FFolder, ec);
  ::chmod(FFolder.c_str(), 0700);
  Load();
}

TClipHistory::~TClipHistory() = default;

std::string TClipHistory::NewFileName() {
  for (int tries = 0; tries < 10000; ++tries) {
    const std::string name = "item" + std::to_string(++FFileCounter) + ".tmp";
    std::error_code ec;
    // The link itself is looked at, not its target, so a dangling link counts as taken; the
    // exclusive create in WriteNewFile would fail on it.
    if (!fs::exists(fs::symlink_status(FFolder + name, ec))) return name;
  }
  return std::string();
}

std::unique_ptr<TClipHistoryItem> TClipHistory::Capture(TClipboardManager& manager, uint32_t format) {
  auto item = std::make_unique<TClipHistoryItem>();
  item->FileName = NewFileName();
  const std::string data = manager.GetDataWithFallback(format);
  if (data.empty() || item->FileName.empty()) {
    item->Format = chNoData;
    return nullptr;
  }
  // LoadData chooses how to decode the file by this format.
  item->Format = format;
  const std::string path = FFolder + item->FileName;
  if (format == CF_BITMAP || format == CF_DIB) {
    // A picture that cannot be made keeps an empty file: the item stays.
    std::string bmp;
    try {
      bmp = HistoryBitmapFromPng(data);
    } catch (const std::exception&) {
      bmp.clear();
    }
    (void)WriteNewFile(path, bmp, false);
  } else {
    (void)WriteNewFile(path, data, false);
  }
  // The caption.
  if (manager.HasFormat(CF_UNICODETEXT))
    item->Caption = ClipHistoryTextCaption(format == CF_UNICODETEXT ? data : manager.GetData(CF_UNICODETEXT));
  if (item->Caption.empty()) {
    ++FCaptionCounter;
    // The whole clipboard is considered, not just the captured format: RTF captured next to a
    // CF_DIB, with no usable text, is captioned as a picture.
    const bool picture = IsPictureFormat(format) || manager.HasFormat(CF_BITMAP) || manager.HasFormat(CF_DIB);
    item->Caption = Utf8ToUtf16(::Format(Txt(picture ? txtClipHistoryPicture : txtClipHistoryClip), {FCaptionCounter}));
  }
  manager.ReadHtmlSourceUrl();
  manager.TakeHtmlSource(item->RawHtml, item->SourceUrl);
  return item;
}

// Leaves a null pointer behind. Item() dereferences its entry, so callers must take the entry out
// of the list afterwards, as Trim and Clear do.
void TClipHistory::FreeItem(std::unique_ptr<TClipHistoryItem>& item) {
  if (!item) return;
  if (IsPlainName(item->FileName)) ::unlink((FFolder + item->FileName).c_str());
  item.reset();
}

void TClipHistory::AddFront(std::unique_ptr<TClipHistoryItem> item, int32_t maxItems) {
  // Capture gives null when there is no data, so its result can be passed on unchecked.
  if (!item) return;
  FItems.insert(FItems.begin(), std::move(item));
  Trim(maxItems);
  // Trim saves only when it dropped something, so the insertion needs a save of its own.
  Save();
}

void TClipHistory::MoveToFront(size_t index) {
  if (index == 0 || index >= FItems.size()) return;
  // The items before the index move back by one and keep their order: A B C D with index 2 becomes
  // C A B D.
  std::rotate(FItems.begin(), FItems.begin() + static_cast<std::ptrdiff_t>(index),
              FItems.begin() + static_cast<std::ptrdiff_t>(index) + 1);
  Save();
}

void TClipHistory::Trim(int32_t maxItems) {
  // A negative limit counts as 0 and frees everything, even an item AddFront has just inserted; a
  // limit of 50 counts as 30.
  const size_t keep = static_cast<size_t>(std::clamp(maxItems, 0, MaxClipHistoryItems));
  if (FItems.size() <= keep) return;
  while (FItems.size() > keep) {
    FreeItem(FItems.back());
    FItems.pop_back();
  }
  Save();
}

// The counters are not reset, so later items go on with new numbers.
void TClipHistory::Clear() {
  for (auto& item : FItems) FreeItem(item);
  FItems.clear();
  Save();
}

std::string TClipHistory::LoadData(const TClipHistoryItem& item) const {
  if (item.Format == chNoData || !IsPlainName(item.FileName)) return std::string();
  std::string bytes;
  // The largest picture file the reader takes, and some room.
  if (!ReadWholeFile(FFolder + item.FileName, bytes, static_cast<size_t>(MaxHistoryBitmapPixels) * 4 + 4096))
    return std::string();
  if (item.Format == CF_BITMAP || item.Format == CF_DIB) {
    try {
      return PngFromHistoryBitmap(bytes);
    } catch (const std::exception&) {
      return std::string();
    }
  }
  // Returned before the cut at a zero byte below, since binary data may hold zeros anywhere.
  if (item.Format == CF_ENHMETAFILE) return bytes;
  if (item.Format == CF_UNICODETEXT) {
    // Steps by whole units, so two zero bytes from neighbouring characters are not taken for the
    // terminator: 41 00 00 05 is U+0041 and U+0500, not an end.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      if (bytes[i] == 0 && bytes[i + 1] == 0) {
        bytes.resize(i);
        break;
      }
    bytes.resize(bytes.size() & ~size_t(1));
    return bytes;
  }
  if (const size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  return bytes;
}

// The list: the magic line, the caption counter, the file counter, the
// item count, then per item its file name, format, caption (UTF-16), raw
// HTML and source address, each string with its length before it.
void TClipHistory::Save() {
  std::string out(kIndexMagic);
  PutU32(out, static_cast<uint32_t>(FCaptionCounter));
  PutU32(out, FFileCounter);
  PutU32(out, static_cast<uint32_t>(FItems.size()));
  for (const auto& item : FItems) {
    PutBytes(out, item->FileName);
    PutU32(out, item->Format);
    PutBytes(out, std::string_view(reinterpret_cast<const char*>(item->Caption.data()), item->Caption.size() * 2));
    PutBytes(out, item->RawHtml);
    PutBytes(out, item->SourceUrl);
  }
  const std::string index = FFolder + std::string(kIndexName);
  // The list is built under a second name and renamed over the old one, so a failed write leaves
  // the old list in place. A leftover from an earlier run is removed first, or the exclusive
  // create would fail.
  const std::string temp = index + ".new";
  ::unlink(temp.c_str());
  // Flushed to disk before the rename, so that the new name does not get ahead of its contents.
  if (WriteNewFile(temp, out, true)) {
    if (::rename(temp.c_str(), index.c_str()) != 0) ::unlink(temp.c_str());
  } else {
    ::unlink(temp.c_str());
  }
}

void TClipHistory::Load() {
  std::string bytes;
  if (!ReadWholeFile(FFolder + std::string(kIndexName), bytes, size_t(64) << 20)) return;
  std::vector<std::unique_ptr<TClipHistoryItem>> items;
  try {
    TBoundedReader r(bytes);
    if (r.String(kIndexMagic.size()) != kIndexMagic) return;
    const int32_t captionCounter = r.I32LE();
    const uint32_t fileCounter = r.U32LE();
    // An item takes at least 20 bytes: four string lengths and the format, four bytes each.
    const size_t count = r.CheckCount(r.U32LE(), 20);
    for (size_t i = 0; i < count; ++i) {
      auto item = std::make_unique<TClipHistoryItem>();
      item->FileName = GetBytes(r);
      item->Format = r.U32LE();
      const std::string caption = GetBytes(r);
      if (caption.size() % 2 || caption.size() / 2 > kMaxCaptionUnits) r.Fail("bad caption");
      item->Caption.resize(caption.size() / 2);
      if (!caption.empty()) std::memcpy(item->Caption.data(), caption.data(), caption.size());
      item->RawHtml = GetBytes(r);
      item->SourceUrl = GetBytes(r);
      // An item whose file is not a plain name of this folder is dropped.
      if (!IsPlainName(item->FileName)) continue;
      // Items beyond the maximum are still read through, as the fields have no index to skip by,
      // but not kept.
      if (items.size() < static_cast<size_t>(MaxClipHistoryItems)) items.push_back(std::move(item));
    }
    // The members are set only once the whole list has been read, so a damaged one leaves the
    // counters at zero and no half-filled history.
    FCaptionCounter = std::max(0, captionCounter);
    FFileCounter = fileCounter;
  } catch (const EReadError&) {
    // A damaged list: the history starts empty.
    return;
  }
  FItems = std::move(items);
}
