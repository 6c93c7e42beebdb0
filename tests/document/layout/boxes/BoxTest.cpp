#include "document/layout/boxes/Box.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "document/model/formats/TableRow.h"
#include "document/model/text/Line.h"
#include "document/model/text/Paragraph.h"
#include "tests/support/TestDocBuilder.h"

namespace {

// A page of 10000 by 10000 twips built by hand: a section body with one
// column frame whose areas hold line boxes.
class BoxTest : public testing::Test {
 protected:
  void SetUp() override {
    Test = std::make_unique<TTestDoc>("p0\np1\np2\np3");
    Page = NewPage(&Test->Doc());
    Page->Twips = Rect(0, 0, 10000, 10000);
    Body = Add(*Page, bfSectionBody, Rect(0, 1000, 10000, 1000));
    Column = Add(*Body, bfColumn, Rect(0, 0, 10000, 0));
  }
  void TearDown() override {
    ReleaseBox(Page);
    for (TLine* line : Made) ReleaseLine(line);
  }

  TBox* Add(TBox& parent, uint32_t flags, TRect r, uint8_t areaKind = akNone) {
    TBox* b = NewBox(&parent, bkBox);
    b->Flags = flags;
    b->Twips = r;
    b->AreaKind = areaKind;
    if (flags & bfLineBox) b->Lines = b->Lines ? b->Lines : new TList;
    parent.Add(b);
    return b;
  }
  // A line of paragraph par placed in the box.
  TLine* Place(TBox& box, int32_t par, int32_t height = 300) {
    TLine* line = AcquireLine();
    Made.push_back(line);
    line->Par = &Test->Par(par);
    line->Height = height;
    line->Box = &box;
    line->Y = box.FillPos;
    box.FillPos += height;
    box.Lines->Add(line);
    return line;
  }

  std::unique_ptr<TTestDoc> Test;
  TPage* Page = nullptr;
  TBox* Body = nullptr;
  TBox* Column = nullptr;
  std::vector<TLine*> Made;
};

TEST_F(BoxTest, AreaFiltersLetBoxesWithoutAnAreaKindThrough) {
  TBox* main = Add(*Column, bfArea, Rect(0, 0, 10000, 600), akMain);
  TBox* mainLines = Add(*main, bfLineBox, Rect(0, 0, 10000, 600), akMain);
  TBox* notes = Add(*Column, bfArea, Rect(0, 600, 10000, 900), akFootnotes);
  TBox* noteLines = Add(*notes, bfLineBox, Rect(0, 0, 10000, 300), akFootnotes);
  TBox* plain = Add(*Page, bfLineBox, Rect(0, 0, 100, 100));  // area kind 255
  TLine* a = Place(*mainLines, 0);
  TLine* b = Place(*mainLines, 1);
  TLine* n = Place(*noteLines, 2);
  TLine* p = Place(*plain, 3);

  struct TCase {
    TAreaSet Set;
    int32_t Count;
    TLine* First;
    TLine* Last;
  };
  const TCase cases[] = {
      {AreaBit(akMain), 3, a, p},
      {AreaBit(akFootnotes), 2, n, p},
      {asMainAndNotes, 4, a, p},
      // A set that excludes every kind still finds the box of kind 255.
      {AreaBit(akHeaderFooter), 1, p, p},
      {0, 1, a, p},  // the empty set: no filter for first and last, only kind 255 for the list
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Page->CountLines(c.Set), c.Count) << int(c.Set);
    TList* lines = Page->GetLines(c.Set);
    EXPECT_EQ(lines->Count(), c.Count) << int(c.Set);
    ReleaseList(lines);
    EXPECT_EQ(Page->GetFirstLine(c.Set), c.First) << int(c.Set);
    EXPECT_EQ(Page->GetLastLine(c.Set), c.Last) << int(c.Set);
  }
  EXPECT_FALSE(AreaInSet(200, 0xff));  // a kind above 7 passes no filter
  EXPECT_EQ(Page->CountLinesBefore(n), 2);
  EXPECT_EQ(Page->GetFirstLineIndexOfPar(1), b->Index);
  EXPECT_EQ(Page->GetFirstLineIndexOfPar(3), p->Index);   // found in the box of kind 255
  EXPECT_EQ(Page->GetFirstLineIndexOfPar(2), INT32_MAX);  // a main-text paragraph only in a notes area
  TTextRange range{{TTextPos{0, 0}, 0}, {TTextPos{2, 0}, 0}};
  EXPECT_FALSE(Page->LinesWithinRange(asMainAndNotes, range));  // line of paragraph 3 in the kind-255 box
  range.End.Pos.Par = 3;
  EXPECT_TRUE(Page->LinesWithinRange(asMainAndNotes, range));
}

