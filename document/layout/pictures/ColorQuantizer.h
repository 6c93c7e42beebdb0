// Colour reduction: the octree quantizer, the nearest-colour lookup, the
// error-diffusion ditherer, and the rewriting of bitmaps as palette bitmaps.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/Graphics.h"

class TOctreeNode {
 public:
  bool Leaf = false;
  int32_t PixelCount = 0;
  // Sums of the channels of the pixels in a leaf (64 bits: a large picture
  // overflows 32).
  int64_t RedSum = 0, GreenSum = 0, BlueSum = 0;
  TOctreeNode* Next = nullptr;  // next node of the same reducible list
  std::unique_ptr<TOctreeNode> Children[8];
};

// Builds an octree of the colours of a picture, merging the deepest nodes
// while it holds more leaves than colours asked for.
class TColorQuantizer {
 public:
  explicit TColorQuantizer(int32_t maxColors);
  ~TColorQuantizer();
  TColorQuantizer(const TColorQuantizer&) = delete;
  TColorQuantizer& operator=(const TColorQuantizer&) = delete;
  void ProcessImage(const TBitmap& bitmap);
  // The leaf colours, depth first with children in index order, written
  // over the first entries of the palette (at most its size); returns how
  // many were written.
  int32_t GetPalette(std::vector<TColor>& entries) const;
  int32_t LeafCount() const { return FLeafCount; }

 private:
  void AddColor(std::unique_ptr<TOctreeNode>& node, uint8_t r, uint8_t g, uint8_t b, int level);
  void ReduceTree();
  std::unique_ptr<TOctreeNode> FRoot;
  int32_t FLeafCount = 0;
  TOctreeNode* FReducible[8] = {};
  int32_t FMaxColors;
};

// Nearest palette colour through a table of 15-bit colour cells (5 bits a
// channel); a cell is searched once, by the smallest sum of channel
// differences.
class TColorLookup {
 public:
  explicit TColorLookup(const std::vector<TColor>& palette);
  // Index of the nearest palette entry; its colour goes to colour when given.
  int32_t Find(uint8_t red, uint8_t green, uint8_t blue, TColor* colour = nullptr);
  const std::vector<TColor>& Palette() const { return FPalette; }

 private:
  static int32_t Cell(uint8_t r, uint8_t g, uint8_t b) { return (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10; }
  std::vector<TColor> FPalette;
  std::vector<int16_t> FTable;
};

// Maps pixels to palette indexes row by row in serpentine order, spreading
// the error of each pixel over its neighbours (weights in 32nds).
class TDitherer {
 public:
  TDitherer(int32_t width, bool noDither, TColorLookup* lookup);
  // The palette index for the pixel at the current position; moves on.
  int32_t Map(uint8_t red, uint8_t green, uint8_t blue);
  // Ends a row: the next one runs the other way.
  void NextRow();
  // +1 while a row runs left to right, -1 the other way.
  int32_t Direction() const { return FDirection; }

 private:
  void Spread(std::vector<int32_t>& row, int32_t x, int32_t error, int32_t weight) {
    row[x + 2] += error * weight;
  }
  int32_t FDirection = 1;
  int32_t FDirection2 = 2;
  int32_t FX = 0;
  TColorLookup* FLookup;
  int32_t FWidth;
  // Per channel (red, green, blue): this row, the next, the one after;
  // width + 4 entries each, x at entry x + 2.
  std::vector<int32_t> FErrors[3][3];
  int32_t FDivisor = 32;
  bool FNoDither;
};

// Adds every pixel colour (0x00RRGGBB) to a sorted set, rows from the
// bottom, stopping after a row once the set holds more than 256 colours; a
// transparent bitmap also adds white.
void CollectColors(const TBitmap& bitmap, std::vector<uint32_t>& colours);
// Rewrites a bitmap that uses at most 256 colours as a palette bitmap (1, 4
// or 8 bits) whose palette is its sorted colours; others become 24-bit.
void ReduceToPaletteBitmap(TBitmap& picture);
// A new 8-bit palette bitmap of 2^(bitsMinus1 + 1) palette entries (0 asks
// for black and white); dithered up to 32 colours.  progress, when given,
// is called with each row index once the row is done.
TBitmap ReduceColors(const TBitmap& bitmap, int32_t bitsMinus1,
                     const std::function<void(int32_t)>& progress = nullptr);

// While set, ReduceToPaletteBitmap makes 8-bit bitmaps of pictures with 3
// to 16 colours (the eBook export needs them).
void SetSixteenColorPromotion(bool on);
bool SixteenColorPromotion();
