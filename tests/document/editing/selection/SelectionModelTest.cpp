#include <gtest/gtest.h>

#include <array>
#include <set>
#include <string>
#include <vector>

#include "document/model/doc/facets/DocNotes.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/ModeFlags.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/CharClasses.h"
#include "tests/support/FakeDocServices.h"
#include "tests/support/LaidOutDocFixture.h"
#include "tests/support/TestDocBuilder.h"

namespace selectionmodeltest {

namespace {

// Paragraphs 1 to 8: a 2 x 3 grid; 0 before it, 9 after it.
const char* const Grid =
    "before\n"
    "A{cell}\n"
    "B{cell}\n"
    "C{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "D{cell}\n"
    "E{cell}\n"
    "F{cell}\n"
    "{row 0 1440 2880 4320}\n"
    "after";

std::string Dump(const TCompoundFragment& f) {
  std::string out;
  for (int32_t i = 0; i < f.Count(); ++i) {
    const TTextRange& r = *f.GetItem(i);
    if (!out.empty()) out += " ";
    out += "(" + std::to_string(r.Start.Pos.Par) + "," + std::to_string(r.Start.Pos.Offset) + "-" +
           std::to_string(r.End.Pos.Par) + "," + std::to_string(r.End.Pos.Offset) + ")";
  }
  return out;
}

void Select(TDoc& doc, const std::vector<std::array<int32_t, 4>>& ranges) {
  DocSelection(doc).Selection->Reset();
  bool first = true;
  for (const auto& r : ranges) {
    if (first) {
      MakeRange(*DocSelection(doc).Selection->GetItem(0), r[0], r[1], r[2], r[3]);
      first = false;
    } else {
      DocSelection(doc).Selection->Add(r[0], r[1], r[2], r[3]);
    }
  }
}

class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override { InitCharClasses(); }
};

class LaidOutSelectionTest : public TLaidOutDocTest {};

}  // namespace

TEST_F(SelectionTest, RangeEndsTakeTheirCanonicalPlaces) {
  TTestDoc t("one\ntwo\n" + std::string(Grid));
  TDoc& doc = t.Doc();
  struct TCase {
    std::array<int32_t, 4> In, Out;
    bool Tables;
  };
  const std::vector<TCase> cases = {
      {{1, 2, 0, 1}, {0, 1, 1, 2}, false},      // swapped
      {{0, 4, 1, 2}, {1, 0, 1, 2}, false},      // a start at a paragraph's end moves on
      {{0, 1, 1, 0}, {0, 1, 0, 4}, false},      // an end at offset 0 moves back
      {{0, 9, 0, 99}, {1, 0, 1, 0}, false},     // offsets limited; the start moves on, the end follows it
      {{3, 2, 5, 0}, {3, 2, 4, 2}, false},      // the last paragraph of a cell keeps its start
      {{2, 1, 4, 0}, {2, 1, 4, 0}, true},       // tables keep their ends
      {{11, 6, 11, 6}, {11, 6, 11, 6}, false},  // the document's last paragraph keeps its start
      {{12, 0, 1, 0}, {0, 0, 0, 0}, false},     // beyond the document
  };
  for (const TCase& c : cases) {
    auto v = c.In;
    DocSelection(doc).NormalizeRangeEnds(v[0], v[1], v[2], v[3], c.Tables);
    EXPECT_EQ(v, c.Out) << c.In[0] << "," << c.In[1] << "-" << c.In[2] << "," << c.In[3];
  }
}

TEST_F(SelectionTest, NormalisedFragmentsWidenCellsAndJoinAcrossBreaks) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  TCompoundFragment* f = AcquireFragment();
  // A range in a cell's last paragraph that includes the cell-end mark is
  // the whole cell; one character shorter it stays.
  MakeRange(*f->GetItem(0), 2, 1, 2, 2);
  DocSelection(doc).NormalizeFragment(*f);
  EXPECT_EQ(Dump(*f), "(2,0-2,2)");
  MakeRange(*f->GetItem(0), 2, 0, 2, 1);
  DocSelection(doc).NormalizeFragment(*f);
  EXPECT_EQ(Dump(*f), "(2,0-2,1)");
  // Plain paragraphs join across the break.
  TTestDoc plain("aa\nbb\ncc");
  f->Reset();
  MakeRange(*f->GetItem(0), 0, 1, 0, 3);
  f->Add(1, 0, 2, 1);
  DocSelection(plain.Doc()).NormalizeFragment(*f);
  EXPECT_EQ(Dump(*f), "(0,1-2,1)");
  // The last cell of one row and the first cell of the next row stay two
  // ranges; whole rows join.
  f->Reset();
  MakeRange(*f->GetItem(0), 3, 1, 3, 2);
  f->Add(5, 0, 5, 1);
  DocSelection(doc).NormalizeFragment(*f);
  EXPECT_EQ(Dump(*f), "(3,0-3,2) (5,0-5,1)");
  f->Reset();
  MakeRange(*f->GetItem(0), 1, 0, 4, 1);
  f->Add(5, 0, 8, 1);
  DocSelection(doc).NormalizeFragment(*f);
  EXPECT_EQ(Dump(*f), "(1,0-8,1)");
  ReleaseFragment(f);
}

