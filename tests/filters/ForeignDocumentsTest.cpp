// Documents written by another word processor (tests/data/foreign, see its
// README): every one opens through the open pipeline as a sound model, and
// its text is the text that program exports for it, word for word and in
// order.  The files hold tables (one nested in a cell), lists with levels,
// notes, headers and footers, two sections with different page setups,
// fields, a bookmark, pictures, tabs, text in Hebrew, Chinese and
// characters beyond the basic plane, template placeholders and text frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/editing/fields/FieldUpdate.h"
#include "document/files/pipeline/OpeningOptions.h"
#include "document/files/plaintext/PlainTextWriter.h"
#include "document/layout/boxes/PageFields.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocPtr.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/managers/FontManager.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "foundation/core/CharClasses.h"
#include "foundation/core/Constant.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/TestSupport.h"

namespace foreigndocumentstest {

namespace {

bool IsAsciiAlnumChar(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// The words of a text: runs of characters between white space and ASCII
// punctuation.  List labels ("1.", "a)", a bullet) and lone letters are
// left out, since the other program's export writes list labels and ours
// does not.
std::vector<std::string> Words(const std::string& utf8) {
  std::vector<std::string> out;
  std::u16string word;
  auto flush = [&] {
    bool digits = true;
    for (char16_t c : word) digits = digits && c >= u'0' && c <= u'9';
    if (word.size() > 1 && !digits) out.push_back(Utf16ToUtf8(word));
    word.clear();
  };
  for (char16_t c : Utf8ToUtf16(utf8)) {
    const bool separator = c <= u' ' || c == 0xFEFF || c == 0xA0 || (c < 0x80 && !IsAsciiAlnumChar(c));
    if (separator)
      flush();
    else
      word += c;
  }
  flush();
  return out;
}

std::string Folder() { return SourceDir() + "/tests/data/foreign/"; }

class ForeignDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    InitCharClasses();
    InitConstants(1024, 96, 1024);
    RegisterFilterReaders();
  }

  // Opens a file as a document opened into a window; the plain text.
  static bool Open(TDoc& doc, const std::string& path, std::string& text) {
    TDocOpeningOptions options;
    options.FileName = path;
    DocFiles(doc).WholeDocument = true;
    TMessageBoxScript::Instance().Begin();
    const bool loaded = DocFiles(doc).LoadDocument(options);
    const bool quiet = TMessageBoxScript::Instance().Shown().empty();
    TMessageBoxScript::Instance().End();
    EXPECT_TRUE(quiet) << path;
    if (!loaded) return false;
    return WritePlainText(doc, nullptr, teUtf8, DocFiles(doc).LineBreakStyle, text) == 0;
  }
};

TEST_F(ForeignDocuments, OpenWithTheTextTheirProgramFindsInThem) {
  const struct {
    const char* File;
    const char* Expected;
    // The page-setup sections of the file (0: not compared).
    int Sections;
    // Header, footer and note texts are read into the text by a reader
    // that has no stories for them (web pages), and the text of frames,
    // which their program's export leaves out, is read into ours: the
    // expected words come in order, with others between them.
    bool Exact;
    // Words the file shows that their program's export leaves out (the
    // text of frames), which must be read too; space-separated.
    const char* Also;
  } cases[] = {
      {"features.doc", "features.expected", 2, true, ""},
      {"features.docx", "features.expected", 2, true, ""},
      {"features.rtf", "features.expected", 2, true, ""},
      {"features.odt", "features.expected", 2, true, ""},
      {"features.html", "features.expected", 0, false, ""},
      {"web.doc", "web.expected", 0, true, ""},
      {"web.docx", "web.expected", 0, true, ""},
      {"web.rtf", "web.expected", 0, true, ""},
      // Template placeholders (fields the other program writes with no
      // result in RTF), a text frame (a text box shape in Word files),
      // table cells written without \intbl in RTF.
      {"frames.doc", "frames.expected", 0, false, "Boxed reminder text"},
      {"frames.docx", "frames.expected", 0, false, "Boxed reminder text"},
      {"frames.rtf", "frames.expected", 0, false, "Boxed reminder text"},
      {"frames.odt", "frames.expected", 0, false, "Boxed reminder text"},
      {"letter-template.odt", "letter-template.expected", 0, false, "Put your LOGO here"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    std::string text;
    ASSERT_TRUE(Open(doc, Folder() + c.File, text));
    EXPECT_TRUE(CheckDocumentModel(doc).Sound());
    EXPECT_FALSE(DocFiles(doc).LoadIncomplete);
    const std::vector<std::string> want = Words(ReadFileBytes(Folder() + c.Expected));
    const std::vector<std::string> got = Words(text);
    if (c.Exact) {
      EXPECT_EQ(got, want) << text;
    } else {
      size_t found = 0;
      // A web page's note anchors are text: "footnote1".
      auto same = [](const std::string& w, const std::string& expected) {
        if (w.compare(0, expected.size(), expected) != 0) return false;
        for (size_t i = expected.size(); i < w.size(); ++i)
          if (w[i] < '0' || w[i] > '9') return false;
        return true;
      };
      for (const std::string& w : got)
        if (found < want.size() && same(w, want[found])) ++found;
      EXPECT_EQ(found, want.size()) << "missing from \"" << (found < want.size() ? want[found] : "") << "\" on in "
                                    << text;
    }
    for (const std::string& w : Words(c.Also))
      EXPECT_NE(std::find(got.begin(), got.end(), w), got.end()) << "missing \"" << w << "\" in " << text;
    if (c.Sections > 0) {
      // The list levels keep their indents.
      for (const auto& [start, indent] :
           {std::pair{u"First item", 720}, {u"Sub item a", 1440}, {u"Deep bullet", 2160}}) {
        int32_t par = -1;
        for (int32_t i = 0; i < DocCore(doc).ParCount() && par < 0; ++i) {
          TParText t(*DocCore(doc).GetPar(i));
          if (std::u16string_view(t.Text).substr(0, std::char_traits<char16_t>::length(start)) == start) par = i;
        }
        ASSERT_GE(par, 0) << Utf16ToUtf8(start);
        EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(par)->Format, ppLeftIndent), indent) << Utf16ToUtf8(start);
      }
      ASSERT_EQ(DocSections(doc).SectionCount(), c.Sections);
      // The second section is landscape, the first portrait.
      EXPECT_GT(DocSections(doc).GetSection(1)->PageParams.PageWidth,
                DocSections(doc).GetSection(1)->PageParams.PageHeight);
      EXPECT_LT(DocSections(doc).GetSection(0)->PageParams.PageWidth,
                DocSections(doc).GetSection(0)->PageParams.PageHeight);
    }
  }
}

