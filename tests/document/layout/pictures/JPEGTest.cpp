#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <jpeglib.h>
#include <sys/resource.h>
#include <unistd.h>

#include "tests/support/TestSupport.h"
#include "document/layout/pictures/JPEG.h"
#include "document/layout/pictures/RasterBase.h"

namespace jpegtest {

namespace {

TBitmap Gradient(int32_t w, int32_t h) {
  TBitmap b(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetPixel(x, y, RGBColor(uint8_t(x * 4), uint8_t(y * 4), 128));
  return b;
}

// Mean difference per channel.
double MeanError(const TBitmap& a, const TBitmap& b) {
  double sum = 0;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x) {
      const TColor p = a.Pixel(x, y), q = b.Pixel(x, y);
      sum += std::abs(GetRValue(p) - GetRValue(q)) + std::abs(GetGValue(p) - GetGValue(q)) +
             std::abs(GetBValue(p) - GetBValue(q));
    }
  return sum / (3.0 * a.Width() * a.Height());
}

// A JPEG file made directly with libjpeg, in a colour space of our choice.
std::string MakeJpeg(int w, int h, int components, J_COLOR_SPACE space, const uint8_t* pixel) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = JDIMENSION(w);
  c.image_height = JDIMENSION(h);
  c.input_components = components;
  c.in_color_space = space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 95, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row;
  for (int x = 0; x < w; ++x) row.insert(row.end(), pixel, pixel + components);
  while (c.next_scanline < c.image_height) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  std::free(buf);
  return out;
}

void Load(TJPEGImage& jpeg, const std::string& file) {
  TPointerStream s(file.data(), file.size());
  jpeg.LoadFromStream(s);
}

TEST(JPEGImage, BitmapsAreEncodedSavedAndReadBack) {
  const TBitmap source = Gradient(64, 48);
  TJPEGImage jpeg;
  jpeg.Assign(source);
  ASSERT_FALSE(jpeg.Empty());
  EXPECT_EQ(jpeg.Width(), 64);
  EXPECT_EQ(jpeg.Height(), 48);
  EXPECT_LT(MeanError(jpeg.Bitmap(), source), 3.0);
  const std::vector<uint8_t>& data = jpeg.Data();
  ASSERT_GT(data.size(), 4u);
  EXPECT_EQ(data[0], 0xFF);
  EXPECT_EQ(data[1], 0xD8);
  // Saved unchanged and read back to the same picture.
  TMemoryStream s;
  jpeg.SaveToStream(s);
  ASSERT_EQ(size_t(s.Size()), data.size());
  s.SetPosition(0);
  TJPEGImage again;
  again.LoadFromStream(s);
  EXPECT_EQ(again.Data(), data);
  EXPECT_EQ(MeanError(again.Bitmap(), jpeg.Bitmap()), 0.0);
  TBitmap out;
  again.AssignTo(out);
  EXPECT_EQ(out.PixelFormat, TPixelFormat::pf24bit);
  // Lower quality, smaller file.
  TJPEGImage rough;
  rough.CompressionQuality = 10;
  rough.Assign(source);
  EXPECT_LT(rough.Data().size(), data.size());
}

TEST(JPEGImage, GreyAndCMYKFilesShowTheirColours) {
  const uint8_t grey[] = {100};
  TJPEGImage jpeg;
  Load(jpeg, MakeJpeg(16, 8, 1, JCS_GRAYSCALE, grey));
  EXPECT_NEAR(GetRValue(jpeg.Bitmap().Pixel(5, 5)), 100, 2);
  EXPECT_EQ(GetRValue(jpeg.Bitmap().Pixel(5, 5)), GetBValue(jpeg.Bitmap().Pixel(5, 5)));
  // CMYK files carry Adobe's marker and store the channels inverted: full
  // values are no ink, so this is magenta ink only.
  const uint8_t cmyk[] = {255, 0, 255, 255};
  Load(jpeg, MakeJpeg(16, 8, 4, JCS_CMYK, cmyk));
  const TColor c = jpeg.Bitmap().Pixel(8, 4);
  EXPECT_NEAR(GetRValue(c), 255, 3);
  EXPECT_NEAR(GetGValue(c), 0, 3);
  EXPECT_NEAR(GetBValue(c), 255, 3);
}

TEST(JPEGImage, DamagedFilesFailCleanlyAndKeepThePicture) {
  TJPEGImage good;
  good.Assign(Gradient(40, 30));
  const std::string file(good.Data().begin(), good.Data().end());
  // The frame header's size fields (SOF0: marker, length, precision, height,
  // width).
  const size_t sof = file.find("\xFF\xC0", 2);
  ASSERT_NE(sof, std::string::npos);
  std::string huge = file, zero = file, noise = file;
  huge[sof + 5] = huge[sof + 6] = huge[sof + 7] = huge[sof + 8] = char(0xFF);
  zero[sof + 5] = zero[sof + 6] = 0;
  for (size_t i = file.size() / 2; i < file.size() / 2 + 40; ++i) noise[i] = char(0xFF);
  struct Case {
    const char* what;
    std::string data;
  };
  std::vector<Case> cases = {
      {"empty", ""},
      {"not a JPEG", "GIF89a and some more bytes that are not a JPEG file at all"},
      {"too large", huge},
      {"zero height", zero},
      {"markers in the data", noise},
  };
  for (size_t cut = 1; cut < file.size() - 2; cut += 37) cases.push_back({"cut", file.substr(0, cut)});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.what << " " << c.data.size());
    TJPEGImage jpeg;
    jpeg.Assign(Gradient(4, 4));
    const std::vector<uint8_t> before = jpeg.Data();
    EXPECT_THROW(Load(jpeg, c.data), EInvalidGraphic);
    EXPECT_EQ(jpeg.Width(), 4);
    EXPECT_EQ(jpeg.Data(), before);
  }
}

