// Editing headers and footers in place, on laid-out pages: which container
// a page's header or footer edits, the page values its fields show, the
// container that entering makes and takes away again, and undo and redo
// across entering and leaving.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldUpdate.h"
#include "document/editing/headerfooter/HeaderFooterMode.h"
#include "document/editing/undo/Operation.h"
#include "document/layout/boxes/PageFields.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSections.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/ModelCheck.h"
#include "document/model/formats/FormatRecords.h"
#include "document/model/formats/Sections.h"
#include "document/model/objects/Field.h"
#include "document/model/stories/HeadersFooters.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/support/LaidOutDocFixture.h"

namespace {

class HeaderFooterMode : public TLaidOutDocTest {
 protected:
  void SetUp() override {
    TLaidOutDocTest::SetUp();
    InstallPageFieldService();
  }
  void TearDown() override {
    SetPageFieldService(nullptr);
    TLaidOutDocTest::TearDown();
  }

  // Three pages in two sections: page 1 is the first section's, pages 2
  // and 3 the second's.  The first section's header shows the page number;
  // nothing has a footer.
  TDoc& ThreePages() {
    auto* first = new TSection(nullptr);
    TDoc& doc = Build("one{sect=" + std::to_string(first->Handle()) +
                      "}\ntwo{page}\nthree\n#headers\n{<h:5}Page {<p:0:33}0{>p}{>h}");
    first->Doc = &doc;
    DocSections(doc).Sections->Insert(0, first);
    DocCore(doc).SetMode(mfSectionTableDirty, true);
    DocSections(doc).UpdateSectionTable();
    first->PageParams = DocSections(doc).GetSection(1)->PageParams;
    first->Props.BreakKind = sbNextPage;
    first->HeadersFooters[hfHeader] = &Doc->Field("h");
    Arrange(doc, 100);
    DocSelection(doc).PlaceCaretAt(MakePos(1, 1), 0);
    return doc;
  }

  void Type(TDoc& doc, const std::u16string& text) {
    std::u16string t = text;
    DocState(doc).DoOperation(ocTypeText, &t, nullptr, nullptr, nullptr, nullptr);
  }
  // The edited container's text without its marks.
  std::string EditedText(TDoc& doc) {
    TTextRange r;
    DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, r);
    std::string text;
    for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) {
      const std::string d = Doc->Describe(p);
      for (size_t i = 0; i < d.size(); ++i) {
        if (d[i] != '{') {
          text += d[i];
          continue;
        }
        i = d.find('}', i);
      }
    }
    return text;
  }
  int32_t Steps(TDoc& doc) { return DocUndo(doc).UndoList ? DocUndo(doc).UndoList->Count() : 0; }
};

TEST_F(HeaderFooterMode, APagesHeaderOrFooterIsEditedWithThatPagesValues) {
  const struct {
    const char* Title;
    int32_t Page;
    bool Footer;
    const char* Typed;
    // The first section's slot that holds the edited container.
    int Slot;
    bool Made;          // entering made the container
    const char* Shown;  // the edited text as the page shows it
    bool KeptAfterLeaving;
  } cases[] = {
      {"the first section's own header", 0, false, "", hfHeader, false, "Page 1", true},
      {"a later section shows it (same as previous)", 2, false, "", hfHeader, false, "Page 3", true},
      {"a missing footer is made in the first section", 1, true, "", hfFooter, true, "", false},
      {"a made footer that was typed in stays", 2, true, "note", hfFooter, true, "note", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    TDoc& doc = ThreePages();
    const TCaretPos body = DocSelection(doc).Caret;
    const int32_t steps = Steps(doc);
    const int32_t storyEnd = DocCore(doc).GetStoryEnd(stHeadersFooters);
    ASSERT_TRUE(EditPageHeaderFooter(doc, c.Page, c.Footer));
    ASSERT_NE(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocSections(doc).EditedPage, c.Page);
    EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[c.Slot], DocSections(doc).EditedHeaderFooter);
    EXPECT_EQ(Steps(doc), steps + (c.Made ? 1 : 0));
    // The caret is in the container.
    TTextRange r;
    DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, r);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, r.Start.Pos);
    EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stHeadersFooters);
    if (*c.Typed) {
      Type(doc, std::u16string(c.Typed, c.Typed + std::char_traits<char>::length(c.Typed)));
    }
    EXPECT_EQ(EditedText(doc), c.Shown);
    TField* edited = DocSections(doc).EditedHeaderFooter;
    DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, body.Pos) << "the caret goes back to the body text";
    EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[c.Slot] == edited, c.KeptAfterLeaving);
    if (!c.KeptAfterLeaving) {
      EXPECT_EQ(Steps(doc), steps) << "an unused container leaves no undo step";
      EXPECT_EQ(DocCore(doc).GetStoryEnd(stHeadersFooters), storyEnd) << "its paragraph left the story";
    }
  }
}

