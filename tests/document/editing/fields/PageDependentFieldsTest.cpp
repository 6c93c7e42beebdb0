// Page-dependent header and footer fields after pagination: the pages are
// laid out again with the finished counts stored, so that every page's
// footer shows the right page count, section page count and statistics.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "document/editing/fields/FieldUpdate.h"
#include "document/layout/boxes/PageFields.h"
#include "document/layout/boxes/Pagination.h"
#include "document/layout/view/LayoutViewService.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/managers/FontManager.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/List.h"
#include "foundation/startup/UserActivity.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/support/TestFont.h"
#include "tests/support/TestSupport.h"

namespace {

// A layout that makes its pages one by one: while it paginates, the page
// count is that of the pages made so far (as with the real pagination),
// and each page's footer is brought up to date through the installed
// page-field service and its text kept as that page shows it.
class TPagingView : public TFakeViewService {
 public:
  int32_t PageCount(TDoc&) override { return Made >= 0 ? Made : static_cast<int32_t>(PageSections.size()); }
  void ResetPagination(TDoc&) override {
    ++Resets;
    Footers.clear();
  }
  void PaginateToEnd(TDoc& doc) override {
    if (Made >= 0) return;  // a pagination under way is not started again
    const int32_t pages = static_cast<int32_t>(PageSections.size());
    const int32_t footer = DocCore(doc).StoryStart(stHeadersFooters);
    for (Made = 1; Made <= pages; ++Made) {
      if (Made > 5) continue;  // the long documents of the conditions need no footers
      TTextRange range{};
      MakeRange(range, footer, 0, footer, DocCore(doc).GetParLength(footer));
      UpdatePageFields(doc, Made - 1, range);
      // The footer's text without the fields' marks.
      Footers.push_back(std::regex_replace(Test->Describe(footer), std::regex(R"(\{[<>][a-z]+\})"), ""));
    }
    Made = -1;
  }
  void RelocateCaret(TDoc&) override { ++CaretPlacements; }

  TTestDoc* Test = nullptr;
  int32_t Made = -1;
  int Resets = 0;
  int CaretPlacements = 0;
  std::vector<std::string> Footers;
};

class PageDependentFields : public ::testing::Test {
 protected:
  void SetUp() override { InstallPageFieldService(); }
  void TearDown() override { SetPageFieldService(nullptr); }

  // Two sections: the first holds paragraph 0 (page 1), the second
  // paragraphs 1 and 2 (pages 2 and 3).  The footer is the last paragraph.
  std::unique_ptr<TTestDoc> Build(const std::string& footer) {
    auto* first = new TSection(nullptr);
    auto t = std::make_unique<TTestDoc>("one{sect=" + std::to_string(first->Handle()) + "}\ntwo\nthree\n#headers\n" +
                                        footer);
    TDoc& doc = t->Doc();
    first->Doc = &doc;
    DocSections(doc).Sections->Insert(0, first);
    DocCore(doc).SetMode(mfSectionTableDirty, true);
    AttachWindow(doc);
    DocSections(doc).UpdateSectionTable();
    View.PageSections = {DocSections(doc).GetSection(0), DocSections(doc).GetSection(1),
                         DocSections(doc).GetSection(1)};
    View.TextAreas = {{0, 0}, {1, 1}, {2, 2}};
    View.Test = t.get();
    DocCore(doc).SetMode(mfPaginationComplete, true);
    DocCore(doc).SetMode(mfPagesChangedSinceFieldUpdate, true);
    return t;
  }

  TFakeDocHost Host;
  TPagingView View;
};

constexpr const char* kPageOfPages =
    "Page {<p:0:33}x{>p} of {<n:0:26}x{>n}, section {<sp:0:66}x{>sp}, {<w:0:27}x{>w} words";

}  // namespace

