#include "ui/docwindow/lastedit/LastEditPositions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "document/editing/fields/FieldOperations.h"
#include "document/editing/undo/InsDelOperation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/EditPlaces.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/core/Memory.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace {

TCaretPos At(int32_t par, int32_t offset) { return TCaretPos{MakePos(par, offset), 0, 0}; }

class LastEditTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    ClearLastEditTable();
    RegisterLastEditPositions();
  }
  void TearDown() override {
    SetEditPlaceService(nullptr);
    ClearLastEditTable();
    TDocWindowTest::TearDown();
  }
  // The entries of a document, as positions in table order.
  static std::vector<TTextPos> Places(const TDoc& doc) {
    std::vector<TTextPos> places;
    for (int i = 0; i < LastEditCount; ++i)
      if (LastEditTable()[i].Doc == DocState(doc).Serial) places.push_back(LastEditTable()[i].Pos.Pos);
    return places;
  }
  static bool Has(const TDoc& doc, TTextPos pos) {
    const auto places = Places(doc);
    return std::find(places.begin(), places.end(), pos) != places.end();
  }

  TScopedManualClock Clock{5000};
};

TEST_F(LastEditTest, TheTableKeepsFiveDistinctPlacesOutsideHeadersAndFooters) {
  TDoc& doc = Open("zero\none\ntwo\nthree\nfour\nfive\n#headers\nheader");
  for (int32_t par = 0; par < 6; ++par) {
    DocSelection(doc).RememberEditPosition(At(par, 1));
    Clock.Clock.Advance(10);
  }
  // The oldest place went.
  EXPECT_EQ(Places(doc).size(), 5u);
  EXPECT_FALSE(Has(doc, MakePos(0, 1)));
  EXPECT_TRUE(Has(doc, MakePos(5, 1)));
  // The same place again: one entry, with the new time; the oldest stays.
  DocSelection(doc).RememberEditPosition(At(3, 1));
  EXPECT_EQ(Places(doc).size(), 5u);
  DocSelection(doc).RememberEditPosition(At(0, 2));
  EXPECT_FALSE(Has(doc, MakePos(1, 1)));
  EXPECT_TRUE(Has(doc, MakePos(3, 1)));
  // A header is never recorded.
  const int32_t header = DocCore(doc).GetStoryStart(stHeadersFooters);
  DocSelection(doc).RememberEditPosition(At(header, 0));
  EXPECT_FALSE(Has(doc, MakePos(header, 0)));
  // Extending a selection over places forgets them (ends included).
  TCompoundFragment* over = AcquireFragment();
  over->GetItem(0)->Start.Pos = MakePos(2, 0);
  over->GetItem(0)->End.Pos = MakePos(3, 1);
  DocSelection(doc).ForgetEditPositionsIn(*over);
  ReleaseFragment(over);
  EXPECT_FALSE(Has(doc, MakePos(2, 1)));
  EXPECT_FALSE(Has(doc, MakePos(3, 1)));
  EXPECT_TRUE(Has(doc, MakePos(4, 1)));
}

// The tick count wraps at 2^31 while places are kept: the oldest place
// still goes first.
TEST_F(LastEditTest, TheOldestPlaceGoesFirstAcrossTheTickWrap) {
  TDoc& doc = Open("zero\none\ntwo\nthree\nfour\nfive");
  Clock.Clock.Now = 0x7FFFFFFF - 25;
  for (int32_t par = 0; par < 6; ++par) {
    DocSelection(doc).RememberEditPosition(At(par, 1));
    Clock.Clock.Advance(10);
  }
  EXPECT_FALSE(Has(doc, MakePos(0, 1)));
  for (int32_t par = 1; par < 6; ++par) EXPECT_TRUE(Has(doc, MakePos(par, 1))) << par;
}

TEST_F(LastEditTest, PlacesMoveWithTheTextAndEditStepsRecordTheirPlace) {
  TDoc& doc = Open("abcdef\nsecond");
  DocSelection(doc).RememberEditPosition(At(0, 4));
  DocSelection(doc).RememberEditPosition(At(1, 2));
  // Two characters typed before the first place of paragraph 0.
  TMemory text;
  text.AppendWord(u'x');
  text.AppendWord(u'y');
  TInsDelOperation insertion(doc, stMain, MakePos(0, 1), text);
  DocCore(doc).SetMode(mfTrackEditPosition, true);
  insertion.Undo();
  DocCore(doc).SetMode(mfTrackEditPosition, false);
  EXPECT_TRUE(Has(doc, MakePos(0, 6)));
  EXPECT_TRUE(Has(doc, MakePos(1, 2)));
  // The step recorded the place after it.
  EXPECT_TRUE(Has(doc, MakePos(0, 3)));
  // Undoing it takes the text out again: the places follow, and the
  // step's place moves to where it now ends.
  DocCore(doc).SetMode(mfTrackEditPosition, true);
  insertion.Undo();
  DocCore(doc).SetMode(mfTrackEditPosition, false);
  EXPECT_TRUE(Has(doc, MakePos(0, 4)));
  EXPECT_TRUE(Has(doc, MakePos(0, 1)));
  EXPECT_FALSE(Has(doc, MakePos(0, 3)));
}

