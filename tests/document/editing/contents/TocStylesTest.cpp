// The styles a table of contents takes: those the document lacks come from
// the chosen template, then from the default template, then from the
// built-in styles, in the same undo step as the table.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "document/editing/contents/TocTemplates.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFiles.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/objects/FieldCodes.h"
#include "foundation/core/CharClasses.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/ScopedSeam.h"

namespace {

// Template documents by path; every read and return is counted.
class TFakeTemplates : public TTocTemplateSource {
 public:
  std::string TemplatePath(const std::string& name) override { return "/templates/" + name; }
  std::string DefaultTemplatePath(int32_t) override { return "/templates/Normal.rtf"; }
  // An unknown path returns nullptr and leaves Loads alone, so Loads counts successful reads only
  // and can be compared directly with Frees.
  TDoc* Load(const std::string& path) override {
    const auto at = Docs.find(path);
    if (at == Docs.end()) return nullptr;
    ++Loads;
    return &at->second->Doc();
  }
  // Only counts. The map keeps ownership, so a reference a test got from Add stays usable after
  // the template has been given back.
  void Free(TDoc*) override { ++Frees; }

  // A template with the built-in styles less those of the ids given.
  TDoc& Add(const std::string& path, std::initializer_list<int32_t> without) {
    // Adding the same path twice replaces the earlier document, which ends any reference to it.
    auto& t = Docs[path];
    t = std::make_unique<TTestDoc>("Text");
    DocFormats(t->Doc()).Styles->InitDefault();
    for (const int32_t id : without)
      DocFormats(t->Doc()).Styles->DeleteStyle(DocFormats(t->Doc()).Styles->FindByBuiltInId(id));
    // TLentTocTemplate is handed only the document, while FindLentTocTemplate asks by path, so the
    // document has to carry its own path.
    DocFiles(t->Doc()).FilePath = path;
    return t->Doc();
  }

  // Held by pointer, so the documents keep their addresses when more templates are added.
  std::map<std::string, std::unique_ptr<TTestDoc>> Docs;
  int Loads = 0, Frees = 0;
};

// The title and nine levels: bsToc1 is 19, so level n has the id 18 + n, up to 27 for level 9.
constexpr std::initializer_list<int32_t> kTocStyles = {bsTocTitle, 19, 20, 21, 22, 23, 24, 25, 26, 27};

// Turns a built-in id into the style in this document's own list, or nullptr when the lookup gives
// a negative index. The pointer is to the live style: writing through it changes the document.
TStyle* StyleOf(TDoc& doc, int32_t id) {
  const int32_t i = DocFormats(doc).Styles->FindByBuiltInId(id);
  return i >= 0 ? DocFormats(doc).Styles->Style(i) : nullptr;
}

// Resolves the style over the default format, so a value inherited from a parent style counts as
// much as one set on the style itself.
int32_t Effective(const TStyle& style, int prop) {
  TParFormat format = GetDefaultParFormat();
  ApplyStyleChain(style, nullptr, &format, 0);
  return ParFormatGetProp(format, prop);
}

bool Bold(const TStyle& style) {
  TCharFormat format = GetDefaultCharFormat();
  ApplyStyleChain(style, &format, nullptr, 0);
  return format[cpBold] == 1;
}

class TocStyles : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }

  // Headings of two levels in a document without those styles.
  std::unique_ptr<TTestDoc> Make(std::initializer_list<int32_t> without = kTocStyles) {
    auto t = std::make_unique<TTestDoc>("[style=1]Intro\n[style=2]Details\nText");
    DocFormats(t->Doc()).Styles->InitDefault();
    for (const int32_t id : without)
      DocFormats(t->Doc()).Styles->DeleteStyle(DocFormats(t->Doc()).Styles->FindByBuiltInId(id));
    // Needed for the undo checks: a document without a window records no undo steps.
    AttachWindow(t->Doc());
    return t;
  }
  static TTOC_Options Options(const char16_t* templ, int levels) {
    TTOC_Options o;
    o.Levels = static_cast<uint8_t>(levels);
    o.TitleGiven = 1;
    o.Title = u"Contents";
    // A bare file name, not a path: the fake source turns "Fancy.rtf" into "/templates/Fancy.rtf",
    // the key under which Add stored it.
    o.StyleTemplate = templ;
    return o;
  }

  TFakeDocHost Host;
  TLineLayoutService View;
  TFakeTemplates Templates;
  // Has to stay below Templates: members are destroyed in reverse order, so the seam ends while
  // the source it points to still exists.
  TScopedSeam<TTocTemplateSource> Seam{SetTocTemplateSource, GetTocTemplateSource, &Templates};
};

}  // namespace