TEST_F(PageDependentFields, EveryPagesFooterShowsTheFinishedCounts) {
  auto t = Build(kPageOfPages);
  TDoc& doc = t->Doc();
  // A selection of one word: the word count is the whole document's.
  DocSelection(doc).Selection->Reset();
  MakeRange(*DocSelection(doc).Selection->GetItem(0), 1, 0, 1, 3);
  DocSelection(doc).Caret = TCaretPos{MakePos(1, 3), 0, 0};
  // The first pagination made its pages one by one: the footers counted
  // only the pages made so far.
  View.PaginateToEnd(doc);
  ASSERT_EQ(View.Footers.size(), 3u);
  EXPECT_NE(View.Footers[0].find("of 1,"), std::string::npos) << View.Footers[0];

  DocCore(doc).SetMode(mfPageFieldsForced, true);
  DocView(doc).FinishPageDependentFields(false);
  ASSERT_GE(DocView(doc).StoredWordCount, 3);
  const std::string words = std::to_string(DocView(doc).StoredWordCount) + " words";
  EXPECT_EQ(View.Footers,
            (std::vector<std::string>{"Page 1 of 3, section 1, " + words, "Page 2 of 3, section 2, " + words,
                                      "Page 3 of 3, section 2, " + words}));
  EXPECT_EQ(DocView(doc).StoredPageCount, 3);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageCount, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageCount, 2);
  // The caret is placed again on the pages just made; the selection and
  // the flags are as before, less the pending work.
  EXPECT_EQ(View.Refreshes, 0) << "a full refresh would lay the footers out again without the stored counts";
  EXPECT_EQ(View.CaretPlacements, 1);
  EXPECT_GE(View.Repaints, 1);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Offset, 3);
  EXPECT_FALSE(DocCore(doc).Mode(mfUseStoredPageCounts));
  EXPECT_FALSE(DocCore(doc).Mode(mfPageFieldsForced));
  EXPECT_FALSE(DocCore(doc).Mode(mfPagesChangedSinceFieldUpdate));
  EXPECT_FALSE(DocCore(doc).Mode(mfReducedCount));
  EXPECT_TRUE(DocUndo(doc).UndoList == nullptr || DocUndo(doc).UndoList->Count() == 0);
}

TEST_F(PageDependentFields, RunsOnlyWhenPaginatedInPrintLayoutWithPagesChanged) {
  constexpr const char* kPageOnly = "Page {<p:0:33}x{>p} in {<s:0:65}x{>s}";
  enum { kIdleNo, kIdleYes };
  struct TCase {
    const char* Name;
    const char* Footer;
    std::vector<int> On;
    std::vector<int> Off;
    bool Draft;
    int32_t Pages;
    bool Forced;
    int Idle;
    bool Runs;
  };
  const TCase cases[] = {
      {"all conditions met", kPageOfPages, {}, {}, false, 3, false, kIdleNo, true},
      {"pagination not complete", kPageOfPages, {}, {mfPaginationComplete}, false, 3, false, kIdleNo, false},
      {"no pages changed", kPageOfPages, {}, {mfPagesChangedSinceFieldUpdate}, false, 3, false, kIdleNo, false},
      {"updates switched off", kPageOfPages, {mfNoPageFieldUpdate}, {}, false, 3, false, kIdleNo, false},
      {"draft view", kPageOfPages, {}, {}, true, 3, false, kIdleNo, false},
      {"only page and section fields", kPageOnly, {}, {}, false, 3, false, kIdleNo, false},
      {"only page and section fields, forced flag",
       kPageOnly,
       {mfPageFieldsForced},
       {},
       false,
       3,
       false,
       kIdleNo,
       true},
      {"999 pages, user busy", kPageOfPages, {}, {}, false, 999, false, kIdleNo, true},
      {"1000 pages, user busy", kPageOfPages, {}, {}, false, 1000, false, kIdleNo, false},
      {"1000 pages, forced", kPageOfPages, {}, {}, false, 1000, true, kIdleNo, true},
      {"1000 pages, user idle 30 s", kPageOfPages, {}, {}, false, 1000, false, kIdleYes, true},
  };
  for (const TCase& c : cases) {
    TScopedManualClock clock(100000);
    NoteUserActivity();
    clock.Clock.Advance(c.Idle == kIdleYes ? 30000 : 29999);
    auto t = Build(c.Footer);
    TDoc& doc = t->Doc();
    if (c.Pages > 3) View.PageSections.resize(static_cast<size_t>(c.Pages), DocSections(doc).GetSection(1));
    for (int flag : c.On) DocCore(doc).SetMode(flag, true);
    for (int flag : c.Off) DocCore(doc).SetMode(flag, false);
    if (c.Draft) DocView(doc).ViewMode = vmDraft;
    View.Resets = 0;
    DocView(doc).FinishPageDependentFields(c.Forced);
    EXPECT_EQ(View.Resets, c.Runs ? 1 : 0) << c.Name;
    EXPECT_FALSE(DocCore(doc).Mode(mfUseStoredPageCounts)) << c.Name;
    if (c.Runs) {
      EXPECT_EQ(DocView(doc).StoredPageCount, c.Pages) << c.Name;
      EXPECT_FALSE(DocCore(doc).Mode(mfPageFieldsForced)) << c.Name;
    }
    // A long document left waiting keeps its pages marked for a later try;
    // otherwise the mark is cleared whether the work ran or not.
    const bool waiting = c.Pages >= 1000 && !c.Runs;
    EXPECT_EQ(DocCore(doc).Mode(mfPagesChangedSinceFieldUpdate), waiting) << c.Name;
  }
}

