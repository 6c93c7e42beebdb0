/*
 * Reads and writes GIF pictures, holding each frame as compressed LZW data, as a decoded bitmap,
 * or as both. Loading keeps the data compressed and decodes a frame when its bitmap is first asked
 * for, except the first frame, which is decoded at once so that a failure there fails the load. A
 * frame given as a bitmap has empty data, which is the mark that saving must encode it. Copied
 * frames share their item, so an item in use is replaced, not edited. Encoding may fill the global
 * colour table and so must finish before the header is written.
 */
#include "document/layout/pictures/GIF.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "document/layout/pictures/ColorQuantizer.h"
#include "document/layout/pictures/RasterBase.h"
#include "platform/base/SysUtils.h"

namespace {

// Colour of the palette entries that a frame's colour table does not cover.
constexpr uint32_t kGrey128 = 0xFF808080u;
// GIF codes have at most 12 bits, so the tables never need more than 4096 entries.
constexpr int32_t kMaxLzwCodes = 4096;

uint16_t GetLE16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
// Low byte first: 300 (0x012C) goes out as 2C 01. Higher bits are dropped, so callers check or
// clamp the range beforehand.
void PutLE16(std::vector<uint8_t>& out, int32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// Smallest b >= 1 with 2^b >= count.
uint8_t BitsFor(int32_t count) {
  // Stops at 8, the largest table size a GIF can state. A count of 6 gives 3, and counts of 0 to 2
  // give 1.
  uint8_t b = 1;
  while (b < 8 && (1 << b) < count) ++b;
  return b;
}

// Rows of a frame in the order its data holds them.
std::vector<int32_t> RowOrder(int32_t height, bool interlaced) {
  std::vector<int32_t> rows;
  rows.reserve(size_t(height));
  if (!interlaced) {
    for (int32_t y = 0; y < height; ++y) rows.push_back(y);
    return rows;
  }
  // Four passes, each filling gaps left by the ones before. A height of 10 gives 0, 8, then 4,
  // then 2, 6, then 1, 3, 5, 7, 9. In a low frame a pass may add no row, which is why the loop
  // tests y before the first push.
  static const int32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t y = start[pass]; y < height; y += step[pass]) rows.push_back(y);
  return rows;
}

// ---------------------------------------------------------------- LZW decoding

// Reads codes least-significant bit first from the sub-blocks of a frame.
class TCodeReader {
 public:
  // Joins the sub-blocks into one run of bytes, because a code may straddle two of them. Reading
  // starts at 1 since byte 0 is the minimum code size. A block that claims more bytes than are
  // left is cut to what is there.
  explicit TCodeReader(const std::vector<uint8_t>& data) {
    size_t i = 1;
    while (i < data.size()) {
      const size_t len = data[i++];
      if (len == 0) break;
      const size_t take = std::min(len, data.size() - i);
      FBytes.insert(FBytes.end(), data.begin() + i, data.begin() + i + take);
      i += take;
    }
  }
  // The next code, or -1 when the data is used up.
  int32_t Next(int width) {
    // New bytes go in above the bits still waiting. With widths up to 12 at most 11 bits wait when
    // a byte is added, so FBits cannot overflow. Leftover bits too few for a whole code are
    // dropped at the end.
    while (FCount < width) {
      if (FPos >= FBytes.size()) return -1;
      FBits |= uint32_t(FBytes[FPos++]) << FCount;
      FCount += 8;
    }
    const int32_t code = int32_t(FBits & ((1u << width) - 1));
    FBits >>= width;
    FCount -= width;
    return code;
  }

