#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "document/files/readers/ReaderContext.h"
#include "document/files/pipeline/FormatDetection.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocObjects.h"
#include "document/model/shapes/Shape.h"
#include "filters/registry/FilterReaders.h"
#include "filters/wri/WriReader.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/ModelObjectServicesScope.h"
#include "tests/support/TestSupport.h"
#include "foundation/core/CharClasses.h"
#include "tests/support/DocumentDump.h"

namespace wrireadertest {

namespace {

// Builds a Write file: the text from byte 128, then the character pages,
// the paragraph pages and the font table.
struct TWriBuilder {
  struct TRun {
    uint32_t Lim;
    std::vector<uint8_t> Prop;  // empty: bfprop 0xFFFF
  };
  std::string Text;
  std::vector<TRun> CharRuns, ParaRuns;
  std::vector<std::string> Fonts;

  static void Put16(std::string& s, size_t at, uint32_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
  }
  static uint32_t Get16(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8;
  }
  static void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, v & 0xFFFF);
    Put16(s, at + 2, v >> 16);
  }
  static std::string PropPage(uint32_t first, const std::vector<TRun>& runs) {
    std::string page(128, '\0');
    Put32(page, 0, first);
    size_t prop = 4 + 6 * runs.size();
    for (size_t i = 0; i < runs.size(); ++i) {
      Put32(page, 4 + 6 * i, runs[i].Lim);
      if (runs[i].Prop.empty()) {
        Put16(page, 8 + 6 * i, 0xFFFF);
        continue;
      }
      // An FPROP holds the bytes up to the last one that is not zero.
      size_t n = runs[i].Prop.size();
      while (n > 1 && runs[i].Prop[n - 1] == 0) --n;
      if (prop + 1 + n > 127) throw std::length_error("property page overflows");
      Put16(page, 8 + 6 * i, static_cast<uint32_t>(prop - 4));
      page[prop] = static_cast<char>(n);
      std::memcpy(&page[prop + 1], runs[i].Prop.data(), n);
      prop += 1 + n;
    }
    page[127] = static_cast<char>(runs.size());
    return page;
  }
  std::string Build() const {
    std::string file(128, '\0');
    Put16(file, 0, 0xBE31);
    Put16(file, 4, 0xAB00);
    const uint32_t fcMac = 128 + static_cast<uint32_t>(Text.size());
    Put32(file, 0x0E, fcMac);
    file += Text;
    file.resize((file.size() + 127) / 128 * 128, '\0');
    file += PropPage(128, CharRuns);
    const uint32_t paraPage = static_cast<uint32_t>(file.size() / 128);
    file += PropPage(128, ParaRuns);
    const uint32_t fontPage = static_cast<uint32_t>(file.size() / 128);
    std::string fonts(2, '\0');
    Put16(fonts, 0, static_cast<uint32_t>(Fonts.size()));
    for (const std::string& name : Fonts) {
      std::string ffn(2, '\0');
      Put16(ffn, 0, static_cast<uint32_t>(name.size() + 2));
      ffn += '\x02';
      ffn += name;
      ffn += '\0';
      fonts += ffn;
    }
    fonts += std::string(2, '\0');
    fonts.resize((fonts.size() + 127) / 128 * 128, '\0');
    file += fonts;
    Put16(file, 0x12, paraPage);
    Put16(file, 0x1C, fontPage);
    Put16(file, 0x60, static_cast<uint32_t>(file.size() / 128));
    return file;
  }
};

// CHP bytes: bold, italic, font, size in half-points, underline, position.
std::vector<uint8_t> Chp(bool bold, bool italic, uint32_t font, uint8_t size, bool underline, int8_t position) {
  return {1,
          static_cast<uint8_t>((bold ? 1 : 0) | (italic ? 2 : 0) | (font & 0x3F) << 2),
          size,
          static_cast<uint8_t>(underline ? 1 : 0),
          static_cast<uint8_t>(font >> 6 & 7),
          static_cast<uint8_t>(position)};
}

// A PAP with justification, indents and tab stops (position, decimal).
std::vector<uint8_t> Pap(uint8_t justify, int16_t left, int16_t first, uint8_t rhc,
                         const std::vector<std::pair<uint16_t, bool>>& tabs = {}) {
  std::vector<uint8_t> p(78, 0);
  p[0] = 61;
  p[1] = justify;
  p[2] = 30;
  p[6] = static_cast<uint8_t>(left & 0xFF);
  p[7] = static_cast<uint8_t>(left >> 8 & 0xFF);
  p[8] = static_cast<uint8_t>(first & 0xFF);
  p[9] = static_cast<uint8_t>(first >> 8 & 0xFF);
  p[10] = 240;
  p[16] = rhc;
  for (size_t i = 0; i < tabs.size(); ++i) {
    p[22 + 4 * i] = static_cast<uint8_t>(tabs[i].first & 0xFF);
    p[23 + 4 * i] = static_cast<uint8_t>(tabs[i].first >> 8);
    p[24 + 4 * i] = tabs[i].second ? 1 : 0;
  }
  return p;
}

