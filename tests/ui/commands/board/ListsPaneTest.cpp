// The Lists pane on small fixture documents: which lists it shows for each
// filter and how they are used, the disabled "<No list in document>" box,
// a redraw when a shown list changes in place, the entry remembered per
// document, the selection of a list's paragraphs (and the message when it
// has none), and the range preview while the pointer rests on an entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/formatruns/FormatRuns.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/controls/ComboBox.h"
#include "platform/testing/TestSeams.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/board/BoardState.h"
#include "ui/commands/board/ListsPane.h"
#include "ui/commands/mainwindow/PendingWork.h"

namespace {

// Adds an automatic list with the same bullet in each of its levels and returns the object that
// AddAutoList handed back. Tests compare that pointer with the pane's entries, so a list is
// recognised by identity and not by its look.
TAutoList* AddBullets(TDoc& doc) {
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  // Together with the bullet type below, this puts the list under lmfBulleted and keeps it out of
  // lmfOutline, whose expected entry has Simple at 0.
  list->Simple = 1;
  for (TListLevel& level : list->Levels) {
    level.NumberType = ntBullet;
    level.LevelText = u"\u2022";
  }
  return list;
}

// The flag decides the filter a list is expected under: a simple one shows as numbered, one with
// Simple at 0 as outline. The level types are the same in both.
TAutoList* AddNumbers(TDoc& doc, bool simple) {
  TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
  list->Simple = simple ? 1 : 0;
  for (int32_t n = 0; n < ListLevelCount; ++n) {
    list->Levels[n].NumberType = ntArabic;
    // Each level's text is its own index as one code unit followed by a dot, so level 0 holds
    // U+0000 and "." with a length of 2. The count constructor is needed because a zero taken from
    // a plain literal would end the string.
    list->Levels[n].LevelText = std::u16string(1, static_cast<char16_t>(n)) + u".";
  }
  return list;
}

// A style of the document carrying a list (nil: none).
int32_t AddStyle(TDoc& doc, const std::u16string& name, const TAutoList* list) {
  const int32_t index = DocFormats(doc).Styles->AddStyle();
  TStyle* style = DocFormats(doc).Styles->Style(index);
  style->DisplayName = style->InternalName = name;
  if (list) {
    // Format properties are signed 32-bit values, so the list is stored as its handle cast to
    // int32_t; UseStyle casts it back before looking the list up. A null list skips both
    // properties.
    ParFormatSetProp(style->ParFormat, ppList, static_cast<int32_t>(list->Handle()));
    ParFormatSetProp(style->ParFormat, ppListLevel, 0);
  }
  return index;
}

// Writes the style into the paragraph's format and then joins the paragraph to the list named by
// the style, at level 0, so that both agree. When the style's ppList is 0 the paragraph's list is
// left as it was.
void UseStyle(TDoc& doc, int32_t par, int32_t style) {
  ParFormatSetProp(DocCore(doc).GetPar(par)->Format, ppStyle, style);
  if (const int32_t list = ParFormatGetProp(DocFormats(doc).Styles->Style(style)->ParFormat, ppList); list != 0)
    DocLists(doc).SetParList(par, TAutoList::FromHandle(static_cast<uint32_t>(list)), 0);
}

// Fixture for the tests below. A test opens a document, usually through OpenLists, and calls Show,
// which stores the filter, makes the document active and refreshes one pane kept for the whole
// test. Global state touched on the way is put back in TearDown.
class ListsPane : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    SavedPending = PendingWork(pwListsPane);
  }
  // The pane goes first, before the base class takes down its part. The remembered entries are
  // then dropped with an empty keep list, so no choice made in one test can be highlighted in the
  // next. A message script that a test left running is ended here, which is why the selection
  // tests never call End themselves.
  void TearDown() override {
    Pane.reset();
    ForgetPaneListsExcept({});
    PendingWork(pwListsPane) = SavedPending;
    if (TMessageBoxScript::Instance().Active()) TMessageBoxScript::Instance().End();
    TDocWindowTest::TearDown();
  }

  // Paragraphs: 0 and 2 in a bulleted list, 1 in a simple numbered list,
  // 3 in the outline list of a "Heading" style, 4 without a list; a
  // "Numbered" style carries another numbered list that no paragraph uses.
  TDoc& OpenLists() {
    // The lists are created in the order Bullets, Numbers, Outline, StyleOnly, and the
    // expectations for lmfAll rely on that order. The callback also fills the fixture's pointers
    // and style indexes, so these are valid once Open returns.
    return Open("one\ntwo\nthree\nfour\nfive", 500, 400, [this](TDoc& d) {
      AddStyle(d, u"Normal", nullptr);
      Bullets = AddBullets(d);
      Numbers = AddNumbers(d, true);
      Outline = AddNumbers(d, false);
      StyleOnly = AddNumbers(d, true);
      // Makes the first level differ from Numbers, which AddNumbers built with the same arguments.
      StyleOnly->Levels[0].NumberType = ntUpperRoman;
      Heading = AddStyle(d, u"Heading", Outline);
      Numbered = AddStyle(d, u"Numbered", StyleOnly);
      DocLists(d).SetParList(0, Bullets, 0);
      DocLists(d).SetParList(1, Numbers, 0);
      DocLists(d).SetParList(2, Bullets, 0);
      // Goes through the style and not through SetParList alone, so that Outline counts as
      // luThroughStyle with Heading as its style.
      UseStyle(d, 3, Heading);
    });
  }

  // Filter and active document must be set before Refresh, which reads them. Later calls reuse the
  // pane, so a test can switch documents or filters and still see its rebuild count and its
  // remembered entries.
  TListManager& Show(TDoc& doc, int32_t filter = lmfAll) {
    ViewOptions.LstManType = filter;
    SetActiveDoc(&doc);
    if (!Pane) {
      Pane = std::make_unique<TListManager>(nullptr);
      Pane->SetBounds(0, 0, 300, 800);
    }
    Pane->Refresh();
    return *Pane;
  }

  // Returns the paragraph of each selected range, in selection order, and checks on the way that a
  // range runs from offset 0 to the end of that same paragraph. Two neighbouring paragraphs merged
  // into one range would therefore fail.
  static std::vector<int32_t> SelectedPars(TDoc& doc) {
    std::vector<int32_t> pars;
    for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
      const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
      EXPECT_EQ(r.Start.Pos.Offset, 0);
      EXPECT_EQ(r.End.Pos.Par, r.Start.Pos.Par);
      EXPECT_EQ(r.End.Pos.Offset, DocCore(doc).GetParLength(r.End.Pos.Par)) << "the whole paragraph";
      pars.push_back(r.Start.Pos.Par);
    }
    return pars;
  }

  std::unique_ptr<TListManager> Pane;
  // Null until OpenLists has run; tests with a document of their own keep their lists in local
  // variables.
  TAutoList *Bullets = nullptr, *Numbers = nullptr, *Outline = nullptr, *StyleOnly = nullptr;
  int32_t Heading = -1, Numbered = -1;
  uint8_t SavedPending = 0;
};