TEST_F(HeaderFooterMode, UndoAndRedoGoAcrossEnteringAndLeaving) {
  TDoc& doc = ThreePages();
  ASSERT_TRUE(EditPageHeaderFooter(doc, 1, true));
  TField* footer = DocSections(doc).EditedHeaderFooter;
  Type(doc, u"abc");
  EXPECT_EQ(EditedText(doc), "abc");
  // Undoing the typing stays in the footer; undoing the entering takes
  // the footer away and ends the editing.
  DocUndo(doc).Undo();
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, footer);
  EXPECT_EQ(EditedText(doc), "");
  DocUndo(doc).Undo();
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], nullptr);
  EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), stMain);
  // Redo brings the footer and its editing back, then the text.
  DocUndo(doc).Redo();
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, footer);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], footer);
  DocUndo(doc).Redo();
  EXPECT_EQ(EditedText(doc), "abc");
  DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], footer) << "a footer with text stays";
  // Every page shows it.
  for (int32_t page = 0; page < 3; ++page) EXPECT_EQ(PageHeaderFooter(doc, page, true), footer) << page;
}

TEST_F(HeaderFooterMode, AFooterEmptiedBeforeLeavingGoesWithTheLastStep) {
  TDoc& doc = ThreePages();
  ASSERT_TRUE(EditPageHeaderFooter(doc, 0, true));
  TField* footer = DocSections(doc).EditedHeaderFooter;
  Type(doc, u"x");
  TTextRange r;
  DocFields(doc).GetFieldRange(footer, r);
  const TTextPos from = r.Start.Pos, to = MakePos(r.Start.Pos.Par, 1);
  DocState(doc).DoOperation(ocDeleteSelection, nullptr, &from, &to, nullptr, nullptr);
  ASSERT_EQ(EditedText(doc), "");
  DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], nullptr);
  // One undo gives back the footer as it was before the deletion.
  DocUndo(doc).Undo();
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], footer);
  DocFields(doc).GetFieldRange(footer, r);
  EXPECT_EQ(Doc->Describe(r.Start.Pos.Par).find('x') != std::string::npos, true) << Doc->Describe(r.Start.Pos.Par);
}

TEST_F(HeaderFooterMode, SwitchingAndShowingNextFollowThePages) {
  TDoc& doc = ThreePages();
  ASSERT_TRUE(EditPageHeaderFooter(doc, 0, false));
  EXPECT_FALSE(EditingFooter(doc));
  // Every page shows the same header: there is no next one to show.
  EXPECT_FALSE(ShowNextHeaderFooter(doc, true));
  // Switching to the missing footer makes it; switching back and leaving
  // takes it away again, unused.
  ASSERT_TRUE(SwitchHeaderFooter(doc));
  EXPECT_TRUE(EditingFooter(doc));
  EXPECT_NE(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], nullptr);
  ASSERT_TRUE(SwitchHeaderFooter(doc));
  EXPECT_FALSE(EditingFooter(doc));
  DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], nullptr);
}

