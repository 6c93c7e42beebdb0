// Tables of contents and indexes generated over fixture documents: their
// texts as plain text, regeneration in place, the pages they refer to after
// edits, and the index that moves its own entries to other pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/contents/Contents.h"
#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Sections.h"
#include "document/model/formats/Styles.h"
#include "document/model/formats/Tabs.h"
#include "document/model/objects/Field.h"
#include "document/model/objects/FieldCodes.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "platform/base/SysUtils.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"

namespace contentstest {

namespace {

// Lays every paragraph out again at each request, so that pages follow the
// paragraphs wherever edits moved them.  Lines of 10 characters, pages of
// 4 lines.
class TReflowingView : public TLineLayoutService {
 public:
  void EnsureParLaidOut(TDoc& doc, int32_t par) override {
    ++Layouts;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) DocCore(doc).GetPar(p)->Flags &= ~pfLaidOut;
    TLineLayoutService::EnsureParLaidOut(doc, par);
  }
  int32_t PageOfLine(TDoc& doc, const TLine& line) override {
    return TLineLayoutService::PageOfLine(doc, line) + Drift * Layouts;
  }
  // A layout whose pages never settle: every request moves them on.
  int32_t Drift = 0;
  int32_t Layouts = 0;
};

// A paragraph's characters (tabs as "\t"), its mark left out.
std::string Plain(TDoc& doc, int32_t par) {
  std::string out;
  TParText text(*DocCore(doc).GetPar(par));
  for (int32_t i = 0; i + 1 < DocCore(doc).GetParLength(par); ++i) out += Utf16ToUtf8(std::u16string(1, text.Text[i]));
  return out;
}

// The plain texts of the paragraphs of a field (a table or an index).
std::vector<std::string> TextsOf(TDoc& doc, TField* field) {
  std::vector<std::string> out;
  if (!field) return out;
  const TTextRange r = *DocFields(doc).GetFieldRangePtr(field);
  for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) out.push_back(Plain(doc, p));
  return out;
}

TField* FindTable(TDoc& doc, uint8_t type) {
  DocFields(doc).RebuildFieldIndex();
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    if (DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == type)
      return DocFields(doc).GetField(i);
  return nullptr;
}

int CountTables(TDoc& doc, uint8_t type) {
  DocFields(doc).RebuildFieldIndex();
  int n = 0;
  for (int32_t i = 0; i < DocFields(doc).FieldCount(); ++i)
    n += DocFields(doc).GetField(i)->Kind == fkField && DocFields(doc).GetField(i)->TypeId == type;
  return n;
}

std::vector<std::string> BookmarkNames(TDoc& doc) {
  std::vector<std::string> names;
  for (const std::u16string& n : DocFields(doc).GetBookmarkNames()) names.push_back(Utf16ToUtf8(n));
  return names;
}

// The format of the character at an offset.
TCharFormat FormatOfChar(TDoc& doc, int32_t par, int32_t offset) {
  return DocFormats(doc).GetParCharFormat(par, offset + 1);
}

void CaretAt(TDoc& doc, int32_t par, int32_t offset) {
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret = TCaretPos{MakePos(par, offset), 0, 0};
  MakeRange(*DocSelection(doc).Selection->GetItem(0), par, offset, par, offset);
}

class Contents : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
  // A windowed document with the built-in styles.
  std::unique_ptr<TTestDoc> Make(const std::string& description) {
    auto t = std::make_unique<TTestDoc>(description);
    DocFormats(t->Doc()).Styles->InitDefault();
    AttachWindow(t->Doc());
    return t;
  }
  int32_t Style(TDoc& doc, int32_t builtIn) { return DocFormats(doc).Styles->FindByBuiltInId(builtIn); }
  TFakeDocHost Host;
  TReflowingView View;
};

// Headings of three levels and one too deep, between body paragraphs that
// fill lines of 10 characters on pages of 4 lines.
constexpr const char* kHeadings =
    "[style=1]Intro\n"
    "aaaaaaaaaaaaaaaaaaaaaaaaa\n"
    "[style=2]Details\n"
    "bbbbbbbbbbbbbbbbbbbbbbbbb\n"
    "[style=3]Fine print\n"
    "[style=4]Too deep\n"
    "[style=1]Summary";