TEST_F(ListsPane, EachFilterShowsItsKindWithTheUsageOfEveryList) {
  TDoc& doc = OpenLists();
  // The three vectors run in parallel: position i in each describes the same expected entry. A
  // style of -1 goes with a list that paragraphs use directly.
  struct TCase {
    int32_t Filter;
    std::vector<TAutoList*> Lists;
    std::vector<uint8_t> Usage;
    std::vector<int32_t> Styles;
  };
  const TCase cases[] = {
      {lmfAll,
       {Bullets, Numbers, Outline, StyleOnly},
       {luDirect, luDirect, luThroughStyle, luThroughStyle},
       {-1, -1, Heading, Numbered}},
      {lmfBulleted, {Bullets}, {luDirect}, {-1}},
      // The numbered list of a style that no paragraph uses shows too.
      {lmfNumbered, {Numbers, StyleOnly}, {luDirect, luThroughStyle}, {-1, Numbered}},
      {lmfOutline, {Outline}, {luThroughStyle}, {Heading}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    const std::vector<TListPaneEntry> entries = CollectPaneLists(doc, c.Filter);
    // Stops the test on a wrong count, because the loop below indexes the expected vectors by the
    // position of the actual entries.
    ASSERT_EQ(entries.size(), c.Lists.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].List, c.Lists[i]) << i;
      EXPECT_EQ(entries[i].Usage, c.Usage[i]) << i;
      EXPECT_EQ(entries[i].Style, c.Styles[i]) << i;
    }
    TListManager& pane = Show(doc, c.Filter);
    EXPECT_TRUE(pane.List()->Enabled());
    EXPECT_EQ(pane.ShownLists(), c.Lists);
    // The filter box's item positions have to match the lmf constants, as the filter value itself
    // is compared with the item index.
    EXPECT_EQ(pane.FilterBox()->ItemIndex(), c.Filter);
  }
}

