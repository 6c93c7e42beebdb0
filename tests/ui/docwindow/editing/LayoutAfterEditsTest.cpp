// Ordinary edits made through the dispatcher on a laid-out document in its
// window, one after another, each followed by its post-edit layout and
// paint: the pages never keep lines of paragraphs that are gone.
#include <gtest/gtest.h>

#include <string>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatting/FormatOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/formats/FormatRecords.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace {

class LayoutAfterEditsTest : public TDocWindowTest {
 protected:
  static std::string Lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += (i ? "\n" : "") + std::string("line ") + std::to_string(i) + " of the text";
    return text;
  }
  void DeleteRange(TDoc& doc, int32_t p1, int32_t o1, int32_t p2, int32_t o2) {
    DocSelection(doc).SetSelection(p1, o1, p2, o2, 0);
    DocState(doc).DoOperation(ocDeleteSelection, DocSelection(doc).Selection, nullptr, nullptr, nullptr, nullptr);
  }
  void Type(TDoc& doc, std::u16string text) { DocState(doc).DoDataOperation(ocTypeText, &text); }
  void GrowFont(TDoc& doc) {
    DocSelection(doc).SelectAll();
    int32_t property = cpSize, step = NextLargerSize;
    DocState(doc).DoOperation(ocShiftCharProperty, &property, &step, nullptr, nullptr, nullptr);
  }
  static TLine* LastLineOfPar(TDoc& doc, int32_t p) {
    const TPar& par = *DocCore(doc).GetPar(p);
    return par.GetLineCount() ? static_cast<TLine*>(par.Lines->Items(par.GetLineCount() - 1)) : nullptr;
  }
  static std::u16string PlainText(TDoc& doc) {
    std::u16string text;
    for (int32_t p = 0; p < DocCore(doc).ParCount(); ++p) {
      for (int32_t i = 0; i < DocCore(doc).GetParLength(p); ++i) text += DocCore(doc).GetParChar(p, i);
    }
    return text;
  }
  // The lines in the box and its children that are no line of a paragraph
  // of the document placed in that box.
  static int StaleLines(TDoc& doc, const TBox& box) {
    int stale = 0;
    if (box.Lines)
      for (int i = 0; i < box.Lines->Count(); ++i) {
        const TLine* line = static_cast<const TLine*>(box.Lines->Items(i));
        const int32_t p = line && line->Par ? line->Par->GetIndex() : -1;
        if (p < 0 || p >= DocCore(doc).ParCount() || DocCore(doc).GetPar(p) != line->Par || line->Box != &box) ++stale;
      }
    for (int i = 0; i < box.ChildCount(); ++i) stale += StaleLines(doc, *box.Child(i));
    return stale;
  }
  static int StalePageLines(TDoc& doc) {
    int stale = 0;
    for (int32_t k = 0; k < GetPageCount(doc); ++k) stale += StaleLines(doc, *GetPage(doc, k));
    return stale;
  }
  // Every line on the pages belongs to a paragraph of the document.
  static void ExpectPagesHoldLiveLines(TDoc& doc) {
    EXPECT_EQ(StalePageLines(doc), 0);
    PaginateAll(doc);
    EXPECT_EQ(StalePageLines(doc), 0);
  }
};