TEST_F(SelectionTest, CellToCellSelectionsBecomeBlocksOrRows) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  // From the middle of A to the middle of E: the block A, B, D, E (whole
  // neighbouring cells of one row join).
  Select(doc, {{1, 0, 6, 1}});
  DocSelection(doc).ExtendSelectionToCells();
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(1,0-2,2) (5,0-6,2)");
  // From B to F: B, C, E, F.
  Select(doc, {{2, 1, 7, 1}});
  DocSelection(doc).ExtendSelectionToCells();
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(2,0-3,2) (6,0-7,2)");
  // With cell blocks off: whole rows.
  Select(doc, {{1, 0, 6, 1}});
  DocCore(doc).SetMode(mfNoCellBlocks, true);
  DocSelection(doc).ExtendSelectionToCells();
  DocCore(doc).SetMode(mfNoCellBlocks, false);
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(1,0-8,1)");
  // One whole table stays as it is.
  Select(doc, {{1, 0, 8, 1}});
  DocSelection(doc).ExtendSelectionToCells();
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(1,0-8,1)");
  // From text before the table into it: the rows it reaches.
  Select(doc, {{0, 2, 2, 1}});
  DocSelection(doc).ExtendSelectionToCells();
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(0,2-4,1)");
}

// A selection from one cell into another reads the cells' edges from the
// rows it reaches: the pages are laid out as far as its last row, not to
// the end of a table over many pages (after an edit near the table's start
// that would be every page of it, at each change of the selection).
TEST_F(LaidOutSelectionTest, CellBlocksLayThePagesOutAsFarAsTheirLastRow) {
  std::string description = "before\n";
  for (int row = 0; row < 100; ++row) description += "a{cell}\nb{cell}\n{row 0 1440 2880}\n";
  TDoc& doc = Build(description + "after");
  Arrange(doc, 100);
  const int32_t pages = GetPageCount(doc);
  ASSERT_GT(pages, 8);
  // An edit on the first page lays that page out again, and only that.
  Paginate(doc, 0, 0);
  ASSERT_EQ(GetPageCount(doc), 1);

  // From a of the first row to b of the second: both rows' cells.
  Select(doc, {{1, 0, 5, 1}});
  DocSelection(doc).ExtendSelectionToCells();
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(1,0-2,2) (4,0-5,2)");
  EXPECT_EQ(GetPageCount(doc), 1);
  // Down the first column from the second row to the last: the cells of
  // that column, and the table's pages.
  Select(doc, {{4, 0, 298, 1}});
  DocSelection(doc).ExtendSelectionToCells();
  EXPECT_EQ(DocSelection(doc).Selection->Count(), 99);
  EXPECT_EQ(Dump(*DocSelection(doc).Selection).substr(0, 20), "(4,0-4,2) (7,0-7,2) ");
  EXPECT_GE(GetPageCount(doc), pages - 1);
}

TEST_F(SelectionTest, ComplementGivesTheGaps) {
  TTestDoc t("aaaa\nbbbb\ncccc");
  TDoc& doc = t.Doc();
  TTextRange story;
  DocText(doc).GetStoryRange(0, story);
  TCompoundFragment* f = AcquireFragment();
  MakeRange(*f->GetItem(0), 1, 1, 1, 3);
  DocSelection(doc).ComplementFragment(*f, story);
  EXPECT_EQ(Dump(*f), "(0,0-1,1) (1,3-2,5)");
  MakeRange(*f->GetItem(0), 0, 0, 2, 5);
  while (f->Count() > 1) f->Delete(1);
  DocSelection(doc).ComplementFragment(*f, story);
  EXPECT_TRUE(IsCaretFragment(f) || IsEmptyRange(*f->GetItem(0)));
  ReleaseFragment(f);
}