TEST_F(TocStyles, TheTemplatesStylesComeWithTheTableAndLeaveWithItsUndo) {
  TDoc& fancy = Templates.Add("/templates/Fancy.rtf", {});
  // Bold and size 28 mark this TOC 1 as the template's, so the checks below can tell it from the
  // built-in one.
  StyleOf(fancy, bsToc1)->CharFormat[cpBold] = 1;
  StyleOf(fancy, bsToc1)->CharFormat[cpSize] = 28;
  auto t = Make();
  TDoc& doc = t->Doc();
  const int32_t styles = DocFormats(doc).Styles->Count();
  // With the caret at the very start the table's title becomes paragraph 0 and its first entry
  // paragraph 1.
  DocSelection(doc).Caret.Pos = MakePos(0, 0);
  TTOC_Options options = Options(u"Fancy.rtf", 2);
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  for (const int32_t id : {bsTocTitle, bsToc1, bsToc1 + 1}) ASSERT_NE(StyleOf(doc, id), nullptr) << id;
  EXPECT_EQ(StyleOf(doc, bsToc1 + 2), nullptr) << "only the levels asked for";
  EXPECT_EQ(StyleOf(doc, bsToc1)->CharFormat[cpBold], 1);
  EXPECT_EQ(StyleOf(doc, bsToc1)->CharFormat[cpSize], 28);
  EXPECT_EQ(Utf16ToUtf8(StyleOf(doc, bsToc1)->DisplayName), "TOC 1");
  // The first entry (after the title) has it.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), DocFormats(doc).Styles->FindByBuiltInId(bsToc1));
  EXPECT_EQ(Templates.Loads, 1) << "the template has them all: no default template read";
  EXPECT_EQ(Templates.Frees, Templates.Loads);
  // One step takes back the table and the styles.
  DocUndo(doc).Undo();
  EXPECT_EQ(DocFormats(doc).Styles->Count(), styles);
  EXPECT_EQ(StyleOf(doc, bsToc1), nullptr);
  // The index is built anew from the text, so the count shows whether the undo really removed the
  // table's field.
  DocFields(doc).RebuildFieldIndex();
  EXPECT_EQ(DocFields(doc).FieldCount(), 0);
}

TEST_F(TocStyles, MissingStylesComeFromTheDefaultTemplateThenFromTheLevelAbove) {
  // The chosen template has only TOC 1; the default one only TOC Title.
  TDoc& chosen = Templates.Add("/templates/Chosen.rtf", {bsTocTitle, 20, 21, 22, 23, 24, 25, 26, 27});
  // Bold and the indent of 100 exist only on this level, so finding them on levels 2 and 3 proves
  // that those were derived from it.
  StyleOf(chosen, bsToc1)->CharFormat[cpBold] = 1;
  ParFormatSetProp(StyleOf(chosen, bsToc1)->ParFormat, ppLeftIndent, 100);
  TDoc& normal = Templates.Add("/templates/Normal.rtf", {19, 20, 21, 22, 23, 24, 25, 26, 27});
  StyleOf(normal, bsTocTitle)->CharFormat[cpItalic] = 1;
  auto t = Make();
  TDoc& doc = t->Doc();
  DocSelection(doc).Caret.Pos = MakePos(0, 0);
  // Three levels, though the text has headings of only two: the styles follow the levels asked
  // for, not the headings found.
  TTOC_Options options = Options(u"Chosen.rtf", 3);
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  ASSERT_NE(StyleOf(doc, bsTocTitle), nullptr);
  EXPECT_EQ(StyleOf(doc, bsTocTitle)->CharFormat[cpItalic], 1);
  for (int level = 2; level <= 3; ++level) {
    const TStyle* style = StyleOf(doc, bsToc1 + level - 1);
    ASSERT_NE(style, nullptr) << level;
    EXPECT_TRUE(Bold(*style)) << level;
    // Each level adds 240 to the one above: 340 for level 2, 580 for level 3.
    EXPECT_EQ(Effective(*style, ppLeftIndent), 100 + 240 * (level - 1)) << level;
    // Next holds an index into the style list, not a built-in id. Each derived level names itself,
    // not the level it came from.
    EXPECT_EQ(style->Next, DocFormats(doc).Styles->FindByBuiltInId(bsToc1 + level - 1)) << level;
  }
  EXPECT_EQ(Templates.Frees, Templates.Loads);
}