TEST_F(LayoutAfterEditsTest, DeletingAllThenJoiningPastedLinesAndGrowingTheFont) {
  TDoc& doc = Open(Lines(30));
  DocSelection(doc).SelectAll();
  DocState(doc).DoOperation(ocDeleteSelection, DocSelection(doc).Selection, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(DocCore(doc).ParCount(), 1);
  Type(doc, u"first pasted line\rsecond pasted line");
  ASSERT_EQ(DocCore(doc).ParCount(), 2);
  DeleteRange(doc, 0, DocCore(doc).GetParLength(0) - 1, 1, 0);
  ASSERT_EQ(DocCore(doc).ParCount(), 1);
  GrowFont(doc);
  GrowFont(doc);
  ExpectPagesHoldLiveLines(doc);
  while (DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
  ExpectPagesHoldLiveLines(doc);
  EXPECT_EQ(DocCore(doc).ParCount(), 30);
}

TEST_F(LayoutAfterEditsTest, JoiningParagraphsOnLaterPagesAndGrowingTheFont) {
  TDoc& doc = Open(Lines(40));
  Type(doc, u"one\rtwo\rthree");
  for (int32_t p : {20, 12, 5}) DeleteRange(doc, p, DocCore(doc).GetParLength(p) - 1, p + 2, 3);
  // A format change lays every paragraph out again: their old lines leave
  // the pages.
  GrowFont(doc);
  EXPECT_EQ(StalePageLines(doc), 0);
  DeleteRange(doc, 1, 2, 30, 1);
  GrowFont(doc);
  ExpectPagesHoldLiveLines(doc);
  while (DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
  ExpectPagesHoldLiveLines(doc);
  EXPECT_EQ(DocCore(doc).ParCount(), 40);
}

// Pagination that goes on after a page whose last line lost its paragraph
// (its lines were dropped without the page being marked) lays that page out
// again instead of following the line.
TEST_F(LayoutAfterEditsTest, PaginationAfterAPageWithDroppedLinesLaysThatPageOutAgain) {
  TDoc& doc = Open(Lines(40));
  ASSERT_GE(GetPageCount(doc), 3);
  TLine* last = nullptr;
  for (int32_t p = 0; p < DocCore(doc).ParCount() && PageOfPar(doc, p) <= 1; ++p) last = LastLineOfPar(doc, p);
  ASSERT_NE(last, nullptr);
  const int32_t par = last->Par->GetIndex();
  DocCore(doc).GetPar(par)->FreeLines();
  Paginate(doc, 2, 10);
  ExpectPagesHoldLiveLines(doc);
  EXPECT_EQ(PageOfPar(doc, par), 1);
}

// Seeded sessions of edits (typing paragraphs, deletions within and across
// paragraphs, joins, deleting everything, growing and shrinking the font,
// undo and redo) over paragraphs that keep together, keep with the next,
// start pages and wrap: after every step the pages hold only live lines,
// and undoing everything gives the text back.
TEST_F(LayoutAfterEditsTest, SeededEditSessionsKeepThePagesSound) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    uint32_t state = seed;
    auto rnd = [&](uint32_t n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    // A font whose lines grow with its size.
    const std::string serif =
        "{font=" + std::to_string(FindFontByName(u"Liberation Serif", DEFAULT_CHARSET)->Handle) + "}";
    std::string text;
    for (int i = 0; i < 40; ++i) {
      static const char* const kPrefixes[] = {"[keepnext=1]", "[keeptogether=1]", "[pagebreak=1]", "[widow=1]", ""};
      const char* prefix = kPrefixes[rnd(5)];
      if (i == 0 && prefix == kPrefixes[2]) prefix = "";
      text += (i ? "\n" : "") + std::string(prefix) + serif + "line " + std::to_string(i) +
              (rnd(3) == 0 ? " of a longer paragraph that wraps over more than one line of the page" : "");
    }
    TDoc& doc = Open(text);
    const std::u16string original = PlainText(doc);
    for (int step = 0; step < 150; ++step) {
      const int32_t pars = DocCore(doc).ParCount();
      const int32_t p1 = static_cast<int32_t>(rnd(static_cast<uint32_t>(pars)));
      const int32_t p2 = std::min<int32_t>(pars - 1, p1 + static_cast<int32_t>(rnd(4)));
      const int32_t o1 = static_cast<int32_t>(rnd(static_cast<uint32_t>(DocCore(doc).GetParLength(p1))));
      const int32_t o2 = p2 == p1 ? std::min(DocCore(doc).GetParLength(p1) - 1, o1 + 3)
                                  : static_cast<int32_t>(rnd(static_cast<uint32_t>(DocCore(doc).GetParLength(p2))));
      switch (rnd(8)) {
        case 0:
          DocSelection(doc).SetSelection(p1, o1, p1, o1, 0);
          DocSelection(doc).SetCaret(TCaretPos{MakePos(p1, o1), 0, 0}, 4);
          Type(doc, u"ab\rcd\ref");
          break;
        case 1:
          if (p2 > p1 || o2 > o1) DeleteRange(doc, p1, o1, p2, o2);
          break;
        case 2: GrowFont(doc); break;
        case 3:
          DocSelection(doc).SelectAll();
          DocState(doc).DoOperation(ocDeleteSelection, DocSelection(doc).Selection, nullptr, nullptr, nullptr, nullptr);
          break;
        case 4:
          if (DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
          break;
        case 5: DocUndo(doc).Redo(); break;
        case 6:
          if (p1 + 1 < pars) DeleteRange(doc, p1, DocCore(doc).GetParLength(p1) - 1, p1 + 1, 0);
          break;
        default: {
          DocSelection(doc).SelectAll();
          int32_t property = cpSize, shrink = NextSmallerSize;
          DocState(doc).DoOperation(ocShiftCharProperty, &property, &shrink, nullptr, nullptr, nullptr);
        }
      }
      ASSERT_EQ(StalePageLines(doc), 0) << "step " << step;
    }
    while (DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
    ExpectPagesHoldLiveLines(doc);
    EXPECT_TRUE(PlainText(doc) == original);
    Close(Form, Doc);
  }
}

// Paragraphs typed at seeded places into text with small tables between
// the lines (in cells, at row ends, before and after tables): each step's
// layout ends, the model stays sound, and the pages hold only live lines.
// Typing a paragraph before a table used to leave the table queries with
// the old paragraph numbers, and a cell that ended before its row did was
// laid out again on a later page; both made pagination go round without
// end.
TEST_F(LayoutAfterEditsTest, TypingParagraphsAroundSmallTablesEndsItsLayout) {
  std::string text;
  for (int i = 0; i < 20; ++i) {
    text += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    if (i % 5 == 4) text += "\na{cell}\nb{cell}\n{row 0 1200 2400}\nc{cell}\nd{cell}\n{row 0 1200 2400}";
  }
  for (uint32_t seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    uint32_t state = seed;
    auto rnd = [&](uint32_t n) {
      state = state * 1103515245u + 12345u;
      return (state >> 8) % n;
    };
    TDoc& doc = Open(text);
    ASSERT_EQ(StalePageLines(doc), 0);
    for (int step = 0; step < 80; ++step) {
      const int32_t p = static_cast<int32_t>(rnd(static_cast<uint32_t>(DocCore(doc).ParCount())));
      const int32_t o = static_cast<int32_t>(rnd(static_cast<uint32_t>(DocCore(doc).GetParLength(p))));
      DocSelection(doc).SetSelection(p, o, p, o, 0);
      DocSelection(doc).SetCaret(TCaretPos{MakePos(p, o), 0, 0}, 4);
      Type(doc, u"ab\rcd");
      ASSERT_FALSE(HasFailure()) << "step " << step;
      ASSERT_EQ(StalePageLines(doc), 0) << "step " << step;
    }
    ExpectPagesHoldLiveLines(doc);
    while (DocUndo(doc).UndoIndex >= 0) DocUndo(doc).Undo();
    ExpectPagesHoldLiveLines(doc);
    Close(Form, Doc);
  }
}

}  // namespace
