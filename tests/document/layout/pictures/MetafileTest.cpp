#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "document/layout/pictures/Metafile.h"
#include "document/layout/pictures/PictureFormats.h"
#include "document/layout/pictures/RasterBase.h"
#include "platform/graphics/Graphics.h"

namespace metafiletest {

namespace {

void Put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
}

// Enhanced metafile records, each a type, a size and 32-bit parameters.
struct TEmf {
  std::vector<std::string> Records;
  void Add(uint32_t type, std::vector<int32_t> params) {
    std::string r;
    Put(r, type, 4);
    Put(r, static_cast<uint32_t>(8 + 4 * params.size()), 4);
    for (int32_t p : params) Put(r, static_cast<uint32_t>(p), 4);
    Records.push_back(r);
  }
  // A header with the frame in 0.01 mm and a reference device of 96
  // pixels per inch.
  std::string Build(TRect frame) const {
    std::string body;
    for (const std::string& r : Records) body += r;
    std::string end;
    Put(end, 14, 4);
    Put(end, 20, 4);
    Put(end, 0, 4);
    Put(end, 0, 4);
    Put(end, 20, 4);
    std::string h;
    Put(h, 1, 4);
    Put(h, 88, 4);
    for (int32_t v : {0, 0, 95, 95, frame.Left, frame.Top, frame.Right, frame.Bottom})
      Put(h, static_cast<uint32_t>(v), 4);
    Put(h, 0x464D4520, 4);
    Put(h, 0x10000, 4);
    Put(h, static_cast<uint32_t>(88 + body.size() + end.size()), 4);
    Put(h, static_cast<uint32_t>(Records.size() + 2), 4);
    Put(h, 4, 2);
    Put(h, 0, 2);
    for (int32_t v : {0, 0, 0, 960, 960, 254, 254}) Put(h, static_cast<uint32_t>(v), 4);
    return h + body + end;
  }
};

// Windows metafile records, each a size in words, a function and 16-bit
// parameters.
struct TWmf {
  std::vector<std::string> Records;
  void Add(uint16_t function, std::vector<int32_t> params) {
    std::string r;
    Put(r, static_cast<uint32_t>(3 + params.size()), 4);
    Put(r, function, 2);
    for (int32_t p : params) Put(r, static_cast<uint32_t>(p), 2);
    Records.push_back(r);
  }
  std::string Build(bool placeable, TRect bounds = {}, uint16_t inch = 1440) const {
    std::string body;
    for (const std::string& r : Records) body += r;
    body += std::string("\x03\x00\x00\x00\x00\x00", 6);
    std::string h;
    if (placeable) {
      Put(h, 0x9AC6CDD7, 4);
      Put(h, 0, 2);
      for (int32_t v : {bounds.Left, bounds.Top, bounds.Right, bounds.Bottom}) Put(h, static_cast<uint32_t>(v), 2);
      Put(h, inch, 2);
      Put(h, 0, 4);
      Put(h, 0, 2);
    }
    Put(h, 1, 2);
    Put(h, 9, 2);
    Put(h, 0x300, 2);
    Put(h, static_cast<uint32_t>((18 + body.size()) / 2), 4);
    Put(h, 4, 2);
    Put(h, 16, 4);
    Put(h, 0, 2);
    return h + body;
  }
};

// The left half red, drawn without an outline.
std::string RedLeftHalfEmf(TRect frame = {0, 0, 2540, 2540}) {
  TEmf e;
  e.Add(39, {1, 0, 0x0000FF, 0});    // solid red brush in slot 1
  e.Add(37, {1});                    // select it
  e.Add(37, {int32_t(0x80000008)});  // the null pen
  e.Add(43, {0, 0, 48, 96});         // device pixels of the 96-pixel frame
  return e.Build(frame);
}

// The bottom half of a 1000 x 1000 window blue.
std::string BlueBottomHalfWmf(bool placeable) {
  TWmf w;
  if (!placeable) {
    w.Add(0x020B, {0, 0});        // window origin (y, x)
    w.Add(0x020C, {1000, 1000});  // window extent
  }
  w.Add(0x02FC, {0, 0x0000, 0x00FF, 0});  // solid brush, colour 0x00FF0000 (blue)
  w.Add(0x012D, {0});
  w.Add(0x02FA, {5, 0, 0, 0, 0});  // null pen
  w.Add(0x012D, {1});
  w.Add(0x041B, {1000, 1000, 500, 0});  // rectangle: bottom, right, top, left
  return w.Build(placeable, TRect{0, 0, 1000, 1000}, 1000);
}

TMetafile Load(const std::string& bytes) {
  TMetafile m;
  m.LoadFromBytes(bytes);
  return m;
}

}  // namespace