 private:
  std::vector<uint8_t> FBytes;
  size_t FPos = 0;
  uint32_t FBits = 0;
  int FCount = 0;
};

// Paints pixels into a bitmap that already has its size and background. Whatever ends the decoding
// early, the rows not reached keep that background, so damaged data gives a partial picture and no
// error. The height must be at least 1, because the first row is looked up before any code is
// read.
void DecodeLzw(const std::vector<uint8_t>& data, int32_t width, int32_t height, bool interlaced, uint32_t mask,
               const std::vector<uint32_t>& words, TBitmap& out) {
  if (data.empty()) return;
  const int raw = data[0];
  const bool badSize = raw < 2 || raw > 9;
  // Clamping keeps the shifts and the root entries inside the tables even for a wild size byte; 9
  // gives 512 roots. With a bad size the loop below still accepts clear codes but stops at the
  // first code that stands for pixels.
  const int m = std::clamp(raw, 2, 9);
  // The two codes after the roots are reserved, so strings are numbered from clear + 2. With m = 2
  // the roots are 0 to 3, clear is 4, end is 5 and the first string is 6.
  const int32_t clear = 1 << m, end = clear + 1;
  int codeWidth = m + 1;
  int32_t limit = 1 << codeWidth, next = clear + 2;
  // Tables: every root code stands for itself.
  std::vector<uint16_t> prefix(kMaxLzwCodes, 0), suffix(kMaxLzwCodes, 0);
  for (int32_t i = 0; i < clear; ++i) suffix[i] = uint16_t(i);
  std::vector<uint16_t> stack;
  stack.reserve(kMaxLzwCodes + 1);

  const std::vector<int32_t> rows = RowOrder(height, interlaced);
  size_t row = 0;
  int32_t x = 0;
  uint32_t* line = out.ScanLine(rows[0]);
  TCodeReader reader(data);
  // -1 means that no string has come since the last clear code, so there is nothing yet to extend.
  int32_t prev = -1;
  uint16_t first = 0;
  for (;;) {
    const int32_t code = reader.Next(codeWidth);
    if (code < 0 || code == end) return;
    if (code == clear) {
      codeWidth = m + 1;
      limit = 1 << codeWidth;
      next = clear + 2;
      // The old table entries need no wiping: next has gone back, and a code is accepted only if
      // it lies below next or names the entry about to be made.
      prev = -1;
      continue;
    }
    if (badSize) return;
    // A code outside the table, or one that refers to the entry being made
    // with no string before it, ends the frame.
    if (code > next || (code == next && prev < 0)) return;
    stack.clear();
    int32_t c = code;
    // The code names the entry this very step will add: the previous string plus its own first
    // pixel. With m = 2 the pixels 1 1 1 arrive as 4, 1, 6, 5. At 6, next is 6 and prev is 1, so
    // the stack gets first (1) and then root 1, and two more pixels come out.
    if (code == next) {
      stack.push_back(first);
      c = prev;
    }
    int steps = 0;
    // Following the prefixes yields the string from its last pixel to its first, so it is stacked
    // and then popped in picture order. Each prefix is a smaller code than its entry, so the walk
    // ends at a root.
    while (c >= clear) {
      if (++steps > kMaxLzwCodes) return;
      stack.push_back(suffix[c]);
      c = prefix[c];
    }
    stack.push_back(uint16_t(c));
    first = uint16_t(c);
    while (!stack.empty()) {
      // The mask keeps the index inside the palette when the code size allows larger roots than
      // the frame has colours.
      line[x] = words[stack.back() & mask];
      stack.pop_back();
      if (++x == width) {
        x = 0;
        // Pixels beyond the last row are ignored.
        if (++row == rows.size()) return;
        line = out.ScanLine(rows[row]);
      }
    }
    // The first code after a clear adds nothing, having no string before it. Once all 4096 entries
    // are in use the table stays as it is until the next clear code.
    if (prev >= 0 && next < kMaxLzwCodes) {
      prefix[next] = uint16_t(prev);
      suffix[next] = first;
      // Codes widen as soon as the next free number no longer fits: with 3-bit codes, adding entry
      // 7 makes next 8 and the following code is read with 4 bits. At 12 bits the width stays put.
      if (++next >= limit && codeWidth < 12) {
        ++codeWidth;
        limit <<= 1;
      }
    }
    prev = code;
  }
}

// Builds the palette, fills the bitmap with entry 0 and lets DecodeLzw paint over it. A frame with
// no area keeps its format and palette but gets no pixels.
void DecodeFrame(const TGIFItem& item, bool interlaced, TBitmap& out) {
  const int bits = item.Bits;
  if (bits < 1 || bits > 8) Abort();
  // Bitmaps come in 1, 4 and 8 bits only, so the depth is rounded up: a 3-bit frame gets 4 bits
  // and 16 palette entries, of which its indexes can reach the first 8.
  const int bpp = bits == 1 ? 1 : bits <= 4 ? 4 : 8;
  const int32_t w = item.Width, h = item.Height;
  out = TBitmap();
  out.PixelFormat = bpp == 1 ? TPixelFormat::pf1bit : bpp == 4 ? TPixelFormat::pf4bit : TPixelFormat::pf8bit;
  std::vector<uint32_t> words(size_t(1) << bpp, kGrey128);
  for (size_t i = 0; i < words.size(); ++i) {
    if (int32_t(i) < item.Count)
      words[i] = 0xFF000000u | uint32_t(item.Table[3 * i]) << 16 | uint32_t(item.Table[3 * i + 1]) << 8 |
                 item.Table[3 * i + 2];
    out.Palette.push_back(PixelToColor(words[i]));
  }
  if (w <= 0 || h <= 0) return;
  // Multiplied in 64 bits, since 65535 x 65535 does not fit in 32. The test comes before SetSize
  // so that no oversized bitmap is allocated.
  if (int64_t(w) * int64_t(h) > MaxPicturePixels) Abort();
  out.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y) std::fill_n(out.ScanLine(y), w, words[0]);
  DecodeLzw(item.Data, w, h, interlaced, (1u << bits) - 1, words, out);
}