TEST_F(BoxTest, StructureQueriesFindTheirAncestors) {
  TBox* area = Column->GetAreaBox(akMain);
  EXPECT_EQ(Column->GetAreaBox(akMain), area);  // made once
  EXPECT_EQ(area->Flags, bfArea);
  EXPECT_EQ(area->Width(), Column->Width());
  TTableBox* table = NewTableBox(area);
  table->Flags = bfTable;
  area->Add(table);
  TCellBox* cell = NewCellBox(table);
  cell->Flags = bfCell | bfArea;
  table->Add(cell);
  TBox* lines = Add(*cell, bfLineBox, Rect(0, 0, 100, 0));
  EXPECT_EQ(lines->GetColumn(), Column);
  EXPECT_EQ(lines->GetCellBox(), cell);
  EXPECT_EQ(lines->GetTableBox(), table);
  EXPECT_EQ(lines->Page, Page);
  EXPECT_EQ(lines->GetColumnOrArea(), Column);
  EXPECT_TRUE(lines->HasAncestor(Body));
  EXPECT_FALSE(lines->HasAncestor(lines));
  EXPECT_TRUE(lines->IsAtPageTop());
  Place(*lines, 0);
  EXPECT_FALSE(lines->IsAtPageTop());
  EXPECT_FALSE(Page->IsEmpty());
  // A box after a section body on the page is not at its top.
  TBox* second = Add(*Page, bfSectionBody, Rect(0, 2000, 10000, 2000));
  TBox* column = Add(*second, bfColumn, Rect(0, 0, 10000, 0));
  EXPECT_FALSE(column->GetAreaBox(akMain)->IsAtPageTop());
}

TEST_F(BoxTest, PooledBoxesComeBackReset) {
  TBox* box = Add(*Column, bfLineBox | bfDropCap, Rect(5, 6, 7, 8), akMain);
  box->HeightLimit = 9;
  box->FillPos = 4;
  TLine* line = Place(*box, 0);
  Column->Remove(box);
  TrimBoxPools();
  const int32_t pooled = BoxPoolCount(bkBox);
  ReleaseBox(box);
  EXPECT_EQ(line->Box, nullptr);
  EXPECT_EQ(BoxPoolCount(bkBox), pooled + 1);
  TBox* again = NewBox(Column, bkBox);
  EXPECT_EQ(again, box);
  EXPECT_EQ(again->Flags, 0u);
  EXPECT_EQ(again->AreaKind, akNone);
  EXPECT_EQ(again->Twips, TRect{});
  EXPECT_EQ(again->HeightLimit, INT32_MAX);
  EXPECT_EQ(again->FillPos, 0);
  EXPECT_EQ(again->LineCount(), 0);
  EXPECT_EQ(again->Page, Page);
  Column->Add(again);
}

// The pool keeps a bounded number of boxes: those of a whole document
// released at once are freed beyond it, and a full pool still serves.
TEST_F(BoxTest, ThePoolKeepsABoundedNumberOfBoxes) {
  TrimBoxPools();
  std::vector<TBox*> made;
  for (int32_t i = 0; i < KeptFreeBoxes + 20; ++i) made.push_back(NewBox(Column, bkBox));
  for (TBox* box : made) ReleaseBox(box);
  EXPECT_EQ(BoxPoolCount(bkBox), KeptFreeBoxes);
  TBox* again = NewBox(Column, bkBox);
  EXPECT_EQ(BoxPoolCount(bkBox), KeptFreeBoxes - 1);
  ReleaseBox(again);
  TrimBoxPools();
  EXPECT_EQ(BoxPoolCount(bkBox), 0);
}

