/*
 * Turns PNG data into bitmaps of opaque 32-bit pixel words and writes bitmaps back out as PNG.
 * Reading first gathers the known chunks in memory, then sets up header, gamma, palette and colour
 * key in that order, and finally inflates, unfilters and converts one row at a time. Pixel words
 * have no place for transparency, so it is blended over white or replaced by white. Both savers
 * share one template that pulls rows from a callback, filters and compresses them in memory, and
 * then emits the chunks.
 */
#include "document/layout/pictures/PNG.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <array>
#include <cmath>
#include <cstring>

#include "document/layout/pictures/RasterBase.h"
#include "platform/base/SysUtils.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// Known chunk types, in table order.
enum TChunkType { ctIHDR, ctGAMA, ctPLTE, ctIDAT, ctTRNS, ctIEND, ctCount };
// The position in this table becomes the chunk type in ReadChunks, so the order must match
// TChunkType.
constexpr char kChunkNames[ctCount][5] = {"IHDR", "gAMA", "PLTE", "IDAT", "tRNS", "IEND"};

// Colour types.
constexpr uint8_t ctGrey = 0, ctRGB = 2, ctIndexed = 3, ctGreyAlpha = 4, ctRGBA = 6;

// Adam7 passes.
constexpr int32_t kPassStartRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr int32_t kPassStartColumn[7] = {0, 4, 0, 2, 0, 1, 0};
constexpr int32_t kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};
// Pixel i of a pass lands in column start + i * step. Index 3, for example, fills columns 2, 6, 10
// and so on of rows 0, 4, 8 and so on.
constexpr int32_t kPassColumnStep[7] = {8, 8, 4, 4, 2, 2, 1};

constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

uint32_t GetBE32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t GetBE16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
void PutBE32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

uint32_t Word(uint8_t r, uint8_t g, uint8_t b) { return 0xFF000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | b; }

// Predicts a byte from its left (a), upper (b) and upper-left (c) neighbours. The sum is kept in
// int because it can leave 0..255. Ties go to a, then b; reader and writer must agree on that
// order. With a = 10, b = 20, c = 5 the estimate is 25, the distances are 15, 5 and 20, and b
// wins.
uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return uint8_t(a);
  if (pb <= pc) return uint8_t(b);
  return uint8_t(c);
}

// Blends a channel over white with an alpha.
uint8_t OverWhite(uint8_t c, uint8_t a) { return uint8_t((a * c + (255 - a) * 255) / 255); }

// --------------------------------------------------------------- reading

class TZStream {
 public:
  TZStream() {
    if (inflateInit(&Z) != Z_OK) Abort();
  }
  ~TZStream() { inflateEnd(&Z); }
  // Zeroed before inflateInit, so zlib uses its own allocator and avail_in starts at 0, which
  // makes Inflate load the first input.
  z_stream Z{};
};

// Decodes one stream per object: chunk data, the inflate state and the count of bytes fed only
// accumulate and are not reset.
class TPngReader {
 public:
  explicit TPngReader(TStream& stream) : FStream(stream) {}
  void Read(TBitmap& out);

 private:
  void ReadChunks();
  void ReadHeader();
  void MakeGamma();
  void MakePalette(TBitmap& bmp);
  void ReadTransparency();
  void Decode(TBitmap& bmp);
  int64_t DataSize() const;
  void Inflate(uint8_t* dest, size_t count);
  void Unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t count) const;
  void ConvertRow(const uint8_t* row, int32_t count, uint32_t* out) const;
  // Rounds up to whole bytes: 10 pixels of 1 bit take (10 + 7) / 8 = 2 bytes. The 64-bit parameter
  // keeps the product from overflowing.
  size_t RowBytes(int64_t pixels) const { return static_cast<size_t>((pixels * FBitsPerPixel + 7) / 8); }

  TStream& FStream;
  // Payloads by type, with repeated chunks joined end to end. IDAT needs this; a second IHDR makes
  // the header too long, and ReadHeader rejects it.
  std::array<std::vector<uint8_t>, ctCount> FChunks;
  // Kept apart from the payload size because a chunk of length zero still counts as present.
  std::array<bool, ctCount> FPresent{};
  // Header.
  int32_t FWidth = 0, FHeight = 0;
  uint8_t FDepth = 0, FColorType = 0, FInterlace = 0;
  int32_t FBitsPerPixel = 0;
  size_t FFilterBytes = 1;
  // Gamma.
  bool FHasGamma = false;
  std::array<uint8_t, 256> FGamma{};
  // Pixel word of every palette index (grey and indexed images).
  std::array<uint32_t, 256> FIndexWord{};
  // Colour key of grey and RGB images.
  bool FHasKey = false;
  // Held at the file's own sample depth and compared with raw samples, before gamma or any
  // reduction to 8 bits. Grey images use only the first entry.
  uint16_t FKey[3] = {0, 0, 0};
  // Compressed data.
  TZStream FZ;
  // IDAT bytes already handed to zlib, which may not have consumed them all yet.
  size_t FFed = 0;
};