// ---------------------------------------------------------------- LZW encoding

class TCodeWriter {
 public:
  // Packs codes least-significant bit first, the reverse of TCodeReader::Next. Fewer than 8 bits
  // are left waiting after each call, so a 12-bit code always fits.
  void Put(int32_t code, int width) {
    FBits |= uint32_t(code) << FCount;
    FCount += width;
    while (FCount >= 8) {
      Byte(uint8_t(FBits));
      FBits >>= 8;
      FCount -= 8;
    }
  }
  // Call once, after the last code. Adds the final partial byte with zero bits on top, then lays
  // out the size byte, blocks of up to 255 bytes and the zero terminator, which is the form
  // TGIFItem::Data has and SaveToStream writes unchanged.
  std::vector<uint8_t> Finish(uint8_t minCodeSize) {
    if (FCount > 0) Byte(uint8_t(FBits));
    std::vector<uint8_t> out;
    out.reserve(FBytes.size() + FBytes.size() / 255 + 3);
    out.push_back(minCodeSize);
    for (size_t i = 0; i < FBytes.size(); i += 255) {
      const size_t len = std::min<size_t>(255, FBytes.size() - i);
      out.push_back(uint8_t(len));
      out.insert(out.end(), FBytes.begin() + i, FBytes.begin() + i + len);
    }
    out.push_back(0);
    return out;
  }

 private:
  void Byte(uint8_t b) { FBytes.push_back(b); }
  std::vector<uint8_t> FBytes;
  uint32_t FBits = 0;
  int FCount = 0;
};

// Grows the current string while the table knows it. When it does not, the string's code is
// written, the longer string gets the next number, and a new string starts at the pixel just read.
// An empty picture yields just the clear and end codes.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t>& pixels, int bpp) {
  // The table is emptied before it holds 4096 strings, so it stays less than a quarter full and
  // the probing below always meets a free slot.
  constexpr int32_t kSlots = 17777;
  // GIF does not allow a minimum code size of 1, so two-colour pictures use 2.
  const int m = bpp == 1 ? 2 : bpp;
  const int32_t clear = 1 << m, end = clear + 1;
  int codeWidth = m + 1;
  int32_t limit = 1 << codeWidth, next = clear + 2;
  struct TSlot {
    int32_t Code = -1;
    int32_t Prefix = 0;
    uint8_t Pixel = 0;
  };
  std::vector<TSlot> table(kSlots);
  TCodeWriter out;
  out.Put(clear, codeWidth);
  int32_t current = -1;
  int64_t hash = 0;
  int32_t length = 0;
  for (const uint8_t p : pixels) {
    if (current < 0) {
      current = p;
      hash = p * 301 + 903;
      length = 1;
      continue;
    }
    // The hash depends only on the pixels of the string, so equal strings start probing at the
    // same slot. Pixel 2 starts with 2 * 301 + 903 = 1505; a 3 after it gives (3 + 1 + 5) * 1505 =
    // 13545.
    const int64_t h = ((p + length + 5) * hash) % kSlots;
    int64_t slot = h;
    while (table[slot].Code >= 0 && !(table[slot].Prefix == current && table[slot].Pixel == p))
      slot = (slot + 1) % kSlots;
    if (table[slot].Code >= 0) {
      current = table[slot].Code;
      // Keeps h and not the slot where probing ended, because the slot depends on which other
      // strings are in the table.
      hash = h;
      ++length;
      continue;
    }
    out.Put(current, codeWidth);
    const int32_t code = next++;
    table[slot] = {code, current, p};
    current = p;
    hash = p * 301 + 903;
    length = 1;
    // A decoder adds each entry one code later than this loop, so the width grows when code equals
    // limit, not one earlier. With 3-bit codes, creating 8 here coincides with the decoder having
    // just added 7, and both go on with 4 bits.
    if (code >= limit) {
      ++codeWidth;
      limit <<= 1;
    } else if (code > 4093) {
      // The table is about to outgrow 12 bits. Pixel p has been read but belongs to no written
      // code yet, so it goes out by itself before the clear; dropping it would shift all later
      // pixels.
      out.Put(p, codeWidth);
      out.Put(clear, codeWidth);
      codeWidth = m + 1;
      limit = 1 << codeWidth;
      next = clear + 2;
      std::fill(table.begin(), table.end(), TSlot());
      current = -1;
    }
  }
  if (current >= 0) out.Put(current, codeWidth);
  out.Put(end, codeWidth);
  return out.Finish(uint8_t(m));
}

}  // namespace