TEST_F(SelectionTest, CutsAtCellsAndSplitsRangesThatLeaveACell) {
  TTestDoc t(Grid);
  TDoc& doc = t.Doc();
  TCompoundFragment* f = AcquireFragment();
  MakeRange(*f->GetItem(0), 0, 2, 2, 1);  // from "before" into B
  DocSelection(doc).SplitRangesAtCells(*f);
  EXPECT_EQ(Dump(*f), "(0,2-0,7) (1,0-1,2) (2,0-2,1)");
  ReleaseFragment(f);
}

TEST_F(SelectionTest, QueriesOnTheSelection) {
  TTestDoc t("one two{shape}\n" + std::string(Grid) + "\n#footnotes\nnote");
  TDoc& doc = t.Doc();
  Select(doc, {{0, 7, 0, 8}});
  EXPECT_TRUE(DocSelection(doc).HasSingleSelection());
  EXPECT_TRUE(DocSelection(doc).IsSingleObjectSelected());
  EXPECT_EQ(DocSelection(doc).GetSelStartPos().Pos, MakePos(0, 7));
  Select(doc, {{0, 0, 0, 3}, {0, 4, 0, 7}});
  EXPECT_FALSE(DocSelection(doc).HasSingleSelection());
  EXPECT_FALSE(DocSelection(doc).IsSelectionContiguous());
  EXPECT_TRUE(DocSelection(doc).AreWholeWordRanges(*DocSelection(doc).Selection));
  EXPECT_EQ(DocSelection(doc).GetSelectionStory(), 0);
  EXPECT_FALSE(DocSelection(doc).IsSelectionInNotes());
  Select(doc, {{0, 1, 0, 3}});
  EXPECT_FALSE(DocSelection(doc).IsWholeWordRange(*DocSelection(doc).Selection->GetItem(0)));
  Select(doc, {{0, 0, 0, 9}, {11, 0, 11, 2}});
  EXPECT_EQ(DocSelection(doc).GetSelectionStory(), 255);
  EXPECT_TRUE(DocSelection(doc).IsSelectionInNotes());
  EXPECT_TRUE(DocSelection(doc).IsWholeParSelected(0));
  EXPECT_FALSE(DocSelection(doc).IsWholeParSelected(1));
  EXPECT_TRUE(DocSelection(doc).RangeHasControlChars(*DocSelection(doc).Selection->GetItem(0)));
  // Tables.
  Select(doc, {{2, 0, 7, 1}});
  EXPECT_TRUE(DocSelection(doc).SelectionWithinOneTable());
  EXPECT_TRUE(DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection));
  EXPECT_TRUE(DocSelection(doc).RangeCutsTableRows(*DocSelection(doc).Selection->GetItem(0)));
  Select(doc, {{2, 0, 2, 1}});
  EXPECT_FALSE(DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection));
  EXPECT_FALSE(DocSelection(doc).RangeCutsTableRows(*DocSelection(doc).Selection->GetItem(0)));
  Select(doc, {{0, 0, 2, 1}});
  EXPECT_FALSE(DocSelection(doc).SelectionWithinOneTable());
  // Row ends: paragraph 5 is the first row's end.
  Select(doc, {{5, 0, 5, 1}});
  EXPECT_TRUE(DocSelection(doc).IsSelectionOnRowEnds());
  EXPECT_TRUE(DocSelection(doc).IsAtRowEnd());
  Select(doc, {{4, 0, 5, 1}});
  EXPECT_FALSE(DocSelection(doc).IsSelectionOnRowEnds());
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret.Pos = MakePos(5, 0);
  EXPECT_TRUE(DocSelection(doc).IsAtRowEnd());
  DocSelection(doc).Caret.Pos = MakePos(4, 0);
  EXPECT_FALSE(DocSelection(doc).IsAtRowEnd());
  // No selection: the caret's paragraph.
  DocSelection(doc).Selection->Reset();
  DocSelection(doc).Caret.Pos = MakePos(3, 0);
  TCompoundFragment* f = DocSelection(doc).GetSelectionOrCaretPar();
  EXPECT_EQ(Dump(*f), "(3,0-3,2)");
  ReleaseFragment(f);
  EXPECT_TRUE(DocSelection(doc).SelectionWithinOneTable());
  TCompoundFragment* all = AcquireFragment();
  DocSelection(doc).GetAllStoryRanges(*all);
  EXPECT_EQ(Dump(*all), "(0,0-10,6) (11,0-11,5)");
  ReleaseFragment(all);
}