// The steps depend on each other: the palette needs the depth and the gamma table, the colour key
// needs the depth, and Decode needs all of them.
void TPngReader::Read(TBitmap& out) {
  uint8_t sig[8];
  if (FStream.Read(sig, 8) != 8 || std::memcmp(sig, kSignature, 8) != 0) Abort();
  ReadChunks();
  if (!FPresent[ctIHDR] || !FPresent[ctIDAT]) Abort();
  ReadHeader();
  MakeGamma();
  // Decoding fills a local bitmap that is moved out only at the end, so a failure leaves the
  // caller's picture as it was.
  TBitmap bmp;
  MakePalette(bmp);
  ReadTransparency();
  Decode(bmp);
  out = std::move(bmp);
}

// Collects payloads until IEND or until fewer than 8 bytes remain, so a file without IEND is still
// accepted. Unknown chunks are skipped. The order of chunks is not checked, since nothing is
// interpreted until all have been gathered.
void TPngReader::ReadChunks() {
  const int64_t size = FStream.Size();
  while (FStream.Position() < size) {
    if (size - FStream.Position() < 8) break;  // a torn chunk header ends the file
    uint8_t head[8];
    FStream.ReadBuffer(head, 8);
    const uint32_t length = GetBE32(head);
    // A chunk never claims more than the bytes that are left.
    if (length > 0x7FFFFFFFu || int64_t(length) > size - FStream.Position()) Abort();
    int type = -1;
    for (int t = 0; t < ctCount; ++t)
      if (std::memcmp(head + 4, kChunkNames[t], 4) == 0) type = t;
    if (type == ctIEND) {
      // Leaves the stream just behind the picture, past the CRC if there is one, so that a caller
      // can go on reading what follows.
      FStream.Seek(std::min<int64_t>(int64_t(length) + 4, size - FStream.Position()), TSeekOrigin::soCurrent);
      break;
    }
    if (type < 0) {
      FStream.Seek(length, TSeekOrigin::soCurrent);
    } else {
      std::vector<uint8_t>& data = FChunks[type];
      // Appending rather than replacing turns several IDAT chunks into one continuous zlib stream.
      const size_t old = data.size();
      data.resize(old + length);
      FStream.ReadBuffer(data.data() + old, length);
      FPresent[type] = true;
    }
    // The CRC is not checked.
    FStream.Seek(std::min<int64_t>(4, size - FStream.Position()), TSeekOrigin::soCurrent);
  }
}

// Validates the 13 header bytes and derives the pixel sizes that the later steps rely on. Offsets
// 8 to 12 hold depth, colour type, compression, filter method and interlace.
void TPngReader::ReadHeader() {
  const std::vector<uint8_t>& h = FChunks[ctIHDR];
  if (h.size() != 13) Abort();
  const uint32_t w = GetBE32(h.data()), ht = GetBE32(h.data() + 4);
  // With both sides below 2^31 the casts to int32_t are exact and the 64-bit product in the next
  // test cannot overflow.
  if (w == 0 || ht == 0 || w > 0x7FFFFFFFu || ht > 0x7FFFFFFFu) Abort();
  if (int64_t(w) * int64_t(ht) > MaxPicturePixels) Abort();
  FWidth = int32_t(w);
  FHeight = int32_t(ht);
  FDepth = h[8];
  FColorType = h[9];
  FInterlace = h[12];
  if (h[10] != 0 || h[11] != 0 || FInterlace > 1) Abort();
  int channels = 0;
  bool depthOk = false;
  switch (FColorType) {
    case ctGrey:
      channels = 1;
      depthOk = FDepth == 1 || FDepth == 2 || FDepth == 4 || FDepth == 8 || FDepth == 16;
      break;
    case ctIndexed:
      channels = 1;
      depthOk = FDepth == 1 || FDepth == 2 || FDepth == 4 || FDepth == 8;
      break;
    case ctRGB: channels = 3; depthOk = FDepth == 8 || FDepth == 16; break;
    case ctGreyAlpha: channels = 2; depthOk = FDepth == 8 || FDepth == 16; break;
    case ctRGBA: channels = 4; depthOk = FDepth == 8 || FDepth == 16; break;
    default: Abort();
  }
  if (!depthOk) Abort();
  FBitsPerPixel = channels * FDepth;
  // Distance in bytes to the matching byte of the pixel to the left. 16-bit RGB has 48 bits and
  // gives 6; 1-bit grey would give 0, so it is raised to 1.
  FFilterBytes = std::max(1, FBitsPerPixel / 8);
}