// A section that no page shows (its first and last page are still the
// "none" markers) stores no page count rather than their overflowing
// difference.
TEST_F(PageDependentFields, ASectionOnNoPageStoresNoPages) {
  auto t = Build(kPageOfPages);
  TDoc& doc = t->Doc();
  View.TextAreas = {{0, 0}};
  DocView(doc).FinishPageDependentFields(true);
  EXPECT_EQ(DocSections(doc).GetSection(0)->PageCount, 1);
  EXPECT_EQ(DocSections(doc).GetSection(1)->PageCount, 0);
}

namespace {

// Keeps each footer as the real pagination lays it out: the field updating
// brings its fields up to date for the page, then the text is taken.
class TFooterRecorder : public TPageFieldService {
 public:
  explicit TFooterRecorder(TTestDoc& t) : Test(t) { SetPageFieldService(this); }
  ~TFooterRecorder() override { SetPageFieldService(nullptr); }
  void UpdatePageFields(TDoc& doc, int32_t page, TTextRange& range) override {
    UpdatePageFieldsForLayout(doc, page, range);
    Footers.push_back(std::to_string(page + 1) + ": " +
                      std::regex_replace(Test.Describe(range.Start.Pos.Par), std::regex(R"(\{[^}]*\})"), ""));
  }
  TTestDoc& Test;
  std::vector<std::string> Footers;
};

}  // namespace

// The real pagination of three pages whose footer reads "Page {PAGE} of
// {NUMPAGES}": made one by one, each page counts only the pages before it;
// laid out again once pagination is finished, every page shows the count.
// A section that numbers its pages from 5 asks, for each footer laid out
// while the pagination is under way, for the page the section starts on
// (the page being made, for the first one): no new pagination starts from
// there, which would lay the same footer out again without end.
TEST(PageDependentFieldsLaidOut, EveryPageOfTheRealPaginationShowsItsNumberAndThePageCount) {
  const struct {
    int32_t Start;  // -1: the numbering continues
    std::vector<std::string> WhilePaginating, Finished;
  } cases[] = {
      {-1,
       {"1: Page 1 of 1", "2: Page 2 of 2", "3: Page 3 of 3"},
       {"1: Page 1 of 3", "2: Page 2 of 3", "3: Page 3 of 3"}},
      {5,
       {"1: Page 5 of 1", "2: Page 6 of 2", "3: Page 7 of 3"},
       {"1: Page 5 of 3", "2: Page 6 of 3", "3: Page 7 of 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Start);
    TTestFontScope fontFile;
    TFontManager fonts;
    const std::string font =
        "{font=" + std::to_string(FindFontByName(u"Kestrane Test Fixed", DEFAULT_CHARSET)->Handle) + "}";
    // Pages of 3000 twips with margins of 300: 8 lines of the test font a
    // page, so 20 paragraphs make 3 pages.
    std::string d;
    for (int i = 0; i < 20; ++i) d += font + "p" + std::to_string(i) + "\n";
    TTestDoc t(d + "#headers\n" + font + "{<f:5}Page {<p:0:33}x{>p} of {<n:0:26}x{>n}{>f}");
    TDoc& doc = t.Doc();
    TSection& s = *DocSections(doc).GetSection(0);
    s.PageParams.PageWidth = s.PageParams.PageHeight = 3000;
    s.PageParams.LeftMargin = s.PageParams.RightMargin = s.PageParams.TopMargin = s.PageParams.BottomMargin = 300;
    s.PageParams.HeaderDistance = s.PageParams.FooterDistance = 150;
    s.PageParams.TextWidth = 2400;
    s.PageNumberStart = c.Start;
    s.HeadersFooters[hfFooter] = &t.Field("f");
    SetDocViewService(&LayoutViewService());
    TFooterRecorder recorder(t);
    Paginate(doc, 0, INT32_MAX);
    ASSERT_EQ(GetPageCount(doc), 3);
    EXPECT_EQ(recorder.Footers, c.WhilePaginating);

    recorder.Footers.clear();
    DocCore(doc).SetMode(mfPagesChangedSinceFieldUpdate, true);
    DocView(doc).FinishPageDependentFields(false);
    SetDocViewService(nullptr);
    EXPECT_EQ(GetPageCount(doc), 3);
    EXPECT_EQ(recorder.Footers, c.Finished);
    SetDefaultFormatFonts(0, 0);
  }
}