// A line given back while a box still lists it (its paragraph laid out
// again before its page) is set aside until the box lets it go, even with
// the pool full: no other paragraph gets it meanwhile, so none can free it
// under the box.  The box then gives it to the pool.
TEST_F(BoxTest, ALineGivenBackWhileABoxListsItWaitsForTheBox) {
  TrimLinePool();
  TBox* box = Add(*Column, bfLineBox, Rect(0, 0, 10000, 300), akMain);
  TLine* held = Place(*box, 0);
  Made.pop_back();
  std::vector<TLine*> spare;
  for (int32_t i = 0; i < KeptFreeLines; ++i) spare.push_back(AcquireLine());
  for (TLine* line : spare) ReleaseLine(line);
  ASSERT_EQ(LinePoolCount(), KeptFreeLines);
  ReleaseLine(held);
  EXPECT_EQ(LinePoolCount(), KeptFreeLines);
  EXPECT_EQ(held->Box, box);
  EXPECT_EQ(held->Par, nullptr);
  // Another paragraph lays a line out and gives it back unplaced: the pool
  // is full, so that line is freed.
  TLine* other = AcquireLine();
  EXPECT_NE(other, held);
  other->Par = &Test->Par(1);
  ReleaseLine(other);
  // With room in the pool, the box lets its line go into it.
  TLine* taken = AcquireLine();
  Column->Remove(box);
  ReleaseBox(box);
  EXPECT_EQ(LinePoolCount(), KeptFreeLines);
  TLine* again = AcquireLine();
  EXPECT_EQ(again, held);
  EXPECT_EQ(again->Box, nullptr);
  ReleaseLine(again);
  ReleaseLine(taken);
  TrimLinePool();
}

TEST_F(BoxTest, RestoringASnapshotReleasesExactlyTheNewBoxesAndCutsNewLines) {
  TBox* area = Column->GetAreaBox(akMain);
  TBox* lines = Add(*area, bfLineBox, Rect(0, 0, 10000, 300), akMain);
  TLine* kept = Place(*lines, 0);
  Page->NextFootnote = 3;
  Page->PushSnapshot();

  TLine* later = Place(*lines, 1);
  lines->Twips.Bottom = 600;
  Page->NextFootnote = 7;
  TBox* added = Add(*area, bfLineBox, Rect(0, 600, 10000, 900), akMain);
  TLine* inAdded = Place(*added, 2);
  TrimBoxPools();
  const int32_t pooled = BoxPoolCount(bkBox);

  Page->RestoreSnapshot();
  EXPECT_EQ(area->ChildCount(), 1);
  EXPECT_EQ(BoxPoolCount(bkBox), pooled + 1);
  EXPECT_EQ(lines->LineCount(), 1);
  EXPECT_EQ(lines->Twips.Bottom, 300);
  EXPECT_EQ(lines->FillPos, 300);
  EXPECT_EQ(kept->Box, lines);
  EXPECT_EQ(later->Box, nullptr);
  EXPECT_EQ(inAdded->Box, nullptr);
  EXPECT_EQ(Page->NextFootnote, 3);
  // The snapshot stays until dropped, and can be restored again.
  EXPECT_EQ(Page->SnapshotCount(), 1);
  Place(*lines, 1);
  Page->RestoreSnapshot();
  EXPECT_EQ(lines->LineCount(), 1);
  Page->DropLastSnapshot();
  EXPECT_EQ(Page->SnapshotCount(), 0);
  // A line given back after the snapshot, while its box listed it, goes to
  // the pool when restoring cuts it from the box.
  TrimLinePool();
  Page->PushSnapshot();
  TLine* given = Place(*lines, 2);
  Made.pop_back();
  ReleaseLine(given);
  EXPECT_EQ(LinePoolCount(), 0);
  Page->RestoreSnapshot();
  EXPECT_EQ(LinePoolCount(), 1);
  Page->DropLastSnapshot();
}