// Fills the 8-bit correction table. It starts as the identity, so a missing, short or zero gAMA
// chunk leaves samples unchanged.
void TPngReader::MakeGamma() {
  for (int i = 0; i < 256; ++i) FGamma[i] = uint8_t(i);
  if (!FPresent[ctGAMA] || FChunks[ctGAMA].size() < 4) return;
  const uint32_t g = GetBE32(FChunks[ctGAMA].data());
  if (g == 0) return;  // no meaningful gamma: no correction
  // gAMA stores gamma times 100000, and the constant is 100000 / 2.2. A value of 45455 gives an
  // exponent of about 1; 100000 gives about 0.45, which lifts sample 128 to 186.
  const double exponent = 45454.545455 / g;
  FHasGamma = true;
  for (int i = 0; i < 256; ++i) FGamma[i] = uint8_t(std::nearbyint(255.0 * std::pow(i / 255.0, exponent)));
}

// Chooses the pixel format and, for grey and indexed images, builds the palette together with the
// matching pixel words. Gamma and palette alpha are applied here, so ConvertRow only looks words
// up.
void TPngReader::MakePalette(TBitmap& bmp) {
  // Filling all 256 entries first gives indexes beyond a short palette a defined colour.
  FIndexWord.fill(kOpaqueBlack);
  if (FColorType == ctRGB || FColorType == ctRGBA) {
    bmp.PixelFormat = TPixelFormat::pf24bit;
    return;
  }
  // 2-bit images go into the 4-bit format, and 16-bit grey is reduced to 8 bits.
  bmp.PixelFormat = FDepth == 1 ? TPixelFormat::pf1bit : FDepth <= 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
  std::vector<TColor> pal;
  if (FColorType == ctIndexed) {
    if (!FPresent[ctPLTE]) Abort();
    const std::vector<uint8_t>& p = FChunks[ctPLTE];
    if (p.empty() || p.size() % 3 != 0) Abort();
    // Entries that the depth cannot address are dropped: a 4-bit image keeps at most 16.
    const size_t count = std::min(p.size() / 3, size_t(1) << FDepth);
    const std::vector<uint8_t>& alpha = FChunks[ctTRNS];
    for (size_t i = 0; i < count; ++i) {
      uint8_t r = FGamma[p[3 * i]], g = FGamma[p[3 * i + 1]], b = FGamma[p[3 * i + 2]];
      // The alpha list may be shorter than the palette; the remaining entries stay opaque.
      if (i < alpha.size()) {
        r = OverWhite(r, alpha[i]);
        g = OverWhite(g, alpha[i]);
        b = OverWhite(b, alpha[i]);
      }
      pal.push_back(RGBColor(r, g, b));
    }
  } else {
    const int n = FDepth == 16 ? 256 : 1 << FDepth;
    for (int i = 0; i < n; ++i) {
      // Spreads the grey levels evenly over 0..255 before gamma: at depth 4, level 5 becomes 5 *
      // 255 / 15 = 85.
      const uint8_t v = FGamma[uint8_t(std::lround(i * 255.0 / (n - 1)))];
      pal.push_back(RGBColor(v, v, v));
    }
  }
  if (FDepth == 2) {
    // 2-bit samples are kept as 4-bit values (sample x 5): the four entries
    // repeat over 16, entry 4k + j being entry j.
    std::vector<TColor> wide(16, clBlack);
    // Sample 2 is stored as 10, and 10 % 4 is 2 again. With a palette of three colours, entries 3,
    // 7, 11 and 15 stay black.
    for (int k = 0; k < 16; ++k)
      if (size_t(k % 4) < pal.size()) wide[k] = pal[k % 4];
    pal.swap(wide);
  }
  for (size_t i = 0; i < pal.size(); ++i) FIndexWord[i] = ColorToPixel(pal[i]) | 0xFF000000u;
  bmp.Palette = std::move(pal);
}