TEST(Metafile, EnhancedMetafilePlaysAtItsFrameAndScaled) {
  const std::string bytes = RedLeftHalfEmf();
  ASSERT_EQ(DetectPictureFormat(bytes), TPictureFormat::Emf);
  const TMetafile m = Load(bytes);
  EXPECT_TRUE(m.Enhanced());
  EXPECT_EQ(m.FramePixels(), (TSize{96, 96}));
  struct TCase {
    TSize Size;
    TSize Expected;
    TPoint Red, White;
  };
  const TCase cases[] = {
      {{0, 0}, {96, 96}, {10, 50}, {80, 50}},         // width 0: the frame's size
      {{200, 100}, {200, 100}, {90, 20}, {110, 20}},  // stretched to the size asked
  };
  for (const TCase& c : cases) {
    TBitmap bmp;
    RenderMetafileToBitmap(m, bmp, c.Size);
    EXPECT_EQ((TSize{bmp.Width(), bmp.Height()}), c.Expected);
    EXPECT_EQ(bmp.Pixel(c.Red.X, c.Red.Y), clRed) << c.Size.cx;
    EXPECT_EQ(bmp.Pixel(c.White.X, c.White.Y), clWhite) << c.Size.cx;
  }
}

TEST(Metafile, WindowsMetafilePlaysItsWindowIntoTheRectangle) {
  for (bool placeable : {false, true}) {
    const std::string bytes = BlueBottomHalfWmf(placeable);
    ASSERT_EQ(DetectPictureFormat(bytes), TPictureFormat::Wmf) << placeable;
    const TMetafile m = Load(bytes);
    EXPECT_FALSE(m.Enhanced());
    // The placeable header gives the frame: 1000 units at 1000 an inch.
    EXPECT_EQ(m.FramePixels(), placeable ? (TSize{96, 96}) : (TSize{0, 0}));
    TBitmap bmp;
    RenderMetafileToBitmap(m, bmp, TSize{50, 50});
    EXPECT_EQ(bmp.Pixel(25, 10), clWhite) << placeable;
    EXPECT_EQ(bmp.Pixel(25, 40), clBlue) << placeable;
  }
}

TEST(Metafile, HugeFramesAreCappedLikeOtherPictures) {
  const TMetafile m = Load(RedLeftHalfEmf(TRect{0, 0, 200000000, 1000}));
  TBitmap bmp;
  RenderMetafileToBitmap(m, bmp, TSize{0, 0});
  EXPECT_EQ(bmp.Width(), MaxMetafileBitmapSize);
  EXPECT_EQ(bmp.Height(), 37);
  // No frame at all gives a one-pixel bitmap.
  TBitmap tiny;
  RenderMetafileToBitmap(Load(BlueBottomHalfWmf(false)), tiny, TSize{0, 0});
  EXPECT_EQ((TSize{tiny.Width(), tiny.Height()}), (TSize{1, 1}));
  // Asked sizes are capped too.
  TBitmap asked;
  RenderMetafileToBitmap(m, asked, TSize{100000, 5});
  EXPECT_EQ(asked.Width(), MaxMetafileBitmapSize);
}

// A frame whose edges lie further apart than a 32-bit size is no frame:
// the picture keeps its bounds in device pixels and plays.
TEST(Metafile, FramesWiderThanA32BitSizeAreDropped) {
  const struct {
    const char* Name;
    TRect Frame;
  } cases[] = {
      {"width", TRect{-2000000000, 0, 2000000000, 2540}},
      {"height", TRect{0, 2000000000, 2540, -2000000000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TMetafile m = Load(RedLeftHalfEmf(c.Frame));
    EXPECT_EQ(m.Frame, TRect{});
    EXPECT_EQ(m.FramePixels(), (TSize{0, 0}));
    TBitmap bmp;
    RenderMetafileToBitmap(m, bmp, TSize{96, 96});
    EXPECT_EQ(bmp.Pixel(10, 10), clRed);
    EXPECT_EQ(bmp.Pixel(80, 10), clWhite);
  }
}

TEST(Metafile, DamagedMetafilesAreRefusedOrPlayWhatTheyCan) {
  EXPECT_THROW(Load("not a metafile at all, not even close"), EInvalidGraphic);
  std::string badHeader = RedLeftHalfEmf();
  badHeader[4] = '\x7F';  // header size past the data
  badHeader[5] = '\x7F';
  EXPECT_THROW(Load(badHeader), EInvalidGraphic);
  // Every cut and a few corruptions: a refusal or a picture, never a crash.
  for (const std::string& good : {RedLeftHalfEmf(), BlueBottomHalfWmf(true), BlueBottomHalfWmf(false)}) {
    for (size_t n = 0; n <= good.size(); ++n) {
      std::vector<std::string> variants = {good.substr(0, n)};
      if (n < good.size()) {
        std::string flipped = good;
        flipped[n] = static_cast<char>(~flipped[n]);
        variants.push_back(flipped);
        std::string huge = good;
        huge[n] = '\xFF';
        variants.push_back(huge);
      }
      for (const std::string& v : variants) {
        try {
          const TMetafile m = Load(v);
          TBitmap bmp;
          RenderMetafileToBitmap(m, bmp, TSize{40, 40});
          EXPECT_EQ(bmp.Width(), 40);
        } catch (const EInvalidGraphic&) {
        }
      }
    }
  }
}

}  // namespace metafiletest