// No paragraph is given the heading style here, so the list can reach the pane through the style
// alone.
TEST_F(ListsPane, AListUsedOnlyByAHeadingStyleShows) {
  TAutoList* outline = nullptr;
  TDoc& doc = Open("Title\ntext", 500, 400, [&](TDoc& d) {
    AddStyle(d, u"Normal", nullptr);
    outline = AddNumbers(d, false);
    AddStyle(d, u"Heading 1", outline);
  });
  TListManager& pane = Show(doc);
  ASSERT_EQ(pane.ShownLists(), std::vector<TAutoList*>{outline});
  EXPECT_EQ(pane.List()->Items()[0], "List 1");
}

TEST_F(ListsPane, AFilterThatMatchesNothingShowsTheDisabledNoListLine) {
  TAutoList* bullets = nullptr;
  TDoc& doc = Open("a\nb", 500, 400, [&](TDoc& d) {
    bullets = AddBullets(d);
    DocLists(d).SetParList(0, bullets, 0);
  });
  TListManager& pane = Show(doc, lmfOutline);
  ASSERT_EQ(pane.List()->Count(), 1);
  EXPECT_EQ(pane.List()->Items()[0], "<No list in document>");
  EXPECT_FALSE(pane.List()->Enabled());
  // The message line is an item of the box but not a list: the box counts 1 while ShownLists is
  // empty, and no list may be highlighted.
  EXPECT_TRUE(pane.ShownLists().empty());
  EXPECT_EQ(pane.HighlightedList(), nullptr);
  // The filter for bullets brings the list back, enabled.
  pane.FilterBox()->SetItemIndex(lmfBulleted);
  // The handler is called directly after the index is set; it has to write the choice to
  // ViewOptions and refill the box.
  pane.FilterChanged();
  EXPECT_EQ(ViewOptions.LstManType, lmfBulleted);
  EXPECT_TRUE(pane.List()->Enabled());
  EXPECT_EQ(pane.ShownLists(), std::vector<TAutoList*>{bullets});
}

TEST_F(ListsPane, ChangingOneLevelOfAShownListRedrawsIt) {
  TDoc& doc = OpenLists();
  TListManager& pane = Show(doc);
  // Rebuilds are counted from here, so the checks don't depend on how many the first Show needed.
  const int32_t built = pane.RebuildCount();
  pane.Refresh();
  EXPECT_EQ(pane.RebuildCount(), built) << "nothing changed";
  // The same list object with another bullet in level 0.
  Bullets->Levels[0].LevelText = u"\u25a0";
  // The pointer is the same as before, so the pane can notice this change only by comparing the
  // contents of the levels.
  pane.Refresh();
  EXPECT_EQ(pane.RebuildCount(), built + 1);
  // A paragraph that leaves a list through its style changes the usage.
  DocLists(doc).SetParList(1, nullptr, 0);
  // Numbers had paragraph 1 and no style, so it drops out. Outline stays through paragraph 3 and
  // its style, StyleOnly through its style.
  pane.Refresh();
  EXPECT_EQ(pane.RebuildCount(), built + 2);
  EXPECT_EQ(pane.ShownLists(), (std::vector<TAutoList*>{Bullets, Outline, StyleOnly}));
}