// A table's settled rows are left to themselves: a snapshot taken after
// they settled neither releases nor cuts them, and one taken before takes
// back the rows settled since like any others.
TEST_F(BoxTest, SnapshotsPassOverTheSettledRowsOfATable) {
  TBox* area = Column->GetAreaBox(akMain);
  TTableBox* table = NewTableBox(area);
  area->Add(table);
  auto addCell = [&](int32_t par) {
    TCellBox* cell = NewCellBox(table);
    cell->Flags = bfCell | bfArea;
    table->Add(cell);
    TBox* lines = Add(*cell, bfLineBox, Rect(0, 0, 1000, 300));
    Place(*lines, par);
    return lines;
  };
  TBox* first = addCell(0);
  Page->PushSnapshot();
  TBox* second = addCell(1);
  table->SettledChildren = 1;
  Page->PushSnapshot();

  addCell(2);
  Place(*second, 3);
  table->SettledChildren = 2;
  Page->RestoreSnapshot();
  EXPECT_EQ(table->ChildCount(), 2);
  EXPECT_EQ(table->SettledChildren, 1);
  EXPECT_EQ(second->LineCount(), 1);
  EXPECT_EQ(table->Child(0)->Child(0), first);
  EXPECT_EQ(first->LineCount(), 1);
  EXPECT_EQ(first->Line(0)->Box, first);

  Page->DropLastSnapshot();
  Page->RestoreSnapshot();
  EXPECT_EQ(table->ChildCount(), 1);
  EXPECT_EQ(table->SettledChildren, 0);
  EXPECT_EQ(first->LineCount(), 1);
  Page->DropLastSnapshot();
  // A pooled table box comes back with nothing settled.
  area->Remove(table);
  ReleaseBox(table);
  TTableBox* again = NewTableBox(area);
  EXPECT_EQ(again->SettledChildren, 0);
  ReleaseBox(again);
}

TEST_F(BoxTest, HeightRequestsRespectLimitsAndForce) {
  TBox* area = Column->GetAreaBox(akMain);
  Body->HeightLimit = 1000;
  TBox* lines = Add(*area, bfLineBox, Rect(0, 0, 10000, 0), akMain);
  struct TCase {
    const char* Name;
    int32_t Start;  // height before the request
    int32_t Limit;
    int32_t Amount;
    bool Force;
    bool Result;
    int32_t Granted;
  };
  const TCase cases[] = {
      {"within the limits", 0, INT32_MAX, 400, false, true, 400},
      {"beyond the box's limit", 0, 300, 400, false, false, 0},
      {"beyond the limit with force", 0, 300, 400, true, true, 300},
      {"no room left, even with force", 300, 300, 400, true, false, 0},
      {"beyond the body's limit", 0, INT32_MAX, 1200, false, false, 0},
      {"beyond the body's limit with force", 0, INT32_MAX, 1200, true, true, 1000},
  };
  for (const TCase& c : cases) {
    lines->Twips = Rect(0, 0, 10000, c.Start);
    area->Twips = Column->Twips = Rect(0, 0, area->Width(), c.Start);
    Body->Twips = Rect(0, 1000, 10000, 1000 + c.Start);
    lines->HeightLimit = c.Limit;
    int32_t granted = -1;
    EXPECT_EQ(RequestHeight(*lines, c.Amount, c.Force, &granted), c.Result) << c.Name;
    EXPECT_EQ(granted, c.Granted) << c.Name;
    EXPECT_EQ(lines->Height(), c.Start + c.Granted) << c.Name;
    // The ancestors grew with it.
    if (c.Result) {
      EXPECT_GE(Body->Height(), lines->Height()) << c.Name;
    }
  }
}

TEST_F(BoxTest, ACellOfAnExactRowHeightTakesThatHeightAndNoMore) {
  TBox* area = Column->GetAreaBox(akMain);
  TTableBox* table = NewTableBox(area);
  table->Flags = bfTable;
  area->Add(table);
  TTableRow row;
  row.Def.Height = -900;
  TCellBox* cell = NewCellBox(table);
  cell->Flags = bfCell | bfArea;
  cell->Row = &row;
  table->Add(cell);
  TBox* lines = Add(*cell, bfLineBox, Rect(0, 0, 100, 0));
  EXPECT_TRUE(RequestHeight(*lines, 300, false));
  EXPECT_EQ(cell->Height(), 900);
  EXPECT_EQ(table->Height(), 900);
  Place(*lines, 0);
  EXPECT_TRUE(RequestHeight(*lines, 900, false));
  EXPECT_EQ(lines->Height(), 1200);
  EXPECT_EQ(cell->Height(), 900);  // exactly: the content is clipped
  row.Def.Height = 1500;           // at least
  TCellBox* other = NewCellBox(table);
  other->Flags = bfCell | bfArea;
  other->Row = &row;
  table->Add(other);
  TBox* more = Add(*other, bfLineBox, Rect(0, 0, 100, 0));
  EXPECT_TRUE(RequestHeight(*more, 300, false));
  EXPECT_EQ(other->Height(), 1500);
}

