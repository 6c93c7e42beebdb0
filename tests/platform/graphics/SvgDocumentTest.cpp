#include "platform/graphics/SvgDocument.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Graphics.h"

namespace {

// A red square at the left of a 20 x 10 picture, drawn through a reference
// to the element named by id.
std::string RedSquare(const std::string& rootAttributes, const std::string& id) {
  return "<svg xmlns='http://www.w3.org/2000/svg' " + rootAttributes + "><defs><rect id='" + id +
         "' width='10' height='10' fill='#ff0000'/></defs><use href='#" + id + "'/><desc>" + id + "</desc></svg>";
}

TBitmap Draw(TSvgDocument& svg, double userWidth, double userHeight) {
  TBitmap bmp(40, 10);
  bmp.Fill(clWhite);
  EXPECT_TRUE(svg.Prepare(userWidth, userHeight));
  svg.Render(bmp, TRect{0, 0, 40, 10});
  return bmp;
}

}  // namespace

// The root's attributes are read and the text is cleaned once; every size
// the document is then prepared at gives its own view box to a root
// without one, and leaves the rest of the text as it was, whatever it holds.
TEST(SvgDocument, EachSizeGivesTheViewBoxAndLeavesTheRestAlone) {
  struct TCase {
    const char* Root;
    const char* Id;
  };
  const TCase cases[] = {
      {"width='20' height='10'", "square"},
      // Names that look like the cleaner's own stand-in for the user size.
      {"width='20' height='10'", "kstUserViewBox"},
      {"viewBox='0 0 20 10'", "kstUserViewBox"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Root) + " " + c.Id);
    const std::unique_ptr<TSvgDocument> svg = TSvgDocument::Parse(RedSquare(c.Root, c.Id));
    ASSERT_TRUE(svg);
    const bool hasViewBox = svg->ViewBoxAttribute == "0 0 20 10";
    EXPECT_EQ(svg->WidthAttribute, hasViewBox ? "" : "20");
    // The user size 20 x 10 over 40 pixels: the square is the left half.
    TBitmap half = Draw(*svg, 20, 10);
    EXPECT_EQ(half.Pixel(15, 5), clRed);
    EXPECT_EQ(half.Pixel(25, 5), clWhite);
    // Twice that size: a quarter, unless the root has its own view box.
    TBitmap quarter = Draw(*svg, 40, 10);
    EXPECT_EQ(quarter.Pixel(5, 5), clRed);
    EXPECT_EQ(quarter.Pixel(15, 5), hasViewBox ? clRed : clWhite);
    // The program's own pictures, read without the cleaning, come out the
    // same at every size, with a view box of their own or without one.
    const std::unique_ptr<TSvgDocument> own = TSvgDocument::ParseProgramPicture(RedSquare(c.Root, c.Id));
    ASSERT_TRUE(own);
    for (const double width : {20.0, 40.0}) {
      const TBitmap a = Draw(*svg, width, 10), b = Draw(*own, width, 10);
      for (int32_t x = 0; x < 40; ++x) EXPECT_EQ(a.Pixel(x, 5), b.Pixel(x, 5)) << width << " at " << x;
    }
  }
}

TEST(SvgDocument, TheRootIsReadAfterCleaning) {
  const std::unique_ptr<TSvgDocument> svg = TSvgDocument::Parse(
      "<svg xmlns='http://www.w3.org/2000/svg' width='url(file:///etc/passwd) 5' height='7mm' viewBox='0 0 1 1'/>");
  ASSERT_TRUE(svg);
  EXPECT_EQ(svg->WidthAttribute, "none 5");
  EXPECT_EQ(svg->HeightAttribute, "7mm");
  EXPECT_EQ(svg->ViewBoxAttribute, "0 0 1 1");
  for (const char* bad : {"<svg xmlns='http://www.w3.org/2000/svg'><g>", "<html/>", ""})
    EXPECT_FALSE(TSvgDocument::Parse(bad)) << bad;
}