TTOC_Options TocOptions() {
  TTOC_Options o;
  o.Levels = 3;
  o.PageNumbers = 1;
  o.RightAlignedPageNumbers = 1;
  o.TabLeader = 1;
  o.TitleGiven = 1;
  o.Title = u"Contents";
  return o;
}

}  // namespace

TEST_F(Contents, ATableOfContentsListsTheHeadingsWithTheirPagesAndUndoesInOneStep) {
  auto t = Make(kHeadings);
  TDoc& doc = t->Doc();
  const std::string before = t->DescribeAll();
  const int32_t parsBefore = DocCore(doc).ParCount();
  CaretAt(doc, 0, 0);
  TTOC_Options options = TocOptions();
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  TField* toc = FindTable(doc, ftToc);
  ASSERT_NE(toc, nullptr);
  // At the document's start the table stands before the first heading,
  // with no empty paragraph above it.  It takes lines 0 to 5 (the entry of
  // "Fine print" two of them), so the headings lie on lines 6, 10, 14 and
  // 17: pages 2 to 5.
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(toc)->Start.Pos, MakePos(0, 0));
  EXPECT_EQ(TextsOf(doc, toc),
            (std::vector<std::string>{"Contents", "Intro\t2", "Details\t3", "Fine print\t4", "Summary\t5"}));
  EXPECT_EQ(Plain(doc, 5), "Intro");  // the first heading follows the table
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(5)->Format, ppStyle), 1);
  EXPECT_EQ(DocCore(doc).ParCount(), parsBefore + 5);
  // The heading's bookmark, which started where the table went in, stays
  // with the heading.
  ASSERT_NE(DocFields(doc).FindBookmark(u"Intro"), nullptr);
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(DocFields(doc).FindBookmark(u"Intro"))->Start.Pos.Par, 5);
  // Styles: the title and the entries by level, a right tab at the text
  // width with dots.
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), Style(doc, bsTocTitle));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppStyle), Style(doc, bsToc1 + 1));
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(3)->Format, ppStyle), Style(doc, bsToc1 + 2));
  const TTabTable& tabs = GetTabManager().Get(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppTabTable));
  ASSERT_EQ(tabs.Count(), 1);
  EXPECT_EQ(TabStopAlign(tabs.Stop(0)), taRight);
  EXPECT_EQ(TabStopLeader(tabs.Stop(0)), tlDots);
  EXPECT_EQ(TabStopPos(tabs.Stop(0)), DocSections(doc).GetSection(0)->PageParams.TextWidth);
  // Each heading got a bookmark; each entry links to it and refers to its
  // page; the table has a bookmark of its own.
  EXPECT_EQ(BookmarkNames(doc),
            (std::vector<std::string>{"_Table_Of_Contents", "Intro", "Details", "Fine_print", "Summary"}));
  TField* link = DocFields(doc).FindFieldOfTypeAt(MakePos(2, 1), ftHyperlink);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(Utf16ToUtf8(link->Code), "HYPERLINK \\l \"Details\"");
  TField* pageRef = DocFields(doc).FindFieldOfTypeAt(MakePos(2, 8), ftPageRef);
  ASSERT_NE(pageRef, nullptr);
  EXPECT_EQ(Utf16ToUtf8(pageRef->Code), "PAGEREF Details");
  // The caret stands at the table's end; generation and page numbers are
  // one undo step.
  EXPECT_EQ(DocSelection(doc).Caret.Pos, DocFields(doc).GetFieldRangePtr(toc)->End.Pos);
  DocUndo(doc).Undo();
  EXPECT_EQ(t->DescribeAll(), before);
  EXPECT_EQ(CountTables(doc, ftToc), 0);
  EXPECT_TRUE(BookmarkNames(doc).empty());
}

TEST_F(Contents, GeneratingTwiceAtTheSamePlaceReplacesTheTableAndReusesTheBookmarks) {
  auto t = Make(kHeadings);
  TDoc& doc = t->Doc();
  CaretAt(doc, 0, 0);
  TTOC_Options options = TocOptions();
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  const std::vector<std::string> first = TextsOf(doc, FindTable(doc, ftToc));
  const int32_t pars = DocCore(doc).ParCount();
  // Again from where the first one left the caret, then with the caret
  // inside the table, and as an update that keeps the instruction.
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  CaretAt(doc, 2, 3);
  // An update keeps the table's own instruction (with its title), whatever
  // the options say.
  TTOC_Options update;
  update.Update = 1;
  update.PageNumbers = 0;
  DocState(doc).DoDataOperation(ocGenerateToc, &update);
  EXPECT_EQ(CountTables(doc, ftToc), 1);
  EXPECT_EQ(DocCore(doc).ParCount(), pars);  // no empty paragraph left behind
  EXPECT_EQ(TextsOf(doc, FindTable(doc, ftToc)), first);
  EXPECT_EQ(BookmarkNames(doc),
            (std::vector<std::string>{"_Table_Of_Contents", "Intro", "Details", "Fine_print", "Summary"}));
}