// Undoing what was typed in the header while the page's footer is edited
// puts the caret back in the header: the editing goes back to the header on
// the edited page.  A caret left in the footer's neighbour had no place, and
// looking for one laid the pages out to the document's end, taking the
// edited footer's lines to every later page that shows it.
TEST_F(HeaderFooterMode, UndoingTypingInTheHeaderWhileTheFooterIsEditedEditsTheHeaderAgain) {
  for (const int32_t footerPage : {0, 2}) {
    SCOPED_TRACE("the footer edited on page " + std::to_string(footerPage + 1));
    std::string text;
    for (int i = 0; i < 40; ++i) text += "p" + std::to_string(i) + "{page}\n";
    TDoc& doc = Build(text + "end\n#headers\n{<h:5}head{>h}\n{<f:5}foot{>f}");
    DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
    DocSections(doc).GetSection(0)->HeadersFooters[hfFooter] = &Doc->Field("f");
    Arrange(doc, 100);
    Paginate(doc, 1, 1);
    ASSERT_TRUE(EditPageHeaderFooter(doc, 0, false));
    TField* header = DocSections(doc).EditedHeaderFooter;
    Type(doc, u"abc");
    ASSERT_TRUE(EditPageHeaderFooter(doc, footerPage, true));
    ASSERT_TRUE(EditingFooter(doc));
    ASSERT_FALSE(IsPaginationComplete(doc));
    DocUndo(doc).Undo();
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, header);
    EXPECT_EQ(DocSections(doc).EditedPage, footerPage);
    EXPECT_EQ(EditedText(doc), "head");
    EXPECT_EQ(DocFields(doc).FindFieldOfKindAt(MakeParStartPos(DocSelection(doc).Caret.Pos.Par), fkHeaderFooter),
              header);
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
    EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    // Redo types in the header again, where the editing now is.
    DocUndo(doc).Redo();
    EXPECT_EQ(DocSections(doc).EditedHeaderFooter, header);
    EXPECT_EQ(EditedText(doc), "abchead");
    EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
  }
}

TEST_F(HeaderFooterMode, AContainerThatDisappearsEndsTheEditingQuietly) {
  TDoc& doc = ThreePages();
  ASSERT_TRUE(EditPageHeaderFooter(doc, 2, false));
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = nullptr;
  PaginateAll(doc);
  DocSections(doc).RevalidateHeaderFooter();
  EXPECT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
}

}  // namespace

namespace {

// The alignment of a container's first paragraph and whether it holds a
// PAGE field; -1 when the slot is empty.
int32_t NumberAlignment(TDoc& doc, int slot) {
  TField* container = DocSections(doc).GetSection(0)->HeadersFooters[slot];
  if (!container) return -1;
  TTextRange r;
  DocFields(doc).GetFieldRange(container, r);
  bool page = false;
  for (TField* f : DocFields(doc).GetFieldsInRange(r)) page |= f->Kind == fkField && f->TypeId == ftPage;
  if (!page) return -2;
  const int32_t a = ParFormatGetProp(DocCore(doc).GetPar(r.Start.Pos.Par)->Format, ppAlignment);
  return a == UndefinedProp ? 0 : a;
}

class PageNumbers : public HeaderFooterMode {
 protected:
  // One section of three pages, no headers or footers.
  TDoc& Plain() {
    TDoc& doc = Build("one\ntwo{page}\nthree{page}\nfour");
    Arrange(doc, 100);
    DocSelection(doc).PlaceCaretAt(MakePos(0, 1), 0);
    return doc;
  }
};

TEST_F(PageNumbers, SlotsAlignmentsAndPageSettingsFollowTheChoice) {
  const struct {
    const char* Title;
    uint8_t Position, Alignment;
    bool FirstPage;
    int Odd, Even, First;  // expected slots
    int32_t OddAlign, EvenAlign, FirstAlign;
    uint8_t OddEven, TitlePage;
  } cases[] = {
      {"footer, right, first page too", 1, 2, true, hfFooter, hfEvenFooter, hfFirstFooter, 2, 2, 2, 0, 0},
      {"header, centred, not on the first", 0, 1, false, hfHeader, hfEvenHeader, hfFirstHeader, 1, 1, -1, 0, 1},
      {"footer, inside", 1, 3, true, hfFooter, hfEvenFooter, hfFirstFooter, 0, 2, -1, 1, 0},
      {"header, outside", 0, 4, true, hfHeader, hfEvenHeader, hfFirstHeader, 2, 0, -1, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    TDoc& doc = Plain();
    const int32_t steps = Steps(doc);
    ASSERT_TRUE(InsertPageNumbers(doc, c.Position, c.Alignment, c.FirstPage));
    EXPECT_EQ(Steps(doc), steps + 1) << "one undo step";
    EXPECT_EQ(NumberAlignment(doc, c.Odd), c.OddAlign);
    EXPECT_EQ(NumberAlignment(doc, c.Even), c.EvenAlign);
    EXPECT_EQ(NumberAlignment(doc, c.First), c.FirstAlign);
    const TPageParams& p = DocSections(doc).GetSection(0)->PageParams;
    EXPECT_EQ(p.OddEvenHeaders, c.OddEven);
    EXPECT_EQ(p.TitlePage, c.TitlePage);
    // The other kind is untouched.
    const int other = c.Position == 1 ? hfHeader : hfFooter;
    EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[other], nullptr);
    DocUndo(doc).Undo();
    EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[c.Odd], nullptr) << "undo takes the numbers away";
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.OddEvenHeaders, 0);
    EXPECT_EQ(DocSections(doc).GetSection(0)->PageParams.TitlePage, 0);
  }
}

