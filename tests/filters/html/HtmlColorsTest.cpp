/*
 * Checks the colour code in both directions, from a colour value to hex or CSS text and from CSS
 * text back to a value, and then the parsing of underline words. The parsers write into a variable
 * the caller passes in and leave it alone when they reject a text, so the colour test preloads it
 * with a recognisable value.
 */
#include <gtest/gtest.h>

#include <string>

#include "filters/html/HtmlColors.h"

namespace {

// Accepted texts give colours with the top bit clear, so finding this value after a call proves
// that nothing was stored.
constexpr TColor kUnset = 0x80000000;

TEST(HtmlColors, ColoursToText) {
  EXPECT_EQ(ColorToHexText(RGBColor(0x12, 0x34, 0xAB)), "#1234ab");
  EXPECT_EQ(ColorToHexText(0xFF000000), "#000000");
  EXPECT_EQ(ColorToCss(0xFF000000), "#000000");  // the automatic colour
  EXPECT_EQ(ColorToCss(0), "black");
  EXPECT_EQ(ColorToCss(RGBColor(0x80, 0x80, 0x80)), "gray");
  EXPECT_EQ(ColorToCss(RGBColor(0xFF, 0, 0)), "red");
  EXPECT_EQ(ColorToCss(RGBColor(0x80, 0, 0)), "maroon");
  EXPECT_EQ(ColorToCss(RGBColor(0, 0x80, 0x80)), "teal");
  // No colour name fits this mix, so the text falls back to hex digits, red first.
  EXPECT_EQ(ColorToCss(RGBColor(0, 0x80, 0xFF)), "#0080ff");
}

TEST(HtmlColors, CssColourTexts) {
  struct TCase {
    const char* Text;
    TColor Expected;  // kUnset: left as it was
  } cases[] = {
      {"#1234ab", RGBColor(0x12, 0x34, 0xAB)},
      {"#1234AB", RGBColor(0x12, 0x34, 0xAB)},
      {"#00ff0080", RGBColor(0xFF, 0x00, 0x80)},  // eight digits: the low 24 bits
      {"#80ff0000", kUnset},                      // top bit set
      {"#fff", kUnset},                           // the short form is not read
      {"rgb(255, 0, 0)", RGBColor(255, 0, 0)},
      {"rgb(100%,0%,0%)", RGBColor(255, 0, 0)},
      {"rgb(0,50%,0)", RGBColor(0, 128, 0)},
      {"rgb(150%,0,0)", RGBColor(255, 0, 0)},  // percentages count up to 100 %
      {"rgb(300,0,0)", kUnset},
      {"rgb(-5%,0,0)", kUnset},
      {"rgb(1,2)", kUnset},
      {"rgba(1,2,3,4)", kUnset},
      {"rgb(a,b,c)", kUnset},
      {"aliceblue", RGBColor(0xF0, 0xF8, 0xFF)},
      {"yellowgreen", RGBColor(0x9A, 0xCD, 0x32)},
      {"maroon", RGBColor(0x80, 0, 0)},
      {"Red", kUnset},  // case-sensitive
      {"darkgoldenrod", kUnset},
      {"grey", kUnset},
      {"", kUnset},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    TColor color = kUnset;
    ParseCssColor(c.Text, color);
    EXPECT_EQ(color, c.Expected);
  }
}

TEST(HtmlColors, UnderlineStyles) {
  // One variable runs through all three calls: 99 becomes 11, then 3, and is still 3 after the
  // last.
  uint8_t kind = 99;
  ParseCssUnderlineStyle("wavy", kind);
  EXPECT_EQ(kind, 11);
  ParseCssUnderlineStyle("double", kind);
  EXPECT_EQ(kind, 3);
  ParseCssUnderlineStyle("groove", kind);
  EXPECT_EQ(kind, 3);
}

}  // namespace