TEST_F(Contents, EntriesAndMessagesOfUnusualHeadings) {
  struct TCase {
    const char* Description;
    const char16_t* Bookmark;
    std::vector<std::string> Table;
  };
  const TCase cases[] = {
      // A line break and a tab become blanks; an empty heading is skipped.
      {"[style=1]Part{br}One{tab}A\n[style=1]\nbody", u"", {"Part One A 1"}},
      // Only the bookmarked fragment counts.
      {"[style=1]Out\n[style=1]{<scope}In{>scope}\nbody", u"scope", {"In 1"}},
      {"no headings here",
       u"",
       {"No heading paragraphs can be found in this document. Please create headings by applying outline styles "
        "(commonly \"Heading 1\", \"Heading 2\", etc)."}},
      {"[style=1]Out", u"missing", {"The \"missing\" bookmark could not be found in this document."}},
  };
  for (const TCase& c : cases) {
    auto t = Make(c.Description);
    TDoc& doc = t->Doc();
    View.CharsPerLine = 200;
    if (std::string(c.Description).find("{<scope}") != std::string::npos) t->Field("scope").Code = u"scope";
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    CaretAt(doc, DocCore(doc).ParCount() - 1, 0);
    TTOC_Options options;
    options.RightAlignedPageNumbers = 0;
    options.Bookmark = c.Bookmark;
    DocState(doc).DoDataOperation(ocGenerateToc, &options);
    EXPECT_EQ(TextsOf(doc, FindTable(doc, ftToc)), c.Table) << c.Description;
  }
}

TEST_F(Contents, AHeadingThatBeginsWithAPictureGetsItsBookmarkAfterThePicture) {
  auto t = Make("[style=1]{shape}Pictured\nbody");
  TDoc& doc = t->Doc();
  CaretAt(doc, 1, 0);
  TTOC_Options options;
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  TField* bookmark = DocFields(doc).FindBookmark(u"Pictured");
  ASSERT_NE(bookmark, nullptr) << t->DescribeAll();
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(bookmark)->Start.Pos, MakePos(0, 1));
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(bookmark)->End.Pos, MakePos(0, 9));
  EXPECT_EQ(TextsOf(doc, FindTable(doc, ftToc)), std::vector<std::string>{"Pictured 1"});
}

// ---------------------------------------------------------------------------
// Indexes

namespace {

// Five paragraphs of exactly one page each, then an empty paragraph for
// the index; XE fields and the bookmark "FigRange" (pages 4 to 5).
constexpr const char* kEntries =
    "{<banana:0:4}{>banana}1111111111111111111111111111111111\n"
    "{<cherry:0:4}{>cherry}2222222222222222222222222222222222\n"
    "{<green:0:4}{>green}{<date1:0:4}{>date1}3333333333333333{<date2:0:4}{>date2}33333333333333333\n"
    "{<fig:0:4}{>fig}44444444{<FigRange}4444444444444444444444444\n"
    "5555{>FigRange}{<red:0:4}{>red}{<date3:0:4}{>date3}{<elder:0:4}{>elder}{<ghost:0:4}{>ghost}"
    "555555555555555555555555555555\n";

void SetEntries(TTestDoc& t) {
  t.Field("banana").Code = u"XE \"Banana\"";
  t.Field("cherry").Code = u"XE \"Cherry\" \\b";
  t.Field("green").Code = u"XE \"Apple:Green\"";
  t.Field("date1").Code = u"XE \"Date\"";
  t.Field("date2").Code = u"XE \"Date\"";
  t.Field("date3").Code = u"XE \"Date\"";
  t.Field("fig").Code = u"XE \"Fig\" \\r \"FigRange\"";
  t.Field("FigRange").Code = u"FigRange";
  t.Field("red").Code = u"XE \"Apple:Red\"";
  t.Field("elder").Code = u"XE \"Elder\" \\t \"See Fig\"";
  t.Field("ghost").Code = u"XE \"Ghost\" \\r \"Nowhere\"";
  DocCore(t.Doc()).SetMode(mfFieldIndexDirty, true);
}

}  // namespace