// Sets the colour key only. Palette alpha was already used by MakePalette, and a chunk too short
// for its colour type is ignored, as is one in an image with an alpha channel.
void TPngReader::ReadTransparency() {
  if (!FPresent[ctTRNS]) return;
  const std::vector<uint8_t>& t = FChunks[ctTRNS];
  if (FColorType == ctGrey && t.size() >= 2) {
    FHasKey = true;
    // The key is stored in 16 bits; only the low bits that a sample can hold are kept, so 0x00F3
    // at depth 4 becomes 3.
    FKey[0] = FDepth == 16 ? GetBE16(t.data()) : uint16_t(GetBE16(t.data()) & ((1 << FDepth) - 1));
  } else if (FColorType == ctRGB && t.size() >= 6) {
    FHasKey = true;
    for (int c = 0; c < 3; ++c) FKey[c] = FDepth == 16 ? GetBE16(t.data() + 2 * c) : uint16_t(t[2 * c + 1]);
  }
}

// Delivers exactly count bytes or aborts. The zlib state and FFed carry over between calls, so
// successive calls return successive rows.
void TPngReader::Inflate(uint8_t* dest, size_t count) {
  z_stream& z = FZ.Z;
  const std::vector<uint8_t>& in = FChunks[ctIDAT];
  z.next_out = dest;
  z.avail_out = static_cast<uInt>(count);
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && FFed < in.size()) {
      // zlib counts input in a uInt, so large data is handed over in parts of at most 2^30 bytes.
      const size_t part = std::min<size_t>(in.size() - FFed, size_t(1) << 30);
      z.next_in = const_cast<Bytef*>(in.data() + FFed);
      z.avail_in = static_cast<uInt>(part);
      FFed += part;
    }
    // Once the input is used up, inflate can make no progress and returns Z_BUF_ERROR, so
    // truncated data aborts below instead of looping forever.
    const int r = inflate(&z, Z_NO_FLUSH);
    if (r == Z_STREAM_END) {
      if (z.avail_out > 0) Abort();  // the image data ends early
      break;
    }
    if (r != Z_OK) Abort();
  }
}

// Restores a row in place. It must run from left to right because the left neighbour has to be
// restored already, and prior must hold the restored row above. Sums wrap modulo 256.
void TPngReader::Unfilter(uint8_t type, uint8_t* row, const uint8_t* prior, size_t count) const {
  const size_t bpp = FFilterBytes;
  switch (type) {
    case 0: break;
    case 1:
      // The first pixel has no left neighbour and stays as it is.
      for (size_t i = bpp; i < count; ++i) row[i] = uint8_t(row[i] + row[i - bpp]);
      break;
    case 2:
      for (size_t i = 0; i < count; ++i) row[i] = uint8_t(row[i] + prior[i]);
      break;
    case 3:
      for (size_t i = 0; i < count; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        // The sum is taken in int, so 200 and 100 average to 150 instead of wrapping first.
        row[i] = uint8_t(row[i] + ((left + prior[i]) >> 1));
      }
      break;
    case 4:
      for (size_t i = 0; i < count; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int upperLeft = i >= bpp ? prior[i - bpp] : 0;
        row[i] = uint8_t(row[i] + Paeth(left, prior[i], upperLeft));
      }
      break;
    default: Abort();
  }
}

