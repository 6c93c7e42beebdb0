/*
 * Turns pixel colours into palette indexes. PaletteIndexes walks the bitmap row by row and asks
 * one TPaletteIndexer, made for that call, whose cache saves repeating the linear palette search
 * for colours already seen. A lookup may write to the cache, so threads must not share an indexer
 * without a lock.
 */
#include "document/layout/pictures/RasterBase.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Marks an empty cache slot. Keys are masked to 24 bits, so no colour can equal it.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;
constexpr size_t kCacheSize = 4096;  // a power of two, more than the cache fills

// A multiplicative hash: the shift by 20 keeps the top 12 bits of the 32-bit product, one value
// for each of the 4096 slots.
size_t Slot(uint32_t rgb) { return (rgb * 2654435761u) >> 20 & (kCacheSize - 1); }
}  // namespace

TPaletteIndexer::TPaletteIndexer(const std::vector<TColor>& palette)
    : FKeys(kCacheSize, kNoKey), FValues(kCacheSize, 0) {
  FEntries.reserve(palette.size());
  for (TColor c : palette) FEntries.push_back(ColorToPixel(c) & 0xFFFFFF);
}

uint8_t TPaletteIndexer::Search(uint32_t rgb) const {
  size_t best = 0;
  int bestDistance = 0x7FFFFFFF;
  // The index is returned in one byte, so entries after the first 256 are not considered.
  for (size_t i = 0; i < FEntries.size() && i < 256; ++i) {
    const uint32_t e = FEntries[i];
    const int d = std::abs(int(e >> 16 & 0xFF) - int(rgb >> 16 & 0xFF)) +
                  std::abs(int(e >> 8 & 0xFF) - int(rgb >> 8 & 0xFF)) + std::abs(int(e & 0xFF) - int(rgb & 0xFF));
    if (d < bestDistance) {
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

uint8_t TPaletteIndexer::IndexOfPixel(uint32_t pixel) {
  const uint32_t rgb = pixel & 0xFFFFFF;
  size_t s = Slot(rgb);
  // The probe ends at an empty slot, and one is always left because filling stops at half. That
  // slot is where a new colour goes.
  while (FKeys[s] != kNoKey) {
    if (FKeys[s] == rgb) return FValues[s];
    s = (s + 1) & (kCacheSize - 1);
  }
  const uint8_t index = Search(rgb);
  // Keep the cache at most half full; past that, search every time.
  if (FUsed < kCacheSize / 2) {
    FKeys[s] = rgb;
    FValues[s] = index;
    ++FUsed;
  }
  return index;
}

std::vector<uint8_t> PaletteIndexes(const TBitmap& bitmap, size_t maxEntries) {
  std::vector<uint8_t> out(static_cast<size_t>(bitmap.Width()) * static_cast<size_t>(bitmap.Height()));
  const size_t n = std::min(bitmap.Palette.size(), maxEntries);
  TPaletteIndexer indexer(std::vector<TColor>(bitmap.Palette.begin(), bitmap.Palette.begin() + n));
  size_t k = 0;
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* line = bitmap.ScanLine(y);
    // Runs of one colour skip even the cache. The start value equals no masked pixel, so the first
    // pixel of a row is always looked up.
    uint32_t last = kNoKey;
    uint8_t lastIndex = 0;
    for (int32_t x = 0; x < bitmap.Width(); ++x, ++k) {
      const uint32_t p = line[x] & 0xFFFFFF;
      if (p != last) {
        last = p;
        lastIndex = indexer.IndexOfPixel(p);
      }
      out[k] = lastIndex;
    }
  }
  return out;
}