TEST_F(Contents, IndexLayoutsOverOneFixture) {
  struct TCase {
    const char16_t* Instruction;
    std::vector<std::string> Index;
  };
  const char* ghost = "Ghost, Error: invalid bookmark \"Nowhere\" in entry on page 5!";
  const TCase cases[] = {
      {u"INDEX",
       {"Apple", "Green, 3", "Red, 5", "Banana, 1", "Cherry, 2", "Date, 3, 5", "Elder, See Fig", "Fig, 4-5", ghost}},
      {u"INDEX \\e \"\t\"",
       {"Apple", "Green\t3", "Red\t5", "Banana\t1", "Cherry\t2", "Date\t3, 5", "Elder\tSee Fig", "Fig\t4-5",
        "Ghost\tError: invalid bookmark \"Nowhere\" in entry on page 5!"}},
      {u"INDEX \\r",
       {"Apple: Green, 3; Red, 5", "Banana, 1", "Cherry, 2", "Date, 3, 5", "Elder, See Fig", "Fig, 4-5", ghost}},
      {u"INDEX \\h \"A\"",
       {"A", "Apple", "Green, 3", "Red, 5", "B", "Banana, 1", "C", "Cherry, 2", "D", "Date, 3, 5", "E",
        "Elder, See Fig", "F", "Fig, 4-5", "G", ghost}},
      {u"INDEX \\f \"other\"", {"No index entries found."}},
  };
  for (const TCase& c : cases) {
    auto t = Make(kEntries);
    SetEntries(*t);
    TDoc& doc = t->Doc();
    CaretAt(doc, 5, 0);
    std::u16string instruction = c.Instruction;
    DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
    TField* index = FindTable(doc, ftIndex);
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(TextsOf(doc, index), c.Index) << Utf16ToUtf8(instruction);
    EXPECT_EQ(Utf16ToUtf8(index->Code), Utf16ToUtf8(instruction));
    EXPECT_EQ(DocUndo(doc).UndoList->Count(), 1);
  }
}

TEST_F(Contents, IndexStylesFormatsAndUndo) {
  auto t = Make(kEntries);
  SetEntries(*t);
  TDoc& doc = t->Doc();
  DocFormats(doc).Styles->DeleteStyle(DocFormats(doc).Styles->FindByBuiltInId(bsIndex1 + 1));
  const std::string before = t->DescribeAll();
  const int32_t styles = DocFormats(doc).Styles->Count();
  CaretAt(doc, 5, 0);
  std::u16string instruction = u"INDEX \\e \"\t\"";
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  // The missing Index 2 style came back; sub-entries use it.
  const int32_t index2 = DocFormats(doc).Styles->FindByBuiltInId(bsIndex1 + 1);
  ASSERT_GE(index2, 0);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(6)->Format, ppStyle), index2);
  EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(5)->Format, ppStyle),
            DocFormats(doc).Styles->FindByBuiltInId(bsIndex1));
  // The Index styles got a right tab at the text width with dots.
  const TTabTable& tabs =
      GetTabManager().Get(ParFormatGetProp(DocFormats(doc).Styles->Style(index2)->ParFormat, ppTabTable));
  ASSERT_EQ(tabs.Count(), 1);
  EXPECT_EQ(TabStopAlign(tabs.Stop(0)), taRight);
  EXPECT_EQ(TabStopPos(tabs.Stop(0)), DocSections(doc).GetSection(0)->PageParams.TextWidth);
  // Bold pages, "See" in italics, the error in bold dark red.
  const int32_t cherry = 9, elder = 11, ghost = 13;
  ASSERT_EQ(Plain(doc, cherry), "Cherry\t2");
  EXPECT_EQ(FormatOfChar(doc, cherry, 7)[cpBold], 1);
  EXPECT_EQ(FormatOfChar(doc, cherry, 0)[cpBold], 0);
  ASSERT_EQ(Plain(doc, elder), "Elder\tSee Fig");
  EXPECT_EQ(FormatOfChar(doc, elder, 6)[cpItalic], 1);
  EXPECT_EQ(FormatOfChar(doc, elder, 10)[cpItalic], 0);
  EXPECT_EQ(FormatOfChar(doc, ghost, 6)[cpColor], 0x0000C0);
  EXPECT_EQ(FormatOfChar(doc, ghost, 6)[cpBold], 1);
  DocUndo(doc).Undo();
  EXPECT_EQ(t->DescribeAll(), before);
  EXPECT_EQ(DocFormats(doc).Styles->Count(), styles);
}