// Converts one unfiltered row of count pixels into opaque words. For interlaced images the row
// belongs to a pass, so count is the pass width and out is not yet a bitmap line.
void TPngReader::ConvertRow(const uint8_t* row, int32_t count, uint32_t* out) const {
  switch (FColorType) {
    case ctGrey:
    case ctIndexed: {
      const bool grey = FColorType == ctGrey;
      // The table index that shows white: 1, 15, 15, 255 and 255 for depths 1, 2, 4, 8 and 16.
      // Gamma leaves 255 at 255, so this holds for any gamma.
      const uint32_t whiteIndex = FDepth == 2 ? 15 : FDepth == 16 ? 255 : (1u << FDepth) - 1;
      for (int32_t i = 0; i < count; ++i) {
        uint32_t sample;
        if (FDepth == 16) {
          sample = GetBE16(row + 2 * i);
        } else if (FDepth == 8) {
          sample = row[i];
        } else {
          const uint32_t bit = uint32_t(i) * FDepth;
          // Samples are packed from the high bits down. At depth 2, pixel 5 starts at bit 10,
          // which is byte 1 with a shift of 8 - 2 - 2 = 4.
          sample = row[bit >> 3] >> (8 - FDepth - (bit & 7)) & ((1u << FDepth) - 1);
        }
        uint32_t index = FDepth == 16 ? sample >> 8 : FDepth == 2 ? sample * 5 : sample;
        // Compares the whole sample, not the index: with a 16-bit key of 0x1234, sample 0x1235
        // keeps its colour although both reduce to index 0x12.
        if (grey && FHasKey && sample == FKey[0]) index = whiteIndex;
        out[i] = FIndexWord[index];  // indexes past the palette show black
      }
      break;
    }
    case ctGreyAlpha: {
      const int step = FDepth / 8;  // bytes per sample
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t grey = row[2 * step * i], alpha = row[2 * step * i + step];
        // The blended grey is itself a palette index, so gamma comes in through the table after
        // the blend. Grey 100 with alpha 128 gives index 177.
        out[i] = FIndexWord[OverWhite(grey, alpha)];
      }
      break;
    }
    case ctRGB: {
      const int step = FDepth / 8;
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = row + 3 * step * i;
        if (FHasKey) {
          const uint16_t r = step == 2 ? GetBE16(p) : p[0], g = step == 2 ? GetBE16(p + 2) : p[1],
                         b = step == 2 ? GetBE16(p + 4) : p[2];
          if (r == FKey[0] && g == FKey[1] && b == FKey[2]) {
            out[i] = kOpaqueWhite;
            continue;
          }
        }
        // Samples are big-endian, so the first byte of each is the high one; 16-bit images lose
        // their low bytes here, after the key test.
        out[i] = Word(FGamma[p[0]], FGamma[p[step]], FGamma[p[2 * step]]);
      }
      break;
    }
    case ctRGBA: {
      const int step = FDepth / 8;
      for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = row + 4 * step * i;
        const uint8_t a = p[3 * step];
        out[i] = Word(OverWhite(FGamma[p[0]], a), OverWhite(FGamma[p[step]], a), OverWhite(FGamma[p[2 * step]], a));
      }
      break;
    }
  }
}

// Bytes of filtered image data the header asks for.
int64_t TPngReader::DataSize() const {
  // The extra byte per row is the filter type that precedes the pixels.
  if (FInterlace == 0) return int64_t(FHeight) * int64_t(RowBytes(FWidth) + 1);
  int64_t total = 0;
  for (int pass = 0; pass < 7; ++pass) {
    const int32_t x0 = kPassStartColumn[pass], dx = kPassColumnStep[pass];
    const int32_t y0 = kPassStartRow[pass], dy = kPassRowStep[pass];
    if (FWidth <= x0 || FHeight <= y0) continue;
    // Both divisions round up. An image 5 pixels wide has (5 - 2 + 3) / 4 = 1 pixel per row in the
    // pass that starts at column 2 with step 4. Decode must use the same pass sizes.
    total += int64_t((FHeight - y0 + dy - 1) / dy) * int64_t(RowBytes((FWidth - x0 + dx - 1) / dx) + 1);
  }
  return total;
}

void TPngReader::Decode(TBitmap& bmp) {
  // Deflate packs at most 1032 bytes into one: data that cannot hold the
  // image fails before the picture is made.
  if (DataSize() > int64_t(FChunks[ctIDAT].size()) * 1032 + 64) Abort();
  bmp.SetSize(FWidth, FHeight);
  if (FInterlace == 0) {
    const size_t rowBytes = RowBytes(FWidth);
    // Byte 0 of each buffer is the filter type. The row above the first one counts as zeros.
    std::vector<uint8_t> current(rowBytes + 1), prior(rowBytes + 1, 0);
    for (int32_t y = 0; y < FHeight; ++y) {
      Inflate(current.data(), rowBytes + 1);
      Unfilter(current[0], current.data() + 1, prior.data() + 1, rowBytes);
      ConvertRow(current.data() + 1, FWidth, bmp.ScanLine(y));
      // The restored row becomes the reference for the next one, and the older buffer is reused.
      current.swap(prior);
    }
    return;
  }
  std::vector<uint32_t> words;
  for (int pass = 0; pass < 7; ++pass) {
    const int32_t x0 = kPassStartColumn[pass], dx = kPassColumnStep[pass];
    const int32_t y0 = kPassStartRow[pass], dy = kPassRowStep[pass];
    if (FWidth <= x0 || FHeight <= y0) continue;  // an empty pass has no data
    const int32_t passWidth = (FWidth - x0 + dx - 1) / dx;
    const size_t rowBytes = RowBytes(passWidth);
    // Each pass is filtered as an image of its own, so its reference row starts from zeros again.
    std::vector<uint8_t> current(rowBytes + 1), prior(rowBytes + 1, 0);
    words.resize(passWidth);
    for (int32_t y = y0; y < FHeight; y += dy) {
      Inflate(current.data(), rowBytes + 1);
      Unfilter(current[0], current.data() + 1, prior.data() + 1, rowBytes);
      ConvertRow(current.data() + 1, passWidth, words.data());
      uint32_t* line = bmp.ScanLine(y);
      // Neighbours in a pass lie dx columns apart in the picture, which is why the row is
      // converted into words first.
      for (int32_t i = 0; i < passWidth; ++i) line[x0 + i * dx] = words[i];
      current.swap(prior);
    }
  }
}

