/*
 * Checks the conversion of code page bytes to UTF-16 and the mapping from charset numbers to code
 * pages. The two belong together, since a page number returned by the mapping is what the
 * conversion takes as its second argument.
 */
#include <gtest/gtest.h>

#include "platform/base/CodePages.h"

namespace {

TEST(CodePagesUtf16, SingleAndDoubleBytePages) {
  // Double-byte pages use two bytes for one character but still take ASCII as one byte: 82 A0 41
  // in page 932 gives two characters, not three. A lead byte at the end of the text becomes U+FFFD
  // instead of being dropped.
  const struct {
    std::string Bytes;
    int CodePage;
    std::u16string Text;
  } cases[] = {
      {"caf\xE9", 1252, u"caf\u00E9"},
      {"\xE8", 1250, u"\u010D"},
      {"\xC6", 1251, u"\u0416"},
      {"\x80", 1252, u"\u20AC"},
      {"\xE9", 4711, u"\u00E9"},                                  // unknown page: 1252
      {"\x82\xA0\x41", 932, u"\u3042A"},                          // Shift-JIS hiragana a, then A
      {"\xC4\xE3", 936, u"\u4F60"},                               // GBK
      {"\xB0\xA1", 949, u"\uAC00"},                               // Hangul
      {"\xA4\x40", 950, u"\u4E00"},                               // Big5
      {"\x82", 932, u"\uFFFD"},                                   // a lead byte without its trail
      {"\xA5\xDB\x8E", MacRomanCodePage, u"\u2022\u20AC\u00E9"},  // Mac Roman, not 1252
  };
  for (const auto& c : cases) EXPECT_EQ(CodePageToUtf16(c.Bytes, c.CodePage), c.Text) << c.CodePage;
  EXPECT_EQ(CodePageToUtf16("", 932), u"");
}

TEST(CodePagesUtf16, CharsetsNameTheirPages) {
  EXPECT_EQ(CodePageOfCharset(0), 1252);
  EXPECT_EQ(CodePageOfCharset(238), 1250);
  EXPECT_EQ(CodePageOfCharset(128), 932);
  EXPECT_EQ(CodePageOfCharset(134), 936);
  EXPECT_EQ(CodePageOfCharset(129), 949);
  EXPECT_EQ(CodePageOfCharset(136), 950);
  EXPECT_EQ(CodePageOfCharset(77), MacRomanCodePage);
  // Zero means that the charset names no page, which callers must tell apart from a real page
  // number.
  EXPECT_EQ(CodePageOfCharset(2), 0);
  EXPECT_EQ(CodePageOfCharset(999), 0);
  EXPECT_TRUE(IsDoubleByteCodePage(950));
  EXPECT_FALSE(IsDoubleByteCodePage(1252));
}

}  // namespace