TEST_F(Contents, EntrySortingGroupingAndLanguages) {
  struct TCase {
    std::vector<const char16_t*> Entries;  // one XE instruction per page
    const char16_t* Instruction;
    std::vector<std::string> Index;
  };
  const TCase cases[] = {
      // Equal entries join their pages; an entry whose levels run out first
      // sorts first; "::" is a colon of the text, outer colons go.
      {{u"XE \"x\"", u"XE \"x\"", u"XE \"B\"", u"XE \"B\"", u"XE \"B\""}, u"INDEX", {"B, 3, 4, 5", "x, 1, 2"}},
      {{u"XE \":Ratio 1::2:\"", u"XE \"Ratio:low\"", u"XE \"Ratio\""},
       u"INDEX",
       {"Ratio, 3", "low, 2", "Ratio 1:2, 1"}},
      // Headings go by the base letter of the upper-cased first character.
      {{u"XE \"\u00e9t\u00e9\"", u"XE \"eau\"", u"XE \"zeta\""},
       u"INDEX \\h \"A\"",
       {"E", "eau, 2", "\u00e9t\u00e9, 1", "Z", "zeta, 3"}},
      // French: "Voir" is the cross-reference word, a blank goes before the
      // colon of a run-in index.
      {{u"XE \"Pomme:rouge\"", u"XE \"Poire\" \\t \"Voir Pomme\""},
       u"INDEX \\r \\z 1036",
       {"Poire, Voir Pomme", "Pomme : rouge, 1"}},
      // Entry types compare without regard to case; "i." counts as none.
      {{u"XE \"Main\" \\f \"I.\"", u"XE \"Typed\" \\f \"T\"", u"XE \"Plain\""}, u"INDEX", {"Main, 1", "Plain, 3"}},
      {{u"XE \"Main\" \\f \"I.\"", u"XE \"Typed\" \\f \"T\"", u"XE \"Plain\""}, u"INDEX \\f \"t\"", {"Typed, 2"}},
  };
  for (const TCase& c : cases) {
    std::string description;
    for (size_t i = 0; i < c.Entries.size(); ++i)
      description += "{<e" + std::to_string(i) + ":0:4}{>e" + std::to_string(i) + "}" + std::string(34, 'x') + "\n";
    auto t = Make(description);
    for (size_t i = 0; i < c.Entries.size(); ++i) t->Field("e" + std::to_string(i)).Code = c.Entries[i];
    TDoc& doc = t->Doc();
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    CaretAt(doc, DocCore(doc).ParCount() - 1, 0);
    std::u16string instruction = c.Instruction;
    DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
    EXPECT_EQ(TextsOf(doc, FindTable(doc, ftIndex)), c.Index) << Utf16ToUtf8(instruction);
  }
}

TEST_F(Contents, RegeneratingAfterAnEditShowsTheNewPagesInPlace) {
  auto t = Make(kEntries);
  SetEntries(*t);
  TDoc& doc = t->Doc();
  CaretAt(doc, 5, 0);
  std::u16string instruction = u"INDEX \\r";
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  ASSERT_EQ(TextsOf(doc, FindTable(doc, ftIndex)).front(), "Apple: Green, 3; Red, 5");
  // A page of text typed at the end of the second page moves everything
  // after it one page on.
  CaretAt(doc, 1, 34);
  std::u16string page = u"\r" + std::u16string(39, u'n');
  DocState(doc).DoDataOperation(ocTypeText, &page);
  // Regenerating from inside the old index replaces it.
  const TTextRange old = *DocFields(doc).GetFieldRangePtr(FindTable(doc, ftIndex));
  CaretAt(doc, old.Start.Pos.Par + 1, 2);
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  EXPECT_EQ(CountTables(doc, ftIndex), 1);
  EXPECT_EQ(
      TextsOf(doc, FindTable(doc, ftIndex)),
      (std::vector<std::string>{"Apple: Green, 4; Red, 6", "Banana, 1", "Cherry, 2", "Date, 4, 6", "Elder, See Fig",
                                "Fig, 5-6", "Ghost, Error: invalid bookmark \"Nowhere\" in entry on page 6!"}));
  EXPECT_EQ(DocFields(doc).GetFieldRangePtr(FindTable(doc, ftIndex))->Start.Pos, old.Start.Pos);
}