// ---------------------------------------------------------------- reading

namespace {
// The data ended inside a block.
struct EGifEnd {};
}  // namespace

// Parses a whole file held in memory into the frames of an image. Running out of bytes inside a
// fixed-size part throws EGifEnd, which LoadFromStream catches; frames already added stay, and the
// one being read is lost.
class TGIFReader {
 public:
  TGIFReader(TGIFImage& image, std::vector<uint8_t> bytes) : FImage(image), FBytes(std::move(bytes)) {}
  void Read();

 private:
  uint8_t Byte() {
    if (FPos >= FBytes.size()) throw EGifEnd();
    return FBytes[FPos++];
  }
  const uint8_t* Take(size_t n) {
    // FPos never exceeds the size, so the subtraction cannot wrap. The pointer returned stays
    // valid because FBytes is not changed while reading.
    if (FBytes.size() - FPos < n) throw EGifEnd();
    const uint8_t* p = FBytes.data() + FPos;
    FPos += n;
    return p;
  }
  void SkipSubBlocks() {
    while (FPos < FBytes.size()) {
      const size_t len = FBytes[FPos++];
      if (len == 0) return;
      FPos += std::min(len, FBytes.size() - FPos);
    }
  }
  // False when the frame would take the pictures past the pixel budget:
  // the reading ends.
  bool ReadFrame(std::vector<TGIFExtension> extensions);

  TGIFImage& FImage;
  std::vector<uint8_t> FBytes;
  size_t FPos = 0;
  int64_t FPixels = 0;  // of the frames read
};

void TGIFReader::Read() {
  const uint8_t* header = Take(6);
  // Only the first three letters count; the version is not looked at. Other data leaves the image
  // without frames.
  if (std::memcmp(header, "GIF", 3) != 0) return;
  const uint8_t* screen = Take(7);
  FImage.LogicalWidth = GetLE16(screen);
  FImage.LogicalHeight = GetLE16(screen + 2);
  TGIFData& data = *FImage.FData;
  // The low three bits hold the table size less one: 7 means 8 bits, 256 colours and 768 bytes.
  data.Bits = uint8_t((screen[4] & 7) + 1);
  if (screen[4] & 0x80) {
    data.Count = 1 << data.Bits;
    std::memcpy(data.Table.data(), Take(size_t(data.Count) * 3), size_t(data.Count) * 3);
  }
  uint8_t b = Byte();
  while (b != 0 && b != ';') {
    // Extensions belong to the frame that follows them. Those with no frame after them are
    // dropped.
    std::vector<TGIFExtension> extensions;
    while (b == '!') {
      TGIFExtension ext;
      const uint8_t label = Byte();
      const uint8_t* fixed = nullptr;
      switch (label) {
        case 0xF9:
          ext.Kind = TGIFExtension::ekGraphicControl;
          // The fixed parts include their leading length byte: 4 data bytes and a terminator here,
          // 12 data bytes for plain text, 11 for an application block. For the last two,
          // sub-blocks that follow are passed over and not kept.
          fixed = Take(6);
          ext.Bytes.assign(fixed, fixed + 6);
          break;
        case 0x01:
          ext.Kind = TGIFExtension::ekPlainText;
          fixed = Take(13);
          ext.Bytes.assign(fixed, fixed + 13);
          SkipSubBlocks();
          break;
        case 0xFF:
          ext.Kind = TGIFExtension::ekApplication;
          fixed = Take(12);
          ext.Bytes.assign(fixed, fixed + 12);
          SkipSubBlocks();
          break;
        case 0xFE:
          ext.Kind = TGIFExtension::ekComment;
          SkipSubBlocks();
          break;
        default: return;  // unknown extension: the reading ends
      }
      extensions.push_back(std::move(ext));
      b = Byte();
    }
    if (b != ',' || FImage.FrameCount() >= MaxGifFrames) return;
    if (!ReadFrame(std::move(extensions))) return;
    // Stray zero bytes between blocks are skipped.
    b = 0;
    while (b == 0 && FPos < FBytes.size()) b = FBytes[FPos++];
    if (b == 0) return;  // the end of the data counts as ";"
    if (b != '!' && b != ',' && b != ';') return;
  }
}

