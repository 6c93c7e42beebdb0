/*
 * Checks PNG reading and writing by comparing loaded pictures with values worked out separately.
 * The reader tests assemble PNG bytes from sample arrays or single chunks, load them and hold the
 * pixels against Expected, which redoes depth reduction and blending over white on its own. The
 * writer tests go the other way: they save a bitmap, take the file apart into chunks and filter
 * bytes, then load it again and compare pixels. Refusals differ by direction: damaged input ends
 * in EAbort with the target picture unchanged, while having nothing to write raises
 * EInvalidGraphic.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/RasterBase.h"
#include "tests/support/PngBuilder.h"

namespace pngtest {

namespace {

using namespace pngtest;

// A refusal by LoadFromStream passes straight through to the caller, so tests that expect EAbort
// or need the stream's end position set up their own stream instead.
TPNGImage Load(const std::string& bytes) {
  TPNGImage image;
  TPointerStream s(bytes.data(), bytes.size());
  image.LoadFromStream(s);
  return image;
}

// Assigning through the base class replaces the bitmap part of the PNG object, so the writer sees
// the pixel format and palette of the given bitmap, not those of a new picture.
std::string Save(const TBitmap& bmp) {
  TPNGImage png;
  static_cast<TBitmap&>(png) = bmp;
  TMemoryStream s;
  png.SaveToStream(s);
  return std::string(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
}

// The division truncates, and the reader has to agree to the last unit: channel 0 with alpha 128
// gives (0 + 127 * 255) / 255 = 127. A channel of 255 stays 255 at whatever alpha.
uint8_t OverWhite(int c, int a) { return uint8_t((a * c + (255 - a) * 255) / 255); }

// What a pixel of a test image must load as.
TColor Expected(const TImage& im, uint32_t x, uint32_t y, const std::vector<TColor>& plte) {
  const int ch = Channels(im.ColorType);
  // Brings a sample to 8 bits. 16-bit samples keep their high byte, so 0x1234 becomes 0x12;
  // smaller depths are stretched over the full range, so a 2-bit 1 becomes 1 * 255 / 3 = 85.
  // Samples of a pixel lie side by side in the row, hence x * ch + c.
  auto to8 = [&](int c) -> int {
    const int v = im.Samples[y][x * ch + c];
    if (im.Depth == 16) return v >> 8;
    if (im.Depth == 8) return v;
    return v * 255 / ((1 << im.Depth) - 1);
  };
  switch (im.ColorType) {
    case 0: return RGBColor(uint8_t(to8(0)), uint8_t(to8(0)), uint8_t(to8(0)));
    case 2: return RGBColor(uint8_t(to8(0)), uint8_t(to8(1)), uint8_t(to8(2)));
    // An index is looked up as it stands; scaling it like a grey level would pick another entry.
    // The caller's palette must reach the highest index in the image.
    case 3: return plte[im.Samples[y][x]];
    case 4: {
      const uint8_t g = OverWhite(to8(0), to8(1));
      return RGBColor(g, g, g);
    }
    // Colour type 6 lands here: red, green and blue with alpha as the fourth sample.
    default:
      return RGBColor(OverWhite(to8(0), to8(3)), OverWhite(to8(1), to8(3)), OverWhite(to8(2), to8(3)));
  }
}

std::string PlteChunk(const std::vector<TColor>& plte) {
  std::string d;
  // The braces build a string of exactly three characters, so a colour value of zero is kept as a
  // byte and does not end the text.
  for (TColor c : plte) d += std::string{char(GetRValue(c)), char(GetGValue(c)), char(GetBValue(c))};
  return Chunk("PLTE", d);
}

TEST(PNGReader, EveryColourTypeAndBitDepthLoadsExactly) {
  struct Case {
    int colorType, depth;
    TPixelFormat format;
    size_t paletteSize;
  };
  // The bitmap formats expected have 1, 4, 8 or 24 bits, so 2-bit files widen to 4 bits with a
  // 16-entry palette and 16-bit samples shrink to 8. Grey with alpha stays an 8-bit palette
  // picture, because grey blended over white is still grey.
  const Case cases[] = {
      {0, 1, TPixelFormat::pf1bit, 2},    {0, 2, TPixelFormat::pf4bit, 16},   {0, 4, TPixelFormat::pf4bit, 16},
      {0, 8, TPixelFormat::pf8bit, 256},  {0, 16, TPixelFormat::pf8bit, 256}, {2, 8, TPixelFormat::pf24bit, 0},
      {2, 16, TPixelFormat::pf24bit, 0},  {3, 1, TPixelFormat::pf1bit, 2},    {3, 2, TPixelFormat::pf4bit, 16},
      {3, 4, TPixelFormat::pf4bit, 16},   {3, 8, TPixelFormat::pf8bit, 256},  {4, 8, TPixelFormat::pf8bit, 256},
      {4, 16, TPixelFormat::pf8bit, 256}, {6, 8, TPixelFormat::pf24bit, 0},   {6, 16, TPixelFormat::pf24bit, 0},
  };
  for (const Case& c : cases) {
    for (bool interlaced : {false, true}) {
      SCOPED_TRACE(testing::Message() << "colour type " << c.colorType << ", depth " << c.depth
                                      << (interlaced ? ", interlaced" : ""));
      // 13 x 11 pixels: every Adam7 pass has pixels, rows end inside a byte.
      const TImage im = Noise(13, 11, c.depth, c.colorType, uint32_t(c.colorType * 100 + c.depth));
      std::vector<TColor> plte;
      std::string extra;
      if (c.colorType == 3) {
        // The green values 255 - i differ for all entries, so a wrongly unpacked index cannot pass
        // by hitting an equal colour.
        for (int i = 0; i < (1 << c.depth); ++i) plte.push_back(RGBColor(uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 5 + 3)));
        extra = PlteChunk(plte);
      }
      const TPNGImage png = Load(Build(im, interlaced, extra));
      // The size is asserted, not just expected, so that the loop below does not read pixels
      // outside a picture of the wrong size.
      ASSERT_EQ(png.Width(), 13);
      ASSERT_EQ(png.Height(), 11);
      EXPECT_EQ(png.PixelFormat, c.format);
      EXPECT_EQ(png.Palette.size(), c.paletteSize);
      // Mismatches are counted and checked once; a broken format then gives one failure per image
      // and not up to 143.
      int wrong = 0;
      for (uint32_t y = 0; y < 11; ++y)
        for (uint32_t x = 0; x < 13; ++x) wrong += png.Pixel(int32_t(x), int32_t(y)) != Expected(im, x, y, plte);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(PNGReader, GreysPalettesAndBlendingFollowTheFile) {
  // A 2-bit grey image shows its four greys.
  TImage grey{4, 1, 2, 0, {{0, 1, 2, 3}}};
  TPNGImage png = Load(Build(grey, false));
  EXPECT_EQ(png.Pixel(0, 0), RGBColor(0, 0, 0));
  EXPECT_EQ(png.Pixel(1, 0), RGBColor(85, 85, 85));
  EXPECT_EQ(png.Pixel(2, 0), RGBColor(170, 170, 170));
  EXPECT_EQ(png.Pixel(3, 0), RGBColor(255, 255, 255));

  // A semi-transparent red pixel is blended over white.
  TImage rgba{1, 1, 8, 6, {{255, 0, 0, 128}}};
  // Red stays 255, while green and blue become (128 * 0 + 127 * 255) / 255 = 127.
  EXPECT_EQ(Load(Build(rgba, false)).Pixel(0, 0), RGBColor(255, 127, 127));

  // tRNS of an indexed image blends the entries; an index past the palette
  // shows black.
  TImage indexed{3, 1, 8, 3, {{0, 1, 7}}};
  // The length is passed explicitly because the data starts with zero bytes, which would otherwise
  // end the string at once.
  const std::string plte = Chunk("PLTE", std::string("\x00\x00\x00\x20\x40\x60", 6));
  // The one tRNS byte makes entry 0 fully transparent, so its black turns white. Entry 1 has no
  // alpha value of its own and must stay opaque, and index 7 lies beyond the two entries of the
  // palette.
  png = Load(Build(indexed, false, plte + Chunk("tRNS", std::string("\x00", 1))));
  EXPECT_EQ(png.Pixel(0, 0), clWhite);
  EXPECT_EQ(png.Pixel(1, 0), RGBColor(0x20, 0x40, 0x60));
  EXPECT_EQ(png.Pixel(2, 0), clBlack);
}

TEST(PNGReader, TransparentColourKeysAndAlphaBecomeWhite) {
  struct Case {
    const char* what;
    TImage image;
    std::string trns;
    TColor first, second;
  };
  // The first pixel matches the key and the second just misses it. In the 16-bit rows both pixels
  // have the same high bytes, such as 0x1234 and 0x1235, so the key has to be compared before
  // samples are cut to 8 bits. In the 1-bit row the second pixel is white by its own value.
  const Case cases[] = {
      {"8-bit grey key", {2, 1, 8, 0, {{7, 9}}}, BE16(7), clWhite, RGBColor(9, 9, 9)},
      {"16-bit grey key", {2, 1, 16, 0, {{0x1234, 0x1235}}}, BE16(0x1234), clWhite, RGBColor(0x12, 0x12, 0x12)},
      {"1-bit grey key", {2, 1, 1, 0, {{0, 1}}}, BE16(0), clWhite, clWhite},
      {"2-bit grey key", {2, 1, 2, 0, {{1, 0}}}, BE16(1), clWhite, clBlack},
      {"RGB key", {2, 1, 8, 2, {{1, 2, 3, 1, 2, 4}}}, BE16(1) + BE16(2) + BE16(3), clWhite, RGBColor(1, 2, 4)},
      {"16-bit RGB key",
       {2, 1, 16, 2, {{0x0100, 0x0200, 0x0300, 0x0101, 0x0200, 0x0300}}},
       BE16(0x0100) + BE16(0x0200) + BE16(0x0300),
       clWhite,
       RGBColor(1, 2, 3)},
      {"grey with alpha", {2, 1, 8, 4, {{0, 0, 0, 255}}}, "", clWhite, clBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Grey with alpha carries its transparency in the samples, so its empty key means that no tRNS
    // chunk is added.
    const std::string extra = c.trns.empty() ? "" : Chunk("tRNS", c.trns);
    const TPNGImage png = Load(Build(c.image, false, extra));
    EXPECT_EQ(png.Pixel(0, 0), c.first);
    EXPECT_EQ(png.Pixel(1, 0), c.second);
  }
}

TEST(PNGReader, GammaCorrectsColoursAndIgnoresAZeroValue) {
  TImage im{3, 1, 8, 2, {{0, 64, 128, 200, 255, 30, 90, 10, 250}}};
  const TPNGImage plain = Load(Build(im, false));
  // Gamma 1/2.2 (45455) leaves the picture practically unchanged; a zero
  // value (or one too short to read) is no correction at all.
  for (const std::string& gama : {Chunk("gAMA", BE32(45455)), Chunk("gAMA", BE32(0)), Chunk("gAMA", "\x01")}) {
    // The exponent is 45454.545455 / 45455, a hair below 1, so rounding may move a channel by one
    // step at the most.
    const TPNGImage png = Load(Build(im, false, gama));
    for (int x = 0; x < 3; ++x) {
      const TColor a = plain.Pixel(x, 0), b = png.Pixel(x, 0);
      EXPECT_LE(std::abs(GetRValue(a) - GetRValue(b)), 1);
      EXPECT_LE(std::abs(GetGValue(a) - GetGValue(b)), 1);
      EXPECT_LE(std::abs(GetBValue(a) - GetBValue(b)), 1);
    }
  }
  // Gamma 1.0 (100000) brightens: exponent 0.4545...
  const TPNGImage bright = Load(Build(im, false, Chunk("gAMA", BE32(100000))));
  // The same formula the reader is held to, rounded to the nearest integer: 128 becomes about 186.
  // The ends 0 and 255 map to themselves.
  auto corrected = [](int v) { return int(std::nearbyint(255.0 * std::pow(v / 255.0, 45454.545455 / 100000))); };
  EXPECT_EQ(GetRValue(bright.Pixel(0, 0)), 0);
  EXPECT_EQ(GetGValue(bright.Pixel(0, 0)), corrected(64));
  EXPECT_EQ(GetBValue(bright.Pixel(0, 0)), corrected(128));
  EXPECT_EQ(GetRValue(bright.Pixel(1, 0)), corrected(200));
  EXPECT_EQ(GetGValue(bright.Pixel(1, 0)), 255);
  // Ties the helper to the direction of the correction; with the exponent turned over, 128 would
  // get darker and fall below this bound.
  EXPECT_GT(corrected(128), 180);
  // Grey palettes are corrected too.
  TImage grey{1, 1, 8, 0, {{128}}};
  // A grey file loads as a palette picture, so here the correction has to reach the palette
  // entries and not 24-bit pixels.
  EXPECT_EQ(GetRValue(Load(Build(grey, false, Chunk("gAMA", BE32(100000)))).Pixel(0, 0)), corrected(128));
}

TEST(PNGReader, ChunkOrderSplitDataAndTrailingBytes) {
  const TImage im = Noise(9, 6, 8, 2, 77);
  // One compressed stream is cut at arbitrary bytes, so the reader must join the IDAT contents
  // before or while inflating; no part can be inflated by itself.
  const std::string data = Deflate(RawData(im, false));
  const size_t third = data.size() / 3;
  // Image data over three IDAT chunks with unknown chunks among them; after
  // IEND a broken chunk and bytes that are no chunk at all.
  const std::string file = Signature() + Ihdr(9, 6, 8, 2) + Chunk("tEXt", "Comment\0x") +
                           Chunk("IDAT", data.substr(0, third)) + Chunk("zzZz", "123") +
                           Chunk("IDAT", data.substr(third, third)) + Chunk("IDAT", data.substr(2 * third)) +
                           Chunk("IEND", "") + Ihdr(0, 0, 3, 9) + "garbage";
  TPNGImage png;
  // The stream is kept here, and the Load helper not used, because its position is checked after
  // reading.
  TPointerStream s(file.data(), file.size());
  png.LoadFromStream(s);
  int wrong = 0;
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 9; ++x) wrong += png.Pixel(int32_t(x), int32_t(y)) != Expected(im, x, y, {});
  EXPECT_EQ(wrong, 0);
  // The stream stands after IEND.
  EXPECT_EQ(size_t(s.Position()), file.size() - Ihdr(0, 0, 3, 9).size() - 7);
}

TEST(PNGReader, MalformedFilesEndWithTheSilentAbortAndLeaveThePictureAlone) {
  const TImage im = Noise(5, 4, 8, 2);
  const std::string idat = Chunk("IDAT", Deflate(RawData(im, false)));
  const std::string iend = Chunk("IEND", "");
  const TImage indexed = Noise(5, 4, 4, 3);
  const std::string indexedIdat = Chunk("IDAT", Deflate(RawData(indexed, false)));
  // The first byte of the raw data is the filter type of the first row. PNG defines types 0 to 4,
  // which makes 5 the first unknown one.
  std::string badFilter = RawData(im, false, 0);
  badFilter[0] = 5;
  std::string shortData = RawData(im, false);
  // The four rows take 4 * (1 + 5 * 3) = 64 bytes once inflated; this leaves 63 in a stream that
  // is itself intact.
  shortData.resize(shortData.size() - 1);
  std::string corrupt = Deflate(RawData(im, false));
  corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x55);
  // Byte 2 follows the two-byte zlib header and opens the first deflate block. With its bits all
  // set it names the reserved block type, so inflating fails there whatever the earlier change
  // does.
  corrupt[2] = char(0xFF);
  struct Case {
    const char* what;
    std::string file;
  };
  // Every case expects the same EAbort, so the test cannot tell which check refused a file. Keep a
  // new entry valid apart from the defect in its label, or another check may hide it.
  const Case cases[] = {
      {"wrong signature", "\x89PNX\r\n\x1a\n" + Ihdr(5, 4, 8, 2) + idat + iend},
      {"nothing but the signature", Signature()},
      {"no IHDR", Signature() + idat + iend},
      {"no IDAT", Signature() + Ihdr(5, 4, 8, 2) + iend},
      {"IHDR too short", Signature() + Chunk("IHDR", std::string(12, '\x01')) + idat + iend},
      {"two IHDR", Signature() + Ihdr(5, 4, 8, 2) + Ihdr(5, 4, 8, 2) + idat + iend},
      {"zero width", Signature() + Ihdr(0, 4, 8, 2) + idat + iend},
      {"zero height", Signature() + Ihdr(5, 0, 8, 2) + idat + iend},
      {"width beyond 2^31", Signature() + Ihdr(0x80000000u, 1, 8, 2) + idat + iend},
      {"more pixels than the cap", Signature() + Ihdr(10000, 10000, 8, 2) + idat + iend},
      {"unknown colour type", Signature() + Ihdr(5, 4, 8, 5) + idat + iend},
      {"RGB with 4 bits", Signature() + Ihdr(5, 4, 4, 2) + idat + iend},
      {"indexed with 16 bits", Signature() + Ihdr(5, 4, 16, 3) + idat + iend},
      {"grey with 3 bits", Signature() + Ihdr(5, 4, 3, 0) + idat + iend},
      {"grey-alpha with 4 bits", Signature() + Ihdr(5, 4, 4, 4) + idat + iend},
      {"unknown interlace method", Signature() + Ihdr(5, 4, 8, 2, 2) + idat + iend},
      {"unknown compression method", Signature() + Ihdr(5, 4, 8, 2, 0, 1) + idat + iend},
      {"indexed without PLTE", Signature() + Ihdr(5, 4, 4, 3) + indexedIdat + iend},
      {"PLTE not a multiple of 3", Signature() + Ihdr(5, 4, 4, 3) + Chunk("PLTE", "abcd") + indexedIdat + iend},
      {"empty PLTE", Signature() + Ihdr(5, 4, 4, 3) + Chunk("PLTE", "") + indexedIdat + iend},
      {"unknown filter type", Signature() + Ihdr(5, 4, 8, 2) + Chunk("IDAT", Deflate(badFilter)) + iend},
      {"data far too short for the size", Signature() + Ihdr(8000, 8000, 8, 2) + idat + iend},
      {"image data too short", Signature() + Ihdr(5, 4, 8, 2) + Chunk("IDAT", Deflate(shortData)) + iend},
      {"corrupt image data", Signature() + Ihdr(5, 4, 8, 2) + Chunk("IDAT", corrupt) + iend},
      {"empty image data", Signature() + Ihdr(5, 4, 8, 2) + Chunk("IDAT", "") + iend},
      {"chunk longer than the file", Signature() + Ihdr(5, 4, 8, 2) + BE32(5000) + "IDAT" + "abc"},
      {"chunk length above 2^31", Signature() + Ihdr(5, 4, 8, 2) + BE32(0xFFFFFFF0u) + "IDAT" + "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPNGImage png;
    // The picture held beforehand differs in size and colour from those in the files, so a reader
    // that resizes or fills its target before it has accepted the file is caught.
    png.SetSize(3, 2);
    png.Fill(clRed);
    TPointerStream s(c.file.data(), c.file.size());
    EXPECT_THROW(png.LoadFromStream(s), EAbort);
    EXPECT_EQ(png.Width(), 3);
    EXPECT_EQ(png.Pixel(1, 1), clRed);
  }
}

TEST(PNGReader, EveryTruncationEitherFailsCleanlyOrKeepsTheWholeImage) {
  for (bool interlaced : {false, true}) {
    const TImage im = Noise(11, 7, 8, 6, 5);
    const std::string file = Build(im, interlaced);
    // The image loads once the IDAT chunk's data is whole (its CRC and IEND
    // follow).
    const size_t idatEnd = file.size() - 12 - 4;
    // Starts with an empty file and stops one byte short of the whole one.
    for (size_t cut = 0; cut < file.size(); ++cut) {
      const std::string part = file.substr(0, cut);
      TPNGImage png;
      TPointerStream s(part.data(), part.size());
      try {
        png.LoadFromStream(s);
        EXPECT_GE(cut, idatEnd) << "cut at " << cut;
        // The last pixel of the last row; in a plain image it would be missing first if a cut had
        // cost picture data.
        EXPECT_EQ(png.Pixel(10, 6), Expected(im, 10, 6, {}));
      } catch (const EAbort&) {
        EXPECT_LT(cut, idatEnd) << "cut at " << cut;
      }
    }
  }
}

// ------------------------------------------------------------------ writer

TEST(PNGWriter, ColourBitmapsRoundTripAsRGBWithValidChunks) {
  TBitmap bmp(37, 23);  // a 32-bit bitmap
  uint32_t seed = 9;
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 37; ++x) {
      // A fixed generator makes a failure repeat with the same pixels. Its lowest bits cycle
      // quickly, so four of them are shifted out before 24 bits are taken as the colour.
      seed = seed * 1103515245u + 12345u;
      bmp.SetPixel(x, y, (seed >> 4) & 0xFFFFFF);
    }
  const std::string file = Save(bmp);
  ASSERT_EQ(file.substr(0, 8), Signature());
  const auto chunks = Chunks(file);
  ASSERT_EQ(chunks.size(), 3u);
  EXPECT_EQ(chunks[0].first, "IHDR");
  // After width and height come depth 8, colour type 2 (RGB) and zeros for compression, filter and
  // interlace. The explicit length keeps those zeros in the string.
  EXPECT_EQ(chunks[0].second, BE32(37) + BE32(23) + std::string("\x08\x02\x00\x00\x00", 5));
  EXPECT_EQ(chunks[1].first, "IDAT");
  EXPECT_EQ(chunks[2].first, "IEND");
  // Each chunk's CRC covers its type and data.
  size_t p = 8;
  for (const auto& [type, data] : chunks) {
    // The chunk is built afresh from the type and data read, and its last four bytes are compared
    // with those in the file. The offset p starts behind the signature and moves on by 12 bytes of
    // framing plus the data.
    EXPECT_EQ(file.substr(p + 8 + data.size(), 4), Chunk(type, data).substr(8 + data.size()));
    p += 12 + data.size();
  }
  const TPNGImage back = Load(file);
  EXPECT_EQ(back.PixelFormat, TPixelFormat::pf24bit);
  int wrong = 0;
  for (int32_t y = 0; y < 23; ++y)
    for (int32_t x = 0; x < 37; ++x) wrong += back.Pixel(x, y) != bmp.Pixel(x, y);
  EXPECT_EQ(wrong, 0);
}

TEST(PNGWriter, EachRowTakesTheFilterWithTheLongestRuns) {
  struct Case {
    const char* what;
    std::function<TColor(int32_t, int32_t)> colour;
    std::vector<int> filters;
  };
  // In the ramp the rows are equal and neighbours differ by 3. Sub therefore leaves a run of
  // threes after the first pixel. For pixel 5 in a lower row, Paeth sees left 12, above 15 and
  // upper left 12, predicts 12 + 15 - 12 = 15 and leaves 0.
  const Case cases[] = {
      // Sub gives the row of equal steps; below it Paeth predicts every byte.
      {"ramp", [](int32_t x, int32_t) { return RGBColor(uint8_t(3 * x), uint8_t(3 * x), uint8_t(3 * x)); }, {1, 4, 4}},
      // Nothing beats the raw row; ties keep the earlier filter.
      {"uniform", [](int32_t, int32_t) { return RGBColor(9, 9, 9); }, {0, 0, 0}},
      // No runs at all: None.
      {"noise", [](int32_t x, int32_t y) { return TColor((x * 2654435761u + y * 40503u) >> 8 & 0xFFFFFF); }, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap bmp(20, 3);
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 20; ++x) bmp.SetPixel(x, y, c.colour(x, y));
    const std::string raw = Inflate(Chunks(Save(bmp))[1].second);
    // A row is one filter byte and 20 * 3 colour bytes; the filters are then read at offsets 0, 61
    // and 122.
    ASSERT_EQ(raw.size(), 3u * 61);
    std::vector<int> filters;
    for (int y = 0; y < 3; ++y) filters.push_back(raw[size_t(y) * 61]);
    EXPECT_EQ(filters, c.filters);
    // Whichever filter a row took, it reads back as it was.
    const TPNGImage back = Load(Save(bmp));
    int wrong = 0;
    for (int32_t y = 0; y < 3; ++y)
      for (int32_t x = 0; x < 20; ++x) wrong += back.Pixel(x, y) != bmp.Pixel(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PNGWriter, AnAreaIsWrittenAsItsOwnPictureAtEitherEffort) {
  TBitmap bmp(40, 30);
  uint32_t seed = 5;
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40; ++x) {
      seed = seed * 1103515245u + 12345u;
      // The left half is smooth and the right half noise, so a row mixes both kinds of data. Blue
      // follows y and red follows x there, which makes an area taken from the wrong place show up.
      bmp.SetPixel(x, y, x < 20 ? RGBColor(uint8_t(4 * x), 200, uint8_t(y)) : TColor((seed >> 4) & 0xFFFFFF));
    }
  struct Case {
    TRect Area;
    // Right and bottom are exclusive: 5 to 33 gives 28 columns. The loaded pixel (0, 0) must match
    // the bitmap at this rectangle's left and top, after clipping.
    TRect Expected;  // within the bitmap
  } cases[] = {
      {{5, 3, 33, 21}, {5, 3, 33, 21}},
      {{-4, -2, 12, 50}, {0, 0, 12, 30}},  // clipped to the bitmap
      {{0, 0, 40, 30}, {0, 0, 40, 30}},
  };
  for (const Case& c : cases)
    for (TPngEffort effort : {TPngEffort::Smallest, TPngEffort::Fastest}) {
      SCOPED_TRACE(c.Area.Left);
      TMemoryStream s;
      SavePngArea(bmp, c.Area, s, effort);
      const std::string file(reinterpret_cast<const char*>(s.Memory()), size_t(s.Size()));
      const TPNGImage back = Load(file);
      ASSERT_EQ(back.Width(), c.Expected.Right - c.Expected.Left);
      ASSERT_EQ(back.Height(), c.Expected.Bottom - c.Expected.Top);
      int wrong = 0;
      for (int32_t y = 0; y < back.Height(); ++y)
        for (int32_t x = 0; x < back.Width(); ++x)
          wrong += back.Pixel(x, y) != bmp.Pixel(c.Expected.Left + x, c.Expected.Top + y);
      EXPECT_EQ(wrong, 0);
      // Fastest filters every row by its left neighbour.
      if (effort == TPngEffort::Fastest) {
        const std::string raw = Inflate(Chunks(file)[1].second);
        // The stride follows the clipped width, not the bitmap's: three bytes a pixel and the
        // filter byte in front.
        const size_t row = size_t(back.Width()) * 3 + 1;
        for (size_t at = 0; at < raw.size(); at += row) EXPECT_EQ(raw[at], 1);
      }
    }
  // Nothing of the bitmap inside the area.
  TMemoryStream s;
  // The area begins at x = 40, just past the last column 39, so clipping leaves no width and the
  // call has to refuse.
  EXPECT_THROW(SavePngArea(bmp, TRect{40, 0, 60, 10}, s, TPngEffort::Fastest), EInvalidGraphic);
}

TEST(PNGWriter, PaletteBitmapsAreWrittenIndexed) {
  struct Case {
    TPixelFormat format;
    size_t paletteSize;
    int usedColours;
    char depth;
    size_t plteEntries;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, 2, 2, 1, 2},
      {TPixelFormat::pf4bit, 16, 5, 4, 16},
      // An 8-bit bitmap that uses indexes 0..9 writes a 10-entry PLTE.
      {TPixelFormat::pf8bit, 256, 10, 8, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.depth));
    TBitmap bmp(19, 5);
    bmp.PixelFormat = c.format;
    // Red equals the entry's index, so no two entries are alike and a colour stands for one index.
    for (size_t i = 0; i < c.paletteSize; ++i) bmp.Palette.push_back(RGBColor(uint8_t(i), uint8_t(200 - i / 2), 77));
    // 7 shares no factor with 2, 5 or 10, so a row of 19 pixels runs through all the used colours,
    // including the highest index, on which the 10-entry PLTE depends.
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 19; ++x) bmp.SetPixel(x, y, bmp.Palette[size_t((x * 7 + y) % c.usedColours)]);
    const std::string file = Save(bmp);
    const auto chunks = Chunks(file);
    ASSERT_EQ(chunks.size(), 4u);
    // Bytes 8 and 9 of IHDR, behind the two 4-byte sizes, are the bit depth and the colour type; 3
    // means indexed.
    EXPECT_EQ(chunks[0].second[8], c.depth);
    EXPECT_EQ(chunks[0].second[9], 3);
    EXPECT_EQ(chunks[1].first, "PLTE");
    EXPECT_EQ(chunks[1].second.size(), 3 * c.plteEntries);
    const TPNGImage back = Load(file);
    EXPECT_EQ(back.PixelFormat, c.format);
    int wrong = 0;
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 19; ++x) wrong += back.Pixel(x, y) != bmp.Pixel(x, y);
    EXPECT_EQ(wrong, 0);
  }
}

TEST(PNGWriter, LoadedPicturesSaveAndLoadAgainUnchanged) {
  // Grey and indexed pictures keep their formats through a save.
  for (int colorType : {0, 3}) {
    for (int depth : {1, 2, 4, 8}) {
      SCOPED_TRACE(testing::Message() << colorType << "/" << depth);
      // Pictures are compared, not files: a 2-bit image loads as a 4-bit bitmap, so the saved file
      // need not have the depth of the first one. 16-bit grey is left out here.
      const TImage im = Noise(10, 4, depth, colorType, 3);
      std::string extra;
      if (colorType == 3) {
        std::vector<TColor> plte;
        for (int i = 0; i < (1 << depth); ++i) plte.push_back(RGBColor(uint8_t(i), uint8_t(i * 3), 1));
        extra = PlteChunk(plte);
      }
      const TPNGImage first = Load(Build(im, false, extra));
      const TPNGImage second = Load(Save(first));
      EXPECT_EQ(second.PixelFormat, first.PixelFormat);
      int wrong = 0;
      for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 10; ++x) wrong += second.Pixel(x, y) != first.Pixel(x, y);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(PNGWriter, AnEmptyBitmapIsRefused) {
  TPNGImage png;
  TMemoryStream s;
  EXPECT_THROW(png.SaveToStream(s), EInvalidGraphic);
  // The refusal has to come before the first byte is written, signature included, so the caller's
  // stream stays empty.
  EXPECT_EQ(s.Size(), 0);
  EXPECT_NE(CreatePngImage(), nullptr);
}

}  // namespace

}  // namespace pngtest