TEST_F(PageNumbers, ExistingHeadersAreReplacedOnlyWhenTheyHoldPageNumbers) {
  // ThreePages' header holds "Page " before its number: it is refused,
  // with nothing changed; its footers are free.
  TDoc& doc = ThreePages();
  const int32_t steps = Steps(doc);
  EXPECT_FALSE(HeaderFootersHoldOnlyPageNumbers(doc, false));
  EXPECT_FALSE(InsertPageNumbers(doc, 0, 1, true));
  EXPECT_EQ(Steps(doc), steps);
  EXPECT_EQ(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], nullptr);
  ASSERT_TRUE(InsertPageNumbers(doc, 1, 0, true));
  EXPECT_EQ(NumberAlignment(doc, hfFooter), 0);
  // A footer holding only its number is replaced: one number, now centred.
  ASSERT_TRUE(HeaderFootersHoldOnlyPageNumbers(doc, true));
  ASSERT_TRUE(InsertPageNumbers(doc, 1, 1, true));
  EXPECT_EQ(NumberAlignment(doc, hfFooter), 1);
  TTextRange r;
  DocFields(doc).GetFieldRange(DocSections(doc).GetSection(0)->HeadersFooters[hfFooter], r);
  int pages = 0;
  for (TField* f : DocFields(doc).GetFieldsInRange(r)) pages += f->Kind == fkField && f->TypeId == ftPage;
  EXPECT_EQ(pages, 1);
}

}  // namespace

namespace {

// A header shown on every page, edited on one of them while the pages after
// the first two are not laid out yet: laying them out later lays the header
// out on each, and the edited page must keep listing only the live lines of
// the header's paragraphs (a plain header and one holding a table).
TEST_F(HeaderFooterMode, LayingOutLaterPagesLeavesTheEditedHeaderItsLines) {
  struct Case {
    const char* Title;
    const char* Header;
  };
  const Case cases[] = {
      {"plain paragraphs", "{<h:5}ab\nhead{>h}"},
      {"a table", "{<h:5}a{cell}\nb{cell}\n{row 0 1000 2000}\nhead{>h}"},
  };
  for (const Case& c : cases)
    for (const int32_t edited : {0, 1}) {
      SCOPED_TRACE(std::string(c.Title) + ", edited on page " + std::to_string(edited + 1));
      std::string text;
      for (int i = 0; i < 40; ++i) text += "p" + std::to_string(i) + "{page}\n";
      TDoc& doc = Build(text + "end\n#headers\n" + c.Header);
      DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
      Arrange(doc, 100);
      Paginate(doc, 1, 1);
      ASSERT_TRUE(EditPageHeaderFooter(doc, edited, false));
      TTextRange r;
      DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, r);
      DocSelection(doc).PlaceCaretAt(MakePos(r.Start.Pos.Par, 1), 0);
      Type(doc, u"xyz");
      ASSERT_FALSE(IsPaginationComplete(doc));
      PaginateAll(doc);
      EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
      EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
      EXPECT_EQ(EditedText(doc).substr(0, 4), "axyz") << "the container keeps its text";
      DocUndo(doc).Undo();
      PaginateAll(doc);
      EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
      EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    }
}

}  // namespace