// Another program's RTF cut short (its groups never closed) opens with what
// was read, marked as read in part so that saving asks for a name; the
// whole file is not marked.
TEST_F(ForeignDocuments, RtfCutShortOpensMarkedAsReadInPart) {
  TTempFolders tmp;
  const std::string whole = ReadFileBytes(Folder() + "features.rtf");
  const std::vector<std::string> all = Words(ReadFileBytes(Folder() + "features.expected"));
  // Cut before the last brace, and in the body's second paragraph.
  const size_t second = whole.find("Plain text");
  ASSERT_NE(second, std::string::npos);
  for (size_t cut : {whole.size() - 1, second + 5}) {
    SCOPED_TRACE(cut);
    const std::string path = tmp.Path("cut.rtf");
    WriteFileBytes(path, whole.substr(0, cut));
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    TDocOpeningOptions options;
    options.FileName = path;
    DocFiles(doc).WholeDocument = true;
    ASSERT_TRUE(DocFiles(doc).LoadDocument(options));
    EXPECT_TRUE(DocFiles(doc).LoadIncomplete);
    EXPECT_TRUE(DocCore(doc).Mode(mfNeverSaved));
    EXPECT_TRUE(CheckDocumentModel(doc).Sound());
    std::string text;
    ASSERT_EQ(WritePlainText(doc, nullptr, teUtf8, DocFiles(doc).LineBreakStyle, text), 0);
    // What was read is the beginning of the document.
    const std::vector<std::string> got = Words(text);
    ASSERT_GE(got.size(), 3u);
    ASSERT_LE(got.size(), all.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + 3, all.begin())) << text;
  }
}

// Keeps the text of each header and footer as the pagination lays it out
// for a page: the fields are brought up to date for the page first.
class TPageFieldRecorder : public TPageFieldService {
 public:
  TPageFieldRecorder() { SetPageFieldService(this); }
  ~TPageFieldRecorder() override { SetPageFieldService(nullptr); }
  void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range) override {
    UpdatePageFieldsForLayout(doc, page, range);
    std::u16string text;
    DocText(doc).GetMultiParText(range, 0, text);
    while (!text.empty() && text.back() <= u' ') text.pop_back();
    Texts.push_back(std::to_string(page + 1) + ": " + Utf16ToUtf8(text));
  }
  std::vector<std::string> Texts;
};

// Headers and footers with PAGE and NUMPAGES fields over four pages that
// their section numbers from 5: each page shows its own number, and the
// footers the count of pages once the pagination is finished.
TEST_F(ForeignDocuments, PageFieldsOfHeadersAndFootersShowTheirPage) {
  for (const char* name : {"page-fields.doc", "page-fields.docx"}) {
    SCOPED_TRACE(name);
    struct TDefaultFontsBack {
      ~TDefaultFontsBack() { SetDefaultFormatFonts(0, 0); }
    } fontsBack;
    TFontManager fonts;
    const TDocPtr docOwner{NewHeadlessDoc()};
    TDoc& doc = *docOwner;
    std::string text;
    ASSERT_TRUE(Open(doc, Folder() + name, text));
    TFakeDocWindow window;
    window.Width = 800;
    window.Height = 600;
    DocState(doc).Window = &window;
    DocCore(doc).SetMode(mfNoWindow, false);
    DocView(doc).ViewMode = vmPrintLayout;
    SetDocViewService(&LayoutViewService());
    TPageFieldRecorder recorder;
    PaginateAll(doc);
    const int32_t pages = GetPageCount(doc);
    EXPECT_EQ(pages, 4);
    recorder.Texts.clear();
    DocCore(doc).SetMode(mfPagesChangedSinceFieldUpdate, true);
    DocView(doc).FinishPageDependentFields(true);
    std::vector<std::string> want;
    for (int32_t page = 1; page <= pages; ++page) {
      const std::string n = std::to_string(page + 4);
      want.push_back(std::to_string(page) + ": Page field fixture, page " + n);
      want.push_back(std::to_string(page) + ": Page " + n + " of " + std::to_string(pages));
    }
    EXPECT_EQ(recorder.Texts, want);
    DocState(doc).Window = nullptr;
    SetDocViewService(nullptr);
  }
}

}  // namespace

}  // namespace foreigndocumentstest
