// Tables in the Word 97 writer as another word processor reads them: the
// in-table property only where it holds, and forms of nested tables with
// merged cells that LibreOffice opens (within a time limit).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordWriteContext.h"
#include "tests/filters/doc/WordWriterSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using namespace wordwritertest;

// The paragraphs of a document in order, each as its text with "T|" in
// front when it lies in a table; row ends (empty table paragraphs that end
// a row) are "T|<row>".
std::vector<std::string> ParagraphsAndTables(const TDoc& doc) {
  std::vector<std::string> out;
  for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    const bool inTable = ParFormatGetProp(par.Format, ppTableLevel) > 0;
    std::u16string text;
    const uint8_t* q = par.Text->Data();
    for (const uint8_t* e = q + par.Text->Length(); q < e; q += ItemSizeAt(q))
      if (!IsCodeAt(q)) text += CharAt(q);
    std::string line = inTable ? "T|" : "";
    line += Utf16ToUtf8(text);
    if (inTable && GetParEndChar(par) == chRowEnd) line += "<row>";
    if (line.empty() && p == DocCore(doc).ParCount() - 1) continue;  // the empty paragraph behind the last mark
    out.push_back(line);
  }
  return out;
}

// A DOC converted by LibreOffice to RTF and read back by the RTF reader.
std::vector<std::string> AsLibreOfficeReadsIt(const std::string& office, const std::string& doc) {
  const TOfficeConversion rtf = ConvertInOffice(office, doc, "rtf");
  EXPECT_TRUE(rtf.Ok) << rtf.Error;
  if (!rtf.Ok) return {};
  TRtfRead back(rtf.Output);
  EXPECT_TRUE(back.Ok);
  return ParagraphsAndTables(*back.Doc);
}

class WordWriterTables : public WordWriter {};

TEST_F(WordWriterTables, TheInTableSprmIsWrittenOnlyInTables) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TDocSavingOptions options;
  TWriterContext save{doc, options};
  save.WithTables = true;
  wordwrite::TWordWriteContext c{save};
  c.StyleChar = WriterBaseCharFormat();
  c.StylePar = WriterBaseParFormat(true);
  for (const int32_t level : {0, 1}) {
    TParFormat f = UndefinedParFormat();
    ParFormatSetProp(f, ppTableLevel, level);
    std::string out;
    wordwrite::EncodeParSprms(c, f, out, false);
    EXPECT_EQ(out, level ? std::string("\x16\x24\x01", 3) : std::string()) << "table level " << level;
  }
}

TEST_F(WordWriterTables, TwoTablesWithTextBetweenKeepTheirOrderInLibreOffice) {
  TRtfRead source(
      "{\\rtf1\\ansi\\pard Before\\par"
      "\\trowd\\trleft0\\cellx2000\\cellx4000\\pard\\intbl a1\\cell b1\\cell\\row"
      "\\trowd\\trleft0\\cellx2000\\cellx4000\\pard\\intbl a2\\cell b2\\cell\\row"
      "\\pard Between one\\par Between two\\par"
      "\\trowd\\trleft0\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl c1\\cell d1\\cell e1\\cell\\row"
      "\\pard After\\par}");
  ASSERT_TRUE(source.Ok);
  const std::vector<std::string> want = ParagraphsAndTables(*source.Doc);
  ASSERT_EQ(want.size(), 14u);
  EXPECT_EQ(want[7], "Between one");
  const std::string written = SaveToMemory(*source.Doc);
  // Our own reader first, then LibreOffice when it is installed.
  TWordReadBack back(written);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(ParagraphsAndTables(*back.Doc), want);
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  EXPECT_EQ(AsLibreOfficeReadsIt(office, written), want);
}

// A one-page checklist as a word processor writes it: nested tables (which
// the model keeps as text of the outer cells) and vertically merged cells.
constexpr const char* ChecklistRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
    "\\pard\\plain\\b Site inspection checklist\\b0\\par"
    "\\trowd\\trgaph108\\trleft-108\\clbrdrt\\brdrs\\brdrw10\\clvmgf\\cellx3000\\clbrdrt\\brdrs\\brdrw10\\cellx9000"
    "\\pard\\intbl\\itap1 Area\\cell"
    "\\pard\\intbl\\itap2 Item\\nestcell OK\\nestcell Notes\\nestcell"
    "{\\*\\nesttableprops\\trowd\\trgaph108\\cellx2000\\cellx3000\\cellx5500\\nestrow}"
    "\\pard\\intbl\\itap2 Doors\\nestcell [ ]\\nestcell \\nestcell"
    "{\\*\\nesttableprops\\trowd\\trgaph108\\clvmgf\\cellx2000\\cellx3000\\cellx5500\\nestrow}"
    "\\pard\\intbl\\itap2 Windows\\nestcell [ ]\\nestcell \\nestcell"
    "{\\*\\nesttableprops\\trowd\\trgaph108\\clvmrg\\cellx2000\\cellx3000\\cellx5500\\nestrow}{\\nonesttables\\par}"
    "\\pard\\intbl\\itap1 \\cell"
    "\\trowd\\trgaph108\\trleft-108\\clvmgf\\cellx3000\\cellx9000\\row"
    "\\trowd\\trgaph108\\trleft-108\\clvmrg\\cellx3000\\cellx9000"
    "\\pard\\intbl\\itap1 \\cell"
    "\\pard\\intbl\\itap2 Lights\\nestcell [ ]\\nestcell"
    "{\\*\\nesttableprops\\trowd\\trgaph108\\cellx2000\\cellx3000\\nestrow}{\\nonesttables\\par}"
    "\\pard\\intbl\\itap1 \\cell"
    "\\trowd\\trgaph108\\trleft-108\\clvmrg\\cellx3000\\cellx9000\\row"
    "\\trowd\\trgaph108\\trleft-108\\clvmgf\\cellx3000\\cellx6000\\cellx9000"
    "\\pard\\intbl Sign\\cell Name\\cell Date\\cell\\row"
    "\\trowd\\trgaph108\\trleft-108\\clvmrg\\cellx3000\\cellx6000\\cellx9000"
    "\\pard\\intbl \\cell \\cell \\cell\\row"
    "\\pard Notes:\\par}";

TEST_F(WordWriterTables, ANestedChecklistOpensInLibreOfficeInTime) {
  TRtfRead source(ChecklistRtf);
  ASSERT_TRUE(source.Ok);
  const std::vector<std::string> want = ParagraphsAndTables(*source.Doc);
  const std::string written = SaveToMemory(*source.Doc);
  TWordReadBack back(written);
  ASSERT_TRUE(back.Ok);
  EXPECT_EQ(ParagraphsAndTables(*back.Doc), want);
  const std::string office = FindLibreOffice();
  if (office.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  // A file LibreOffice loops on fails here instead of hanging the run.
  EXPECT_EQ(AsLibreOfficeReadsIt(office, written), want);
}

}  // namespace
