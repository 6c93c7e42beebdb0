/*
 * Checks the GIF reader and writer against a plain LZW coder and decoder written here, so that a
 * mistake shared by the two classes cannot hide itself. For reading, known pixel indexes are
 * encoded, wrapped in hand-built headers and frames, loaded, and compared through the colour table
 * that TestColours defines. For writing, a bitmap is saved, the file is cut into blocks, and the
 * data is decoded here. Damaged, truncated and oversized files are built from the same pieces.
 * Frames are decoded on demand, so several checks fall due only when GetBitmap is called.
 */
#include <gtest/gtest.h>

#include <map>

#include "document/layout/pictures/GIF.h"
#include "document/layout/pictures/RasterBase.h"

namespace giftest {

namespace {

// ------------------------------------------------ textbook LZW for checking

class TBitWriter {
 public:
  void Put(int code, int width) {
    // Codes are packed from the lowest bit up. At most 7 bits wait here between calls, so a 12-bit
    // code never needs more than 19 of the 32.
    acc |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      bytes += char(acc & 0xFF);
      acc >>= 8;
      bits -= 8;
    }
  }
  std::string Blocks(int minCodeSize) {
    // The last partial byte is padded with zero bits. It is not taken out of the accumulator, so a
    // writer gives its blocks once, at the end.
    if (bits) bytes += char(acc & 0xFF);
    std::string out(1, char(minCodeSize));
    for (size_t i = 0; i < bytes.size(); i += 255) {
      // A sub-block's length is one byte, hence the cut at 255. A zero length ends the list.
      const size_t n = std::min<size_t>(255, bytes.size() - i);
      out += char(n);
      out += bytes.substr(i, n);
    }
    return out + '\0';
  }
  std::string bytes;
  uint32_t acc = 0;
  int bits = 0;
};

// Encodes the way the common GIF libraries do (a clear code when the table
// is full).
std::string ReferenceEncode(const std::vector<uint8_t>& px, int m) {
  // With m = 2, 4 is the clear code, 5 the end code, 6 the first free entry, and codes start 3
  // bits wide.
  const int clear = 1 << m, eoi = clear + 1;
  int next = clear + 2, width = m + 1;
  TBitWriter w;
  auto put = [&](int code) {
    w.Put(code, width);
    // The decoder makes each entry one code later than the encoder. Widening after the write, and
    // before the new entry is counted, keeps both in step: with m = 2 the third pixel code is
    // written with next at 8, still in 3 bits, and the fourth takes 4.
    if (next >= (1 << width) && width < 12) ++width;
  };
  put(clear);
  std::map<std::pair<int, int>, int> dict;
  // The input must hold at least one pixel, and each index must be below the clear code.
  int cur = px[0];
  for (size_t i = 1; i < px.size(); ++i) {
    const auto it = dict.find({cur, px[i]});
    if (it != dict.end()) {
      cur = it->second;
      continue;
    }
    put(cur);
    if (next >= 4095) {
      // The clear code still goes out at the old width, so the reset of next and width has to
      // follow it. The pair that found no room is not stored; its second pixel starts the next
      // string.
      put(clear);
      next = clear + 2;
      width = m + 1;
      dict.clear();
    } else {
      dict[{cur, px[i]}] = next++;
    }
    cur = px[i];
  }
  put(cur);
  put(eoi);
  return w.Blocks(m);
}

// Decodes sub-blocks the textbook way; stops at the end code.
std::vector<uint8_t> ReferenceDecode(const std::string& data) {
  const int m = uint8_t(data[0]);
  std::string bytes;
  for (size_t i = 1; i < data.size() && data[i];) {
    const size_t n = uint8_t(data[i]);
    bytes += data.substr(i + 1, n);
    i += 1 + n;
  }
  const int clear = 1 << m, eoi = clear + 1;
  int next = clear + 2, width = m + 1;
  // Old strings stay here after a clear code. They do no harm because only codes below next are
  // looked up, and a slot is overwritten before next passes it.
  std::vector<std::vector<uint8_t>> table(4096);
  for (int i = 0; i < clear; ++i) table[i] = {uint8_t(i)};
  std::vector<uint8_t> out;
  size_t bitPos = 0;
  int prev = -1;
  for (;;) {
    // Data that ends without an end code gives what was decoded so far.
    if (bitPos + width > bytes.size() * 8) break;
    int code = 0;
    for (int b = 0; b < width; ++b, ++bitPos) code |= (uint8_t(bytes[bitPos / 8]) >> (bitPos % 8) & 1) << b;
    if (code == clear) {
      next = clear + 2;
      width = m + 1;
      prev = -1;
      continue;
    }
    if (code == eoi) break;
    std::vector<uint8_t> s;
    if (code < next && !table[code].empty()) {
      s = table[code];
    } else {
      // A code may name the entry that is just being made. Its string is the previous one plus
      // that string's first pixel: after a lone 1, code 6 means 1, 1. Without a previous string
      // there is nothing to build on.
      if (code != next || prev < 0) throw std::runtime_error("bad code");
      s = table[prev];
      s.push_back(table[prev][0]);
    }
    out.insert(out.end(), s.begin(), s.end());
    // The first code after a clear makes no entry. At 4096 the table is full and codes stay 12
    // bits wide until the next clear.
    if (prev >= 0 && next < 4096) {
      table[next] = table[prev];
      table[next].push_back(s[0]);
      ++next;
      if (next == (1 << width) && width < 12) ++width;
    }
    prev = code;
  }
  return out;
}

// ------------------------------------------------------------ GIF files

std::string LE16(int v) { return std::string{char(v & 0xFF), char(v >> 8 & 0xFF)}; }

std::string Table(const std::vector<TColor>& colours) {
  std::string s;
  for (TColor c : colours) s += std::string{char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
  return s;
}

std::vector<TColor> TestColours(int n) {
  std::vector<TColor> out;
  // An entry depends on its index alone, so a shorter list can stand for the start of a longer
  // one. Since 41 is odd, the 256 possible reds all differ, and a wrong index always shows as a
  // wrong colour.
  for (int i = 0; i < n; ++i) out.push_back(RGBColor(uint8_t(i * 41), uint8_t(255 - i * 3), uint8_t(i ^ 0x5A)));
  return out;
}

std::string Header(int w, int h, int globalBits) {
  std::string s = "GIF89a" + LE16(w) + LE16(h);
  // The size field holds the bits less one: for 2 bits the byte is 0x80 | 0x10 | 0x01 = 0x91, and
  // four colours follow the header.
  s += char(globalBits ? 0x80 | (globalBits - 1) << 4 | (globalBits - 1) : 0);
  // The length is given because a literal of zero bytes would otherwise end at once and leave the
  // header two bytes short.
  s += std::string("\0\0", 2);
  if (globalBits) s += Table(TestColours(1 << globalBits));
  return s;
}

std::string GraphicControl(int transparentIndex) {
  // A negative index means no transparency and leaves the flag clear. The delay of 10 is there to
  // show that saving drops it.
  return std::string("\x21\xF9\x04", 3) + char(transparentIndex >= 0 ? 1 : 0) + LE16(10) +
         char(transparentIndex >= 0 ? transparentIndex : 0) + '\0';
}

// Rows of a frame in interlaced order.
std::vector<uint8_t> Interlace(const std::vector<uint8_t>& px, int w, int h) {
  std::vector<uint8_t> out;
  // Ten rows come out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
  const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
  for (int p = 0; p < 4; ++p)
    for (int y = start[p]; y < h; y += step[p]) out.insert(out.end(), px.begin() + y * w, px.begin() + (y + 1) * w);
  return out;
}

// An image descriptor with an optional local table, then the data.
std::string Frame(int left, int top, int w, int h, int localBits, bool interlaced, const std::string& data) {
  std::string s = "," + LE16(left) + LE16(top) + LE16(w) + LE16(h);
  // Zero local bits leave the frame to the global table. Otherwise the low bits hold the table
  // bits less one: 2 bits, interlaced, give 0xC1.
  s += char((localBits ? 0x80 | (localBits - 1) : 0) | (interlaced ? 0x40 : 0));
  if (localBits) s += Table(TestColours(1 << localBits));
  return s + data;
}

std::vector<uint8_t> Noise(size_t n, int colours, uint32_t seed) {
  std::vector<uint8_t> px(n);
  for (auto& p : px) {
    seed = seed * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so higher ones are used. The
    // same seed gives the same pixels again.
    p = uint8_t((seed >> 10) % uint32_t(colours));
  }
  return px;
}

void Load(TGIFImage& gif, const std::string& file) {
  // Several callers pass a temporary and decode frames afterwards, so the image must not depend on
  // these bytes once the load is over.
  TPointerStream s(file.data(), file.size());
  gif.LoadFromStream(s);
}

std::string Save(TGIFImage& gif) {
  TMemoryStream s;
  gif.SaveToStream(s);
  // The size is passed along because the file contains zero bytes.
  return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// The blocks of a GIF file: ',' frames with their descriptor and data, '!'
// extensions; assumes a well-formed file.
struct TBlock {
  char kind;
  // These stay empty for extensions, and the table is empty for frames without one of their own.
  std::string descriptor, table, data;
};
std::vector<TBlock> Blocks(const std::string& f) {
  std::vector<TBlock> out;
  // The signature, screen size, flags and two more bytes make 13. A global table adds three bytes
  // per colour, 3 << 2 = 12 for four colours.
  size_t p = 13;
  if (uint8_t(f[10]) & 0x80) p += 3u << ((f[10] & 7) + 1);
  auto subBlocks = [&](size_t& q) {
    while (f[q]) q += 1 + uint8_t(f[q]);
    ++q;
  };
  while (p < f.size() && f[p] != ';') {
    TBlock b{f[p], "", "", ""};
    if (f[p] == '!') {
      size_t q = p + 2;
      subBlocks(q);
      p = q;
    } else {
      b.descriptor = f.substr(p + 1, 9);
      size_t q = p + 10;
      if (uint8_t(b.descriptor[8]) & 0x80) {
        const size_t n = 3u << ((b.descriptor[8] & 7) + 1);
        b.table = f.substr(q, n);
        q += n;
      }
      // The data keeps its leading code size byte and its closing zero, so it can be compared
      // directly with what ReferenceEncode returns and passed to ReferenceDecode.
      const size_t start = q;
      ++q;
      subBlocks(q);
      b.data = f.substr(start, q - start);
      p = q;
    }
    out.push_back(b);
  }
  return out;
}

std::vector<uint8_t> Indexes(const TBitmap& bmp) { return PaletteIndexes(bmp); }

// ------------------------------------------------------------------ reading

TEST(GIFReader, FramesDecodeToTheirColourTables) {
  struct Case {
    const char* what;
    int w, h, bits;
    bool local, interlaced;
    TPixelFormat format;
  };
  const Case cases[] = {
      {"1-bit global table", 17, 9, 1, false, false, TPixelFormat::pf1bit},
      {"2-bit local table, interlaced", 13, 11, 2, true, true, TPixelFormat::pf4bit},
      {"4-bit", 40, 30, 4, false, false, TPixelFormat::pf4bit},
      // Enough pixels to fill the code table and clear it several times.
      {"8-bit noise, interlaced", 150, 97, 8, true, true, TPixelFormat::pf8bit},
      {"5-bit", 31, 3, 5, false, false, TPixelFormat::pf8bit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<uint8_t> px = Noise(size_t(c.w) * c.h, 1 << c.bits, uint32_t(c.w));
    // The code size is at least 2 even for two colours. The pixels are interlaced before encoding,
    // while the comparison below uses the original order.
    const std::string data = ReferenceEncode(c.interlaced ? Interlace(px, c.w, c.h) : px, std::max(2, c.bits));
    // The table goes in exactly one place, so a reader that looked only at the global or only at
    // the local one would fail.
    const std::string file = Header(c.w, c.h, c.local ? 0 : c.bits) + Frame(0, 0, c.w, c.h, c.local ? c.bits : 0, c.interlaced, data) + ";";
    TGIFImage gif;
    Load(gif, file);
    ASSERT_EQ(gif.FrameCount(), 1);
    EXPECT_TRUE(gif.Loaded);
    EXPECT_EQ(gif.CurrentIndex, 0);
    const TBitmap& bmp = gif.GetBitmap();
    ASSERT_EQ(bmp.Width(), c.w);
    ASSERT_EQ(bmp.Height(), c.h);
    EXPECT_EQ(bmp.PixelFormat, c.format);
    const std::vector<TColor> colours = TestColours(1 << c.bits);
    int wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) wrong += bmp.Pixel(x, y) != colours[px[size_t(y) * c.w + x]];
    EXPECT_EQ(wrong, 0);
  }
}

TEST(GIFReader, AnimatedFilesKeepEveryFrameAndShowTheFirst) {
  const std::vector<uint8_t> a = Noise(20, 4, 1), b = Noise(6, 4, 2), c = Noise(9, 2, 3);
  // Extensions belong to the frame that follows them. The comment literal is split because "a",
  // "b" and "c" are hex digits and would be taken into the \x03 escape.
  const std::string file = Header(5, 4, 2) + GraphicControl(-1) + Frame(0, 0, 5, 4, 0, false, ReferenceEncode(a, 2)) +
                           GraphicControl(-1) + Frame(2, 1, 3, 2, 0, false, ReferenceEncode(b, 2)) +
                           std::string("\x21\xFE\x03" "abc\x00", 7) +
                           Frame(1, 1, 3, 3, 1, false, ReferenceEncode(c, 2)) + ";";
  TGIFImage gif;
  Load(gif, file);
  ASSERT_EQ(gif.FrameCount(), 3);
  EXPECT_EQ(gif.CurrentIndex, 0);
  EXPECT_EQ(gif.Width(), 5);
  EXPECT_EQ(gif.Frame(1).Left, 2);
  EXPECT_EQ(gif.Frame(1).Extensions().size(), 1u);
  EXPECT_EQ(gif.Frame(2).Extensions()[0].Kind, TGIFExtension::ekComment);
  EXPECT_TRUE(gif.Frame(0).HasBitmap());
  EXPECT_FALSE(gif.Frame(2).HasBitmap());  // decoded only when needed
  // Pixel (2, 2) of a 3-pixel row is index 8. The frame starts at (1, 1) on the screen, but its
  // own bitmap is addressed from zero.
  EXPECT_EQ(gif.Frame(2).GetBitmap().Pixel(2, 2), TestColours(2)[c[8]]);
  // Saved again: all frames, no extensions (so no delays).
  const std::string saved = Save(gif);
  const auto blocks = Blocks(saved);
  ASSERT_EQ(blocks.size(), 3u);
  for (const auto& blk : blocks) EXPECT_EQ(blk.kind, ',');
  // With the extensions gone nothing needs the newer version, so the signature changes from 89a to
  // 87a.
  EXPECT_EQ(saved.substr(0, 6), "GIF87a");
  EXPECT_EQ(blocks[1].descriptor.substr(0, 8), LE16(2) + LE16(1) + LE16(3) + LE16(2));
  EXPECT_EQ(blocks[1].data, ReferenceEncode(b, 2));
  TGIFImage again;
  Load(again, saved);
  ASSERT_EQ(again.FrameCount(), 3);
  EXPECT_EQ(again.Frame(2).GetBitmap().Pixel(2, 2), TestColours(2)[c[8]]);
}

TEST(GIFReader, ATransparentColourShowsWhite) {
  const std::vector<uint8_t> px = {0, 1, 2, 3};
  const std::string file =
      Header(2, 2, 2) + GraphicControl(2) + Frame(0, 0, 2, 2, 0, false, ReferenceEncode(px, 2)) + ";";
  TGIFImage gif;
  Load(gif, file);
  const TBitmap& bmp = gif.GetBitmap();
  // (0, 1) is the third pixel, index 2, the transparent one. Its neighbour, index 3, must keep its
  // table colour.
  EXPECT_EQ(bmp.Pixel(0, 1), clWhite);
  EXPECT_EQ(bmp.Pixel(1, 1), TestColours(4)[3]);
}

TEST(GIFReader, DamagedFilesKeepWhatWasReadBeforeTheDamage) {
  const std::vector<uint8_t> px = Noise(64, 4, 7);
  const std::string frame = Frame(0, 0, 8, 8, 0, false, ReferenceEncode(px, 2));
  const std::string head = Header(8, 8, 2);
  struct Case {
    const char* what;
    std::string file;
    int frames;
  };
  // A repeated frame after the damage shows whether reading went on: a count of 1 means it
  // stopped, 2 that it passed over the spot. None of these files may throw.
  const Case cases[] = {
      {"a stray byte between blocks", head + frame + "x" + frame + ";", 1},
      {"zero bytes between blocks are skipped", head + frame + std::string(3, '\0') + frame + ";", 2},
      {"an unknown extension", head + frame + "\x21\x77" + frame + ";", 1},
      {"no trailer", head + frame + frame, 2},
      {"not a GIF", "JIF89a" + head.substr(6) + frame + ";", 0},
      {"only a header", head.substr(0, 6), 0},
      {"nothing", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGIFImage gif;
    EXPECT_NO_THROW(Load(gif, c.file));
    EXPECT_EQ(gif.FrameCount(), c.frames);
    EXPECT_EQ(gif.Empty(), c.frames == 0);
  }
}

TEST(GIFReader, EveryTruncationGivesAPictureOrNothing) {
  const std::vector<uint8_t> px = Noise(30 * 20, 16, 11);
  const std::string file = Header(30, 20, 4) + GraphicControl(3) +
                           Frame(0, 0, 30, 20, 0, true, ReferenceEncode(Interlace(px, 30, 20), 4)) + ";";
  const auto colours = TestColours(16);
  for (size_t cut = 0; cut < file.size(); ++cut) {
    TGIFImage gif;
    Load(gif, file.substr(0, cut));
    if (gif.Empty()) continue;
    const TBitmap& bmp = gif.GetBitmap();
    ASSERT_EQ(bmp.Width(), 30) << cut;
    // With the whole data (only the terminator or trailer cut) the frame is
    // complete; shorter data keeps what was decoded.
    if (cut >= file.size() - 2) {
      int wrong = 0;
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
          const uint8_t i = px[size_t(y) * 30 + x];
          wrong += bmp.Pixel(x, y) != (i == 3 ? clWhite : colours[i]);  // 3 is transparent
        }
      EXPECT_EQ(wrong, 0) << cut;
    }
  }
}

TEST(GIFReader, CodesOutsideTheTableEndTheFrame) {
  // Clear, a pixel, then a code past the next free one (6).
  TBitWriter w;
  // The codes are written by hand at 3 bits. After the 1 the next free entry is 6, so 7 cannot be
  // right, and the valid 3 behind it must not be drawn either.
  w.Put(4, 3);
  w.Put(1, 3);
  w.Put(7, 3);
  w.Put(3, 3);
  w.Put(5, 3);
  std::string file = Header(4, 1, 2) + Frame(0, 0, 4, 1, 0, false, w.Blocks(2)) + ";";
  TGIFImage gif;
  Load(gif, file);
  const TBitmap& bmp = gif.GetBitmap();
  const auto colours = TestColours(4);
  EXPECT_EQ(bmp.Pixel(0, 0), colours[1]);
  EXPECT_EQ(bmp.Pixel(1, 0), colours[0]);  // never reached: entry 0
  EXPECT_EQ(bmp.Pixel(3, 0), colours[0]);
  // A first code that refers to the entry being made has no string yet.
  TBitWriter first;
  first.Put(4, 3);
  // Code 6 equals the next free entry, which is allowed only after another pixel code.
  first.Put(6, 3);
  Load(gif, Header(4, 1, 2) + Frame(0, 0, 4, 1, 0, false, first.Blocks(2)) + ";");
  EXPECT_EQ(gif.GetBitmap().Pixel(0, 0), colours[0]);
  // A minimum code size outside 2..9 decodes nothing.
  std::string bad = ReferenceEncode({1, 2, 3, 1}, 2);
  bad[0] = 12;
  Load(gif, Header(4, 1, 2) + Frame(0, 0, 4, 1, 0, false, bad) + ";");
  // Decoded normally this pixel would be index 2; entry 0 shows that the frame was left at its
  // start value.
  EXPECT_EQ(gif.GetBitmap().Pixel(1, 0), colours[0]);
}

TEST(GIFReader, FramesAndTheirPixelsAreCapped) {
  // Many one-pixel frames: the reading stops at the frame limit.
  const std::string one = Frame(0, 0, 1, 1, 0, false, ReferenceEncode({1}, 2));
  std::string many = Header(1, 1, 2);
  for (int i = 0; i < MaxGifFrames + 100; ++i) many += one;
  TGIFImage gif;
  Load(gif, many + ";");
  EXPECT_EQ(gif.FrameCount(), MaxGifFrames);
  // The last accepted frame must still decode, so the cap may not cut into it.
  EXPECT_EQ(gif.Frame(MaxGifFrames - 1).GetBitmap().Pixel(0, 0), TestColours(2)[1]);

  // Large frames: the reading stops before the frame that would take all
  // frames past the pixel budget.
  const int side = 4096;  // a quarter of the budget each
  // The budget is met exactly by four frames, which are all kept; the fifth passes it. Each holds
  // data for a single pixel, so it is the declared size that counts.
  static_assert(int64_t(side) * side * 4 == MaxPicturePixels);
  const std::string large = Frame(0, 0, side, side, 0, false, ReferenceEncode({1}, 2));
  std::string file = Header(side, side, 2);
  for (int i = 0; i < 6; ++i) file += large;
  TGIFImage big;
  Load(big, file + ";");
  EXPECT_EQ(big.FrameCount(), 4);
}

TEST(GIFReader, FramesThatCannotBeDecodedAbortTheLoad) {
  struct Case {
    const char* what;
    std::string file;
  };
  const std::string data = ReferenceEncode({0, 1}, 2);
  const Case cases[] = {
      {"no colour table at all", Header(2, 1, 0) + Frame(0, 0, 2, 1, 0, false, data) + ";"},
      {"more pixels than the cap", Header(2, 1, 2) + Frame(0, 0, 65535, 65535, 0, false, data) + ";"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TGIFImage gif;
    // Unlike the damaged files above, these fail loudly, and no half-read frame may remain in the
    // image.
    EXPECT_THROW(Load(gif, c.file), EAbort);
    EXPECT_EQ(gif.FrameCount(), 0);
    EXPECT_TRUE(gif.Empty());
  }
}

// ------------------------------------------------------------------ writing

TEST(GIFWriter, EncodedFramesDecodeWithAStandardDecoder) {
  struct Case {
    const char* what;
    TPixelFormat format;
    int colours, w, h;
    int minCodeSize;
  };
  const Case cases[] = {
      // A 1-bit frame is written with minimum code size 2.
      {"1-bit", TPixelFormat::pf1bit, 2, 33, 7, 2},
      {"4-bit", TPixelFormat::pf4bit, 16, 50, 20, 4},
      // Enough different strings to fill the table many times over.
      {"8-bit noise", TPixelFormat::pf8bit, 256, 200, 150, 8},
      {"8-bit few colours", TPixelFormat::pf8bit, 3, 64, 64, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap bmp(c.w, c.h);
    bmp.PixelFormat = c.format;
    bmp.Palette = TestColours(c.format == TPixelFormat::pf1bit ? 2 : c.format == TPixelFormat::pf4bit ? 16 : 256);
    const std::vector<uint8_t> px = Noise(size_t(c.w) * c.h, c.colours, uint32_t(c.w * 7));
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) bmp.SetPixel(x, y, bmp.Palette[px[size_t(y) * c.w + x]]);
    TGIFImage gif;
    gif.Assign(bmp);
    const std::string saved = Save(gif);
    const auto blocks = Blocks(saved);
    ASSERT_EQ(blocks.size(), 1u);
    // The code size follows the pixel format, not the colours in use: the 8-bit picture with 3
    // colours still has 8.
    EXPECT_EQ(int(blocks[0].data[0]), c.minCodeSize);
    EXPECT_EQ(ReferenceDecode(blocks[0].data), px);
    // The first frame's table became the global one, sized to the indexes used.
    const int tableBits = (saved[10] & 7) + 1;
    EXPECT_TRUE(uint8_t(saved[10]) & 0x80);
    EXPECT_GE(1 << tableBits, c.colours);
    // Together the two bounds allow only the smallest power of two that fits: 3 colours need at
    // least 3 and fewer than 6 entries, so 4.
    EXPECT_LT(1 << tableBits, std::max(2 * c.colours, 3));
    TGIFImage back;
    Load(back, saved);
    EXPECT_EQ(Indexes(back.GetBitmap()), px);
  }
}

TEST(GIFWriter, PalettesUsedAtHighIndexesKeepTheirColours) {
  TBitmap bmp(4, 4);
  bmp.PixelFormat = TPixelFormat::pf8bit;
  bmp.Palette = TestColours(256);
  // Two colours are used, but at indexes 200 and 251. A table cut to two entries without moving
  // the indexes would lose both.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) bmp.SetPixel(x, y, bmp.Palette[(x + y) % 2 ? 200 : 251]);
  TGIFImage gif;
  gif.Assign(bmp);
  TGIFImage back;
  Load(back, Save(gif));
  int wrong = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) wrong += back.GetBitmap().Pixel(x, y) != bmp.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST(GIFWriter, ColourBitmapsAreReducedAndLaterFramesGetLocalTables) {
  TBitmap photo(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) photo.SetPixel(x, y, RGBColor(uint8_t(x * 4), uint8_t(y * 5), uint8_t((x + y) * 2)));
  TBitmap few(10, 10);
  few.Fill(clRed);
  few.SetPixel(3, 3, clBlue);
  TGIFImage gif;
  gif.AddFrame(photo);
  gif.AddFrame(few);
  gif.Frame(1).Left = 60;
  const std::string saved = Save(gif);
  // The second frame starts at 60 and is 10 wide, so it reaches 70; the first one sets the height.
  EXPECT_EQ(saved.substr(6, 4), LE16(70) + LE16(48));  // the logical screen holds both frames
  const auto blocks = Blocks(saved);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_TRUE(blocks[0].table.empty());
  EXPECT_EQ(blocks[1].table.size(), 6u);  // two colours
  TGIFImage back;
  Load(back, saved);
  ASSERT_EQ(back.FrameCount(), 2);
  const TBitmap& first = back.GetBitmap();
  // At most 256 colours, close to the picture's own.
  std::vector<uint32_t> seen;
  int error = 0, worst = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      const TColor a = first.Pixel(x, y), b = photo.Pixel(x, y);
      const int e = std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
                    std::abs(GetBValue(a) - GetBValue(b));
      error += e;
      worst = std::max(worst, e);
      seen.push_back(a);
    }
  // The error is the sum over three channels, averaged over the 64 * 48 = 3072 pixels. The limit
  // on the worst pixel catches a single bad match that the average would hide.
  EXPECT_LE(error / 3072, 16);
  EXPECT_LE(worst, 48);
  std::sort(seen.begin(), seen.end());
  EXPECT_LE(std::unique(seen.begin(), seen.end()) - seen.begin(), 256);
  const TBitmap& second = back.Frame(1).GetBitmap();
  EXPECT_EQ(second.Pixel(3, 3), clBlue);
  EXPECT_EQ(second.Pixel(4, 3), clRed);
}

TEST(GIFWriter, InterlacedFramesStayInterlacedUntilReplaced) {
  const std::vector<uint8_t> px = Noise(12 * 10, 4, 5);
  const std::string data = ReferenceEncode(Interlace(px, 12, 10), 2);
  const std::string file = Header(12, 10, 2) + Frame(0, 0, 12, 10, 0, true, data) + ";";
  TGIFImage gif;
  Load(gif, file);
  auto blocks = Blocks(Save(gif));
  EXPECT_TRUE(blocks[0].descriptor[8] & 0x40);
  // The data of an untouched frame comes back byte for byte, so its rows are still in interlaced
  // order and the flag has to stay with them.
  EXPECT_EQ(blocks[0].data, data);
  // A frame given a new picture is encoded from the top.
  gif.Frame(0).Assign(TBitmap(gif.GetBitmap()));
  blocks = Blocks(Save(gif));
  EXPECT_FALSE(blocks[0].descriptor[8] & 0x40);
  EXPECT_EQ(ReferenceDecode(blocks[0].data), px);
}

class TFailingStream : public TStream {
 public:
  size_t Read(void*, size_t) override { return 0; }
  // A full disk in effect: the stream does not throw but reports zero bytes written, so the save
  // has to check the count itself.
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  void SetSize(int64_t) override {}
};

TEST(GIFWriter, FailuresAreReportedNotSwallowed) {
  TBitmap bmp(3, 3);
  bmp.Fill(clGreen);
  TGIFImage gif;
  gif.Assign(bmp);
  TFailingStream full;
  EXPECT_THROW(gif.SaveToStream(full), EWriteError);
  // A frame with no picture cannot be written.
  TGIFImage empty;
  // The result is dropped; the call is made for the frame without pixels it leaves behind.
  empty.GetBitmap();
  TMemoryStream s;
  EXPECT_THROW(empty.SaveToStream(s), EInvalidGraphic);
  // Too large for the format's 16-bit sizes.
  TBitmap wide(70000, 1);
  TGIFImage big;
  big.Assign(wide);
  EXPECT_THROW(big.SaveToStream(s), EInvalidGraphic);
}

TEST(GIFImage, CopiesShareFramesAndBitmapsComeOut) {
  TBitmap bmp(6, 5);
  bmp.Fill(clBlue);
  TGIFImage gif;
  int changes = 0;
  gif.OnChange = [&] { ++changes; };
  gif.Assign(bmp);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(gif.Empty());
  EXPECT_EQ(gif.Width(), 6);
  EXPECT_EQ(gif.LogicalWidth, 6);
  TGIFImage copy;
  copy.Assign(gif);
  TBitmap out;
  copy.AssignTo(out);
  EXPECT_EQ(out.Pixel(5, 4), clBlue);
  TBitmap fromFrame;
  copy.Frame(0).AssignTo(fromFrame);
  EXPECT_EQ(fromFrame.Width(), 6);
  TBitmap canvasTarget(12, 10);
  // The target is twice the picture's 6 x 5, so its far corner is blue only if the picture was
  // stretched over the whole rectangle.
  copy.Draw(canvasTarget.Canvas(), Rect(0, 0, 12, 10));
  EXPECT_EQ(canvasTarget.Pixel(11, 9), clBlue);
  TGIFImage none;
  // The target is given a size first, so that its being empty afterwards is the work of AssignTo.
  out.SetSize(2, 2);
  none.AssignTo(out);
  EXPECT_TRUE(out.Empty());
  EXPECT_EQ(none.Width(), 0);
}

}  // namespace

}  // namespace giftest