// Reads one image block. The frame joins the image in the last step, so an exception on the way
// leaves no half-read frame behind.
bool TGIFReader::ReadFrame(std::vector<TGIFExtension> extensions) {
  auto frame = std::make_unique<TGIFFrame>(&FImage);
  frame->FExtensions = std::move(extensions);
  const TGIFData& global = *FImage.FData;
  TGIFItem& item = *frame->FItem;
  if (global.Count > 0) item.Bits = global.Bits;
  const uint8_t* d = Take(9);
  frame->Left = GetLE16(d);
  frame->Top = GetLE16(d + 2);
  item.Width = GetLE16(d + 4);
  item.Height = GetLE16(d + 6);
  item.Packed = d[8];
  frame->Interlaced = (item.Packed & 0x40) != 0;
  if (item.Packed & 0x80) {
    frame->LocalTable = true;
    item.Bits = uint8_t((item.Packed & 7) + 1);
    item.Count = 1 << item.Bits;
    std::memcpy(item.Table.data(), Take(size_t(item.Count) * 3), size_t(item.Count) * 3);
  } else {
    frame->LocalTable = false;
    item.Count = global.Count;
    // Each frame gets its own copy of the global table, so whitening a transparent colour below
    // does not touch the other frames.
    item.Table = global.Table;
  }
  // The LZW data: the minimum code size and the sub-blocks up to the
  // terminator, kept as they are (a missing terminator is added).
  const size_t start = FPos;
  // The size byte must exist, or the frame is given up; the sub-blocks after it may be cut short.
  Byte();
  bool terminated = false;
  while (FPos < FBytes.size()) {
    const size_t len = FBytes[FPos++];
    if (len == 0) {
      terminated = true;
      break;
    }
    FPos += std::min(len, FBytes.size() - FPos);
  }
  item.Data.assign(FBytes.begin() + start, FBytes.begin() + FPos);
  if (!terminated) {
    // A last sub-block cut by the end of the file gets its real length.
    size_t i = 1;
    while (i < item.Data.size()) {
      const size_t len = item.Data[i];
      // For 52 bytes whose only block claims 200, the length at index 1 becomes 52 - 1 - 1 = 50,
      // so that the blocks and the terminator added below match the bytes present.
      if (i + 1 + len > item.Data.size()) item.Data[i] = uint8_t(item.Data.size() - i - 1);
      i += 1 + item.Data[i];
    }
    item.Data.push_back(0);
  }
  // A frame without a width or height of its own takes that of the logical screen.
  if (item.Width == 0) item.Width = FImage.LogicalWidth;
  if (item.Height == 0) item.Height = FImage.LogicalHeight;
  FPixels += int64_t(item.Width) * int64_t(item.Height);
  // (A first frame past the budget is kept: decoding it aborts the load.)
  if (FPixels > MaxPicturePixels && FImage.FrameCount() > 0) return false;
  for (const TGIFExtension& ext : frame->FExtensions) {
    if (ext.Kind != TGIFExtension::ekGraphicControl || ext.Bytes.size() < 5) continue;
    const uint8_t index = ext.Bytes[4];
    // Byte 1 holds the flags, with bit 0 for transparency, and byte 4 the transparent index. That
    // entry is turned white, so transparent pixels show as white in the decoded bitmap.
    if ((ext.Bytes[1] & 1) && index < item.Count) {
      item.Table[3 * index] = item.Table[3 * index + 1] = item.Table[3 * index + 2] = 255;
    }
  }
  FImage.FFrames.push_back(std::move(frame));
  return true;
}