TEST_F(TocStyles, WithoutTemplatesTheBuiltInStylesServeAndOwnStylesStay) {
  // The document's own TOC 1 stays; a lent template is used without being
  // read again.
  auto t = Make({bsToc1 + 1});
  TDoc& doc = t->Doc();
  // Italic marks the document's own TOC 1, while the lent one is bold, so a wrongly copied style
  // would show in either property.
  DocFormats(doc).Styles->Style(DocFormats(doc).Styles->FindByBuiltInId(bsToc1))->CharFormat[cpItalic] = 1;
  // Also stored in the fake source under the same path, so a read would succeed and be counted.
  // Loads staying 0 therefore shows that the lent document was used.
  TDoc& lent = Templates.Add("/templates/Lent.rtf", {});
  StyleOf(lent, bsToc1)->CharFormat[cpBold] = 1;
  StyleOf(lent, bsToc1 + 1)->CharFormat[cpSize] = 40;
  {
    // The loan lasts until the end of this block; the lookup after it must find nothing.
    const TLentTocTemplate lend(&lent);
    DocSelection(doc).Caret.Pos = MakePos(0, 0);
    TTOC_Options options = Options(u"Lent.rtf", 2);
    DocState(doc).DoDataOperation(ocGenerateToc, &options);
  }
  EXPECT_EQ(Templates.Loads, 0);
  EXPECT_EQ(StyleOf(doc, bsToc1)->CharFormat[cpItalic], 1);
  EXPECT_NE(StyleOf(doc, bsToc1)->CharFormat[cpBold], 1);
  EXPECT_EQ(StyleOf(doc, bsToc1 + 1)->CharFormat[cpSize], 40);
  EXPECT_EQ(FindLentTocTemplate("/templates/Lent.rtf"), nullptr);

  // No source at all: built from the built-in styles, based on Normal.
  TScopedSeam<TTocTemplateSource> none(SetTocTemplateSource, GetTocTemplateSource, nullptr);
  auto bare = Make();
  DocSelection(bare->Doc()).Caret.Pos = MakePos(0, 0);
  // The same name as before, but the loan is over and no source is set, so it leads to no
  // template.
  TTOC_Options options = Options(u"Lent.rtf", 2);
  DocState(bare->Doc()).DoDataOperation(ocGenerateToc, &options);
  const TStyle* first = StyleOf(bare->Doc(), bsToc1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->BasedOn, DocFormats(bare->Doc()).Styles->FindByBuiltInId(bsNormal));
  ASSERT_NE(StyleOf(bare->Doc(), bsTocTitle), nullptr);
  EXPECT_TRUE(Bold(*StyleOf(bare->Doc(), bsTocTitle)));
  // Compared with level 1 instead of a fixed number, as only the step of 240 between levels
  // matters here.
  EXPECT_EQ(Effective(*StyleOf(bare->Doc(), bsToc1 + 1), ppLeftIndent), Effective(*first, ppLeftIndent) + 240);
}
