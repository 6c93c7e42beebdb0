/*
 * Reduces true-colour bitmaps to palettes in two ways. When a picture has few enough distinct
 * colours they are collected and become the palette unchanged. Otherwise an octree gathers the
 * pixels and merges its deepest branches until the leaves fit the wanted count, their averages
 * form the palette, and a lookup finds the nearest entry for each pixel while a ditherer spreads
 * the remaining error over its neighbours. The ditherer keeps its own position, so pixels must
 * reach it in its current direction, with NextRow after each row.
 */
#include "document/layout/pictures/ColorQuantizer.h"

#include <algorithm>
#include <cstdlib>
#include <set>


namespace {
bool GSixteenColorPromotion = false;

// Without an explicit transparent colour the bottom left pixel supplies it.
TColor TransparentColorOf(const TBitmap& b) {
  if (b.TransparentColor != clDefault) return b.TransparentColor & 0xFFFFFF;
  return b.Pixel(0, b.Height() - 1);
}
}  // namespace

void SetSixteenColorPromotion(bool on) { GSixteenColorPromotion = on; }
bool SixteenColorPromotion() { return GSixteenColorPromotion; }

// ---------------------------------------------------------------- octree

TColorQuantizer::TColorQuantizer(int32_t maxColors) : FMaxColors(std::max(1, maxColors)) {}
TColorQuantizer::~TColorQuantizer() = default;

// Descends one level for each bit of the channels, highest bit first, and creates missing nodes on
// the way. The node is passed as a reference to its owning pointer, so a new one lands directly in
// the parent's child slot or the root.
void TColorQuantizer::AddColor(std::unique_ptr<TOctreeNode>& node, uint8_t r, uint8_t g, uint8_t b, int level) {
  if (!node) {
    node = std::make_unique<TOctreeNode>();
    if (level == 8) {
      node->Leaf = true;
      ++FLeafCount;
    } else {
      // Inner nodes are chained per level, which lets ReduceTree find the deepest one without
      // walking the tree.
      node->Next = FReducible[level];
      FReducible[level] = node.get();
    }
  }
  // A leaf above level 8 is a branch that was merged earlier; colours that reach it are added to
  // its sums and go no deeper.
  if (node->Leaf) {
    ++node->PixelCount;
    node->RedSum += r;
    node->GreenSum += g;
    node->BlueSum += b;
    return;
  }
  const int shift = 7 - level;
  // Red 200, green 100 and blue 50 have the top bits 1, 0, 0 and go to child 4 at level 0; their
  // next bits 1, 1, 0 lead to child 6.
  const int index = ((r >> shift) & 1) << 2 | ((g >> shift) & 1) << 1 | ((b >> shift) & 1);
  AddColor(node->Children[index], r, g, b, level + 1);
}

void TColorQuantizer::ReduceTree() {
  int level = 7;
  while (level > 0 && !FReducible[level]) --level;
  // On the deepest level that has inner nodes every child is a leaf, so adding up the children's
  // sums loses nothing. Leaves are in no chain, and the node itself is unchained before it becomes
  // one, so no chain keeps a pointer to a deleted node.
  TOctreeNode* node = FReducible[level];
  if (!node) return;
  FReducible[level] = node->Next;
  node->Next = nullptr;
  int32_t children = 0;
  for (auto& child : node->Children) {
    if (!child) continue;
    node->PixelCount += child->PixelCount;
    node->RedSum += child->RedSum;
    node->GreenSum += child->GreenSum;
    node->BlueSum += child->BlueSum;
    child.reset();
    ++children;
  }
  node->Leaf = true;
  // Merging three children lowers the count by 2, but merging a single child leaves it unchanged,
  // which is why the caller repeats the reduction in a loop.
  FLeafCount += 1 - children;
}

void TColorQuantizer::ProcessImage(const TBitmap& bitmap) {
  for (int32_t y = bitmap.Height() - 1; y >= 0; --y) {
    const uint32_t* line = bitmap.ScanLine(y);
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const uint32_t p = line[x];
      AddColor(FRoot, uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p), 0);
      while (FLeafCount > FMaxColors) ReduceTree();
    }
  }
}

// The caller's vector size is the limit; entries beyond the returned count keep the values they
// had.
int32_t TColorQuantizer::GetPalette(std::vector<TColor>& entries) const {
  int32_t n = 0;
  // Depth first, children in index order.
  std::vector<const TOctreeNode*> stack;
  if (FRoot) stack.push_back(FRoot.get());
  while (!stack.empty() && size_t(n) < entries.size()) {
    const TOctreeNode* node = stack.back();
    stack.pop_back();
    if (node->Leaf) {
      const int64_t c = node->PixelCount;
      entries[n++] = c == 0 ? clBlack
                            : RGBColor(uint8_t(node->RedSum / c), uint8_t(node->GreenSum / c), uint8_t(node->BlueSum / c));
      continue;
    }
    // Pushed in reverse so that child 0 is popped first.
    for (int i = 7; i >= 0; --i)
      if (node->Children[i]) stack.push_back(node->Children[i].get());
  }
  return n;
}

