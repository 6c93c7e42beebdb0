// The thumbnails of the Clip Library's clips: 40 x 40 pixel pictures made
// once per clip file and kept for the run, with the picture's size for its
// hint; a clip whose file changed (its time of day) loses its thumbnail at
// the next refresh of the library.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Graphics.h"

class TClipLibFolder;

constexpr int32_t ClipThumbnailPixels = 40;

class TInlinePreviewCache {
 public:
  TInlinePreviewCache();
  ~TInlinePreviewCache();
  // The thumbnail of a clip (owned by the cache).  A picture (PNG, GIF,
  // JPEG) is drawn centred on white, scaled down to 40 pixels (30 in
  // Symbols) when larger; a document (read through the clipboard's document
  // reader) shows its first character at 18 points in its font.  Anything
  // that cannot be drawn gives a blank bitmap that is not kept, so the next
  // request tries again.
  const TBitmap& GetPreview(const std::string& path, const TClipLibFolder* folder);
  // "<file name>\rSize: <height>x<width> pixels" for a cached picture; empty
  // otherwise.
  std::string GetPreviewHint(const std::string& path) const;
  // Drops the thumbnails of the tree's clips whose time changed.
  void DropChanged(const TClipLibFolder* root);
  void Clear();
  bool IsCached(const std::string& path) const;

 private:
  struct TEntry {
    std::string Path;
    uint32_t Size = 0;  // width in the low 16 bits, height in the high 16
    int32_t Time = 0;
    std::unique_ptr<TBitmap> Thumbnail;
  };
  std::vector<TEntry> FEntries;
  TBitmap FBlank;
};

TInlinePreviewCache& GetInlinePreviewCache();

// Reads a picture clip (PNG, GIF or JPEG, at most 64 MB and 65535 pixels a
// side) whole; false when it is none of them or cannot be decoded.
bool ReadClipPicture(const std::string& path, TBitmap& bitmap);