// ---------------------------------------------------------------- frames

TGIFFrame::TGIFFrame(TGIFImage* owner) : FOwner(owner), FItem(std::make_shared<TGIFItem>()) {}

void TGIFFrame::Reset() {
  FBitmap.reset();
  FItem = std::make_shared<TGIFItem>();
  FExtensions.clear();
  Left = Top = 0;
  Interlaced = LocalTable = false;
}

// Prefers the size stored with the data, so UpdateSize can measure all frames without decoding
// them.
int32_t TGIFFrame::Width() const { return !FItem->Data.empty() ? FItem->Width : FBitmap ? FBitmap->Width() : 0; }
int32_t TGIFFrame::Height() const { return !FItem->Data.empty() ? FItem->Height : FBitmap ? FBitmap->Height() : 0; }

TBitmap& TGIFFrame::GetBitmap() {
  if (HasBitmap()) return *FBitmap;
  // Stored in FBitmap only once decoding has succeeded, so an exception leaves the frame as it was
  // and a later call tries again.
  auto bmp = std::make_unique<TBitmap>();
  if (!FItem->Data.empty()) DecodeFrame(*FItem, Interlaced, *bmp);
  FBitmap = std::move(bmp);
  return *FBitmap;
}

void TGIFFrame::Assign(const TGIFFrame* source) {
  if (!source) {
    Reset();
  } else if (source != this) {
    FItem = source->FItem;
    Left = source->Left;
    Top = source->Top;
    Interlaced = source->Interlaced;
    // A frame from another image may rely on that image's global table. Its item holds a copy of
    // those colours, so it is marked to be saved with a table of its own.
    LocalTable = source->FOwner == FOwner ? source->LocalTable : true;
    FBitmap = source->FBitmap ? std::make_unique<TBitmap>(*source->FBitmap) : nullptr;
  }
  if (FOwner) FOwner->UpdateSize();
}

void TGIFFrame::Assign(const TBitmap& picture) {
  // Dropping the old data makes SaveToStream encode the new picture instead of writing the old
  // one.
  Reset();
  if (!picture.Empty()) FBitmap = std::make_unique<TBitmap>(picture);
  if (FOwner) FOwner->UpdateSize();
}

// Turns the bitmap into a fresh item and leaves the bitmap in place. The new item is stored after
// the encoding, so frames sharing the old one are unaffected.
void TGIFFrame::Encode() {
  if (!HasBitmap()) throw EInvalidGraphic("A GIF frame without a picture cannot be saved");
  const TBitmap* src = FBitmap.get();
  TBitmap reduced;
  if (!src->IsPaletteFormat() || src->Palette.empty()) {
    // 7 asks for 2^8 = 256 colours.
    reduced = ReduceColors(*src, 7);
    src = &reduced;
  }
  const int bpp = src->PixelFormat == TPixelFormat::pf1bit ? 1 : src->PixelFormat == TPixelFormat::pf4bit ? 4 : 8;
  const int32_t w = src->Width(), h = src->Height();
  if (w > 0xFFFF || h > 0xFFFF || Left < 0 || Top < 0 || Left + w > 0xFFFF || Top + h > 0xFFFF)
    throw EInvalidGraphic("The picture is too large for a GIF file");
  const std::vector<uint8_t> pixels = PaletteIndexes(*src, size_t(1) << bpp);
  // The table holds every index the pixels use.
  const uint8_t highest = pixels.empty() ? 0 : *std::max_element(pixels.begin(), pixels.end());
  // GIF tables hold a power of two of colours, at least 2. A highest index of 5 gives 8 entries
  // and 3 bits, while the LZW code size still follows the bitmap depth.
  int32_t count = 2;
  while (count < highest + 1) count *= 2;
  auto item = std::make_shared<TGIFItem>();
  item->Width = w;
  item->Height = h;
  item->Bits = BitsFor(count);
  item->Count = count;
  for (int32_t i = 0; i < count && size_t(i) < src->Palette.size(); ++i) {
    const TColor c = src->Palette[size_t(i)];
    item->Table[3 * i] = GetRValue(c);
    item->Table[3 * i + 1] = GetGValue(c);
    item->Table[3 * i + 2] = GetBValue(c);
  }
  TGIFData& global = *FOwner->FData;
  // The first frame encoded into an image without a global table donates its own; later ones carry
  // local tables.
  if (global.Count == 0) {
    global.Bits = item->Bits;
    global.Count = count;
    global.Table = item->Table;
    LocalTable = false;
  } else {
    LocalTable = true;
  }
  item->Data = EncodeLzw(pixels, bpp);
  FItem = std::move(item);
  Interlaced = false;
  FOwner->LogicalWidth = uint16_t(std::max<int32_t>(FOwner->LogicalWidth, Left + w));
  FOwner->LogicalHeight = uint16_t(std::max<int32_t>(FOwner->LogicalHeight, Top + h));
}

