/*
 * Turns pictures into uncompressed BMP data and back, with PNG on the outer side of both
 * conversions. On the way in, a PNG is decoded, checked for size, reduced to a palette when
 * possible and written; on the way out, the BMP is checked field by field, unpacked to 32-bit
 * pixels, reduced again and saved as PNG. Writer and reader share the header sizes and RowStride,
 * and the reader accepts just the layout the writer produces, so a change to one has to be matched
 * in the other.
 */
#include "document/editing/clipboard/HistoryBitmap.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/PNG.h"
#include "foundation/core/BoundedReader.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

// Low half first, so the number is little-endian: 54 becomes the bytes 36 00 00 00 in hex.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

int BitsOf(const TBitmap& bitmap) {
  switch (bitmap.PixelFormat) {
    case TPixelFormat::pf1bit: return 1;
    case TPixelFormat::pf4bit: return 4;
    case TPixelFormat::pf8bit: return 8;
    default: return 24;
  }
}

// Bytes in a row, rounded up to a multiple of 4. Three pixels of 24 bits are 72 bits: (72 + 31) /
// 32 = 3 units, 12 bytes. The 64-bit arithmetic keeps a large width from overflowing.
uint64_t RowStride(uint64_t width, int bits) { return ((width * static_cast<uint64_t>(bits) + 31) / 32) * 4; }

}  // namespace

std::string WriteHistoryBitmap(const TBitmap& bitmap) {
  int bits = BitsOf(bitmap);
  const uint32_t paletteMax = bits == 24 ? 0 : 1u << bits;
  // A palette format whose palette is empty or too long for its bit count is written as 24 bits,
  // without a palette.
  if (bits != 24 && (bitmap.Palette.empty() || bitmap.Palette.size() > paletteMax)) bits = 24;
  const uint32_t colours = bits == 24 ? 0 : static_cast<uint32_t>(bitmap.Palette.size());
  const uint32_t width = static_cast<uint32_t>(bitmap.Width());
  const uint32_t height = static_cast<uint32_t>(bitmap.Height());
  const uint32_t stride = static_cast<uint32_t>(RowStride(width, bits));
  // With 2 colours the pixels start at 14 + 40 + 8 = 62; the reader insists on this exact value.
  const uint32_t offset = kFileHeaderSize + kInfoHeaderSize + colours * 4;
  const uint32_t imageSize = stride * height;

  std::string out;
  out.reserve(offset + imageSize);
  out += "BM";
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, kInfoHeaderSize);
  Put32(out, width);
  Put32(out, height);
  Put16(out, 1);
  Put16(out, static_cast<uint32_t>(bits));
  Put32(out, 0);  // no compression
  Put32(out, imageSize);
  Put32(out, 3780);  // 96 dots per inch
  Put32(out, 3780);
  Put32(out, colours);
  Put32(out, colours);
  std::map<uint32_t, uint32_t> index;
  for (uint32_t i = 0; i < colours; ++i) {
    const uint32_t pixel = ColorToPixel(bitmap.Palette[i]);
    // For a colour that is in the palette twice, emplace keeps the first index.
    index.emplace(pixel, i);
    out += static_cast<char>(pixel & 0xFF);  // blue, green, red, 0
    out += static_cast<char>((pixel >> 8) & 0xFF);
    out += static_cast<char>((pixel >> 16) & 0xFF);
    out += '\0';
  }
  std::string row(stride, '\0');
  for (int32_t y = static_cast<int32_t>(height) - 1; y >= 0; --y) {
    // The row buffer is reused and palette indices are OR-ed into it, so old bits must go first;
    // this also leaves the padding zero.
    std::fill(row.begin(), row.end(), '\0');
    const uint32_t* line = bitmap.ScanLine(y);
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t pixel = line[x] & 0xFFFFFF;
      if (bits == 24) {
        row[x * 3] = static_cast<char>(pixel & 0xFF);
        row[x * 3 + 1] = static_cast<char>((pixel >> 8) & 0xFF);
        row[x * 3 + 2] = static_cast<char>((pixel >> 16) & 0xFF);
        continue;
      }
      const auto it = index.find(pixel);
      // A pixel whose colour is not in the palette is written as index 0.
      const uint32_t i = it == index.end() ? 0 : it->second;
      const uint32_t bitPos = x * static_cast<uint32_t>(bits);
      // The leftmost pixel takes the highest bits of a byte. At 4 bits, x = 1 gives bitPos 4 and
      // shift 8 - 4 - 4 = 0, the low half of byte 0.
      const uint32_t shift = 8 - static_cast<uint32_t>(bits) - bitPos % 8;
      row[bitPos / 8] = static_cast<char>(static_cast<uint8_t>(row[bitPos / 8]) | (i << shift));
    }
    out += row;
  }
  return out;
}