TEST_F(BoxTest, TheHitTestPrefersContainmentThenDepthThenTheLaterEqualBox) {
  // Two line boxes side by side in an area; pixels equal twips / 15 at 96
  // pixels per inch.
  TBox* area = Column->GetAreaBox(akMain);
  area->Twips = Column->Twips = Rect(0, 0, 10000, 3000);
  Body->Twips = Rect(0, 0, 10000, 3000);
  TBox* left = Add(*area, bfLineBox, Rect(0, 0, 1500, 1500), akMain);
  TBox* right = Add(*area, bfLineBox, Rect(3015, 0, 4500, 1500), akMain);
  Place(*left, 0);
  Place(*right, 1);
  TBox* hidden = Add(*area, bfLineBox | bfCell | bfMergedCont, Rect(1500, 0, 3000, 1500), akMain);
  Place(*hidden, 2);
  Page->UpdatePixelRects();
  ASSERT_EQ(left->Pixels, Rect(0, 0, 100, 100));
  struct TCase {
    int32_t X, Y;
    TBox* Expected;
  };
  const TCase cases[] = {
      {50, 50, left},    // inside
      {250, 50, right},  // inside
      {120, 50, left},   // nearer the left box
      {180, 50, right},  // nearer the right box, and inside the merged continuation, which is never found
      {150, 50, left},   // 51 pixels from each: the later visited (children go last to first)
      {50, 500, left},   // below both, nearer the left
  };
  for (const TCase& c : cases)
    EXPECT_EQ(FindNearestBox(*Page, c.X, c.Y, asMainAndNotes, false), c.Expected) << c.X << "," << c.Y;
  // A filter that leaves the main text out finds nothing of it.
  EXPECT_EQ(FindNearestBox(*Page, 50, 50, AreaBit(akFootnotes), false), nullptr);
  // Any box: the area that contains the point is deeper than nothing, but
  // the line box inside it is deeper still.
  EXPECT_EQ(FindNearestBox(*Page, 50, 50, 0, true), left);
  EXPECT_EQ(FindNearestBox(*Page, 120, 50, 0, true), area);
}

TEST_F(BoxTest, StackingAndAlignment) {
  TBox* box = Add(*Column, bfArea, Rect(0, 0, 1000, 1000));
  box->Margins = Rect(0, 100, 0, 100);
  TBox* a = Add(*box, bfLineBox, Rect(0, 0, 1000, 200));
  TBox* b = Add(*box, bfLineBox, Rect(0, 555, 1000, 855));
  box->AlignChildrenTop();
  EXPECT_EQ(a->Twips.Top, 100);
  EXPECT_EQ(b->Twips, Rect(0, 300, 1000, 600));
  box->AlignChildrenCenter();  // room 800 - 500: 150 down
  EXPECT_EQ(a->Twips.Top, 250);
  EXPECT_EQ(b->Twips.Bottom, 750);
  box->AlignChildrenBottom(false);
  EXPECT_EQ(b->Twips.Bottom, 900);
  EXPECT_EQ(a->Twips.Top, 400);
  // Only main-text and header areas are stacked in an area.
  b->AreaKind = akFootnotes;
  a->AreaKind = akMain;
  box->StackAreaChildren();
  EXPECT_EQ(a->Twips.Top, 100);
  EXPECT_EQ(b->Twips.Top, 600);
}

TEST_F(BoxTest, OriginsSumTheParentsOffsets) {
  TBox* area = Column->GetAreaBox(akMain);
  area->Twips = Rect(0, 200, 10000, 2000);
  Column->Twips = Rect(300, 0, 10000, 2000);
  TBox* lines = Add(*area, bfLineBox, Rect(10, 20, 100, 200));
  EXPECT_EQ(lines->GetOriginTwips({1, 2}, nullptr), (TPoint{311, 1222}));
  EXPECT_EQ(lines->GetOriginTwips({0, 0}, Body), (TPoint{310, 220}));
  Page->Pixels = Rect(40, 50, 40, 50);  // its place on the canvas
  Page->UpdatePixelRects();
  EXPECT_EQ(Page->Pixels, Rect(40, 50, 707, 717));
  EXPECT_EQ(lines->ToPagePixels({0, 0}), (TPoint{21, 81}));
  EXPECT_EQ(lines->GetDocPixelOrigin(), (TPoint{61, 131}));
}

}  // namespace