// ---------------------------------------------------------------- image

TGIFImage::TGIFImage() { Reset(); }
TGIFImage::~TGIFImage() = default;

void TGIFImage::Reset() {
  FData = std::make_shared<TGIFData>();
  FFrames.clear();
  CurrentIndex = -1;
  LogicalWidth = LogicalHeight = 0;
}

void TGIFImage::Changed() {
  if (OnChange) OnChange();
}

void TGIFImage::Assign(const TGIFImage& source) {
  if (&source == this) return;
  Reset();
  // A real copy, unlike the shared items, because Encode writes into the global table of its
  // image.
  FData = std::make_shared<TGIFData>(*source.FData);
  for (const auto& f : source.FFrames) {
    auto frame = std::make_unique<TGIFFrame>(this);
    frame->FItem = f->FItem;
    frame->Left = f->Left;
    frame->Top = f->Top;
    frame->Interlaced = f->Interlaced;
    frame->LocalTable = f->LocalTable;
    frame->FExtensions = f->FExtensions;
    if (f->FBitmap) frame->FBitmap = std::make_unique<TBitmap>(*f->FBitmap);
    FFrames.push_back(std::move(frame));
  }
  CurrentIndex = source.CurrentIndex;
  LogicalWidth = source.LogicalWidth;
  LogicalHeight = source.LogicalHeight;
  Loaded = source.Loaded;
  Changed();
}

void TGIFImage::Assign(const TBitmap& picture) {
  Reset();
  AddFrame(picture);
  Changed();
}

int32_t TGIFImage::AddFrame(const TBitmap& graphic) {
  FFrames.push_back(std::make_unique<TGIFFrame>(this));
  // The new frame becomes the current one. It is in the list before its picture is assigned, so
  // the UpdateSize that follows counts it.
  CurrentIndex = FrameCount() - 1;
  FFrames.back()->Assign(graphic);
  return CurrentIndex;
}

void TGIFImage::AssignTo(TBitmap& target) {
  if (Empty()) {
    target = TBitmap();
    return;
  }
  if (CurrentIndex >= 0 && CurrentIndex < FrameCount())
    target = FFrames[size_t(CurrentIndex)]->GetBitmap();
  else
    target = FFrames[0]->GetBitmap();
}

// Judges the current frame only: an index out of range counts as empty even when there are frames.
// Nothing is decoded, and callers rely on the index check before using CurrentIndex.
bool TGIFImage::Empty() const {
  if (FFrames.empty()) return true;
  if (CurrentIndex < 0 || CurrentIndex >= FrameCount()) return true;
  const TGIFFrame& f = *FFrames[size_t(CurrentIndex)];
  if (f.HasBitmap()) return false;
  return f.FItem->Data.empty();
}

void TGIFImage::Draw(TCanvas& canvas, const TRect& rect) {
  if (CurrentIndex < 0 || CurrentIndex >= FrameCount()) return;
  TBitmap& b = FFrames[size_t(CurrentIndex)]->GetBitmap();
  if (!b.Empty()) canvas.StretchDraw(rect, b);
}

int32_t TGIFImage::Width() { return Empty() ? 0 : FFrames[size_t(CurrentIndex)]->GetBitmap().Width(); }
int32_t TGIFImage::Height() { return Empty() ? 0 : FFrames[size_t(CurrentIndex)]->GetBitmap().Height(); }
std::vector<TColor> TGIFImage::Palette() {
  return Empty() ? std::vector<TColor>() : FFrames[size_t(CurrentIndex)]->GetBitmap().Palette;
}

TBitmap& TGIFImage::GetBitmap() {
  // Makes sure there is a frame to return, adding an empty one if needed, and moves an index out
  // of range to the first frame.
  if (FFrames.empty()) {
    CurrentIndex = 0;
    AddFrame(TBitmap());
  }
  if (CurrentIndex < 0 || CurrentIndex >= FrameCount()) CurrentIndex = 0;
  return FFrames[size_t(CurrentIndex)]->GetBitmap();
}

