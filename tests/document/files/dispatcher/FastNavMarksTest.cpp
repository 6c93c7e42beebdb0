// The fast-navigation marks kept across the open documents: a jump selects
// the marked place in its document and keeps the place it came from; marks
// of closed documents, marks whose fields went and every mark while fast
// navigation is switched off are dropped.
#include <gtest/gtest.h>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/fields/FieldOperations.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/objects/Field.h"
#include "document/model/text/CompoundFragment.h"
#include "tests/document/files/dispatcher/DispatcherTestSupport.h"

namespace {

// Tested against EditOptions.Flags, where a set bit switches fast navigation off.
constexpr uint32_t efNoFastNavigation = 0x100000;

// The slots, the way back and EditOptions live outside the fixture, so they are reset before each
// test and the flags are put back after it.
class FastNavMarks : public DispatcherTest {
 protected:
  void SetUp() override {
    DispatcherTest::SetUp();
    SavedEditFlags = EditOptions.Flags;
    EditOptions.Flags &= ~efNoFastNavigation;
    Forget();
  }
  void TearDown() override {
    // The slots point to documents and fields, so they are emptied before the base class tears
    // down.
    Forget();
    EditOptions.Flags = SavedEditFlags;
    DispatcherTest::TearDown();
  }
  static void Forget() {
    for (int32_t i = 0; i < FastNavSlotCount; ++i) FastNavSlot(i) = TFastNavSlot{};
    ClearFastNavReturn();
  }
  // Uses EXPECT_TRUE because the ASSERT macros return without a value, which a function returning
  // a reference cannot do. The document just opened is the active one; the reference holds until
  // it is closed.
  TDoc& OpenText(const std::string& name, const std::string& text) {
    EXPECT_TRUE(D().OpenDocument(WriteRtf("work/" + name, text), dfDetect, 0));
    return *GetActiveDoc();
  }
  // Marks the selection (start to end of paragraph 0) with a digit.
  static void Mark(TDoc& doc, int32_t digit, int32_t start, int32_t end) {
    // Equal start and end give an empty selection, which makes a mark at a bare caret.
    DocSelection(doc).SetSelection(0, start, 0, end, 0);
    DocSelection(doc).Caret = TCaretPos{MakePos(0, end), 0, 0};
    // The digit goes in by address as the operation's data. Setting a mark counts as an edit, so
    // it also clears the way back.
    DocState(doc).DoDataOperation(ocSetFastNavMark, &digit);
  }
  uint32_t SavedEditFlags = 0;
};

TEST_F(FastNavMarks, AJumpSelectsTheMarkAndTheFirstJumpKeepsTheWayBack) {
  TDoc& a = OpenText("a.rtf", "Alpha beta");
  TDoc& b = OpenText("b.rtf", "Gamma delta");
  // Offsets 6 to 10 cover "beta" in "Alpha beta".
  Mark(a, 3, 6, 10);
  Mark(b, 5, 1, 1);
  // Moves the caret from the mark at 1 to 2, so that the way back can be told from the mark
  // itself.
  DocSelection(b).SetSelection(0, 2, 0, 2, 0);
  DocSelection(b).Caret = TCaretPos{MakePos(0, 2), 0, 0};
  ASSERT_EQ(GetActiveDoc(), &b);

  EXPECT_FALSE(D().GoToFastNavMark(7)) << "a free digit";
  EXPECT_EQ(GetActiveDoc(), &b);

  ASSERT_TRUE(D().GoToFastNavMark(3));
  EXPECT_EQ(GetActiveDoc(), &a);
  ASSERT_EQ(DocSelection(a).Selection->Count(), 1);
  EXPECT_EQ(DocSelection(a).Selection->GetItem(0)->Start.Pos, MakePos(0, 6));
  EXPECT_EQ(DocSelection(a).Selection->GetItem(0)->End.Pos, MakePos(0, 10));
  // The caret lands at the start of the marked text, although Mark had left it at the end, 10.
  EXPECT_EQ(DocSelection(a).Caret.Pos, MakePos(0, 6));
  EXPECT_EQ(FastNavReturn().Doc, &b);
  EXPECT_EQ(FastNavReturn().Caret.Pos, MakePos(0, 2));

  // A mark at a bare caret leaves no selection; the way back stays the
  // first jump's.
  ASSERT_TRUE(D().GoToFastNavMark(5));
  EXPECT_EQ(GetActiveDoc(), &b);
  EXPECT_FALSE(DocSelection(b).HasSelection());
  EXPECT_EQ(DocSelection(b).Caret.Pos, MakePos(0, 1));
  // Had the second jump stored its origin too, this would be a with the caret at 6.
  EXPECT_EQ(FastNavReturn().Doc, &b);
  EXPECT_EQ(FastNavReturn().Caret.Pos, MakePos(0, 2));

  // An edit forgets the way back.
  Mark(b, 7, 0, 0);
  EXPECT_EQ(FastNavReturn().Doc, nullptr);
}

TEST_F(FastNavMarks, MarksThatNoLongerStandAreDropped) {
  // Spoil is a plain function pointer, so the lambdas capture nothing and get what they need as
  // arguments. AKept and BKept tell whether slots 1 and 2 still hold a document afterwards.
  struct TCase {
    const char* Name;
    void (*Spoil)(FastNavMarks& test, TDoc& a, TDoc& b);
    bool AKept, BKept;
  };
  // Slot 1 marks a and slot 2 marks b. Putting slot 1's field into slot 2 leaves b paired with a
  // field of a, so slot 2 is dropped while slot 1 stands.
  const TCase cases[] = {
      {"nothing changed", [](FastNavMarks&, TDoc&, TDoc&) {}, true, true},
      {"a closed document",
       [](FastNavMarks&, TDoc& a, TDoc&) { GetDocDispatcher().CloseDocument(&a, true); }, false, true},
      {"a mark field that is no navigation mark any more",
       [](FastNavMarks&, TDoc&, TDoc&) { FastNavSlot(2).Marks.front()->Flags = 0; }, true, false},
      {"a mark field that is not the document's",
       [](FastNavMarks&, TDoc&, TDoc&) { FastNavSlot(2).Marks.front() = FastNavSlot(1).Marks.front(); }, true,
       false},
      {"fast navigation switched off",
       [](FastNavMarks&, TDoc&, TDoc&) { EditOptions.Flags |= efNoFastNavigation; }, false, false},
  };
  for (const TCase& c : cases) {
    // Each case starts from empty slots and with navigation on, whatever the case before it did.
    Forget();
    EditOptions.Flags &= ~efNoFastNavigation;
    TDoc& a = OpenText("a.rtf", "Alpha beta");
    TDoc& b = OpenText("b.rtf", "Gamma delta");
    Mark(a, 1, 0, 5);
    Mark(b, 2, 0, 5);
    // One case closes a, so from here on the checks read the slots and not the document
    // references.
    c.Spoil(*this, a, b);
    D().ValidateFastNavMarks();
    EXPECT_EQ(FastNavSlot(1).Doc != nullptr, c.AKept) << c.Name;
    EXPECT_EQ(FastNavSlot(2).Doc != nullptr, c.BKept) << c.Name;
    // The jump has to agree with the slot: it succeeds where the mark was kept and fails where it
    // was dropped.
    EXPECT_EQ(D().GoToFastNavMark(2), c.BKept) << c.Name;
    while (!D().OpenDocuments().empty()) D().CloseDocument(D().OpenDocuments().back(), true);
  }
}

TEST_F(FastNavMarks, ClosingTheDocumentOfTheWayBackForgetsIt) {
  TDoc& a = OpenText("a.rtf", "Alpha beta");
  TDoc& b = OpenText("b.rtf", "Gamma delta");
  Mark(a, 4, 0, 5);
  // b was opened last and is active, so this jump to a stores b as the way back.
  ASSERT_TRUE(D().GoToFastNavMark(4));
  ASSERT_EQ(FastNavReturn().Doc, &b);
  D().CloseDocument(&b, true);
  EXPECT_EQ(FastNavReturn().Doc, nullptr);
  // The mark belongs to a, which is still open, so closing b leaves it alone.
  EXPECT_NE(FastNavSlot(4).Doc, nullptr);
  D().ClearNavigationMarks();
  // The explicit clearing drops the mark even though its document is open.
  EXPECT_EQ(FastNavSlot(4).Doc, nullptr);
}

}  // namespace
