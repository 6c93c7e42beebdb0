#include <gtest/gtest.h>

#include <string>

#include "document/files/rtf/RtfReader.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/text/InlineCodes.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSections.h"

namespace rtfreadertest {

namespace {

struct TSnippet {
  std::string Rtf;
  std::string Dump;
};

void ExpectDumps(const TSnippet* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    TRtfRead read(cases[i].Rtf);
    EXPECT_TRUE(read.Ok) << cases[i].Rtf << ": " << read.Context->Error;
    EXPECT_EQ(read.Dump(), cases[i].Dump) << cases[i].Rtf;
  }
}

TEST(RtfReader, PlainTextAndEscapes) {
  const TSnippet cases[] = {
      {"{\\rtf1\\ansi Hello}", "Hello"},
      {"{\\rtf1\\ansi Hello\\par World\\par}", "Hello{par}\nWorld{par}\n"},
      // A literal tab is a tab; line feeds and carriage returns vanish; a
      // backslash before a line break ends the paragraph.
      {"{\\rtf1 a\tb\r\nc\\\nd}", "a{tab}bc{par}\nd"},
      {"{\\rtf1 \\PAR x}", "{par}\nx"},
      {"{\\rtf1 a\\par0 b}", "a{par}\nb"},
      {"{\\rtf1 \\{x\\}\\\\}", "\\{x\\}\\\\"},
      {"{\\rtf1 a\\~b\\-c\\_d}", "a{nbsp}b{opthy}c{nbhy}d"},
      {"{\\rtf1 \\'e9t\\'e9}", "\xC3\xA9t\xC3\xA9"},
      {"{\\rtf1 x\\'09y\\'a0z}", "x{tab}y{nbsp}z"},
      {"{\\rtf1 \\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet}",
       "\xE2\x80\x94\xE2\x80\x93\xE2\x80\x98\xE2\x80\x99\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\xA2"},
      {"{\\rtf1 a\\tab b\\line c\\page d\\column e}", "a{tab}b{br}c{page}d{col}e"},
      // With \uc1 the escape after \u233 is its fallback; with \uc0 it is a
      // second character.
      {"{\\rtf1\\uc1 \\u233\\'e9}", "\xC3\xA9"},
      {"{\\rtf1\\uc0 \\u233\\'e9}", "\xC3\xA9\xC3\xA9"},
      {"{\\rtf1\\uc2 \\u8364 ab c}", "\xE2\x82\xAC c"},
      // A control word counts as one fallback character.
      {"{\\rtf1\\uc1 \\u8220\\ldblquote x}", "\xE2\x80\x9Cx"},
      {"{\\rtf1 \\u-4064?}", "\xEF\x80\xA0"},
      {"{\\rtf1 a\\u1?b\\u70000?c}", "abc"},
      {"{\\rtf1 a{\\u233?}b}",
       "a\xC3\xA9"
       "b"},
      // Unknown groups with a star vanish; unknown groups without it are read.
      {"{\\rtf1 a{\\*\\unknown b}c{\\unknown d}e}", "acde"},
      {"{\\rtf1 a{\\*\\fldinst PAGE}b}", "ab"},
      // Tables and information leave no text; a field that names no known
      // field keeps its result as text.
      {"{\\rtf1{\\info{\\title T}}{\\stylesheet{\\s0 Normal;}}x}", "x"},
      {"{\\rtf1 a{\\field{\\*\\fldinst NOSUCH}{\\fldrslt 3}}b}", "a3b"},
      // Deleted text is dropped up to the end of its group.
      {"{\\rtf1 a{\\deleted b\\par\\tab}c}", "ac"},
      {"{\\rtf1 a{\\deleted1 b{\\deleted0 c}d}e}", "ace"},
      // Missing closing braces still give the text read so far.
      {"{\\rtf1 Hello", "Hello"},
      {"{\\rtf1 {\\b bold", "{b}bold"},
      {"{\\rtf1 a}b", "a"},
      {"", ""},
  };
  ExpectDumps(cases, std::size(cases));
}

TEST(RtfReader, CharacterFormatsAndGroups) {
  const TSnippet cases[] = {
      // The group's end switches bold off again.
      {"{\\rtf1 {\\b bold} plain}", "{b}bold{/b} plain"},
      {"{\\rtf1 \\b a\\b0 b\\b1 c\\b- d}", "{b}a{/b}b{b}c{/b}d"},
      {"{\\rtf1 \\i\\strike\\scaps\\caps\\shad\\outl\\embo\\impr x\\plain y}",
       "{i}{strike}{smallcaps}{caps}{shadow}{outline}{emboss}{engrave}x"
       "{/i}{/strike}{/smallcaps}{/caps}{/shadow}{/outline}{/emboss}{/engrave}{lang=1033}y"},
      {"{\\rtf1 \\striked1 a\\striked0 b\\striked1 c\\striked d}", "{dstrike}a{/dstrike}b{dstrike}c{/dstrike}d"},
      {"{\\rtf1 \\fs1 a\\fs2001 b\\fs2 c\\fs40 d}", "ab{size=2}c{size=40}d"},
      {"{\\rtf1 \\charscalex0 a\\charscalex601 b\\charscalex50 c}", "ab{scale=50}c"},
      {"{\\rtf1 \\up5 a\\dn5 b\\up0 c}", "{offset=2}a{offset=-2}b{offset=0}c"},
      {"{\\rtf1 \\expnd4 a\\expndtw-7 b}", "{spacing=20}a{spacing=-7}b"},
      {"{\\rtf1 \\kerning1 a\\kerning24 b\\kerning2001 c}", "a{kern=24}bc"},
      {"{\\rtf1 \\lang7 a\\lang1049 b\\lang300 c}", "{lang=1031}a{lang=1049}b{lang=1024}c"},
      {"{\\rtf1 \\super a\\sub b\\nosupersub c}", "{script=1}a{script=2}b{script=0}c"},
      {"{\\rtf1 \\ul a\\ulnone b\\uldb c\\ulwave d\\ul0 e\\ulthldash f}",
       "{ul=1}a{ul=0}b{ul=3}c{ul=11}d{ul=0}e{ul=55}f"},
      {"{\\rtf1 \\cs5 a}", "{cstyle=5}a"},
      // A parameter of 40 digits is clamped, not wrapped: the spacing stays
      // at the top of its range instead of becoming a small number.
      {"{\\rtf1 \\expndtw" + std::string(40, '9') + " a}", "{spacing=31680}a"},
      {"{\\rtf1 \\expnd-" + std::string(40, '9') + " a}", "{spacing=-31680}a"},
  };
  ExpectDumps(cases, std::size(cases));
}

TEST(RtfReader, ColoursFromTheColourTable) {
  const TSnippet cases[] = {
      {"{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\cf1 a\\cf2 b\\cf0 c\\cf9 d}",
       "{color=0xFF}a{color=0xFF0000}b{color=0xFF000000}cd"},
      {"{\\rtf1{\\colortbl;\\red1\\green2\\blue3;}\\highlight1 a\\ulc1 b}", "{highlight=0x30201}a{ulcolor=0x30201}b"},
      // Shading as highlight only without character shading and with an
      // automatic pattern colour.
      {"{\\rtf1{\\colortbl;\\red0\\green255\\blue0;}\\chshdng0\\chcfpat0\\chcbpat1 a}", "{highlight=0xFF00}a"},
      {"{\\rtf1{\\colortbl;\\red0\\green255\\blue0;}\\chshdng2000\\chcbpat1 a}", "a"},
  };
  ExpectDumps(cases, std::size(cases));
}

// The shape of a file from a common word processor: header tables, a
// generator, list texts, Unicode with fallbacks, words this reader does
// not know.
TEST(RtfReader, FileOfAnotherWordProcessor) {
  const std::string rtf =
      "{\\rtf1\\adeflang1025\\ansi\\ansicpg1252\\uc1\\adeff31507\\deff0\\stshfdbch31505\\deflang1033"
      "{\\fonttbl{\\f0\\fbidi \\froman\\fcharset0\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}"
      "{\\f1\\fbidi \\fswiss\\fcharset0\\fprq2 Arial;}}"
      "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;}"
      "{\\*\\defchp \\fs22 }{\\stylesheet{\\ql \\li0\\ri0\\widctlpar\\wrapdefault \\snext0 Normal;}}"
      "{\\*\\rsidtbl \\rsid123}{\\*\\generator Some Writer;}{\\info{\\author A}{\\creatim\\yr2024\\mo1}"
      "{\\nofpages1}}\\paperw11906\\paperh16838\\margl1417\\margr1417"
      "{\\*\\xmlnstbl {\\xmlns1 http://schemas.example/}}\\sectd \\ltrsect\\linex0\\sectdefaultcl"
      "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid123 "
      "First paragraph with caf\\'e9 and \\u8364\\'80 euro.\\par "
      "{\\listtext\\pard\\plain \\f1 \\'b7\\tab}\\pard\\li720\\fi-360 Item one\\par "
      "{\\*\\bkmkstart x}Bookmarked{\\*\\bkmkend x} {\\field{\\*\\fldinst HYPERLINK \"http://a\"}"
      "{\\fldrslt {\\cf2\\ul link}}}\\par"
      "{\\*\\themedata 504b0304}{\\*\\datastore 0105}}";
  TRtfRead read(rtf);
  ASSERT_TRUE(read.Ok) << read.Context->Error;
  std::u16string text = read.Text();
  for (char16_t& c : text)
    if (c == 2) c = u'|';
  EXPECT_EQ(text, u"First paragraph with caf\u00E9 and \u20AC euro.|Item one|Bookmarked link|");
  EXPECT_EQ(DocSections(*read.Doc).GetSection(0)->PageParams.PageWidth, 11906);
  EXPECT_EQ(ParFormatGetProp(DocCore(*read.Doc).GetPar(1)->Format, ppLeftIndent), 720);
}

TEST(RtfReader, NewParagraphsStartWithTheRunningFormat) {
  TRtfRead read("{\\rtf1 \\b\\i a\\par b}");
  EXPECT_EQ(read.Dump(), "{b}{i}a{par}\n{i}{b}b");
}

}  // namespace

}  // namespace rtfreadertest