namespace {

// A table inserted in the edited header, or made of its text, goes into the
// header wherever the caret or the selection stands in its last paragraph:
// the header's end mark stands behind the table.  Left in the first cell
// (an empty header), in the last cell (the text made a table) or in front of
// the table (the caret at the header's end), it left the table's other
// paragraphs to no container, and laying the header out on the other pages
// took the lines of the edited page's table.
TEST_F(HeaderFooterMode, ATableMadeInTheEditedHeaderStaysInIt) {
  const struct {
    const char* Title;
    const char* Header;
    bool Convert;       // text to table, else insert table
    int32_t From, To;   // the selection in the header's first paragraph (To < 0: the caret at From)
    const char* After;  // the header's paragraphs after the operation
  } cases[] = {
      {"inserted in an empty header", "{<h:5}{>h}", false, 0, -1, "{<h}{cell}|{cell}|{row}|{>h}"},
      {"inserted at the header's end", "{<h:5}head{>h}", false, 4, -1, "{<h}head|{cell}|{cell}|{row}|{>h}"},
      {"inserted at the header's start", "{<h:5}head{>h}", false, 0, -1, "{<h}{cell}|{cell}|{row}|head{>h}"},
      {"inserted inside the header's text", "{<h:5}head{>h}", false, 2, -1, "{<h}he|{cell}|{cell}|{row}|ad{>h}"},
      {"made of the whole text", "{<h:5}head{>h}", true, 0, 4, "{<h}head{cell}|{cell}|{row}|{>h}"},
      {"made of the text and its mark", "{<h:5}head{>h}", true, 0, 5, "{<h}head{cell}|{cell}|{row}|{>h}"},
      {"made of a word at the end", "{<h:5}my head{>h}", true, 3, 7, "{<h}my |head{cell}|{cell}|{row}|{>h}"},
      {"made of the caret's paragraph", "{<h:5}head{>h}", true, 1, -1, "{<h}head{cell}|{cell}|{row}|{>h}"},
  };
  // A paragraph's description without its font codes.
  auto text = [&](int32_t par) {
    std::string d = Doc->Describe(par);
    for (size_t at = d.find("{font="); at != std::string::npos; at = d.find("{font="))
      d.erase(at, d.find('}', at) - at + 1);
    return d;
  };
  for (const auto& c : cases)
    for (const int32_t edited : {0, 1}) {
      SCOPED_TRACE(std::string(c.Title) + ", edited on page " + std::to_string(edited + 1));
      TDoc& doc = Build("p0{page}\np1{page}\np2\n#headers\n" + std::string(c.Header) + "\n{<f:5}foot{>f}");
      DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
      DocSections(doc).GetSection(0)->HeadersFooters[hfFooter] = &Doc->Field("f");
      Arrange(doc, 100);
      PaginateAll(doc);
      ASSERT_TRUE(EditPageHeaderFooter(doc, edited, false));
      TTextRange r;
      DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, r);
      const int32_t first = r.Start.Pos.Par;
      const std::string before = Doc->Describe(first);
      DocSelection(doc).PlaceCaretAt(MakePos(first, c.From), 0);
      if (c.To >= 0) {
        DocSelection(doc).Selection->SetCount(0);
        DocSelection(doc).Selection->Add(first, c.From, first, c.To);
        DocSelection(doc).Caret.Pos = MakePos(first, c.To);
      }
      TInsertTableRequest twoCells{1, 2, false, nullptr};
      TTextToTableRequest oneRow{2, 1, u'\t'};
      if (c.Convert)
        DocState(doc).DoOperation(ocConvertTextToTable, &oneRow, nullptr, nullptr, nullptr, nullptr);
      else
        DocState(doc).DoOperation(ocInsertTable, &twoCells, nullptr, nullptr, nullptr, nullptr);
      DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, r);
      std::string pars;
      for (int32_t p = r.Start.Pos.Par; p <= r.End.Pos.Par; ++p) pars += (pars.empty() ? "" : "|") + text(p);
      EXPECT_EQ(pars, c.After);
      EXPECT_EQ(DocFields(doc).FindFieldOfKindAt(MakeParStartPos(r.End.Pos.Par + 1), fkHeaderFooter), &Doc->Field("f"))
          << "the footer follows the header";
      EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
      // The other pages lay the header out to paint it, as the painter does.
      for (int32_t k = 0; k < GetPageCount(doc); ++k) {
        if (k == edited) continue;
        TPage& page = *GetPage(doc, k);
        const TEditedContainerLent lent(page, DocSections(doc).EditedHeaderFooter);
        RelayoutHeaderFooter(page, DocSections(doc).EditedHeaderFooter);
        ReleaseChildren(page.HeaderArea);
      }
      EXPECT_EQ(FirstPageWithStaleLine(doc), -1);
      DocUndo(doc).Undo();
      EXPECT_EQ(Doc->Describe(first), before) << "undo gives the header back";
      EXPECT_EQ(DocFields(doc).FindFieldOfKindAt(MakeParStartPos(first + 1), fkHeaderFooter), &Doc->Field("f"));
      EXPECT_TRUE(CheckDocumentModel(doc).Sound()) << CheckDocumentModel(doc).Describe();
    }
}

}  // namespace