// Each failed check throws, and later steps build on the earlier ones: sizes are settled before
// the bitmap is allocated or a pixel row is read.
TBitmap ReadHistoryBitmap(std::string_view bytes) {
  TBoundedReader r(bytes);
  if (r.U8() != 'B' || r.U8() != 'M') r.Fail("not a bitmap file");
  const uint32_t fileSize = r.U32LE();
  if (fileSize != bytes.size()) r.Fail("the file size does not match the data");
  if (r.U32LE() != 0) r.Fail("reserved fields are not zero");
  const uint32_t offset = r.U32LE();
  if (r.U32LE() != kInfoHeaderSize) r.Fail("unknown info header");
  const int32_t width = r.I32LE();
  const int32_t height = r.I32LE();
  // BMP marks top-down rows by a negative height; the writer has none, so it is refused too.
  if (width <= 0 || height <= 0) r.Fail("bad picture size");
  if (static_cast<int64_t>(width) * height > MaxHistoryBitmapPixels) r.Fail("picture too large");
  if (r.U16LE() != 1) r.Fail("bad plane count");
  const int bits = r.U16LE();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) r.Fail("unsupported bit count");
  if (r.U32LE() != 0) r.Fail("compressed bitmap");
  const uint64_t stride = RowStride(static_cast<uint64_t>(width), bits);
  const uint64_t imageSize = stride * static_cast<uint64_t>(height);
  const uint32_t sizeImage = r.U32LE();
  if (sizeImage != imageSize) r.Fail("the image size does not match the picture");
  r.Skip(8);  // resolution
  const uint32_t used = r.U32LE();
  const uint32_t important = r.U32LE();
  const uint32_t paletteMax = bits == 24 ? 0 : 1u << bits;
  if (used > paletteMax || important > used) r.Fail("bad colour count");
  if (bits != 24 && used == 0) r.Fail("palette bitmap without colours");
  // The count was limited to 256 above, so used * 4 cannot overflow. An exact offset means that no
  // gap lies between palette and pixels.
  if (offset != kFileHeaderSize + kInfoHeaderSize + used * 4) r.Fail("the pixel offset does not match the header");
  if (static_cast<uint64_t>(offset) + imageSize != bytes.size()) r.Fail("the pixels do not fill the file");

  std::vector<uint32_t> palette(used);
  for (uint32_t i = 0; i < used; ++i) {
    // Declarators in one declaration are evaluated in turn, so the bytes are read in file order:
    // blue, green, red.
    const uint8_t b = r.U8(), g = r.U8(), red = r.U8();
    r.Skip(1);
    palette[i] = (uint32_t(red) << 16) | (uint32_t(g) << 8) | b;
  }
  TBitmap bitmap(width, height);
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint8_t* row = r.Block(static_cast<size_t>(stride));
    uint32_t* line = bitmap.ScanLine(y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel;
      if (bits == 24) {
        pixel = (uint32_t(row[x * 3 + 2]) << 16) | (uint32_t(row[x * 3 + 1]) << 8) | row[x * 3];
      } else {
        const uint32_t bitPos = static_cast<uint32_t>(x) * static_cast<uint32_t>(bits);
        const uint32_t shift = 8 - static_cast<uint32_t>(bits) - bitPos % 8;
        const uint32_t i = (row[bitPos / 8] >> shift) & ((1u << bits) - 1);
        // The palette may be shorter than the bit count allows: with 3 colours at 4 bits, indices
        // 3 to 15 are refused.
        if (i >= used) r.Fail("pixel outside the palette");
        pixel = palette[i];
      }
      // The file holds no alpha, so each pixel is made opaque.
      line[x] = pixel | 0xFF000000u;
    }
  }
  if (bits == 24) {
    bitmap.PixelFormat = TPixelFormat::pf24bit;
  } else {
    bitmap.PixelFormat = bits == 1 ? TPixelFormat::pf1bit : bits == 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
    for (uint32_t c : palette) bitmap.Palette.push_back(PixelToColor(c));
  }
  return bitmap;
}

std::string HistoryBitmapFromPng(std::string_view png) {
  TPNGImage image;
  TPointerStream in(png.data(), png.size());
  image.LoadFromStream(in);
  TBitmap bitmap = image;
  // Checked before the reduction, with the same limit as the reader, so a picture that could not
  // be read back is not written.
  if (static_cast<int64_t>(bitmap.Width()) * bitmap.Height() > MaxHistoryBitmapPixels)
    throw EBadInput("picture too large", 0);
  ReduceToPaletteBitmap(bitmap);
  return WriteHistoryBitmap(bitmap);
}

std::string PngFromHistoryBitmap(std::string_view bmp) {
  TPNGImage png;
  // Fills just the TBitmap part of the PNG object, which then saves those pixels.
  static_cast<TBitmap&>(png) = ReadHistoryBitmap(bmp);
  ReduceToPaletteBitmap(png);
  TMemoryStream out;
  png.SaveToStream(out);
  return std::string(reinterpret_cast<const char*>(out.Memory()), static_cast<size_t>(out.Size()));
}
