#include <gtest/gtest.h>

#include <string>

#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocPtr.h"

namespace {

struct TTextCase {
  std::string Rtf;
  std::u16string Text;
};

// Text decodes in the code page of the current font's charset.
TEST(RtfText, CodePagesOfTheFonts) {
  const std::string fonts =
      "{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f1\\fcharset238 Arial CE;}{\\f2\\fcharset128 MS Mincho;}"
      "{\\f3\\fcharset134 SimSun;}{\\f4\\fcharset129 Gulim;}{\\f5\\fcharset136 MingLiU;}{\\f6\\fcharset2 Symbol;}"
      "{\\f7\\fcharset204 Times New Roman Cyr;}}";
  const TTextCase cases[] = {
      {"\\f0\\'e8\\f1\\'e8", u"\u00E8\u010D"},
      {"\\f7\\'c6", u"\u0416"},
      // Double-byte pages: lead and trail bytes together, as escapes, as
      // bytes or mixed.
      {"\\f2\\'82\\'a0\\'83A", u"\u3042\u30A2"},
      {"\\f3\\'c4\\'e3", u"\u4F60"},
      {"\\f4\\'b0\\'a1", u"\uAC00"},
      {"\\f5\\'a4\\'40", u"\u4E00"},
      {"\\f2\\'82\\'a0 {\\b\\'82\\'a2}", u"\u3042 \u3044"},
      // A lead byte cut off by a group is replaced, not joined with the
      // next byte.
      {"\\f2\\'82{}\\'a0", u"\uFFFD\uFFFD"},
      // A symbol font reads its bytes as they are and its private-use
      // characters without the offset.
      {"\\f6\\'61\\u61538?", u"ab"},
      // An unknown font number reads in the first font's code page.
      {"\\f1\\f99\\'e8", u"\u00E8"},
  };
  for (const TTextCase& c : cases) {
    TRtfRead read("{\\rtf1\\ansi" + fonts + c.Rtf + "}");
    EXPECT_TRUE(read.Ok) << c.Rtf;
    EXPECT_EQ(read.Text(), c.Text) << c.Rtf;
  }
}

TEST(RtfText, DocumentCodePagesAndMacText) {
  const TTextCase cases[] = {
      {"{\\rtf1\\ansi \\'80\\'e9}", u"\u20AC\u00E9"},
      // Without a font table the document's code page applies.
      {"{\\rtf1\\ansi\\ansicpg1251 \\'c6}", u"\u0416"},
      // Mac text is Mac Roman: the bullet, the euro sign and e acute, none
      // of them lost in a detour through 1252.
      {"{\\rtf1\\mac \\'a5\\'db\\'8e}", u"\u2022\u20AC\u00E9"},
  };
  for (const TTextCase& c : cases) {
    TRtfRead read(c.Rtf);
    EXPECT_TRUE(read.Ok) << c.Rtf;
    EXPECT_EQ(read.Text(), c.Text) << c.Rtf;
  }
}

TEST(RtfText, FontsAreRegistered) {
  TRtfRead read(
      "{\\rtf1{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif{\\*\\panose 02}{\\*\\falt X};}"
      "\\f1\\fswiss Liberation Sans;}\\f1 a\\plain b}");
  ASSERT_TRUE(read.Ok);
  const std::string dump = read.Dump();
  // \f1 sets a font, \plain goes back to the first font of the table.
  EXPECT_NE(dump.find("{font="), std::string::npos) << dump;
  EXPECT_EQ(read.Text(), u"ab");
}

}  // namespace