namespace {

// Each page's header height and the first paragraph of its text areas, the
// pages laid out to the end.
std::string PageLayout(TDoc& doc) {
  PaginateAll(doc);
  std::string out;
  for (int32_t k = 0; k < GetPageCount(doc); ++k) {
    const TPage& page = *GetPage(doc, k);
    out += "page " + std::to_string(k) + " header " + std::to_string(page.HeaderArea ? page.HeaderArea->Height() : -1) +
           "; ";
  }
  GetDocViewService().ForEachPageTextArea(
      doc, [&](int32_t page, int32_t par) { out += ", " + std::to_string(page) + "/" + std::to_string(par); });
  return out;
}

// The same pages laid out afresh.
std::string FreshPageLayout(TDoc& doc) {
  DocView(doc).ResetPagination();
  return PageLayout(doc);
}

// A table put into the header makes the header's area taller on every page;
// undone or redone after the editing ended, the pages must be laid out again
// with the header's new height, not keep the text each page had.
TEST_F(HeaderFooterMode, UndoAndRedoOfAHeaderEditAfterLeavingItLayTheirPagesOutAgain) {
  std::string text;
  for (int i = 0; i < 12; ++i) text += "p" + std::to_string(i) + "\n";
  TDoc& doc = Build(text + "end\n#headers\n{<h:5}head{>h}");
  DocSections(doc).GetSection(0)->HeadersFooters[hfHeader] = &Doc->Field("h");
  Arrange(doc, 100);
  PaginateAll(doc);
  const std::string opened = PageLayout(doc);
  ASSERT_EQ(opened, FreshPageLayout(doc));
  ASSERT_TRUE(EditPageHeaderFooter(doc, 0, false));
  TTextRange r;
  DocFields(doc).GetFieldRange(DocSections(doc).EditedHeaderFooter, r);
  DocSelection(doc).PlaceCaretAt(MakePos(r.Start.Pos.Par, 4), 0);
  TInsertTableRequest cells{3, 1, false, nullptr};
  DocState(doc).DoOperation(ocInsertTable, &cells, nullptr, nullptr, nullptr, nullptr);
  DocSections(doc).ToggleHeaderFooterEditing(nullptr, 0);
  ASSERT_EQ(DocSections(doc).EditedHeaderFooter, nullptr);
  const std::string edited = FreshPageLayout(doc);
  ASSERT_NE(edited, opened) << "the table makes the header taller";
  DocUndo(doc).Undo();
  EXPECT_EQ(PageLayout(doc), opened);
  DocUndo(doc).Redo();
  EXPECT_EQ(PageLayout(doc), edited);
}

}  // namespace