TEST(JPEGImage, CorruptDataEndingInAMarkerIsDamage) {
  TJPEGImage good;
  good.Assign(Gradient(64, 64));
  const std::string file(good.Data().begin(), good.Data().end());
  const size_t sos = file.find("\xFF\xDA");
  ASSERT_NE(sos, std::string::npos);
  const size_t scan = sos + 2 + ((uint8_t(file[sos + 2]) << 8) | uint8_t(file[sos + 3]));
  // The entropy-coded data cut in the middle and the end-of-image marker
  // put behind it: libjpeg only warns.
  const std::string cut = file.substr(0, scan + (file.size() - scan) / 2) + "\xFF\xD9";
  // A bad Huffman code in the middle of the data.
  std::string bad = file;
  for (size_t i = scan + 20; i < scan + 28; ++i) bad[i] = char(0xFE);
  for (const std::string& data : {cut, bad}) {
    TJPEGImage jpeg;
    EXPECT_THROW(Load(jpeg, data), EInvalidGraphic);
    EXPECT_TRUE(jpeg.Empty());
  }
}

TEST(JPEGImage, AFrameLargerThanItsDataIsDamage) {
  // A grey picture whose frame size is patched upwards: 8192 x 8192 needs
  // at least 128 KiB of Huffman-coded data.
  const uint8_t grey = 128;
  const std::string file = MakeJpeg(64, 64, 1, JCS_GRAYSCALE, &grey);
  const size_t sof = file.find("\xFF\xC0", 2);
  ASSERT_NE(sof, std::string::npos);
  std::string patched = file;
  patched[sof + 5] = patched[sof + 7] = char(0x20);
  patched[sof + 6] = patched[sof + 8] = 0;
  TJPEGImage jpeg;
  EXPECT_THROW(Load(jpeg, patched), EInvalidGraphic);
  EXPECT_TRUE(jpeg.Empty());
  // The real size still reads.
  Load(jpeg, file);
  EXPECT_EQ(jpeg.Width(), 64);
}

// Loads a file with 64 MiB of address space to spare; exits with 0 when the
// load fails with the picture error and leaves the picture empty.
[[noreturn]] void LoadWithLittleMemory(const std::string& file) {
  std::ifstream statm("/proc/self/statm");
  size_t pages = 0;
  statm >> pages;
  const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(64) << 20);
  const rlimit r{limit, limit};
  setrlimit(RLIMIT_AS, &r);
  TJPEGImage jpeg;
  try {
    Load(jpeg, file);
  } catch (const EInvalidGraphic&) {
    std::_Exit(jpeg.Empty() ? 0 : 2);
  }
  std::_Exit(1);
}

TEST(JPEGImage, OutOfMemoryFailsLikeDamagedData) {
  if (kAddressSanitizer) GTEST_SKIP() << "a failed allocation ends a process under AddressSanitizer";
  // A real 8000 x 8000 picture, read with too little memory for its bitmap.
  const uint8_t grey = 200;
  const std::string file = MakeJpeg(8000, 8000, 1, JCS_GRAYSCALE, &grey);
  EXPECT_EXIT(LoadWithLittleMemory(file), testing::ExitedWithCode(0), "");
}

TEST(JPEGImage, EmptyPicturesHaveNothingToSave) {
  TJPEGImage jpeg;
  EXPECT_TRUE(jpeg.Empty());
  jpeg.Assign(TBitmap());
  EXPECT_TRUE(jpeg.Empty());
  TMemoryStream s;
  EXPECT_THROW(jpeg.SaveToStream(s), EInvalidGraphic);
}

}  // namespace

}  // namespace jpegtest
