#include "document/editing/cliplibrary/InlinePreviewCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/PictureFormats.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// The largest picture file a thumbnail is made of.
constexpr uint64_t kMaxPictureBytes = 64u << 20;

bool ReadPictureFile(const std::string& path, TBitmap& bitmap) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxPictureBytes)
    return false;
  TMemoryStream bytes;
  try {
    bytes.LoadFromFile(path);
    const std::string_view head(reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
    const TPictureFormat format = DetectPictureFormat(head);
    bytes.Seek(0, TSeekOrigin::soBeginning);
    if (format == TPictureFormat::Png) {
      TPNGImage png;
      png.LoadFromStream(bytes);
      bitmap = png;
    } else if (format == TPictureFormat::Jpeg) {
      TJPEGImage jpeg;
      jpeg.LoadFromStream(bytes);
      jpeg.AssignTo(bitmap);
    } else if (format == TPictureFormat::Gif) {
      TGIFImage gif;
      gif.LoadFromStream(bytes);
      gif.AssignTo(bitmap);
    } else {
      return false;
    }
  } catch (const std::exception&) {
    return false;
  }
  return !bitmap.Empty() && bitmap.Width() < 0x10000 && bitmap.Height() < 0x10000;
}

int32_t FileTimeOfDay(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return -1;
  const int64_t seconds = static_cast<int64_t>(st.st_mtim.tv_sec) % 86400;
  return static_cast<int32_t>(((seconds + 86400) % 86400) * 1000 + st.st_mtim.tv_nsec / 1000000);
}

}  // namespace

TInlinePreviewCache::TInlinePreviewCache() : FBlank(ClipThumbnailPixels, ClipThumbnailPixels) { FBlank.Fill(clWhite); }

TInlinePreviewCache::~TInlinePreviewCache() = default;

bool TInlinePreviewCache::IsCached(const std::string& path) const {
  return std::any_of(FEntries.begin(), FEntries.end(), [&](const TEntry& e) { return e.Path == path; });
}

const TBitmap& TInlinePreviewCache::GetPreview(const std::string& path, const TClipLibFolder* folder) {
  for (const TEntry& e : FEntries)
    if (e.Path == path) return *e.Thumbnail;
  FBlank.Fill(clWhite);
  TBitmap picture;
  if (!ReadPictureFile(path, picture)) return FBlank;
  auto thumbnail = std::make_unique<TBitmap>(ClipThumbnailPixels, ClipThumbnailPixels);
  thumbnail->PixelFormat = TPixelFormat::pf24bit;
  thumbnail->Fill(clWhite);
  int32_t w = 0, h = 0;
  ClipThumbnailSize(picture.Width(), picture.Height(), IsClipInSymbolsFolder(folder), w, h);
  const int32_t x = (ClipThumbnailPixels - w) / 2, y = (ClipThumbnailPixels - h) / 2;
  if (w == picture.Width() && h == picture.Height())
    thumbnail->Canvas().Draw(x, y, picture);
  else
    thumbnail->Canvas().StretchDraw(TRect{x, y, x + w, y + h}, picture);
  TEntry entry;
  entry.Path = path;
  entry.Size = static_cast<uint32_t>(picture.Width()) | (static_cast<uint32_t>(picture.Height()) << 16);
  entry.Time = FileTimeOfDay(path);
  entry.Thumbnail = std::move(thumbnail);
  FEntries.push_back(std::move(entry));
  return *FEntries.back().Thumbnail;
}

std::string TInlinePreviewCache::GetPreviewHint(const std::string& path) const {
  for (const TEntry& e : FEntries)
    if (e.Path == path && e.Size != 0) {
      const std::string name = std::filesystem::path(path).filename().string();
      return ClipPreviewHint(name, static_cast<int32_t>(e.Size & 0xFFFF), static_cast<int32_t>(e.Size >> 16));
    }
  return std::string();
}

void TInlinePreviewCache::DropChanged(const TClipLibFolder* folder) {
  if (!folder) return;
  for (size_t i = folder->Subfolders.size(); i-- > 0;) DropChanged(folder->Subfolders[i].get());
  for (const TClipFile& file : folder->Files) {
    const std::string path = folder->Path + file.Name;
    std::erase_if(FEntries, [&](const TEntry& e) { return e.Path == path && e.Time != file.Time; });
  }
}

void TInlinePreviewCache::Clear() { FEntries.clear(); }

TInlinePreviewCache& GetInlinePreviewCache() {
  static TInlinePreviewCache cache;
  return cache;
}
