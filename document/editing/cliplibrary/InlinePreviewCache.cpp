/*
 * Draws small thumbnails of clip files on request and keeps them in a list searched by path. A
 * request that finds no entry decodes a picture, or loads a document into a temporary one and
 * draws its first character, then stores the result with the file's time of day. What cannot be
 * drawn returns a shared blank bitmap and leaves no entry. Paths are compared exactly, so callers
 * must spell them as folder path plus file name, which is how DropChanged builds them.
 */
#include "document/editing/cliplibrary/InlinePreviewCache.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "document/editing/clipboard/ClipboardIo.h"
#include "document/editing/clipboard/Paste.h"
#include "document/editing/cliplibrary/ClipLibrary.h"
#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Paragraph.h"
#include "foundation/controls/InterfaceColors.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"

namespace {

// The largest picture file a thumbnail is made of.
constexpr uint64_t kMaxPictureBytes = 64u << 20;

}  // namespace

bool ReadClipPicture(const std::string& path, TBitmap& bitmap) {
  struct stat st {};
  // The size is tested before loading, so an oversized file is never read into memory. stat
  // follows links, so a link to a picture is accepted.
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxPictureBytes)
    return false;
  TMemoryStream bytes;
  try {
    bytes.LoadFromFile(path);
    // A view into the stream's own memory, valid only while the stream is alive and unchanged.
    const std::string_view head(reinterpret_cast<const char*>(bytes.Memory()), static_cast<size_t>(bytes.Size()));
    // The decoder is chosen by the file's content, so a JPEG named ".png" is still decoded as a
    // JPEG.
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
  // Both sides must stay below 65536 because GetPreview packs them into 16 bits each.
  return !bitmap.Empty() && bitmap.Width() < 0x10000 && bitmap.Height() < 0x10000;
}