TEST_F(Contents, AnIndexThatPushesItsEntriesOntoOtherPagesIsMadeAgainAsOneStep) {
  // Three lines of text, then one page per entry; the index goes before all
  // of it and pushes both entries down by two lines.
  auto t = Make("xxxxxxxxxxxxxxxxxxxx\n{<a:0:4}{>a}" + std::string(35, 'a') + "\n{<b:0:4}{>b}" + std::string(35, 'b'));
  t->Field("a").Code = u"XE \"Alpha\"";
  t->Field("b").Code = u"XE \"Beta\"";
  TDoc& doc = t->Doc();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  const std::string before = t->DescribeAll();
  CaretAt(doc, 0, 0);
  std::u16string instruction = u"INDEX";
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  EXPECT_EQ(CountTables(doc, ftIndex), 1);
  EXPECT_EQ(TextsOf(doc, FindTable(doc, ftIndex)), (std::vector<std::string>{"Alpha, 2", "Beta, 3"}));
  EXPECT_FALSE(IndexEntriesMoved(doc));
  DocUndo(doc).Undo();
  EXPECT_EQ(t->DescribeAll(), before);
}

TEST_F(Contents, AnIndexWhosePagesNeverSettleStopsAfterAFewGenerations) {
  auto t = Make("{<a:0:4}{>a}alpha\n");
  t->Field("a").Code = u"XE \"Alpha\"";
  TDoc& doc = t->Doc();
  DocCore(doc).SetMode(mfFieldIndexDirty, true);
  const std::string before = t->DescribeAll();
  View.Drift = 1;  // every look at the pages finds them moved
  CaretAt(doc, 1, 0);
  std::u16string instruction = u"INDEX";
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  // It ended after the first generation and a few more, with one index,
  // the last one made.
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), 1 + MaxIndexRegenerations);
  EXPECT_EQ(CountTables(doc, ftIndex), 1);
  EXPECT_TRUE(IndexEntriesMoved(doc));
  const std::vector<std::string> index = TextsOf(doc, FindTable(doc, ftIndex));
  ASSERT_EQ(index.size(), 1u);
  EXPECT_EQ(index[0].rfind("Alpha, ", 0), 0u);
  DocUndo(doc).Undo();
  EXPECT_EQ(t->DescribeAll(), before);
  EXPECT_EQ(CountTables(doc, ftIndex), 0);
}

TEST(IndexEntryLevels, ColonsSeparateLevelsAndDoubleColonsAreText) {
  const std::vector<std::pair<const char16_t*, std::vector<std::u16string>>> cases = {
      {u"Apple", {u"Apple"}},
      {u"Apple:Red:Dark", {u"Apple", u"Red", u"Dark"}},
      {u"::Ratio 1::2:", {u":Ratio 1:2"}},
      {u":Apple:", {u"Apple"}},
      {u"::", {u":"}},
      {u":", {}},
  };
  for (const auto& [text, levels] : cases) EXPECT_EQ(SplitIndexEntryLevels(text), levels) << Utf16ToUtf8(text);
}