// --------------------------------------------------------------- writing

class TChunkWriter {
 public:
  explicit TChunkWriter(TStream& s) : FStream(s) {}
  // Writes length, type, data and CRC. The CRC covers type and data but not the length.
  void Write(const char* type, const uint8_t* data, size_t size) {
    uint8_t head[8];
    PutBE32(head, static_cast<uint32_t>(size));
    std::memcpy(head + 4, type, 4);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
    // crc32_z returns its initial value for a null buffer, which would discard the CRC of the type
    // in an empty chunk such as IEND.
    if (size) crc = crc32_z(crc, data, size);
    uint8_t tail[4];
    PutBE32(tail, static_cast<uint32_t>(crc));
    FStream.WriteBuffer(head, 8);
    if (size) FStream.WriteBuffer(data, size);
    FStream.WriteBuffer(tail, 4);
  }

 private:
  TStream& FStream;
};

// Counts the positions whose byte equals each of the four bytes before it.
int32_t RunScore(const uint8_t* row, size_t count) {
  int32_t score = 0;
  // A run of n equal bytes scores n - 4, so 10 equal bytes add 6; rows of fewer than five bytes
  // score 0.
  for (size_t j = 4; j < count; ++j)
    if (row[j] == row[j - 1] && row[j] == row[j - 2] && row[j] == row[j - 3] && row[j] == row[j - 4]) ++score;
  return score;
}

class TZDeflate {
 public:
  explicit TZDeflate(int level) {
    if (deflateInit(&Z, level) != Z_OK) throw EOutOfResources("Cannot start the PNG compressor");
  }
  ~TZDeflate() { deflateEnd(&Z); }
  // Compresses a piece and appends the result to Out. The input is fully consumed on return, so
  // the caller may reuse its buffer at once. The last call must pass finish.
  void Add(const uint8_t* data, size_t size, bool finish) {
    Z.next_in = const_cast<Bytef*>(data);
    Z.avail_in = static_cast<uInt>(size);
    uint8_t buffer[16384];
    for (;;) {
      Z.next_out = buffer;
      Z.avail_out = sizeof buffer;
      const int r = deflate(&Z, finish ? Z_FINISH : Z_NO_FLUSH);
      if (r == Z_STREAM_ERROR) throw EInvalidGraphic("PNG compression failed");
      Out.insert(Out.end(), buffer, buffer + (sizeof buffer - Z.avail_out));
      // A full output buffer may mean that more is pending, so the loop runs again. If nothing was
      // left, deflate returns Z_BUF_ERROR, which is harmless; that is why only Z_STREAM_ERROR is
      // treated as a failure.
      if (finish ? r == Z_STREAM_END : (Z.avail_in == 0 && Z.avail_out != 0)) break;
    }
  }
  z_stream Z{};
  std::vector<uint8_t> Out;
};

}  // namespace

// Reports short data and exhausted memory or resources through Abort, like damaged data, so
// callers meet one kind of failure. The picture keeps its former content in that case.
void TPNGImage::LoadFromStream(TStream& stream) {
  TPngReader reader(stream);
  try {
    reader.Read(*this);
  } catch (const EAbort&) {
    throw;
  } catch (const EStreamError&) {
    Abort();  // short or unreadable data
  } catch (const std::bad_alloc&) {
    Abort();  // out of memory fails like damaged data
  } catch (const EOutOfResources&) {
    Abort();
  }
}