namespace {

// A document clip: its first character in the first paragraph's font,
// bold, italic and underline and colour, 18 points, centred; false when the
// document does not load or its first paragraph is shorter than 2.
bool DrawDocumentThumbnail(const std::string& path, TBitmap& thumbnail) {
  // The document exists just for this drawing and is released on every way out, including the
  // failed reads.
  TDocPtr doc(NewHeadlessDoc());
  TClipReadRequest request;
  request.Format = cdDetect;
  request.FromFile = true;
  request.FileName = path;
  TClipReadResult result;
  try {
    if (!ClipDocumentIo().Read(*doc, request, result)) return false;
  } catch (const std::exception&) {
    return false;
  }
  // The paragraph's length counts its closing mark, so a length of 1 means there is no character
  // to show.
  if (DocCore(*doc).ParCount() == 0 || DocCore(*doc).GetParLength(0) < 2) return false;
  char16_t c = DocCore(*doc).GetParChar(0, 0);
  // Special characters (marks, objects) show as a space.
  if (c < 0x20) c = u' ';
  const TCharFormat format = DocFormats(*doc).GetParCharFormat(0, 1);
  TCanvas& canvas = thumbnail.Canvas();
  canvas.Brush.Color = InterfaceColors.Surface;
  canvas.Brush.Style = TBrushStyle::bsClear;
  thumbnail.Fill(InterfaceColors.Surface);
  // When the handle gives no font, the canvas keeps the font name it had.
  if (TRegFont* font = RegFontFromHandle(format[cpFont])) canvas.Font.Name = Utf16ToUtf8(font->Name);
  canvas.Font.Height = -24;  // 18 points at 96 pixels per inch
  uint32_t style = 0;
  if (format[cpBold] == 1) style |= fsBold;
  if (format[cpItalic] == 1) style |= fsItalic;
  // Any defined kind of underline is drawn as the plain one. The undefined value has to be
  // excluded separately, as it is not a kind of underline.
  if (format[cpUnderline] > 0 && format[cpUnderline] != UndefinedProp) style |= fsUnderline;
  canvas.Font.Style = style;
  const int32_t colour = format[cpColor];
  // A colour that is undefined or negative is not a drawable one, so the interface's text colour
  // stands in.
  canvas.Font.Color = colour == UndefinedProp || colour < 0 ? InterfaceColors.Text : static_cast<TColor>(colour);
  const std::string text = Utf16ToUtf8(std::u16string(1, c));
  // A glyph wider than the thumbnail gives a negative x, so it hangs over both sides about equally
  // and the clip rectangle cuts it.
  const int32_t x = (ClipThumbnailPixels - canvas.TextWidth(text)) / 2;
  const int32_t y = (ClipThumbnailPixels - canvas.TextHeight(text)) / 2;
  canvas.SetClipRect(TRect{0, 0, ClipThumbnailPixels, ClipThumbnailPixels});
  canvas.TextOut(x, y, text);
  canvas.ClearClip();
  return true;
}

// Calculated exactly as the scan calculates TClipFile::Time. The failure value -1 lies outside the
// scan's range of 0 to 86399999, so an entry stored with it is dropped at the next comparison.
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
  // A hit does not look at the disk; a changed file keeps its old thumbnail until DropChanged or
  // Clear removes it.
  for (const TEntry& e : FEntries)
    if (e.Path == path) return *e.Thumbnail;
  FBlank.Fill(clWhite);
  auto thumbnail = std::make_unique<TBitmap>(ClipThumbnailPixels, ClipThumbnailPixels);
  thumbnail->PixelFormat = TPixelFormat::pf24bit;
  thumbnail->Fill(clWhite);
  TBitmap picture;
  if (!IsPictureFile(path)) {
    if (!DrawDocumentThumbnail(path, *thumbnail)) return FBlank;
    // Size stays 0 for a document, and GetPreviewHint takes that as the sign that there is no
    // picture size to show.
    TEntry entry;
    entry.Path = path;
    entry.Time = FileTimeOfDay(path);
    entry.Thumbnail = std::move(thumbnail);
    FEntries.push_back(std::move(entry));
    return *FEntries.back().Thumbnail;
  }
  if (!ReadClipPicture(path, picture)) return FBlank;
  int32_t w = 0, h = 0;
  // The folder serves just to choose the limit, 30 or 40; a null folder gives 40.
  ClipThumbnailSize(picture.Width(), picture.Height(), IsClipInSymbolsFolder(folder), w, h);
  // A 39 x 13 picture lands at x = 0 and y = 13, the odd pixel going to the right and bottom.
  const int32_t x = (ClipThumbnailPixels - w) / 2, y = (ClipThumbnailPixels - h) / 2;
  if (w == picture.Width() && h == picture.Height())
    thumbnail->Canvas().Draw(x, y, picture);
  else
    thumbnail->Canvas().StretchDraw(TRect{x, y, x + w, y + h}, picture);
  TEntry entry;
  entry.Path = path;
  // A 640 x 480 picture is stored as 640 + 480 * 65536 = 31457920; GetPreviewHint takes it apart
  // with the same mask and shift.
  entry.Size = static_cast<uint32_t>(picture.Width()) | (static_cast<uint32_t>(picture.Height()) << 16);
  entry.Time = FileTimeOfDay(path);
  entry.Thumbnail = std::move(thumbnail);
  FEntries.push_back(std::move(entry));
  // The reference is to a bitmap on the heap, so it survives later growth of the list, but not the
  // removal of its entry.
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
    // An entry goes only when its path is listed with another time. Its thumbnail is then made
    // anew at the next GetPreview, and references to the old one end here.
    std::erase_if(FEntries, [&](const TEntry& e) { return e.Path == path && e.Time != file.Time; });
  }
}

void TInlinePreviewCache::Clear() { FEntries.clear(); }

TInlinePreviewCache& GetInlinePreviewCache() {
  static TInlinePreviewCache cache;
  return cache;
}