struct TWriRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  explicit TWriRead(const std::string& bytes) {
    Context = std::make_unique<TReaderContext>(*Doc, bytes);
    Ok = ReadWri(*Context, false);
  }
};

TWriBuilder Sample() {
  TWriBuilder b;
  // Paragraph 1: a running head (left out); 2: centred with a tab stop;
  // 3: plain, text in a " CE" font and a bold, raised run.
  b.Text = std::string("Header\r\n") + "One\ttwo\r\n" + "Cz \xE8x\n" + "bold";
  b.Fonts = {"Arial", "Arial CE"};
  const uint32_t head = 128 + 8, one = head + 9;
  b.ParaRuns = {{head, Pap(0, 0, 0, 0x02)},
                {one, Pap(1, 720, -360, 0, {{1440, false}, {2880, true}})},
                {one + 10, Pap(0, 0, 0, 0)}};
  b.CharRuns = {{one, {}}, {one + 6, Chp(false, false, 1, 24, false, 0)}, {one + 10, Chp(true, true, 0, 20, true, 3)}};
  return b;
}

class WriReader : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
};

}  // namespace

TEST_F(WriReader, ReadsTextFormatsAndParagraphs) {
  const std::string file = Sample().Build();
  ASSERT_TRUE(IsWriDocument(file));
  TWriRead r(file);
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  // The running head is left out; CR LF ends a paragraph and a lone LF is
  // dropped; " CE" fonts decode with code page 1250.
  EXPECT_EQ(DocumentText(*r.Doc), u"One\ttwo\u0002Cz \u010Dxbold");
  const std::string dump = DumpDocument(*r.Doc);
  EXPECT_NE(dump.find("align=1"), std::string::npos) << dump;
  EXPECT_NE(dump.find("left=720"), std::string::npos) << dump;
  EXPECT_NE(dump.find("first=-360"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{b}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{i}"), std::string::npos) << dump;
  EXPECT_NE(dump.find("{size=20}"), std::string::npos) << dump;
  EXPECT_EQ(DocCore(*r.Doc).ParCount(), 2);
}

TEST_F(WriReader, PropertiesOnlyReadsNothing) {
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  TReaderContext context(doc, Sample().Build());
  EXPECT_TRUE(ReadWri(context, true));
  EXPECT_EQ(DocCore(doc).ParCount(), 1);
  EXPECT_EQ(DocumentText(doc), u"");
}

TEST_F(WriReader, DamagedFilesAreReadErrorsNeverCrashes) {
  const std::string good = Sample().Build();
  struct TDamage {
    const char* Name;
    size_t At;
    std::string Bytes;
  };
  const std::vector<TDamage> damages = {
      {"text end past the file", 0x0E, std::string("\xFF\xFF\x00\x00", 4)},
      {"paragraph page past the file", 0x12, std::string("\xFF\x7F", 2)},
      {"text end before the text", 0x0E, std::string("\x10\x00\x00\x00", 4)},
      {"property offset past its page", 128 * 2 + 8, std::string("\x7E\x00", 2)},
      {"runs out of order", 128 * 2 + 10, std::string("\x00\x00\x00\x00", 4)},
  };
  for (const TDamage& d : damages) {
    std::string bytes = good;
    bytes.replace(d.At, d.Bytes.size(), d.Bytes);
    TWriRead r(bytes);
    EXPECT_FALSE(r.Ok) << d.Name;
    EXPECT_FALSE(r.Context->Error.empty()) << d.Name;
  }
  // Cut at every page boundary: a read error or a document, never a crash.
  for (size_t size = 128; size < good.size(); size += 128) {
    TWriRead r(good.substr(0, size));
    if (!r.Ok) {
      EXPECT_FALSE(r.Context->Error.empty()) << size;
    }
  }
  EXPECT_FALSE(IsWriDocument(good.substr(0, good.size() - 1)));
  EXPECT_FALSE(IsWriDocument(std::string(128, '\0')));
}

TEST_F(WriReader, OpensThroughTheOpenPipelineOnceRegistered) {
  TTempFolders tmp;
  const std::string path = tmp.Path("letter.wri");
  WriteFileBytes(path, Sample().Build());
  RegisterFilterReaders();
  TMessageBoxScript::Instance().Begin();
  const TDocPtr docOwner{NewHeadlessDoc()};
  TDoc& doc = *docOwner;
  DocFiles(doc).NoSharingQuestion = true;
  DocFiles(doc).NoFormatQuestion = true;
  TDocOpeningOptions options;
  options.FileName = path;
  const bool loaded = DocFiles(doc).LoadDocument(options);
  TMessageBoxScript::Instance().End();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(DocFiles(doc).Format, dfWri);
  EXPECT_EQ(DocumentText(doc).substr(0, 7), u"One\ttwo");
  RegisterDocumentReader(dfWri, nullptr);
}

TEST_F(WriReader, PicturesBecomeInlinePictureParagraphs) {
  // The reader tells the shapes where they stand, through the model's services.
  TModelObjectServicesScope services;
  TTempFolders tmp;
  RegisterFilterReaders();
  // A Windows metafile of a header and the end record only.
  std::string wmf(18, '\0');
  TWriBuilder::Put16(wmf, 0, 1);
  TWriBuilder::Put16(wmf, 2, 9);
  TWriBuilder::Put16(wmf, 4, 0x300);
  TWriBuilder::Put32(wmf, 6, 12);
  TWriBuilder::Put32(wmf, 12, 3);
  wmf += std::string("\x03\x00\x00\x00\x00\x00", 6);
  // The picture header: mapping mode 8, extents, its size in twips, the
  // data size and the scales in thousandths.
  std::string picture(40, '\0');
  TWriBuilder::Put16(picture, 0, 8);
  TWriBuilder::Put16(picture, 2, 2000);
  TWriBuilder::Put16(picture, 4, 1000);
  TWriBuilder::Put16(picture, 10, 2880);
  TWriBuilder::Put16(picture, 12, 1440);
  TWriBuilder::Put32(picture, 32, static_cast<uint32_t>(wmf.size()));
  TWriBuilder::Put16(picture, 36, 500);
  TWriBuilder::Put16(picture, 38, 1000);
  picture += wmf;
  TWriBuilder b;
  b.Text = picture + "After\r\n";
  b.Fonts = {"Arial"};
  const uint32_t end = 128 + static_cast<uint32_t>(picture.size());
  b.ParaRuns = {{end, Pap(0, 0, 0, 0x10)}, {end + 7, Pap(0, 0, 0, 0)}};
  b.CharRuns = {{end + 7, {}}};
  TWriRead r(b.Build());
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  EXPECT_EQ(DocumentText(*r.Doc), u"\u000A\u0002After\u0002");
  ASSERT_EQ(DocObjects(*r.Doc).Shapes.size(), 1u);
  const TShape& shape = *DocObjects(*r.Doc).Shapes[0];
  EXPECT_EQ(shape.Picture->Kind, gkMetafile);
  EXPECT_TRUE(shape.Picture->FromWindowsMetafile);
  EXPECT_EQ(shape.Picture->ReadBytes(), wmf);
  EXPECT_EQ(shape.Picture->MetafileHeader[0], 8);
  EXPECT_EQ(shape.Picture->MetafileHeader[1], 2000);
  EXPECT_EQ(shape.Picture->MetafileHeader[2], 1000);
  EXPECT_EQ(shape.Props.PictureWidth, 2880);
  EXPECT_EQ(shape.Props.PictureHeight, 1440);
  EXPECT_EQ(shape.GetScale(), (TSize{50, 100}));
  EXPECT_EQ(shape.AnchorPar, DocCore(*r.Doc).GetPar(0));
}

namespace {

// A Write file laid out as the program lays it out, page by page: the
// header, four pages of text from byte 128 (a running head first), the
// character page, the paragraph page with one FOD a paragraph and the
// closing one two bytes past the text, the section properties and section
// table, the page table and a font table that continues on the next page.
// The page count is left 0, as programs other than Write write it.
std::string WriteLaidOutFile(uint16_t pageCount) {
  std::string f(12 * 128, '\0');
  auto put16 = [&](size_t at, uint32_t v) { TWriBuilder::Put16(f, at, v); };
  auto put32 = [&](size_t at, uint32_t v) { TWriBuilder::Put32(f, at, v); };
  const std::vector<std::string> paras = {
      "Running head\r\n",
      "Minutes of the meeting of the garden committee, held in the village hall on a wet Tuesday "
      "evening in March.\r\n",
      "Present: the chair, the treasurer, the secretary and four members. Apologies were received from "
      "two members who were away.\r\n",
      "The treasurer reported that the seed fund stands at forty pounds, and that the new shed will "
      "be paid for by the summer fair. The committee thanked her for the careful accounts.\r\n",
      "Next meeting: the first Tuesday in April."};
  std::string text;
  std::vector<uint32_t> ends;
  for (const std::string& p : paras) {
    text += p;
    ends.push_back(128 + static_cast<uint32_t>(text.size()));
  }
  const uint32_t fcMac = 128 + static_cast<uint32_t>(text.size());
  if (fcMac > 5 * 128) throw std::length_error("text overflows its pages");
  f.replace(128, text.size(), text);
  // Header.
  put16(0, 0xBE31);
  put16(4, 0xAB00);
  put32(0x0E, fcMac);
  put16(0x12, 6);          // pnPara
  put16(0x14, 7);          // pnFntb: none, so pnSep
  put16(0x16, 7);          // pnSep
  put16(0x18, 8);          // pnSetb
  put16(0x1A, 9);          // pnPgtb
  put16(0x1C, 10);         // pnFfntb
  put16(0x60, pageCount);  // pnMac
  // Character page (5): bold to the end of the running head, then the
  // default properties.
  size_t page = 5 * 128;
  put32(page, 128);
  put32(page + 4, ends[0]);
  put16(page + 8, 12);  // FPROP after the two FODs
  put32(page + 10, fcMac);
  put16(page + 14, 0xFFFF);
  f[page + 16] = 2;  // cch
  f[page + 17] = 1;
  f[page + 18] = 1;  // bold, font 0
  f[page + 127] = 2;
  // Paragraph page (6): the running head (rhc: odd and even pages), the
  // body paragraphs, and Write's closing paragraph past the text.
  page = 6 * 128;
  put32(page, 128);
  const size_t fods = ends.size() + 1;
  const size_t headProp = 6 * fods, bodyProp = headProp + 18;
  for (size_t i = 0; i < fods; ++i) {
    put32(page + 4 + 6 * i, i < ends.size() ? ends[i] : fcMac + 2);
    put16(page + 8 + 6 * i, static_cast<uint32_t>(i == 0 ? headProp : bodyProp));
  }
  const uint8_t head[] = {61, 0, 30, 0, 0, 0, 0, 0, 0, 0, 240, 0, 0, 0, 0, 0, 6};
  const uint8_t body[] = {61, 3, 30, 0, 0, 0, 0x68, 0x01, 0, 0, 240, 0};  // justified, left 360
  f[page + 4 + headProp] = sizeof head;
  std::memcpy(&f[page + 5 + headProp], head, sizeof head);
  f[page + 4 + bodyProp] = sizeof body;
  std::memcpy(&f[page + 5 + bodyProp], body, sizeof body);
  f[page + 127] = static_cast<char>(fods);
  // Section properties (7): a 1-inch top margin; section table (8).
  page = 7 * 128;
  f[page] = 10;
  put16(page + 3, 15840);
  put16(page + 5, 12240);
  put16(page + 7, 0xFFFF);
  put16(page + 9, 1440);
  page = 8 * 128;
  put16(page, 2);
  put32(page + 4, fcMac - 128);
  put32(page + 10, 7 * 128);
  put32(page + 14, fcMac - 128 + 1);
  put32(page + 20, 0xFFFFFFFF);
  // Page table (9): one page.
  page = 9 * 128;
  put16(page, 1);
  put16(page + 4, 1);
  // Font table (10, 11): "Arial", then "Times New Roman" on the next page.
  page = 10 * 128;
  put16(page, 2);
  put16(page + 2, 7);
  f[page + 4] = 0x20;
  f.replace(page + 5, 6, std::string("Arial\0", 6));
  put16(page + 11, 0xFFFF);
  page = 11 * 128;
  put16(page, 17);
  f[page + 2] = 0x10;
  f.replace(page + 3, 16, std::string("Times New Roman\0", 16));
  put16(page + 19, 0);
  return f;
}

}  // namespace

TEST_F(WriReader, ReadsFilesLaidOutAsTheProgramLaysThemOut) {
  for (const uint16_t pageCount : {uint16_t(12), uint16_t(0)}) {
    const std::string file = WriteLaidOutFile(pageCount);
    ASSERT_EQ(file.size(), 1536u);
    EXPECT_TRUE(IsWriDocument(file)) << pageCount;
    const TDocPtr probeOwner{NewHeadlessDoc()};
    TDoc& probe = *probeOwner;
    TReaderContext detect(probe, file);
    EXPECT_EQ(DetectDocumentFormat(detect), dfWri) << pageCount;
    TWriRead r(file);
    ASSERT_TRUE(r.Ok) << r.Context->Error;
    const std::u16string text = DocumentText(*r.Doc);
    EXPECT_EQ(text.substr(0, 22), u"Minutes of the meeting") << pageCount;
    EXPECT_NE(text.find(u"Next meeting: the first Tuesday in April."), std::u16string::npos) << pageCount;
    EXPECT_EQ(text.find(u"Running head"), std::u16string::npos) << pageCount;
    EXPECT_EQ(DocCore(*r.Doc).ParCount(), 4) << pageCount;
    const std::string dump = DumpDocument(*r.Doc);
    EXPECT_NE(dump.find("align=3"), std::string::npos) << dump;
    EXPECT_NE(dump.find("left=360"), std::string::npos) << dump;
  }
  // Without a page count, tables that point outside the file or out of
  // their order are no Write document.
  std::string bad = WriteLaidOutFile(0);
  TWriBuilder::Put16(bad, 0x1C, 40);
  EXPECT_FALSE(IsWriDocument(bad));
  bad = WriteLaidOutFile(0);
  TWriBuilder::Put16(bad, 0x12, 2);
  EXPECT_FALSE(IsWriDocument(bad));
}

TEST_F(WriReader, FilesWithoutPageCountOrFontTableAreWriteFiles) {
  // The file's length in pages as its font page: no font table (as a
  // 1,536-byte file of the wild has it); the text comes in the default
  // font.
  std::string noFonts = WriteLaidOutFile(0);
  TWriBuilder::Put16(noFonts, 0x1C, 12);
  // Tables out of their order, or past the file's end, stay refused.
  std::string sectionBeforeFootnotes = WriteLaidOutFile(0);
  TWriBuilder::Put16(sectionBeforeFootnotes, 0x16, 6);
  std::string fontsPastEnd = WriteLaidOutFile(0);
  TWriBuilder::Put16(fontsPastEnd, 0x1C, 13);
  std::string noParagraphPage = WriteLaidOutFile(0);
  TWriBuilder::Put16(noParagraphPage, 0x14, 6);
  const struct {
    const char* Name;
    const std::string& Bytes;
    bool Write;
  } cases[] = {{"no font table", noFonts, true},
               {"section before footnotes", sectionBeforeFootnotes, false},
               {"fonts past the end", fontsPastEnd, false},
               {"no paragraph page", noParagraphPage, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(IsWriDocument(c.Bytes), c.Write) << c.Name;
    const TDocPtr probeOwner{NewHeadlessDoc()};
    TDoc& probe = *probeOwner;
    TReaderContext detect(probe, c.Bytes);
    EXPECT_EQ(DetectDocumentFormat(detect) == dfWri, c.Write) << c.Name;
  }
  TWriRead r(noFonts);
  ASSERT_TRUE(r.Ok) << r.Context->Error;
  EXPECT_EQ(DocumentText(*r.Doc).substr(0, 22), u"Minutes of the meeting");
  EXPECT_EQ(DumpDocument(*r.Doc).find("Times New Roman"), std::string::npos);

  // A long file of many pages without a page count: its length comes from
  // the file.
  TWriBuilder big;
  for (int i = 0; i < 400; ++i)
    big.Text += (i ? "\r\n" : "") + std::string("Paragraph ") + std::to_string(i) + " of a long letter.";
  big.CharRuns = {{128 + static_cast<uint32_t>(big.Text.size()), Chp(false, false, 0, 24, false, 0)}};
  big.ParaRuns = {{128 + static_cast<uint32_t>(big.Text.size()), Pap(0, 0, 0, 0)}};
  big.Fonts = {"Arial"};
  std::string bigFile = big.Build();
  TWriBuilder::Put16(bigFile, 0x60, 0);
  for (size_t at = 0x14; at < 0x1C; at += 2) TWriBuilder::Put16(bigFile, at, TWriBuilder::Get16(bigFile, 0x1C));
  ASSERT_TRUE(IsWriDocument(bigFile));
  TWriRead longRead(bigFile);
  ASSERT_TRUE(longRead.Ok) << longRead.Context->Error;
  EXPECT_EQ(DocCore(*longRead.Doc).ParCount(), 400);
  EXPECT_NE(DocumentText(*longRead.Doc).find(u"Paragraph 399 of a long letter."), std::u16string::npos);
}

}  // namespace wrireadertest
