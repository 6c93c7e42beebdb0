#include <gtest/gtest.h>

#include <string>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/PostLoad.h"
#include "document/layout/boxes/Pagination.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/Styles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/objects/ParObjectServices.h"
#include "document/model/shapes/Shape.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocObjects.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/TestSupport.h"

namespace {

// What the open pipeline does after the reader: the normal form, then the
// model check, which mends the document; a second check finds nothing and
// the whole document lays out.
void ExpectSoundAfterLoad(TRtfRead& read, const std::string& name) {
  DocFiles(*read.Doc).WholeDocument = true;
  NormalizeAfterLoad(*read.Context, dfRtf);
  TModelCheckOptions repair;
  repair.Repair = true;
  const TModelCheckReport mended = CheckDocumentModel(*read.Doc, repair);
  EXPECT_TRUE(mended.Sound()) << name << ": " << mended.Describe();
  const TModelCheckReport again = CheckDocumentModel(*read.Doc);
  EXPECT_TRUE(again.Sound()) << name << ": " << again.Describe();
  Paginate(*read.Doc, 0, 10000);
  EXPECT_TRUE(IsPaginationComplete(*read.Doc)) << name;
}

// A document read whole, a document read in part (the input ends inside
// its groups), or a read error.
enum THostileOutcome { hoWhole, hoPartly, hoFailed };

struct THostileCase {
  const char* Name;
  std::string Rtf;
  THostileOutcome Outcome;
  std::u16string Text;  // what was read (before the error)
};

// Every hostile input gives a document or a clear read error: no crash,
// no hang, no read past the data.
TEST(RtfHostileInput, DocumentsOrReadErrors) {
  TFontManager fonts;  // the layout measures text
  const std::string deep = std::string(100000, '{') + "x" + std::string(100000, '}');
  const std::string deepOpen = "{\\rtf1 a" + std::string(100000, '{') + "b";
  const std::string deepBold = "{\\rtf1 " + [] {
    std::string s;
    for (int i = 0; i < 100000; ++i) s += "{\\b ";
    return s;
  }() + "x}";
  const THostileCase cases[] = {
      {"extra closing braces", "{\\rtf1 a}}}}b", hoWhole, u"a"},
      {"closing braces first", "}}}a", hoWhole, u""},
      {"unclosed groups", "{\\rtf1 {{{a", hoPartly, u"a"},
      {"100,000 nested groups", "{\\rtf1 a" + deep + "b}", hoWhole, u"ab"},
      {"100,000 unclosed groups", deepOpen, hoPartly, u"a"},
      {"100,000 nested formatted groups", deepBold, hoPartly, u""},
      {"huge \\bin", "{\\rtf1 a\\bin999999999999 xx}", hoFailed, u"a"},
      {"\\bin past the data", "{\\rtf1 a\\bin100 xx}", hoPartly, u"a"},
      {"negative \\bin", "{\\rtf1 a\\bin-5 xx}", hoFailed, u"a"},
      {"\\bin in a skipped group holds braces", "{\\rtf1 a{\\*\\x \\bin3 }}}}b}", hoWhole, u"ab"},
      {"\\bin in the text", "{\\rtf1 a\\bin2 {}b}", hoWhole, u"ab"},
      {"\\bin opening a star group", "{\\rtf1 a{\\*\\bin2 }}}b}", hoWhole, u"ab"},
      {"\\bin as a fallback", "{\\rtf1\\uc1 \\u233\\bin2 {}b}", hoWhole, u"\u00E9b"},
      {"40-digit font size", "{\\rtf1 \\fs" + std::string(40, '9') + " a}", hoWhole, u"a"},
      {"40-digit character", "{\\rtf1 \\u" + std::string(40, '9') + " a}", hoWhole, u""},
      {"40-digit fallback count", "{\\rtf1 \\uc" + std::string(40, '9') + " \\u233 abc}", hoWhole, u"\u00E9"},
      {"40-letter word", "{\\rtf1 \\" + std::string(40, 'b') + " a}", hoWhole, u"a"},
      {"cut inside a hex escape", "{\\rtf1 a\\'e", hoPartly, u"a"},
      {"cut after the apostrophe", "{\\rtf1 a\\'", hoPartly, u"a"},
      {"cut after a backslash", "{\\rtf1 a\\", hoPartly, u"a"},
      {"cut inside a word", "{\\rtf1 a\\pa", hoPartly, u"a"},
      {"cut inside a star group", "{\\rtf1 a{\\*", hoPartly, u"a"},
      {"broken hex escape", "{\\rtf1 a\\'zzb}", hoWhole, u"azzb"},
      {"zero bytes", std::string("{\\rtf1 a\0\0b}", 12), hoWhole, u"ab"},
      {"cut font table", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M", hoPartly, u""},
      {"cut colour table", "{\\rtf1{\\colortbl;\\red", hoPartly, u""},
  };
  for (const THostileCase& c : cases) {
    TRtfRead read(c.Rtf);
    EXPECT_EQ(read.Ok, c.Outcome != hoFailed) << c.Name;
    EXPECT_EQ(read.Context->Incomplete, c.Outcome == hoPartly) << c.Name;
    EXPECT_EQ(read.Context->Error.empty(), c.Outcome == hoWhole) << c.Name << ": " << read.Context->Error;
    EXPECT_EQ(read.Text(), c.Text) << c.Name;
    if (read.Ok) ExpectSoundAfterLoad(read, c.Name);
  }
}

// A document cut at every length reads without a crash.
TEST(RtfHostileInput, TruncatedAtEveryLength) {
  TFontManager fonts;
  const std::string rtf =
      "{\\rtf1\\ansi\\ansicpg1252\\uc1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}{\\f1 Arial;}}"
      "{\\colortbl;\\red255\\green0\\blue0;}\\paperw12240\\margl1440"
      "\\pard\\li720\\qc\\tx720\\brdrt\\brdrs\\brdrw10 {\\b\\cf1 Bold}\\f0\\'82\\'a0\\u233\\'e9\\par"
      "\\trowd\\trgaph108\\clbrdrt\\brdrs\\cellx2000\\cellx4000\\pard\\intbl a\\cell b\\cell\\row"
      "\\sect\\sectd\\cols2 {\\*\\x \\bin4 {}{}}end\\par}";
  for (size_t n = 0; n <= rtf.size(); ++n) {
    TRtfRead read(rtf.substr(0, n));
    EXPECT_TRUE(read.Ok) << n << ": " << read.Context->Error;
    // Every cut leaves the document's group open; only the whole file is
    // read whole.
    EXPECT_EQ(read.Context->Incomplete, n < rtf.size()) << n;
    ExpectSoundAfterLoad(read, std::to_string(n));
  }
  TRtfRead whole(rtf);
  // The section break inside the table's last paragraph format is a
  // paragraph mark.
  EXPECT_EQ(whole.Text(), u"Bold\u3042\u00E9\u0002a\u0004b\u0004\u0005\u0002end\u0002");
}

// Table paragraphs whose row never ends: the document opens (through the
// whole open pipeline), keeps its text and lays out to its end.
TEST(RtfHostileInput, ATableRowThatNeverEndsOpensAndLaysOut) {
  TFontManager fonts;
  struct TCase {
    const char* Name;
    std::string Rtf;
    std::u16string Text;
  };
  const TCase cases[] = {
      {"a cell and an open paragraph",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\trowd\\cellx2000\\pard\\intbl a\\cell b\\par}", u"a\u0002b\u0002"},
      {"after a whole table",
       "{\\rtf1\\ansi\\trowd\\cellx2000\\pard\\intbl a\\cell\\row\\pard x\\par"
       "\\trowd\\cellx2000\\pard\\intbl b\\cell c\\par}",
       u"a\u0004\u0005x\u0002b\u0002c\u0002"},
      {"a row end that lost its row's cells",
       "{\\rtf1\\ansi\\trowd\\cellx2000\\pard\\intbl a\\cell\\row\\pard\\intbl\\row end\\par}",
       u"a\u0004\u0005\u0004\u0005end\u0002"},
  };
  for (const TCase& c : cases) {
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    DocFiles(doc).WholeDocument = true;
    TDocOpeningOptions options;
    InitMemoryOpeningOptions(options, c.Rtf.data(), static_cast<int32_t>(c.Rtf.size()), "damaged");
    ASSERT_TRUE(DocFiles(doc).LoadDocument(options)) << c.Name;
    EXPECT_EQ(DocumentText(doc), c.Text) << c.Name;
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << c.Name;
    Paginate(doc, 0, 100);
    EXPECT_TRUE(IsPaginationComplete(doc)) << c.Name;
    EXPECT_EQ(GetPageCount(doc), 1) << c.Name;
  }
}

// A hostile character spacing is limited to 22 inches either way when
// read, and a spacing or raised position from elsewhere is written without
// overflowing.
TEST(RtfHostileInput, CharacterSpacingAndPositionStayInRange) {
  TRtfRead read("{\\rtf1 {\\expndtw2147483647 a}{\\expnd-2147483647 b}{\\expnd429496729 c}}");
  ASSERT_TRUE(read.Ok);
  EXPECT_EQ(read.Dump(), "{spacing=31680}a{spacing=0}{spacing=-31680}b{spacing=0}{spacing=31680}c{spacing=0}");
  TTestDoc built("{spacing=2147483647}a{spacing=-2147483647}b{offset=2147483647}c{offset=-2147483647}d");
  const std::string rtf = WriteToMemory(built.Doc());
  for (const char* words :
       {"\\expnd6336\\expndtw31680 a", "\\expnd-6336\\expndtw-31680 b", "\\up2147483647 c", "\\dn2147483647 d"})
    EXPECT_NE(rtf.find(words), std::string::npos) << words << " in " << rtf;
  TRtfRead back(rtf);
  EXPECT_NE(back.Dump().find("{spacing=31680}a{spacing=-31680}b"), std::string::npos) << back.Dump();
}

// A style sheet of 20,000 chained styles (some 700 KB) is read whole; the
// time it takes is measured by bench_formats.
TEST(RtfHostileInput, TwentyThousandChainedStylesReadQuickly) {
  std::string rtf = "{\\rtf1\\ansi{\\stylesheet{\\s0 Normal;}";
  for (int i = 1; i <= 20000; ++i)
    rtf +=
        "{\\s" + std::to_string(i) + "\\sbasedon" + std::to_string(i - 1) + "\\b129\\i129 s" + std::to_string(i) + ";}";
  rtf += "}\\pard\\s20000 x\\par}";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).WholeDocument = true;
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()), "styles");
  ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
  EXPECT_EQ(DocumentText(doc), u"x\u0002");
  EXPECT_EQ(DocFormats(doc).Styles->Count(), 20001);
}

// A shape anchored in the empty paragraph after the last mark, which the
// open pipeline removes, is anchored at the end of the paragraph before it.
TEST(RtfHostileInput, AShapeInTheTrailingEmptyParagraphKeepsAnAnchor) {
  // Shapes are made by the model's services, as in the program.
  TModelObjectServicesScope services;
  const std::string rtf =
      "{\\rtf1\\ansi x\\par{\\shp{\\*\\shpinst\\shpleft1000\\shptop1000\\shpright2440\\shpbottom2440\\shpwr3"
      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip "
      "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc00000030101"
      "00c9fe92ef0000000049454e44ae426082}}}}}}";
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).WholeDocument = true;
  TDocOpeningOptions options;
  InitMemoryOpeningOptions(options, rtf.data(), static_cast<int32_t>(rtf.size()), "shape");
  ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
  ASSERT_EQ(DocCore(doc).ParCount(), 1);
  ASSERT_EQ(DocObjects(doc).FloatingShapes.size(), 1u);
  EXPECT_EQ(DocObjects(doc).FloatingShapes[0]->AnchorPar, DocCore(doc).GetPar(0));
  EXPECT_EQ(DocObjects(doc).FloatingShapes[0]->AnchorOffset, 1);
}

}  // namespace