TEST_F(SelectionTest, NoteAndFieldQueries) {
  TTestDoc t(
      "main {<f:0:88}link\n"
      "text{>f} end\n"
      "#footnotes\n"
      "{<n1:2}first{>n1}\n"
      "{<n2:2}second\n"
      "more{>n2}");
  TDoc& doc = t.Doc();
  std::vector<TField*> notes;
  DocNotes(doc).ListNotes(notes, stFootnotes);
  EXPECT_EQ(notes, (std::vector<TField*>{&t.Field("n1"), &t.Field("n2")}));
  DocNotes(doc).ListNotes(notes, stEndnotes);
  EXPECT_TRUE(notes.empty());
  TTextRange r;
  MakeRange(r, 2, 0, 2, 5);  // the whole first note text
  EXPECT_TRUE(DocNotes(doc).RangeSpansNote(r));
  MakeRange(r, 2, 0, 2, 3);
  EXPECT_FALSE(DocNotes(doc).RangeSpansNote(r));
  MakeRange(r, 2, 2, 3, 1);  // from the first note into the second
  EXPECT_TRUE(DocNotes(doc).RangeCrossesNotes(r));
  MakeRange(r, 3, 0, 4, 1);
  EXPECT_FALSE(DocNotes(doc).RangeCrossesNotes(r));
  EXPECT_TRUE(DocNotes(doc).IsAtNoteEnd(MakePos(2, 4)));
  EXPECT_FALSE(DocNotes(doc).IsAtNoteEnd(MakePos(2, 3)));
  // The link spans two paragraphs: a range over its start only cuts it.
  MakeRange(r, 0, 0, 0, 3);
  EXPECT_FALSE(DocSelection(doc).RangeCutsField(r, false));
  MakeRange(r, 0, 6, 1, 2);
  EXPECT_TRUE(DocSelection(doc).RangeCutsField(r, false));
  EXPECT_FALSE(DocSelection(doc).RangeCutsField(r, true));
  MakeRange(r, 1, 0, 1, 2);
  EXPECT_TRUE(DocSelection(doc).RangeCutsField(r, true));
}

namespace {

// A window with collapsed headings: the given bodies are hidden, and so are
// the extra paragraphs listed (notes whose reference is hidden).
class TCollapsingView : public TFakeViewService {
 public:
  std::vector<std::pair<int32_t, int32_t>> CollapsedRanges(TDoc&) override { return Collapsed; }
  bool IsParHidden(TDoc&, int32_t par) override {
    for (const auto& [first, last] : Collapsed)
      if (first <= par && par <= last) return true;
    return HiddenPars.count(par) > 0;
  }
  std::vector<std::pair<int32_t, int32_t>> Collapsed;
  std::set<int32_t> HiddenPars;
};

}  // namespace