namespace {

// Filters a row of count bytes by the PNG filter type (0 None, 1 Sub,
// 3 Average, 4 Paeth) against the row above; the bytes left of the first
// pixel count as zero.  One loop per type: the row of a page picture is
// some 2,500 bytes, and a test of the type for each of them cost more
// than the filtering.
void FilterRow(uint8_t type, const uint8_t* __restrict raw, const uint8_t* __restrict prior, size_t count, size_t bpp,
               uint8_t* __restrict out) {
  // The first pixel is handled apart so that the main loops need no test for a left neighbour; the
  // minimum covers rows shorter than a pixel.
  const size_t head = std::min(bpp, count);
  switch (type) {
    case 1:
      std::memcpy(out, raw, head);
      // Predicts from raw neighbours, not filtered ones, because the reader has already restored
      // those when it gets here. Output therefore needs its own buffer.
      for (size_t i = head; i < count; ++i) out[i] = uint8_t(raw[i] - raw[i - bpp]);
      break;
    case 3:
      for (size_t i = 0; i < head; ++i) out[i] = uint8_t(raw[i] - (prior[i] >> 1));
      for (size_t i = head; i < count; ++i) out[i] = uint8_t(raw[i] - ((raw[i - bpp] + prior[i]) >> 1));
      break;
    case 4:
      // With left and upper-left at zero the predictor yields the byte above.
      for (size_t i = 0; i < head; ++i) out[i] = uint8_t(raw[i] - Paeth(0, prior[i], 0));
      for (size_t i = head; i < count; ++i) out[i] = uint8_t(raw[i] - Paeth(raw[i - bpp], prior[i], prior[i - bpp]));
      break;
    default: std::memcpy(out, raw, count); break;
  }
}

// Filters the rows of w x h pixels that the row source gives (bytes per
// pixel bpp, rowBytes a row), compresses them and writes the PNG stream.
// The smallest effort tries four filters on every row and keeps the one
// with the longest runs, at zlib's default level; the fastest filters every
// row by its left neighbour (Sub) and compresses at level 1.
template <class TRowSource>
void WritePng(TStream& stream, int32_t w, int32_t h, uint8_t depth, const std::vector<TColor>* palette, size_t rowBytes,
              size_t bpp, TPngEffort effort, TRowSource&& rowOf) {
  std::vector<uint8_t> raw(rowBytes), prior(rowBytes, 0);
  std::array<std::vector<uint8_t>, 4> filtered;
  constexpr uint8_t kFilterTypes[4] = {0, 1, 3, 4};
  const bool fastest = effort == TPngEffort::Fastest;
  // Sub alone when fastest (the second of the four).
  const int firstFilter = fastest ? 1 : 0, lastFilter = fastest ? 1 : 3;
  for (int f = firstFilter; f <= lastFilter; ++f) filtered[f].resize(rowBytes + 1);
  TZDeflate z(fastest ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION);
  for (int32_t y = 0; y < h; ++y) {
    rowOf(y, raw.data());
    int best = firstFilter;
    int32_t bestScore = -1;
    for (int f = firstFilter; f <= lastFilter; ++f) {
      uint8_t* out = filtered[f].data();
      out[0] = kFilterTypes[f];
      FilterRow(kFilterTypes[f], raw.data(), prior.data(), rowBytes, bpp, out + 1);
      if (fastest) break;
      const int32_t score = RunScore(out + 1, rowBytes);
      // Ties keep the earlier filter, starting with None, and the initial -1 lets the first
      // candidate win even with score 0.
      if (score > bestScore) {
        bestScore = score;
        best = f;
      }
    }
    z.Add(filtered[best].data(), rowBytes + 1, false);
    // Keeps the unfiltered row as the next reference. The buffer handed to rowOf afterwards holds
    // an older row, so the callback must set every byte.
    raw.swap(prior);
  }
  // Flushes what zlib still holds. Nothing has gone to the stream yet, so a failure up to here
  // leaves it untouched.
  z.Add(nullptr, 0, true);

  TChunkWriter chunks(stream);
  stream.WriteBuffer(kSignature, 8);
  uint8_t ihdr[13];
  PutBE32(ihdr, uint32_t(w));
  PutBE32(ihdr + 4, uint32_t(h));
  ihdr[8] = depth;
  ihdr[9] = palette ? ctIndexed : ctRGB;
  ihdr[10] = ihdr[11] = ihdr[12] = 0;
  chunks.Write("IHDR", ihdr, 13);
  if (palette) {
    std::vector<uint8_t> plte;
    for (TColor c : *palette) {
      plte.push_back(GetRValue(c));
      plte.push_back(GetGValue(c));
      plte.push_back(GetBValue(c));
    }
    chunks.Write("PLTE", plte.data(), plte.size());
  }
  // Very large data is split over several IDAT chunks, as PNG allows.
  constexpr size_t kMaxChunk = size_t(1) << 30;
  size_t done = 0;
  do {
    const size_t part = std::min(kMaxChunk, z.Out.size() - done);
    chunks.Write("IDAT", z.Out.data() + done, part);
    done += part;
  } while (done < z.Out.size());
  chunks.Write("IEND", nullptr, 0);
}

// A row of 32-bit pixels as RGB bytes.
void PutRGBRow(const uint32_t* line, int32_t w, uint8_t* raw) {
  for (int32_t x = 0; x < w; ++x) {
    const uint32_t pixel = line[x];  // read once: the byte stores may alias it
    raw[3 * x] = uint8_t(pixel >> 16);
    raw[3 * x + 1] = uint8_t(pixel >> 8);
    raw[3 * x + 2] = uint8_t(pixel);
  }
}

}  // namespace

