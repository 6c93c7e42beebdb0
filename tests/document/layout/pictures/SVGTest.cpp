/*
 * Builds small SVG documents in memory, loads them into a picture object and checks the size, the
 * pixels and the cached renderings that come out. Solid red and blue areas serve as evidence, so a
 * single pixel tells whether a shape was scaled, drawn or left out. Damaged bytes and references
 * to files outside the document must not stop loading or drawing. The last test reads whatever
 * icons the machine has and skips itself when it finds none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/layout/pictures/PNG.h"
#include "document/layout/pictures/SVG.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/SvgDocument.h"
#include "platform/system/SystemInfo.h"
#include "tests/support/TestSupport.h"

namespace {

// Attribute values need single or escaped quotes only as XML demands; the xlink namespace is
// declared here so that content may use xlink:href without declaring it again.
std::string Svg(const std::string& rootAttributes, const std::string& content = "") {
  return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' " + rootAttributes + ">" +
         content + "</svg>";
}

std::string PngFile(TColor colour) {
  TPNGImage png;
  png.SetSize(4, 4);
  png.PixelFormat = TPixelFormat::pf24bit;
  png.Fill(colour);
  TMemoryStream s;
  png.SaveToStream(s);
  // The length is passed explicitly because PNG data contains zero bytes, and the copy is made
  // before the stream goes out of scope.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

// Packs three bytes into 24 bits and cuts them into four digits of 6 bits, with '=' for each
// missing byte. The single byte "M" (77) gives 19 and 16, so "TQ==".
std::string Base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Going through uint8_t matters where char is signed: a byte such as 0x89 would otherwise
    // widen with its upper bits set and spoil its neighbours in v.
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += digits[v >> 18 & 63];
    out += digits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[v & 63] : '=';
  }
  return out;
}

// Matches exact colours only; a red blended with its background would not be found.
bool HasColour(const TBitmap& bmp, TColor colour) {
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x)
      if (bmp.Pixel(x, y) == colour) return true;
  return false;
}

}  // namespace

TEST(SVG, NaturalSizeFromLengthsViewBoxAndClamps) {
  struct TCase {
    const char* Attributes;
    int32_t Width, Height;
  };
  // Absolute units count 96 pixels to the inch, so 72pt is 96. Percentages, zero and negative
  // lengths give way to the viewBox; one usable length sets the other by its ratio: height 12
  // gives 12 x 40 / 30 = 16. Sides end at 4000 at most and 1 at least, and without any usable size
  // the result is 100 x 100.
  const TCase cases[] = {
      {"", 100, 100},
      {"width='20' height='10'", 20, 10},
      {"width='1in' height='72pt'", 96, 96},
      {"width='2.54cm' height='10px'", 96, 10},
      {"width='100%' height='50%' viewBox='0 0 40 30'", 40, 30},
      {"width='0' height='0' viewBox='0 0 40 30'", 40, 30},
      {"width='-5' height='12' viewBox='0,0,40,30'", 16, 12},
      {"width='60' viewBox='0 0 40 30'", 60, 45},
      {"width='1e9' height='1e9'", 4000, 4000},
      {"width='1e12' height='10'", 4000, 1},
      {"width='nonsense' height='junk'", 100, 100},
      {"viewBox='0 0 0 0'", 100, 100},
  };
  for (const TCase& c : cases) {
    TSVGImage svg;
    svg.LoadFromBytes(Svg(c.Attributes, "<rect width='10' height='10'/>"));
    ASSERT_TRUE(svg.Drawable()) << c.Attributes;
    EXPECT_EQ(svg.Width(), c.Width) << c.Attributes;
    EXPECT_EQ(svg.Height(), c.Height) << c.Attributes;
  }
  // Compared without tolerance, so the order of the arithmetic counts: 288 / 25.4. A pica is 16
  // pixels, hence 12 x 16 = 192.
  EXPECT_EQ(SvgLengthToPixels("3mm"), 96 * 3 / 25.4);
  EXPECT_EQ(SvgLengthToPixels("12pc"), 192);
}

TEST(SVG, DrawingFollowsTheRectangleAndRenditionsAreKept) {
  TSVGImage svg;
  // The left half red.
  svg.LoadFromBytes(Svg("width='20' height='10'", "<rect x='0' y='0' width='10' height='10' fill='#ff0000'/>"));
  // Held by reference through the calls below, because its address is compared later.
  const TPNGImage& natural = svg.GetPng();
  EXPECT_EQ(natural.Width(), 20);
  EXPECT_EQ(natural.Pixel(5, 5), clRed);
  EXPECT_EQ(natural.Pixel(15, 5), clWhite);
  // Twice as wide: only the horizontal scale doubles.
  TBitmap target(40, 10);
  // Target column 15 falls on source column 7.5, still red, and column 25 on 12.5, past the edge
  // of the rectangle.
  svg.Draw(target.Canvas(), TRect{0, 0, 40, 10});
  EXPECT_EQ(target.Pixel(15, 5), clRed);
  EXPECT_EQ(target.Pixel(25, 5), clWhite);
  // Taken after the drawing above, so the difference counts just the two requests that follow; the
  // second must reuse the first one's rendering.
  const int32_t before = svg.RenderCount();
  svg.GetPngSized(30, 30);
  svg.GetPngSized(30, 30);
  EXPECT_EQ(svg.RenderCount(), before + 1);
  // Asking for the natural size returns the very same object, not an equal copy.
  EXPECT_EQ(&svg.GetPngSized(20, 10), &natural);
  // Saving writes nothing; the source stays as it was loaded.
  TMemoryStream out;
  svg.SaveToStream(out);
  EXPECT_EQ(out.Size(), 0);
  TSVGImage copy;
  copy.Assign(svg);
  EXPECT_EQ(copy.Source(), svg.Source());
}

TEST(SVG, DamagedSourceDrawsThePlaceholderSize) {
  // The explicit length 3 keeps the bytes after the leading zero; without it the string would be
  // empty.
  for (const std::string& bytes : {std::string("<svg><rect"), std::string("\x00\x01\x02", 3), std::string("<html/>")}) {
    TSVGImage svg;
    svg.LoadFromBytes(bytes);
    EXPECT_FALSE(svg.Drawable());
    // The placeholder is 200 wide at 96 dpi and grows with the screen: 300 at 144 dpi.
    EXPECT_EQ(svg.Width(), 200 * GetScreenDpi() / 96);
    TBitmap target(60, 60);
    // Nothing is compared afterwards; drawing a damaged picture only has to return normally.
    svg.Draw(target.Canvas(), TRect{0, 0, 60, 60});
  }
}

TEST(SVG, OutsideReferencesAreNeverLoaded) {
  TTempFolders folders;
  const std::string secret = folders.Path("secret.png");
  {
    // The inner block closes the file, so its bytes are on disk before the picture is loaded.
    std::ofstream f(secret, std::ios::binary);
    f << PngFile(clRed);
  }
  // A picture that asks for a local file, relative and absolute, and for
  // a style sheet; only the embedded picture may be drawn.
  const std::string hostile = "<?xml version='1.0'?><?xml-stylesheet href='file://" + secret + "'?>" +
                              Svg("width='40' height='20'",
                                  "<image x='0' y='0' width='20' height='20' xlink:href='file://" + secret +
                                      "'/>"
                                      "<image x='0' y='0' width='20' height='10' href='" +
                                      secret +
                                      "'/>"
                                      "<rect x='0' y='10' width='20' height='10' style='fill:url(file://" +
                                      secret +
                                      "#p)'/>"
                                      "<image x='20' y='0' width='20' height='20' xlink:href='data:image/png;base64," +
                                      Base64(PngFile(clBlue)) + "'/>");
  const std::string clean = RemoveSvgExternalReferences(hostile);
  EXPECT_EQ(clean.find(secret), std::string::npos) << clean;
  EXPECT_NE(clean.find("data:image/png"), std::string::npos);
  TSVGImage svg;
  svg.LoadFromBytes(hostile);
  ASSERT_TRUE(svg.Drawable());
  const TPNGImage& png = svg.GetPng();
  // Red exists only in the outside file, so one red pixel would prove that it was read.
  EXPECT_FALSE(HasColour(png, clRed));
  EXPECT_EQ(png.Pixel(30, 10), clBlue);
  // The references are dropped for rendering only; the source keeps the bytes as loaded.
  EXPECT_EQ(svg.Source(), hostile);
}

TEST(SVG, RealFilesRenderWithoutError) {
  std::vector<std::string> files;
  std::error_code ec;
  for (const char* root : {"/usr/share/icons", "/usr/share/libwacom"}) {
    // A missing folder sets ec instead of throwing and the loop is passed over. The limit of 12
    // files is shared by both folders.
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator() && files.size() < 12; it.increment(ec))
      if (it->path().extension() == ".svg" && it->is_regular_file(ec)) files.push_back(it->path().string());
  }
  if (files.empty()) GTEST_SKIP() << "no SVG files under /usr/share/icons";
  for (const std::string& file : files) {
    std::ifstream f(file, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    TSVGImage svg;
    svg.LoadFromBytes(s.str());
    EXPECT_TRUE(svg.Drawable()) << file;
    EXPECT_GT(svg.Width(), 0) << file;
    const TPNGImage& png = svg.GetPng();
    EXPECT_EQ(png.Width(), svg.Width()) << file;
  }
}