// ---------------------------------------------------------------- lookup

TColorLookup::TColorLookup(const std::vector<TColor>& palette) : FPalette(palette), FTable(32768, -1) {
  if (FPalette.size() > 256) FPalette.resize(256);
  for (size_t i = 0; i < FPalette.size(); ++i) {
    const TColor c = FPalette[i];
    int16_t& cell = FTable[Cell(GetRValue(c), GetGValue(c), GetBValue(c))];
    if (cell < 0) cell = int16_t(i);  // the first entry of a duplicate colour wins
  }
}

int32_t TColorLookup::Find(uint8_t red, uint8_t green, uint8_t blue, TColor* colour) {
  if (FPalette.empty()) {
    if (colour) *colour = clBlack;
    return 0;
  }
  // The reference points into the table, so the entry found below is remembered. Later colours of
  // the same cell get that answer without a new search, even if another entry would be slightly
  // nearer to them.
  int16_t& cell = FTable[Cell(red, green, blue)];
  if (cell < 0) {
    int best = 0x7FFFFFFF;
    for (size_t i = 0; i < FPalette.size(); ++i) {
      const TColor c = FPalette[i];
      const int d = std::abs(GetRValue(c) - red) + std::abs(GetGValue(c) - green) + std::abs(GetBValue(c) - blue);
      // The strict comparison gives a tie to the lower index.
      if (d < best) {
        best = d;
        cell = int16_t(i);
      }
    }
  }
  if (colour) *colour = FPalette[cell];
  return cell;
}

// ---------------------------------------------------------------- ditherer

TDitherer::TDitherer(int32_t width, bool noDither, TColorLookup* lookup)
    : FLookup(lookup), FWidth(std::max(1, width)), FNoDither(noDither) {
  // The four extra cells leave two on either side, so column x is at index x + 2 and neighbours
  // two columns away still fall inside the row.
  if (!FNoDither)
    for (auto& channel : FErrors)
      for (auto& row : channel) row.assign(size_t(FWidth) + 4, 0);
}

int32_t TDitherer::Map(uint8_t red, uint8_t green, uint8_t blue) {
  if (FNoDither) {
    FX += FDirection;
    return FLookup->Find(red, green, blue);
  }
  const int32_t x = std::clamp(FX, 0, FWidth - 1);
  // The error collected for this pixel is added before the lookup. The 16 is half of 32, the sum
  // of the ten weights below, and serves for rounding.
  int32_t wanted[3] = {red, green, blue};
  for (int c = 0; c < 3; ++c)
    wanted[c] = std::clamp(wanted[c] + (FErrors[c][0][x + 2] + 16) / FDivisor, 0, 255);
  TColor got = clBlack;
  const int32_t index = FLookup->Find(uint8_t(wanted[0]), uint8_t(wanted[1]), uint8_t(wanted[2]), &got);
  const int32_t actual[3] = {GetRValue(got), GetGValue(got), GetBValue(got)};
  // Both steps change sign with the direction, so the error goes ahead to pixels of this row not
  // yet mapped and the pattern is mirrored on the way back.
  const int32_t d = FDirection, d2 = FDirection2;
  for (int c = 0; c < 3; ++c) {
    const int32_t e = wanted[c] - actual[c];
    if (e == 0) continue;
    auto& rows = FErrors[c];
    Spread(rows[0], x + d, e, 5);
    Spread(rows[0], x + d2, e, 3);
    Spread(rows[1], x - d2, e, 2);
    Spread(rows[1], x - d, e, 4);
    Spread(rows[1], x, e, 5);
    Spread(rows[1], x + d, e, 4);
    Spread(rows[1], x + d2, e, 2);
    Spread(rows[2], x - d, e, 2);
    Spread(rows[2], x, e, 3);
    Spread(rows[2], x + d, e, 2);
  }
  FX += FDirection;
  return index;
}

void TDitherer::NextRow() {
  FDirection = -FDirection;
  FDirection2 = -FDirection2;
  // The next row starts at the side where the last one ended.
  FX = FDirection > 0 ? 0 : FWidth - 1;
  if (FNoDither) return;
  for (auto& rows : FErrors) {
    // Rows A, B, C become B, A, C and then B, C, A; the used row A is cleared and serves as the
    // new farthest row.
    std::swap(rows[0], rows[1]);
    std::swap(rows[1], rows[2]);
    std::fill(rows[2].begin(), rows[2].end(), 0);
  }
}

