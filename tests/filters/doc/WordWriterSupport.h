// What the tests of the Word 97 writer share: documents read from RTF,
// the streams of a written file, a save to memory, a read back through the
// Word reader and a dump of a document that two readers give alike.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "document/files/pipeline/SavePipeline.h"
#include "document/files/pipeline/WriterContext.h"
#include "document/files/readers/ReaderContext.h"
#include "document/files/rtf/RtfReader.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Paragraph.h"
#include "filters/doc/WordReader.h"
#include "filters/doc/WordStorage.h"
#include "filters/doc/WordWriter.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocumentDump.h"

namespace wordwritertest {

// Every DOC the writer's tests write is also opened in LibreOffice, when it
// is installed, at the end of the run (WordOfficeCheck.cpp): a file that
// makes it hang or refuse the file fails the run.  The files with the name
// of the test that wrote them.
struct TWrittenForOffice {
  std::string Test;
  std::string Bytes;
};
inline std::vector<TWrittenForOffice>& DocsForOffice() {
  static std::vector<TWrittenForOffice> docs;
  return docs;
}
inline void CheckInOffice(const std::string& bytes) {
  if (bytes.empty()) return;
  for (const TWrittenForOffice& d : DocsForOffice())
    if (d.Bytes == bytes) return;
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  DocsForOffice().push_back({test ? std::string(test->test_suite_name()) + "." + test->name() : "", bytes});
}
// A file converted by LibreOffice ("rtf", "odt", ...) within a time limit;
// Ok false with the reason when it hangs or gives nothing.
struct TOfficeConversion {
  bool Ok = false;
  std::string Output, Error;
};
TOfficeConversion ConvertInOffice(const std::string& office, const std::string& docBytes, const std::string& to,
                                  int timeoutSeconds = 240);

// A document read from RTF.
struct TRtfRead {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
  std::unique_ptr<TReaderContext> Context;
  bool Ok = false;
  explicit TRtfRead(std::string_view rtf) {
    Context = std::make_unique<TReaderContext>(*Doc, rtf);
    Ok = ReadRtf(*Context);
  }
  std::u16string Text() const { return DocumentText(*Doc); }
};

inline uint16_t Word(std::string_view s, size_t at) {
  return at + 2 <= s.size() ? static_cast<uint16_t>(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8) : 0;
}
inline uint32_t Long(std::string_view s, size_t at) { return Word(s, at) | uint32_t(Word(s, at + 2)) << 16; }

// The streams of a written file.
struct TWrittenDoc {
  std::string File, Main, Table, Data;
  bool Ok = false;
  explicit TWrittenDoc(std::string bytes) : File(std::move(bytes)) {
    CheckInOffice(File);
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
inline std::string SaveToMemory(TDoc& doc, uint8_t flags = 0) {
  TMemory memory;
  TDocSavingOptions options;
  options.Destination = sdMemory;
  options.Memory = &memory;
  options.Format = dfDoc;
  options.Flags = flags;
  options.Range = MainTextRange(doc);
  EXPECT_EQ(DocFiles(doc).SaveDocument(options), srWritten);
  std::string bytes(memory.AsStringView());
  CheckInOffice(bytes);
  return bytes;
}

struct TWordReadBack {
  TDocPtr Doc = TDocPtr(NewHeadlessDoc());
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
inline std::string Normalized(TDoc& doc) {
  const TDocCore& core = DocCore(doc);
  for (int i = 0; i < core.ParCount(); ++i) core.GetPar(i)->Normalize();
  std::string dump = DumpDocument(doc);
  // Fields named by the order their starts appear in before the tags of one
  // place are sorted, so that the sort does not depend on handle values.
  {
    std::map<std::string, std::string> names;
    for (size_t at = dump.find("{<#"); at != std::string::npos; at = dump.find("{<#", at + 1)) {
      const size_t from = at + 3, to = dump.find_first_not_of("0123456789", from);
      if (to == from) continue;
      names.emplace(dump.substr(from, to - from), "F" + std::to_string(names.size() + 1));
    }
    for (size_t at = dump.find('#'); at != std::string::npos; at = dump.find('#', at + 1)) {
      if (at < 2 || dump[at - 2] != '{' || (dump[at - 1] != '<' && dump[at - 1] != '>')) continue;
      const size_t from = at + 1, to = dump.find_first_not_of("0123456789", from);
      const auto name = names.find(dump.substr(from, to - from));
      if (to != from && name != names.end()) dump.replace(from, to - from, name->second);
    }
  }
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
  // Handles of sections and lists as the order they first appear in.
  for (const std::string key : {"sect=", "list="}) {
    std::map<std::string, int> seen;
    for (size_t at = out.find(key); at != std::string::npos; at = out.find(key, at + 1)) {
      const size_t from = at + key.size();
      const size_t to = out.find_first_not_of("0123456789", from);
      const std::string handle = out.substr(from, to - from);
      const int n = seen.emplace(handle, static_cast<int>(seen.size()) + 1).first->second;
      out.replace(from, to - from, "#" + std::to_string(n));
    }
  }
  // Fields as the order they first appear in (starts and ends alike).
  {
    std::map<std::string, int> seen;
    for (size_t at = out.find("#"); at != std::string::npos; at = out.find("#", at + 1)) {
      if (at < 2 || out[at - 2] != '{' || (out[at - 1] != '<' && out[at - 1] != '>')) continue;
      const size_t from = at + 1;
      const size_t to = out.find_first_not_of("0123456789", from);
      if (to == from) continue;  // named above
      const std::string handle = out.substr(from, to - from);
      const int n = seen.emplace(handle, static_cast<int>(seen.size()) + 1).first->second;
      out.replace(from, to - from, "F" + std::to_string(n));
    }
  }
  // An empty paragraph behind the last mark is no paragraph in a Word file.
  const size_t lastLine = out.rfind('\n');
  if (lastLine != std::string::npos) {
    std::string rest = out.substr(lastLine + 1);
    for (size_t at = rest.find('{'); at != std::string::npos; at = rest.find('{'))
      rest.erase(at, rest.find('}', at) + 1 - at);
    if (rest.empty() && out.find("{par}", lastLine) == std::string::npos) out.resize(lastLine + 1);
  }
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

}  // namespace wordwritertest
