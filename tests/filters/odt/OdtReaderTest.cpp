#include "filters/odt/OdtReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/files/pipeline/DocFormats.h"
#include "document/files/pipeline/ReaderTable.h"
#include "document/files/readers/ReaderContext.h"
#include "document/model/doc/Document.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/Field.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Memory.h"
#include "tests/filters/odt/OdtTestPackage.h"
#include "tests/support/DocumentDump.h"

namespace {

class OdtReader : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
  void TearDown() override { RegisterDocumentReader(dfOdt, nullptr); }
  TTempFolders Tmp;
};

// The plain text of one story, paragraphs joined by their marks.
std::u16string StoryText(const TDoc& doc, int story) {
  std::u16string out;
  const int32_t first = doc.StoryStart(story);
  for (int32_t i = first; i <= doc.GetStoryEnd(story); ++i) out += TParText(*doc.GetPar(i)).Text;
  return out;
}

// The inline codes of a paragraph in order: code byte and value.
std::vector<std::pair<uint8_t, int32_t>> CodesOf(const TPar& par) {
  std::vector<std::pair<uint8_t, int32_t>> codes;
  const uint8_t* p = par.Text->Data();
  const uint8_t* end = p + par.Text->Length();
  while (p < end) {
    if (IsCodeAt(p)) {
      codes.emplace_back(CodeAt(p), CodeValueAt(p));
      p += InlineCodeSize;
    } else {
      p += 2;
    }
  }
  return codes;
}

// Every field mark of the document, checked to come in pairs: each field
// that starts also ends, after its start.
bool FieldMarksBalanced(const TDoc& doc, std::string& why) {
  std::vector<int32_t> open;
  for (int32_t i = 0; i < doc.ParCount(); ++i)
    for (const auto& [code, value] : CodesOf(*doc.GetPar(i))) {
      if (code == icFieldStart) open.push_back(value);
      if (code != icFieldEnd) continue;
      auto it = std::find(open.begin(), open.end(), value);
      if (it == open.end()) {
        why = "an end without its start in paragraph " + std::to_string(i);
        return false;
      }
      open.erase(it);
    }
  if (!open.empty()) why = std::to_string(open.size()) + " fields never end";
  return open.empty();
}

}  // namespace

TEST_F(OdtReader, ReadsParagraphTextWithOpenDocumentSpaces) {
  TOdtTestPackage p;
  p.Body =
      "<text:p>One <text:span>two</text:span> three</text:p>"
      "<text:p>  lead\n   and   trail  </text:p>"
      "<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d<text:s/>e</text:p>"
      "<text:h text:outline-level=\"1\">Title</text:h>"
      "<text:p>x\xC2\xA0y</text:p>";
  TOdtLoad load(Tmp, p.Bytes());
  ASSERT_TRUE(load.Loaded);
  EXPECT_EQ(load.Doc->Format, dfOdt);
  EXPECT_EQ(StoryText(*load.Doc, stMain),
            u"One two three\u0002lead and trail\u0002a   b\tc\u0007d e\u0002Title\u0002x\u000By\u0002");
  EXPECT_FALSE(load.Doc->LoadIncomplete);
}