void TGIFImage::UpdateSize() {
  int32_t w = 0, h = 0;
  for (const auto& f : FFrames) {
    w = std::max(w, f->Left + f->Width());
    h = std::max(h, f->Top + f->Height());
  }
  // Clamped because the file format stores 16 bits.
  LogicalWidth = uint16_t(std::min(w, 0xFFFF));
  LogicalHeight = uint16_t(std::min(h, 0xFFFF));
}

void TGIFImage::LoadFromStream(TStream& stream) {
  Reset();
  Loaded = false;
  std::vector<uint8_t> bytes;
  const int64_t left = stream.Size() - stream.Position();
  if (left <= 0) return;
  try {
    bytes.resize(size_t(left));
  } catch (const std::bad_alloc&) {
    Abort();
  }
  bytes.resize(stream.Read(bytes.data(), bytes.size()));
  if (bytes.empty()) return;
  TGIFReader reader(*this, std::move(bytes));
  try {
    reader.Read();
  } catch (const EGifEnd&) {
    // The data ended inside a block: the frames read so far stay.
  } catch (const std::bad_alloc&) {
    // Out of memory counts as damage: the frames read so far stay.
  }
  if (!FFrames.empty()) {
    CurrentIndex = 0;
    bool outOfMemory = false;
    try {
      FFrames[0]->GetBitmap();
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    } catch (const EOutOfResources&) {
      outOfMemory = true;
    } catch (...) {
      // The frame that failed is removed and the exception passed on, with Loaded still false.
      // Frames after it stay, so index 0 then means the next one.
      FFrames.erase(FFrames.begin());
      if (FFrames.empty()) CurrentIndex = -1;
      throw;
    }
    if (outOfMemory) {
      FFrames.erase(FFrames.begin());
      if (FFrames.empty()) CurrentIndex = -1;
      // Both kinds of memory failure reach the caller as an abort.
      Abort();
    }
  }
  Loaded = true;
  Changed();
}

void TGIFImage::SaveToStream(TStream& stream) {
  // Frames that have data are written from it and their bitmaps are not consulted. The file is
  // built in memory, so a frame that does not fit throws before the stream is touched.
  for (auto& f : FFrames)
    if (f->FItem->Data.empty()) f->Encode();
  std::vector<uint8_t> out;
  const char* signature = "GIF87a";
  out.insert(out.end(), signature, signature + 6);
  UpdateSize();
  PutLE16(out, LogicalWidth);
  PutLE16(out, LogicalHeight);
  const TGIFData& g = *FData;
  const uint8_t globalBits = BitsFor(g.Count);
  // Bit 7 announces the table; the size less one goes into both the colour resolution and the
  // table size. 16 colours give 0x80 | 0x30 | 0x03 = 0xB3.
  out.push_back(g.Count > 0 ? uint8_t(0x80 | (globalBits - 1) << 4 | (globalBits - 1)) : 0);
  out.push_back(0);  // background
  out.push_back(0);  // aspect
  if (g.Count > 0) out.insert(out.end(), g.Table.begin(), g.Table.begin() + 3 * (1 << globalBits));
  for (const auto& f : FFrames) {
    const TGIFItem& item = *f->FItem;
    if (f->Left < 0 || f->Top < 0 || f->Left > 0xFFFF || f->Top > 0xFFFF || item.Width > 0xFFFF ||
        item.Height > 0xFFFF)
      throw EInvalidGraphic("A frame does not fit a GIF file");
    out.push_back(',');
    PutLE16(out, f->Left);
    PutLE16(out, f->Top);
    PutLE16(out, item.Width);
    PutLE16(out, item.Height);
    const uint8_t bits = BitsFor(item.Count);
    uint8_t packed = f->LocalTable ? uint8_t(0x80 | (bits - 1)) : 0;
    if (f->Interlaced) packed |= 0x40;
    out.push_back(packed);
    if (f->LocalTable) out.insert(out.end(), item.Table.begin(), item.Table.begin() + 3 * (1 << bits));
    out.insert(out.end(), item.Data.begin(), item.Data.end());
  }
  out.push_back(';');
  stream.WriteBuffer(out.data(), out.size());
}