// Writes 8-bit RGB unless the bitmap has a palette format and a palette that is not empty; then it
// writes palette indexes at the bitmap's depth.
void TPNGImage::SaveToStream(TStream& stream) const {
  if (Empty()) throw EInvalidGraphic("An empty picture cannot be saved as PNG");
  const int32_t w = Width(), h = Height();
  const bool indexed = IsPaletteFormat() && !Palette.empty();
  if (!indexed) {
    WritePng(stream, w, h, 8, nullptr, size_t(w) * 3, 3, TPngEffort::Smallest,
             [&](int32_t y, uint8_t* raw) { PutRGBRow(ScanLine(y), w, raw); });
    return;
  }
  const uint8_t depth = PixelFormat == TPixelFormat::pf1bit ? 1 : PixelFormat == TPixelFormat::pf4bit ? 4 : 8;
  std::vector<uint8_t> indexes;
  std::vector<TColor> palette;
  palette.assign(Palette.begin(), Palette.begin() + std::min(Palette.size(), size_t(1) << depth));
  TPaletteIndexer indexer(palette);
  indexes.resize(size_t(w) * size_t(h));
  uint8_t highest = 0;
  // The whole picture is indexed before writing because the palette can be trimmed only when the
  // highest index is known.
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* line = ScanLine(y);
    for (int32_t x = 0; x < w; ++x) {
      const uint8_t i = indexer.IndexOfPixel(line[x]);
      indexes[size_t(y) * w + x] = i;
      highest = std::max(highest, i);
    }
  }
  // An 8-bit bitmap writes the entries up to the highest index it uses.
  if (depth == 8) palette.resize(size_t(highest) + 1);
  const size_t rowBytes = (size_t(w) * depth + 7) / 8;
  WritePng(stream, w, h, depth, &palette, rowBytes, 1, TPngEffort::Smallest, [&](int32_t y, uint8_t* raw) {
    // The indexes are ORed in below and the buffer still holds an older row, so it must be cleared
    // first.
    std::fill(raw, raw + rowBytes, 0);
    const uint8_t* idx = indexes.data() + size_t(y) * w;
    for (int32_t x = 0; x < w; ++x) {
      const size_t bit = size_t(x) * depth;
      // Packs from the high bits down, as ConvertRow unpacks: at depth 4, pixel 1 gets shift 0 and
      // fills the low half of byte 0.
      raw[bit >> 3] |= uint8_t(idx[x] << (8 - depth - (bit & 7)));
    }
  });
}

// Saves part of a bitmap as 8-bit RGB, even if the bitmap has a palette. The area is clipped
// first, with right and bottom exclusive: columns -5 to 20 of a bitmap 10 wide become 0 to 10. An
// area wholly outside throws.
void SavePngArea(const TBitmap& bitmap, const TRect& area, TStream& stream, TPngEffort effort) {
  const TRect r{std::max(area.Left, 0), std::max(area.Top, 0), std::min(area.Right, bitmap.Width()),
                std::min(area.Bottom, bitmap.Height())};
  if (r.Right <= r.Left || r.Bottom <= r.Top) throw EInvalidGraphic("An empty picture cannot be saved as PNG");
  const int32_t w = r.Right - r.Left, h = r.Bottom - r.Top;
  WritePng(stream, w, h, 8, nullptr, size_t(w) * 3, 3, effort,
           [&](int32_t y, uint8_t* raw) { PutRGBRow(bitmap.ScanLine(r.Top + y) + r.Left, w, raw); });
}

std::unique_ptr<TPNGImage> CreatePngImage() { return std::make_unique<TPNGImage>(); }