// An entry keeps what the heading's own formatting adds to its style (a
// bold word); a look the user gives an entry goes into its TOC style, which
// the next update keeps, with the table's page-number layout.
TEST_F(Contents, EntriesKeepTheHeadingsOwnLookAndAnUpdateKeepsAnEditedStyle) {
  auto t = Make(
      "[style=1]Intro {b}bold{/b}\n"
      "aaaaaaaaaaaaaaaaaaaaaaaaa\n"
      "[style=2]Details\n"
      "bbbbbbbbbbbbbbbbbbbbbbbbb");
  TDoc& doc = t->Doc();
  CaretAt(doc, 0, 0);
  TTOC_Options options = TocOptions();
  DocState(doc).DoDataOperation(ocGenerateToc, &options);
  TField* toc = FindTable(doc, ftToc);
  ASSERT_NE(toc, nullptr);
  ASSERT_EQ(TextsOf(doc, toc), (std::vector<std::string>{"Contents", "Intro bold\t2", "Details\t3"}));
  EXPECT_EQ(FormatOfChar(doc, 1, 0)[cpBold], 0);
  EXPECT_EQ(FormatOfChar(doc, 1, 6)[cpBold], 1) << "the heading's bold word stays bold";
  EXPECT_EQ(FormatOfChar(doc, 1, 11)[cpBold], 0) << "the page number takes the style's look";
  // The TOC styles took the entries' right tab.
  const int32_t toc2 = Style(doc, bsToc1 + 1);
  EXPECT_EQ(ParFormatGetProp(DocFormats(doc).Styles->Style(toc2)->ParFormat, ppTabTable),
            ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppTabTable));

  // The user makes the whole Details entry italic, and gives the entries a
  // hyphen leader.
  TCharFormat italic = UndefinedCharFormat();
  italic[cpItalic] = 1;
  TTextRange details{}, entries{};
  MakeRange(details, 2, 0, 2, DocCore(doc).GetParLength(2) - 1);
  MakeRange(entries, 1, 0, 2, DocCore(doc).GetParLength(2) - 1);
  DocState(doc).DoOperation(ocFormatFont, nullptr, &details, &italic, nullptr, nullptr);
  TTabTable dashes;
  AddTabStop(dashes, DocSections(doc).GetSection(0)->PageParams.TextWidth, taRight, tlHyphens);
  TParFormat leader = UndefinedParFormat();
  ParFormatSetProp(leader, ppTabTable, GetTabManager().Intern(dashes));
  DocState(doc).DoOperation(ocFormatParagraphs, nullptr, &entries, &leader, nullptr, nullptr);
  // Update Entire Table: the style took the look, the new entry has it.
  CaretAt(doc, 2, 3);
  TTOC_Options update;
  update.Update = 1;
  DocState(doc).DoDataOperation(ocGenerateToc, &update);
  toc = FindTable(doc, ftToc);
  ASSERT_NE(toc, nullptr);
  EXPECT_EQ(TextsOf(doc, toc), (std::vector<std::string>{"Contents", "Intro bold\t2", "Details\t3"}));
  TCharFormat styleFormat = GetDefaultCharFormat();
  ApplyStyleChain(*DocFormats(doc).Styles->Style(Style(doc, bsToc1 + 1)), &styleFormat, nullptr, 0);
  EXPECT_EQ(styleFormat[cpItalic], 1) << "TOC 2 is italic now";
  EXPECT_EQ(FormatOfChar(doc, 2, 0)[cpItalic], 1);
  EXPECT_EQ(FormatOfChar(doc, 1, 0)[cpItalic], 0) << "TOC 1 stays upright";
  const TTabTable& tabs = GetTabManager().Get(ParFormatGetProp(DocCore(doc).GetPar(2)->Format, ppTabTable));
  ASSERT_EQ(tabs.Count(), 1);
  EXPECT_EQ(TabStopLeader(tabs.Stop(0)), tlHyphens) << "the edited leader is read back from the entries";
}

