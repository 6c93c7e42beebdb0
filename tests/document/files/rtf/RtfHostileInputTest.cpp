#include <gtest/gtest.h>

#include <string>

#include "tests/document/files/rtf/RtfTestSupport.h"

namespace {

struct THostileCase {
  const char* Name;
  std::string Rtf;
  bool Ok;              // a document, else a read error
  std::u16string Text;  // what was read (before the error)
};

// Every hostile input gives a document or a clear read error: no crash,
// no hang, no read past the data.
TEST(RtfHostileInput, DocumentsOrReadErrors) {
  const std::string deep = std::string(100000, '{') + "x" + std::string(100000, '}');
  const std::string deepOpen = "{\\rtf1 a" + std::string(100000, '{') + "b";
  const std::string deepBold = "{\\rtf1 " + [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "{\\b ";
    return s;
  }() + "x}";
  const THostileCase cases[] = {
      {"extra closing braces", "{\\rtf1 a}}}}b", true, u"a"},
      {"closing braces first", "}}}a", true, u""},
      {"unclosed groups", "{\\rtf1 {{{a", true, u"a"},
      {"100,000 nested groups", "{\\rtf1 a" + deep + "b}", true, u"ab"},
      {"100,000 unclosed groups", deepOpen, true, u"a"},
      {"100,000 nested formatted groups", deepBold, true, u""},
      {"huge \\bin", "{\\rtf1 a\\bin999999999999 xx}", false, u"a"},
      {"\\bin past the data", "{\\rtf1 a\\bin100 xx}", true, u"a"},
      {"negative \\bin", "{\\rtf1 a\\bin-5 xx}", false, u"a"},
      {"\\bin in a skipped group holds braces", "{\\rtf1 a{\\*\\x \\bin3 }}}}b}", true, u"ab"},
      {"\\bin in the text", "{\\rtf1 a\\bin2 {}b}", true, u"ab"},
      {"\\bin opening a star group", "{\\rtf1 a{\\*\\bin2 }}}b}", true, u"ab"},
      {"\\bin as a fallback", "{\\rtf1\\uc1 \\u233\\bin2 {}b}", true, u"\u00E9b"},
      {"40-digit font size", "{\\rtf1 \\fs" + std::string(40, '9') + " a}", true, u"a"},
      {"40-digit character", "{\\rtf1 \\u" + std::string(40, '9') + " a}", true, u""},
      {"40-digit fallback count", "{\\rtf1 \\uc" + std::string(40, '9') + " \\u233 abc}", true, u"\u00E9"},
      {"40-letter word", "{\\rtf1 \\" + std::string(40, 'b') + " a}", true, u"a"},
      {"cut inside a hex escape", "{\\rtf1 a\\'e", true, u"a"},
      {"cut after the apostrophe", "{\\rtf1 a\\'", true, u"a"},
      {"cut after a backslash", "{\\rtf1 a\\", true, u"a"},
      {"cut inside a word", "{\\rtf1 a\\pa", true, u"a"},
      {"cut inside a star group", "{\\rtf1 a{\\*", true, u"a"},
      {"broken hex escape", "{\\rtf1 a\\'zzb}", true, u"azzb"},
      {"zero bytes", std::string("{\\rtf1 a\0\0b}", 11), true, u"ab"},
      {"cut font table", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M", true, u""},
      {"cut colour table", "{\\rtf1{\\colortbl;\\red", true, u""},
  };
  for (const THostileCase& c : cases) {
    TRtfRead read(c.Rtf);
    EXPECT_EQ(read.Ok, c.Ok) << c.Name;
    EXPECT_EQ(read.Context->Error.empty(), c.Ok) << c.Name << ": " << read.Context->Error;
    EXPECT_EQ(read.Text(), c.Text) << c.Name;
  }
}

// A document cut at every length reads without a crash.
TEST(RtfHostileInput, TruncatedAtEveryLength) {
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}{\\f1 Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\\paperw12240\\margl1440"
      "\\pard\\li720\\qc\\tx720\\brdrt\\brdrs\\brdrw10 {\\b\\cf1 Bold}\\f0\\'82\\'a0\\u233\\'e9\\par"
      "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
      "\\sect\\sectd\\cols2 {\\*\\x \\bin4 {}{}}end\\par}";
  for (size_t n = 0; n <= rtf.size(); ++n) {
    TRtfRead read(rtf.substr(0, n));
    EXPECT_TRUE(read.Ok) << n << ": " << read.Context->Error;
  }
  TRtfRead whole(rtf);
  // The section break inside the table's last paragraph format is a
  // paragraph mark.
  EXPECT_EQ(whole.Text(), u"Bold\u3042\u00E9\u0002a\u0004b\u0004\u0005\u0002end\u0002");
}

}  // namespace
