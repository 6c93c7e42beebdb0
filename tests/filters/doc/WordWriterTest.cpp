#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Borders.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordStorage.h"
#include "filters/doc/WordWriter.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/files/rtf/RtfTestSupport.h"
#include "tests/support/DocumentDump.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

uint16_t Word(std::string_view s, size_t at) {
  return at + 2 <= s.size() ? static_cast<uint16_t>(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8) : 0;
}
uint32_t Long(std::string_view s, size_t at) { return Word(s, at) | uint32_t(Word(s, at + 2)) << 16; }

// The streams of a written file.
struct TWrittenDoc {
  std::string File, Main, Table, Data;
  bool Ok = false;
  explicit TWrittenDoc(std::string bytes) : File(std::move(bytes)) {
    TWordStorage storage;
    Ok = storage.Open(File) && storage.ReadStream("WordDocument", Main) && storage.ReadStream("1Table", Table);
    if (Ok && storage.HasStream("Data")) Ok = storage.ReadStream("Data", Data);
  }
  uint32_t Fc(int pair) const { return Long(Main, 154 + 8 * pair); }
  uint32_t Lcb(int pair) const { return Long(Main, 158 + 8 * pair); }
  std::string_view Structure(int pair) const {
    return std::string_view(Table).substr(std::min<size_t>(Fc(pair), Table.size()), Lcb(pair));
  }
};

// Writes a document as Word 97 into memory.
std::string SaveToMemory(TDoc& doc, uint8_t flags = 0) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfDoc;
  options.Flags = flags;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(doc.SaveDocument(options), srWritten);
  return std::string(memory.AsStringView());
}

struct TWordReadBack {
  std::unique_ptr<TDoc> Doc = std::make_unique<TDoc>();
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  explicit TWordReadBack(const std::string& bytes) {
    Context = std::make_unique<TReaderContext>(*Doc, bytes);
    TMessageBoxScript::Instance().Begin();
    Ok = ReadWordDoc(*Context);
    TMessageBoxScript::Instance().End();
  }
};

// The dump of a document with each group of adjacent tags sorted: the
// readers emit the codes of one place in different orders.
std::string Normalized(TDoc& doc) {
  for (int i = 0; i < doc.ParCount(); ++i) doc.GetPar(i)->Normalize();
  const std::string dump = DumpDocument(doc);
  std::string out;
  std::vector<std::string> tags;
  auto flush = [&] {
    std::sort(tags.begin(), tags.end());
    for (const std::string& t : tags) out += t;
    tags.clear();
  };
  for (size_t i = 0; i < dump.size();) {
    if (dump[i] == '\\' && i + 1 < dump.size()) {
      flush();
      out += dump.substr(i, 2);
      i += 2;
    } else if (dump[i] == '{' && dump.find('}', i) != std::string::npos) {
      const size_t end = dump.find('}', i);
      tags.push_back(dump.substr(i, end + 1 - i));
      i = end + 1;
    } else {
      flush();
      out += dump[i++];
    }
  }
  flush();
  return out;
}

class WordWriter : public ::testing::Test {
 protected:
  // The default font is the registered "Times New Roman", as at start-up, so
  // that the font the reader finds by name is the document's default.
  void SetUp() override {
    InitCharClasses();
    RegisterWordWriter();
    FTimes = GetDefaultCharFormat()[cpFont];
    FArial = GetArialCharFormat()[cpFont];
    SetDefaultFormatFonts(FindFontByName(u"Times New Roman", 0)->Handle, FindFontByName(u"Arial", 0)->Handle);
  }
  void TearDown() override { SetDefaultFormatFonts(FTimes, FArial); }
  int32_t FTimes = 0, FArial = 0;
};

TEST_F(WordWriter, RoundTripsTextAndFormatsThroughTheReader) {
  struct TCase {
    const char* Name;
    const char* Rtf;
  };
  const std::vector<TCase> cases = {
      {"plain paragraphs", "{\\rtf1\\ansi First paragraph.\\par Second one.\\par}"},
      {"character formats",
       "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}{\\colortbl;\\red255\\green0\\blue0;"
       "\\red18\\green52\\blue86;}"
       "Plain {\\b bold} {\\i italic} {\\ul under} {\\strike gone} {\\f1\\fs32 big Arial} {\\cf1 red} "
       "{\\cf2 custom} {\\super sup} {\\scaps caps}\\par}"},
      {"paragraph formats",
       "{\\rtf1\\ansi\\pard\\qc centred\\par\\pard\\li720\\fi-360\\ri360 indented\\par"
       "\\pard\\sb240\\sa120\\sl360\\slmult1 spaced\\par\\pard\\qj\\keepn\\keep justified\\par}"},
      {"tabs and breaks", "{\\rtf1\\ansi\\pard\\tx1440\\tqr\\tx4320 a\\tab b\\tab c\\line d\\par}"},
      {"Windows-1252 text", "{\\rtf1\\ansi Caf\\'e9 \\'80 \\'93quoted\\'94 \\'96 dash\\par}"},
      {"text beyond Windows-1252", "{\\rtf1\\ansi\\uc0 Greek \\u937 and \\u1046\\u1080 and \\u12354\\par}"},
      {"shading and borders",
       "{\\rtf1\\ansi{\\colortbl;\\red200\\green220\\blue240;}\\pard\\brdrt\\brdrs\\brdrw15\\brdrb\\brdrdb"
       "\\brdrw30 boxed\\par\\pard\\cbpat1 shaded\\par}"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRtfRead source(c.Rtf);
    ASSERT_TRUE(source.Ok);
    const std::string want = Normalized(*source.Doc);
    TWordReadBack back(SaveToMemory(*source.Doc));
    ASSERT_TRUE(back.Ok);
    EXPECT_EQ(Normalized(*back.Doc), want);
  }
}

}  // namespace