TEST_F(ListsPane, TheHighlightedListIsRememberedPerDocument) {
  TDoc& first = OpenLists();
  TAutoList* other = nullptr;
  TDoc& second = OpenInto("x\ny", 500, 400, Doc2, Form2, [&](TDoc& d) {
    other = AddBullets(d);
    DocLists(d).SetParList(1, other, 0);
  });
  // Without a choice the selection's list is highlighted: paragraph 1.
  DocFormats(first).SelectionParFormat = DocCore(first).GetPar(1)->Format;
  // Only the selection's paragraph format was replaced above. Paragraph 1 belongs to Numbers, so
  // that list is highlighted without the caret moving.
  TListManager& pane = Show(first);
  EXPECT_EQ(pane.HighlightedList(), Numbers);
  pane.HighlightList(Outline);
  EXPECT_EQ(ListPaneTargetList(first), nullptr) << "the pane is not shown on a board";
  Show(second);
  EXPECT_EQ(pane.ShownLists(), std::vector<TAutoList*>{other});
  Show(first);
  EXPECT_EQ(pane.HighlightedList(), Outline);
  // When the remembered list went, the selection's list is highlighted
  // again.
  DocLists(first).SetParList(3, nullptr, 0);
  // Outline has two users, paragraph 3 and the Heading style, and either would keep it in the
  // pane. Resetting the style's format also clears its ppStyle, so the next line puts the style's
  // own index back.
  DocFormats(first).Styles->Style(Heading)->ParFormat = TParFormat{};
  ParFormatSetProp(DocFormats(first).Styles->Style(Heading)->ParFormat, ppStyle, Heading);
  pane.Refresh();
  EXPECT_EQ(pane.ShownLists(), (std::vector<TAutoList*>{Bullets, Numbers, StyleOnly}));
  EXPECT_EQ(pane.HighlightedList(), Numbers);
}

TEST_F(ListsPane, SelectListInDocumentSelectsEveryParagraphOfTheList) {
  TDoc& doc = OpenLists();
  // Starts recording with no prepared answers; the test ends by checking that no message came.
  TMessageBoxScript::Instance().Begin();
  ASSERT_TRUE(SelectListInDocument(doc, Bullets));
  EXPECT_EQ(SelectedPars(doc), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 0);
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 0);
  EXPECT_TRUE(TMessageBoxScript::Instance().Shown().empty());
}

TEST_F(ListsPane, SelectingAListWithoutParagraphsSaysSoAndChangesNothing) {
  TDoc& doc = OpenLists();
  // A recognisable selection inside "five", offsets 1 to 3 of paragraph 4, so that any change to
  // it shows in the checks at the end.
  DocSelection(doc).SetSelection(4, 1, 4, 3, 0);
  TMessageBoxScript::Instance().Begin({idOK});
  EXPECT_FALSE(SelectListInDocument(doc, StyleOnly));
  ASSERT_EQ(TMessageBoxScript::Instance().Shown().size(), 1u);
  EXPECT_NE(TMessageBoxScript::Instance().Shown()[0].Text.find("This list actually includes no paragraphs"),
            std::string::npos);
  ASSERT_EQ(DocSelection(doc).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Par, 4);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos.Offset, 1);
  EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos.Offset, 3);
}

TEST_F(ListsPane, TheHoverPreviewShowsAListsParagraphsUntilThePointerLeaves) {
  TDoc& doc = OpenLists();
  ViewOptions.Flags |= vfHoverPreviews;
  TListManager& pane = Show(doc);
  TListManListBox& box = *pane.List();
  const TRect first = box.ItemRect(0);
  // Points at the middle of the first item, which is Bullets, to stay clear of the item's edges.
  box.MouseMove(0, (first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
  EXPECT_EQ(box.Previewed(), 0);
  EXPECT_NE(FormatRunState(doc).PreviewState, 0);
  box.MouseLeave();
  EXPECT_EQ(box.Previewed(), -1);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);

  // Over a list whose paragraphs are the selection nothing is previewed;
  // nor without the option.
  ASSERT_TRUE(SelectListInDocument(doc, Bullets));
  box.MouseMove(0, (first.Left + first.Right) / 2, (first.Top + first.Bottom) / 2);
  EXPECT_EQ(box.Previewed(), -1);
  ViewOptions.Flags &= ~vfHoverPreviews;
  const TRect second = box.ItemRect(1);
  // Item 1 is Numbers, whose paragraph is not the selected one, so here it is the cleared option
  // alone that prevents a preview.
  box.MouseMove(0, (second.Left + second.Right) / 2, (second.Top + second.Bottom) / 2);
  EXPECT_EQ(box.Previewed(), -1);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
}

}  // namespace