// The outline level through the styles where a family has one for the
// level, else as direct formatting.
TEST_F(Contents, OutlineLevelsChangeStylesOfHeadingsAndFamiliesElseTheParagraph) {
  constexpr int32_t kPart1 = -1, kPart2 = -2;
  struct TCase {
    const char* Title;
    const char* Par;      // style 1 Heading 1, style 2 Heading 2
    int32_t StyleBefore;  // kPart1: the "Part 1" style; else as the text says
    int32_t Level;
    int32_t StyleAfter;  // built-in id, or kPart1, kPart2
    int32_t LevelAfter;
  };
  const TCase cases[] = {
      {"a Heading 1 to level 3 becomes Heading 3", "[style=1 outline=0]Title", 0, 2, bsHeading1 + 2, 2},
      {"a Heading 2 to body text becomes Normal", "[style=2 outline=1]Title", 0, 9, bsNormal, 9},
      {"a Normal paragraph gets the level directly", "Title", 0, 1, bsNormal, 1},
      {"a direct level back to body text", "[outline=3]Title", 0, 9, bsNormal, 9},
      {"Part 1 to level 2 becomes Part 2", "[outline=0]Title", kPart1, 1, kPart2, 1},
      {"Part 1 to level 4: no Part 4, so directly", "[outline=0]Title", kPart1, 3, kPart1, 3},
  };
  for (const TCase& c : cases) {
    auto t = Make(c.Par);
    TDoc& doc = t->Doc();
    // A style family: "Part 1" at level 1, "Part 2" at level 2.
    int32_t parts[2];
    for (int n = 0; n < 2; ++n) {
      TStyle& s = *DocFormats(doc).Styles->Style(parts[n] = DocFormats(doc).Styles->AddStyle());
      s.DisplayName = s.InternalName = u"Part " + Utf8ToUtf16(std::to_string(n + 1));
      ParFormatSetProp(s.ParFormat, ppOutlineLevel, n);
    }
    if (c.StyleBefore == kPart1) ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppStyle, parts[0]);
    DocUndo(doc).BeginOperation(5);
    SetOutlineLevel(doc, 0, 0, c.Level);
    DocUndo(doc).EndOperation();
    const int32_t expected = c.StyleAfter == kPart1   ? parts[0]
                             : c.StyleAfter == kPart2 ? parts[1]
                                                      : DocFormats(doc).Styles->FindByBuiltInId(c.StyleAfter);
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), expected) << c.Title;
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppOutlineLevel), c.LevelAfter) << c.Title;
    EXPECT_EQ(Plain(doc, 0), "Title") << c.Title;
  }
}

// An index of two columns is a section of its own between two continuous
// breaks; making it again replaces it without adding sections, and one
// undo takes it away with its sections.
TEST_F(Contents, AnIndexOfTwoColumnsIsASectionOfItsOwn) {
  auto t = Make(kEntries);
  SetEntries(*t);
  TDoc& doc = t->Doc();
  DocSections(doc).UpdateSectionTable();
  const int32_t sections = DocSections(doc).SectionCount();
  const std::string before = t->DescribeAll();
  CaretAt(doc, 5, 0);
  std::u16string instruction = u"INDEX \\c \"2\" \\e \"\t\"";
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  TField* index = FindTable(doc, ftIndex);
  ASSERT_NE(index, nullptr);
  DocSections(doc).UpdateSectionTable();
  ASSERT_EQ(DocSections(doc).SectionCount(), sections + 2);
  const TTextRange r = *DocFields(doc).GetFieldRangePtr(index);
  TSection* columns = DocSections(doc).GetSectionOfPar(r.Start.Pos.Par + 1);
  ASSERT_NE(columns, nullptr);
  EXPECT_EQ(columns->Props.ColumnCount, 2);
  EXPECT_EQ(columns->Props.BreakKind, sbContinuous);
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(r.Start.Pos.Par)->Props.ColumnCount, 1)
      << "the text before keeps one column";
  EXPECT_EQ(DocSections(doc).GetSectionOfPar(r.End.Pos.Par), columns) << "the closing break ends the index's section";
  // The entries' right tab stands at the first column's width.
  const TTabTable& tabs =
      GetTabManager().Get(ParFormatGetProp(DocFormats(doc).Styles->Style(Style(doc, bsIndex1))->ParFormat, ppTabTable));
  ASSERT_EQ(tabs.Count(), 1);
  EXPECT_EQ(TabStopPos(tabs.Stop(0)), columns->GetColumnBounds(0).Width);
  EXPECT_LT(TabStopPos(tabs.Stop(0)), DocSections(doc).GetSection(0)->PageParams.TextWidth / 2);
  std::vector<std::string> texts = TextsOf(doc, index);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts[1], "Apple");
  // Again in place: the same sections.
  CaretAt(doc, r.Start.Pos.Par + 2, 0);
  DocState(doc).DoDataOperation(ocGenerateIndex, &instruction);
  DocSections(doc).UpdateSectionTable();
  EXPECT_EQ(DocSections(doc).SectionCount(), sections + 2);
  EXPECT_EQ(CountTables(doc, ftIndex), 1);
  DocUndo(doc).Undo();
  DocUndo(doc).Undo();
  DocSections(doc).UpdateSectionTable();
  EXPECT_EQ(t->DescribeAll(), before);
  EXPECT_EQ(DocSections(doc).SectionCount(), sections);
}

}  // namespace contentstest
