// Comparing a painted picture with a reference picture of the tree.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "document/layout/pictures/PNG.h"
#include "platform/base/Streams.h"
#include "platform/graphics/Graphics.h"
#include "tests/support/TestSupport.h"

// Reference pictures: tests/data/paint/<name>.png, made by the program once
// (run with KST_MAKE_REFERENCES=1) and looked at by a person.  A picture
// matches when at most 0.5 % of its pixels differ by more than 64 in some
// channel (anti-aliasing may change between font renderer versions).
inline void ExpectMatchesReference(const TBitmap& picture, const std::string& name) {
  const std::string path = SourceDir() + "/tests/data/paint/" + name + ".png";
  if (std::getenv("KST_MAKE_REFERENCES")) {
    TPNGImage png;
    static_cast<TBitmap&>(png) = picture;
    png.PixelFormat = TPixelFormat::pf24bit;
    TFileStream out(path, fmCreate);
    png.SaveToStream(out);
    GTEST_SKIP() << "made " << path;
  }
  TPNGImage reference;
  try {
    TFileStream in(path, fmOpenRead);
    reference.LoadFromStream(in);
  } catch (...) {
    FAIL() << "no reference picture " << path << " (make it with KST_MAKE_REFERENCES=1)";
  }
  ASSERT_EQ(reference.Width(), picture.Width()) << name;
  ASSERT_EQ(reference.Height(), picture.Height()) << name;
  int differing = 0;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) {
      const TColor a = picture.Pixel(x, y), b = reference.Pixel(x, y);
      if (std::abs(GetRValue(a) - GetRValue(b)) > 64 || std::abs(GetGValue(a) - GetGValue(b)) > 64 ||
          std::abs(GetBValue(a) - GetBValue(b)) > 64)
        ++differing;
    }
  EXPECT_LE(differing, picture.Width() * picture.Height() / 200) << name << ": " << differing << " pixels differ";
}