TEST_F(LastEditTest, TheCommandWalksForwardInDocumentOrderAndWraps) {
  TDoc& first = Open("a\nb\nc\nd");
  TDoc& second = OpenInto("x\ny", 400, 300, Doc2, Form2);
  DocSelection(first).RememberEditPosition(At(3, 0));
  DocSelection(first).RememberEditPosition(At(1, 0));
  DocSelection(second).RememberEditPosition(At(1, 0));
  DocSelection(first).SetCaret(At(0, 0), 4);
  DocSelection(first).GoToLastEdit();
  EXPECT_EQ(GetActiveDoc(), &first);
  EXPECT_EQ(DocSelection(first).Caret.Pos, MakePos(1, 0));
  DocSelection(first).GoToLastEdit();
  EXPECT_EQ(DocSelection(first).Caret.Pos, MakePos(3, 0));
  DocSelection(first).GoToLastEdit();
  EXPECT_EQ(GetActiveDoc(), &second);
  EXPECT_EQ(DocSelection(second).Caret.Pos, MakePos(1, 0));
  // Past the last place the walk wraps to the first.
  DocSelection(second).GoToLastEdit();
  EXPECT_EQ(GetActiveDoc(), &first);
  EXPECT_EQ(DocSelection(first).Caret.Pos, MakePos(1, 0));
  // A closed document's places are skipped, and dropped.
  const int32_t closed = DocState(first).Serial;
  Close(Form, Doc);
  DocSelection(second).SetCaret(At(0, 0), 4);
  DocSelection(second).GoToLastEdit();
  EXPECT_EQ(GetActiveDoc(), &second);
  EXPECT_EQ(DocSelection(second).Caret.Pos, MakePos(1, 0));
  for (int i = 0; i < LastEditCount; ++i) EXPECT_NE(LastEditTable()[i].Doc, closed);
}

TEST_F(LastEditTest, ASinglePlaceAtTheCaretIsGoneToByWrapping) {
  TDoc& doc = Open("one\ntwo");
  DocSelection(doc).SetCaret(At(1, 2), 4);
  DocSelection(doc).RememberEditPosition(DocSelection(doc).Caret);
  DocSelection(doc).SetCaret(At(1, 2), 4);
  DocSelection(doc).GoToLastEdit();
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(1, 2));
  EXPECT_EQ(Places(doc).size(), 1u);
}

TEST_F(LastEditTest, CaretMovesByKeysLeaveOnePlaceForTheWalk) {
  TDoc& doc = Open("abcdef");
  // The keys forget the place at the caret first, then the move records
  // the new caret.
  for (int32_t offset = 1; offset <= 4; ++offset) {
    DocSelection(doc).ForgetEditPosition(DocSelection(doc).Caret);
    DocSelection(doc).MoveCaretTo(At(0, offset), 1, 39);
  }
  EXPECT_EQ(Places(doc), (std::vector<TTextPos>{MakePos(0, 4)}));
}

// After a jump to a navigation mark, going back returns to where the jump
// started, selection and all, once; then the walk goes on as before.  A
// way back into a closed document is not taken.
TEST_F(LastEditTest, GoingBackReturnsToWhereANavigationJumpStartedOnce) {
  TDoc& first = Open("alpha\nbeta\ngamma");
  TDoc& second = OpenInto("x\ny", 400, 300, Doc2, Form2);
  DocSelection(first).RememberEditPosition(At(0, 1));
  TFastNavReturn& back = FastNavReturn();
  back.Doc = &first;
  back.Serial = DocState(first).Serial;
  back.Caret = At(1, 4);
  back.Selection = {TTextRange{At(1, 0), At(1, 4)}, TTextRange{At(2, 0), At(2, 2)}};
  SetActiveDoc(&second);
  DocSelection(second).GoToLastEdit();
  EXPECT_EQ(GetActiveDoc(), &first);
  EXPECT_EQ(DocSelection(first).Caret.Pos, MakePos(1, 4));
  ASSERT_EQ(DocSelection(first).Selection->Count(), 2);
  EXPECT_EQ(DocSelection(first).Selection->GetItem(1)->End.Pos, MakePos(2, 2));
  EXPECT_EQ(FastNavReturn().Doc, nullptr);
  // The next time the remembered places are walked.
  DocSelection(first).GoToLastEdit();
  EXPECT_EQ(DocSelection(first).Caret.Pos, MakePos(0, 1));

  back.Doc = &second;
  back.Serial = DocState(second).Serial;
  back.Caret = At(1, 1);
  Close(Form2, Doc2);
  DocSelection(first).SetCaret(At(2, 0), 4);
  DocSelection(first).GoToLastEdit();
  EXPECT_EQ(GetActiveDoc(), &first);
  EXPECT_EQ(DocSelection(first).Caret.Pos, MakePos(0, 1));
  EXPECT_EQ(FastNavReturn().Doc, nullptr);
}

}  // namespace