TEST_F(SelectionTest, HiddenParagraphsLeaveTheSelectionAndHeadingsTakeTheirBodies) {
  // "Heading" (8 with its mark) hides "body1" and "body2" (6 each).
  TTestDoc t("Heading\nbody1\nbody2\nnext\nlast");
  TDoc& doc = t.Doc();
  TCollapsingView view;
  view.Collapsed = {{1, 2}};
  EXPECT_EQ(DocSelection(doc).UpdateCollapsedRanges(), 1);
  int32_t first = 0, last = 0;
  DocSelection(doc).FindCollapsedRange(2, first, last);
  EXPECT_EQ(std::make_pair(first, last), std::make_pair(1, 2));
  DocSelection(doc).FindCollapsedRange(3, first, last);
  EXPECT_EQ(first, -1);

  struct TCase {
    const char* Name;
    std::vector<std::array<int32_t, 4>> Ranges;
    std::string Removed;   // after RemoveHiddenRanges
    std::string Extended;  // after ExtendOverCollapsed
  };
  const std::vector<TCase> cases = {
      {"into the body and out", {{0, 2, 3, 2}}, "(0,2-0,8) (3,0-3,2)", "(0,2-3,2)"},
      {"the heading alone", {{0, 0, 0, 8}}, "(0,0-0,8)", "(0,0-2,6)"},
      {"part of the heading", {{0, 1, 0, 8}}, "(0,1-0,8)", "(0,1-0,8)"},
      {"shown paragraphs only", {{3, 0, 4, 2}}, "(3,0-4,2)", "(3,0-4,2)"},
      {"two ranges, one hidden", {{1, 1, 1, 3}, {3, 1, 3, 2}}, "(3,1-3,2)", "(1,1-1,3) (3,1-3,2)"},
  };
  for (const TCase& c : cases) {
    Select(doc, c.Ranges);
    DocSelection(doc).RemoveHiddenRanges(*DocSelection(doc).Selection);
    EXPECT_EQ(Dump(*DocSelection(doc).Selection), c.Removed) << c.Name;
    Select(doc, c.Ranges);
    DocSelection(doc).ExtendOverCollapsed(*DocSelection(doc).Selection);
    EXPECT_EQ(Dump(*DocSelection(doc).Selection), c.Extended) << c.Name;
  }
  // A selection wholly inside the hidden body becomes a bare caret.
  Select(doc, {{1, 1, 2, 2}});
  DocSelection(doc).RemoveHiddenRanges(*DocSelection(doc).Selection);
  EXPECT_TRUE(IsCaretFragment(DocSelection(doc).Selection));
  // Without collapsed headings nothing changes.
  view.Collapsed.clear();
  EXPECT_EQ(DocSelection(doc).UpdateCollapsedRanges(), 0);
  Select(doc, {{1, 1, 2, 2}});
  DocSelection(doc).RemoveHiddenRanges(*DocSelection(doc).Selection);
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(1,1-2,2)");
}

TEST_F(SelectionTest, HiddenNoteParagraphsLeaveASelectionThatReachesTheNotes) {
  TTestDoc t("Heading\nbody\nnext\n#footnotes\nnote one\nnote two");
  TDoc& doc = t.Doc();
  TCollapsingView view;
  view.Collapsed = {{1, 1}};
  view.HiddenPars = {3};  // the note whose reference is in the body
  Select(doc, {{0, 0, 4, 8}});
  DocSelection(doc).RemoveHiddenRanges(*DocSelection(doc).Selection);
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(0,0-0,8) (2,0-2,5) (4,0-4,8)");
  // A selection in the main text alone loses only the collapsed body.
  Select(doc, {{0, 0, 2, 2}});
  DocSelection(doc).RemoveHiddenRanges(*DocSelection(doc).Selection);
  EXPECT_EQ(Dump(*DocSelection(doc).Selection), "(0,0-0,8) (2,0-2,2)");
}

TEST_F(SelectionTest, InvertingTheSelectionSelectsTheRestOfTheStory) {
  TTestDoc t("aaaa\nbbbb\ncccc\n#footnotes\nnote text");
  TDoc& doc = t.Doc();
  TFakeViewService view;
  struct TCase {
    const char* Name;
    TTextPos Caret;
    std::vector<std::array<int32_t, 4>> Ranges;
    std::string Inverted;
  };
  const std::vector<TCase> cases = {
      {"middle of the main text", MakePos(1, 1), {{1, 1, 1, 3}}, "(0,0-1,1) (1,3-2,5)"},
      {"two ranges", MakePos(0, 1), {{0, 1, 0, 2}, {2, 0, 2, 5}}, "(0,0-0,1) (0,2-1,5)"},
      {"whole story", MakePos(0, 0), {{0, 0, 2, 5}}, "(0,0-0,0)"},
      {"in a footnote", MakePos(3, 2), {{3, 0, 3, 4}}, "(3,4-3,10)"},
  };
  for (const TCase& c : cases) {
    DocSelection(doc).Caret.Pos = c.Caret;
    Select(doc, c.Ranges);
    const int repaints = view.Repaints;
    DocSelection(doc).InvertSelection();
    EXPECT_EQ(Dump(*DocSelection(doc).Selection), c.Inverted) << c.Name;
    EXPECT_EQ(view.Repaints, repaints + 1) << c.Name;
  }
  DocSelection(doc).Caret.Pos = MakePos(2, 1);
  Select(doc, {{0, 0, 2, 5}});
  DocSelection(doc).InvertSelection();
  EXPECT_FALSE(DocSelection(doc).HasSelection());
}

}  // namespace selectionmodeltest