// ---------------------------------------------------------------- helpers

void CollectColors(const TBitmap& bitmap, std::vector<uint32_t>& colours) {
  // Colours already in the list are kept, so several bitmaps can be collected into one list.
  std::set<uint32_t> set(colours.begin(), colours.end());
  // The scan ends after the row that passes 256 colours; the list is then incomplete, but its size
  // still tells the caller that there are too many.
  for (int32_t y = bitmap.Height() - 1; y >= 0 && set.size() <= 256; --y) {
    const uint32_t* line = bitmap.ScanLine(y);
    // No masked pixel can have this value, so the first pixel of a row is always inserted.
    uint32_t last = 0xFFFFFFFFu;
    for (int32_t x = 0; x < bitmap.Width(); ++x) {
      const uint32_t p = line[x] & 0xFFFFFF;
      if (p != last) set.insert(p);
      last = p;
    }
  }
  if (bitmap.Transparent) set.insert(0xFFFFFF);
  colours.assign(set.begin(), set.end());
}

void ReduceToPaletteBitmap(TBitmap& picture) {
  picture.PixelFormat = TPixelFormat::pf24bit;
  picture.Palette.clear();
  if (picture.Empty()) return;
  std::vector<uint32_t> colours;
  CollectColors(picture, colours);
  // With too many colours the picture stays 24-bit and keeps its transparency.
  if (colours.size() > 256) return;
  // Pads the list to 17 entries with the lowest unused values, which makes the choice below 8-bit
  // instead of 4-bit.
  if (GSixteenColorPromotion && colours.size() >= 3 && colours.size() <= 16) {
    std::set<uint32_t> set(colours.begin(), colours.end());
    for (uint32_t v = 0; set.size() < 17; ++v) set.insert(v);
    colours.assign(set.begin(), set.end());
  }
  // The transparent colour becomes white, which CollectColors added.
  if (picture.Transparent) {
    const uint32_t key = ColorToPixel(TransparentColorOf(picture));
    for (int32_t y = 0; y < picture.Height(); ++y) {
      uint32_t* line = picture.ScanLine(y);
      for (int32_t x = 0; x < picture.Width(); ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0xFFFFFFFFu;
    }
    picture.Transparent = false;
  }
  picture.PixelFormat = colours.size() <= 2    ? TPixelFormat::pf1bit
                        : colours.size() <= 16 ? TPixelFormat::pf4bit
                                               : TPixelFormat::pf8bit;
  for (uint32_t c : colours) picture.Palette.push_back(PixelToColor(c));
}

TBitmap ReduceColors(const TBitmap& bitmap, int32_t bitsMinus1, const std::function<void(int32_t)>& progress) {
  // An argument of 3 means 4 bits and a palette of 16 entries; those the quantizer does not fill
  // stay black.
  const int32_t bits = std::clamp(bitsMinus1, 0, 7) + 1;
  std::vector<TColor> palette(size_t(1) << bits, clBlack);
  if (bits == 1) {
    palette[1] = clWhite;
  } else {
    TColorQuantizer quantizer(int32_t(palette.size()));
    quantizer.ProcessImage(bitmap);
    quantizer.GetPalette(palette);
  }
  TColorLookup lookup(palette);
  // From 6 bits on each pixel simply takes the entry found for it, without dithering.
  TDitherer ditherer(bitmap.Width(), bits > 5, &lookup);
  TBitmap out(bitmap.Width(), bitmap.Height());
  out.PixelFormat = TPixelFormat::pf8bit;
  out.Palette = palette;
  std::vector<uint32_t> words(palette.size());
  // The output rows hold full pixels rather than indices, so each palette entry is converted once
  // in advance.
  for (size_t i = 0; i < palette.size(); ++i) words[i] = ColorToPixel(palette[i]) | 0xFF000000u;
  const int32_t w = bitmap.Width();
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const uint32_t* src = bitmap.ScanLine(y);
    uint32_t* dst = out.ScanLine(y);
    // The direction alternates even without dithering; reading it for each row keeps x in step
    // with the ditherer's own position.
    const bool forward = ditherer.Direction() > 0;
    for (int32_t i = 0; i < w; ++i) {
      const int32_t x = forward ? i : w - 1 - i;
      const uint32_t p = src[x];
      dst[x] = words[ditherer.Map(uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p))];
    }
    ditherer.NextRow();
    if (progress) progress(y);
  }
  return out;
}
