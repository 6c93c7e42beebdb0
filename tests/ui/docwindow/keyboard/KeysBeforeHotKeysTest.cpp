// The keys the document window takes before the hot keys (tables, list
// items, an Enter during a dead key) and the Escape chain.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/editing/text/TextEditing.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocTables.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "platform/input/Keys.h"
#include "platform/testing/TestSeams.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/form/DocWindowCommands.h"

namespace {

// Marks a paragraph as part of a table in the fixture's markup. Both helpers below put it first
// and end with a newline, so each call yields exactly one paragraph and the paragraph numbers in
// the cases can be counted call by call.
const std::string T = "[table=1]";
std::string Cell(const std::string& text) { return T + text + "{cell}\n"; }
// The row end is a paragraph of its own, which is why the first row of the grid takes paragraphs 1
// to 3. In both tables here the definition lists one number more than the row has cells.
std::string Row(const std::string& def) { return T + "{row " + def + "}\n"; }
// 0 before, 1 A, 2 B, 3 row end, 4 C, 5 D, 6 row end, 7 after.
const std::string Grid =
    "before\n" + Cell("A") + Cell("B") + Row("0 1000 2000") + Cell("C") + Cell("D") + Row("0 1000 2000") + "after";

// Tested in EditOptions.Flags. With the bit clear, Tab goes on to the hot keys and Backspace at an
// item's start ends the list instead of running a command.
constexpr uint32_t efListKeys = 0x400;

// Replaces the window's command runner and command query by the members below: a test decides
// which commands count as enabled or checked, and reads back which ones a key would have run.
class KeysBeforeHotKeysTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // The id is only recorded and nothing is carried out, so a case that expects a command must
    // not expect that command's effect on the document.
    SetDocWindowCommandRunner([this](int32_t id) { Ran.push_back(id); });
    // The sets are looked up at each query, so a test can change them after SetUp.
    SetDocWindowCommandQuery(
        {[this](int32_t id) { return Enabled.count(id) != 0; }, [this](int32_t id) { return Checked.count(id) != 0; }});
  }
  void TearDown() override {
    // Both hooks capture this fixture and must go before it is destroyed, or a later query or
    // command would reach a dead object.
    SetDocWindowCommandRunner(nullptr);
    SetDocWindowCommandQuery({});
    TDocWindowTest::TearDown();
  }
  void Caret(TDoc& doc, int32_t par, int32_t offset) {
    DocSelection(doc).SetCaret(TCaretPos{MakePos(par, offset), 0, 0}, 4);
  }
  // Ids in the order they were run. They pile up, so a loop over cases clears the vector before
  // each key.
  std::vector<int32_t> Ran;
  std::set<int32_t> Enabled, Checked;
};

TEST_F(KeysBeforeHotKeysTest, TableKeys) {
  struct TCase {
    const char* Name;
    uint16_t Key;
    TShiftState Shift;
    int32_t Par;
    TKeyRoute Route;
    // A new row adds 3 paragraphs: two cells and the row end.
    int32_t ParsAdded;
    int32_t CaretPar;  // -1: where it was
  };
  // Tab from B (2) skips the row end (3) and lands in C (4). Tab in D (5) adds its row behind the
  // last row end (6), so the caret goes to 7; Enter in the first row end (3) puts the new row at 4
  // to 6 and the caret in 4.
  const TCase cases[] = {
      {"Tab selects the next cell", VK_TAB, 0, 1, krConsumed, 0, 2},
      {"Tab goes on to the next row", VK_TAB, 0, 2, krConsumed, 0, 4},
      {"Shift+Tab the previous cell", VK_TAB, ssShift, 4, krConsumed, 0, 2},
      {"Shift+Tab in the first cell stays", VK_TAB, ssShift, 1, krConsumed, 0, 1},
      {"Tab in the last cell adds a row", VK_TAB, 0, 5, krConsumed, 3, 7},
      {"Enter in a row end adds a row below", VK_RETURN, 0, 3, krConsumed, 3, 4},
      {"Enter in the last row end", VK_RETURN, 0, 6, krConsumed, 3, 7},
      {"Enter in a cell is the hot key's", VK_RETURN, 0, 1, krHotKeys, 0, -1},
      {"Ctrl+Tab is the hot key's", VK_TAB, ssCtrl, 1, krHotKeys, 0, -1},
      {"Tab outside a table is the hot key's", VK_TAB, 0, 0, krHotKeys, 0, -1},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open(Grid);
    const int32_t pars = DocCore(doc).ParCount();
    Caret(doc, c.Par, 0);
    EXPECT_EQ(Form->KeyBeforeHotKeys(c.Key, c.Shift), c.Route) << c.Name;
    EXPECT_EQ(DocCore(doc).ParCount(), pars + c.ParsAdded) << c.Name;
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, c.CaretPar < 0 ? c.Par : c.CaretPar) << c.Name;
    // An empty cell still has length 1, because its cell mark counts.
    if (c.ParsAdded) {
      // A new row: its cells are empty and one undo step takes it away.
      EXPECT_EQ(DocCore(doc).GetParLength(DocSelection(doc).Caret.Pos.Par), 1) << c.Name;
      DocUndo(doc).Undo();
      EXPECT_EQ(DocCore(doc).ParCount(), pars) << c.Name;
    }
    Close(Form, Doc);
  }
}

TEST_F(KeysBeforeHotKeysTest, TableKeysInAReadOnlyDocumentSayWhyAndChangeNothing) {
  TDoc& doc = Open(Grid);
  DocCore(doc).SetMode(mfReadOnly, true);
  const int32_t pars = DocCore(doc).ParCount();
  // One answer for each of the two keys below; the count of boxes shown then proves that neither
  // key was refused silently.
  TMessageBoxScript::Instance().Begin({idOK, idOK});
  // The last cell and, further down, a row end: the places where these keys would otherwise add a
  // row.
  Caret(doc, 5, 0);
  EXPECT_EQ(Form->KeyBeforeHotKeys(VK_TAB, 0), krConsumed);
  Caret(doc, 3, 0);
  EXPECT_EQ(Form->KeyBeforeHotKeys(VK_RETURN, 0), krConsumed);
  EXPECT_EQ(DocCore(doc).ParCount(), pars);
  EXPECT_EQ(TMessageBoxScript::Instance().Shown().size(), 2u);
  TMessageBoxScript::Instance().End();
}

TEST_F(KeysBeforeHotKeysTest, ListKeysWithAndWithoutTheOption) {
  struct TCase {
    const char* Name;
    bool Option;
    uint16_t Key;
    TShiftState Shift;
    int32_t Offset;
    std::set<int32_t> Enabled;
    TKeyRoute Route;
    int32_t Command;  // 0 none
    bool LeavesList;
  };
  // With the option on, Tab runs 9341 even if only 9340 is enabled, while Backspace runs 9340 only
  // when that one is enabled and otherwise takes the item out of the list.
  const TCase cases[] = {
      {"Backspace promotes", true, VK_BACK, 0, 0, {9340}, krConsumed, 9340, false},
      {"Tab demotes", true, VK_TAB, 0, 0, {9341}, krConsumed, 9341, false},
      {"Shift+Tab demotes too", true, VK_TAB, ssShift, 0, {9341}, krConsumed, 9341, false},
      {"Tab demotes when only promoting is enabled", true, VK_TAB, 0, 0, {9340}, krConsumed, 9341, false},
      {"Backspace at the top level ends the list", true, VK_BACK, 0, 0, {9341}, krConsumed, 0, true},
      {"without the option Backspace ends the list", false, VK_BACK, 0, 0, {9340, 9341}, krConsumed, 0, true},
      {"without the option Tab is the hot key's", false, VK_TAB, 0, 0, {9340, 9341}, krHotKeys, 0, false},
      {"inside the item Backspace is the hot key's", true, VK_BACK, 0, 2, {9340}, krHotKeys, 0, false},
  };
  for (const TCase& c : cases) {
    // All three paragraphs share one list, so the checks can tell that ending it for Apple leaves
    // Pear in it.
    TDoc& doc = Open("Fruit\nApple\nPear", 500, 400, [](TDoc& d) {
      TAutoList* list = DocLists(d).AddAutoList(NewAutoList());
      for (int32_t p = 0; p < 3; ++p) DocLists(d).SetParList(p, list, 0);
    });
    ASSERT_NE(DocLists(doc).GetParList(1), nullptr);
    // Set or cleared in every case, so no case inherits the option from the one before.
    EditOptions.Flags = c.Option ? EditOptions.Flags | efListKeys : EditOptions.Flags & ~efListKeys;
    Enabled = c.Enabled;
    Ran.clear();
    Caret(doc, 1, c.Offset);
    EXPECT_EQ(Form->KeyBeforeHotKeys(c.Key, c.Shift), c.Route) << c.Name;
    EXPECT_EQ(Ran, c.Command ? std::vector<int32_t>{c.Command} : std::vector<int32_t>{}) << c.Name;
    EXPECT_EQ(DocLists(doc).GetParList(1) == nullptr, c.LeavesList) << c.Name;
    EXPECT_NE(DocLists(doc).GetParList(2), nullptr) << c.Name;
    // Five letters and the paragraph mark: neither Backspace nor Tab may change the item's text.
    EXPECT_EQ(DocCore(doc).GetParLength(1), 6) << c.Name;
    Close(Form, Doc);
  }
}

TEST_F(KeysBeforeHotKeysTest, DuringADeadKeyEnterWaitsAndTheHotKeysAreSkipped) {
  TDoc& doc = Open("ab");
  Form->DeadKey(0x00B4);
  EXPECT_EQ(Form->KeyBeforeHotKeys(VK_RETURN, ssShift), krConsumed);
  // The Shift state is kept together with the bit 0x80, so the waiting Enter still knows it was
  // Shift+Enter.
  EXPECT_EQ(Form->Keys.DeferredEnter, 0x80 | ssShift);
  // The same Ctrl+B is the hot keys' again once the dead key is spent, as checked further down.
  // Shift alone is let through even now.
  EXPECT_EQ(Form->KeyBeforeHotKeys('B', ssCtrl), krControl);
  EXPECT_EQ(Form->KeyBeforeHotKeys(VK_SHIFT, ssShift), krHotKeys);
  // A typed character spends the dead key.
  char16_t ch = u'e';
  Form->KeyPress(ch);
  EXPECT_EQ(Form->Keys.DeadChar, 0);
  EXPECT_EQ(Form->KeyBeforeHotKeys('B', ssCtrl), krHotKeys);
  // So does a key without a character; its key-up runs nothing.
  Form->Keys.DeferredEnter = 0;
  Form->DeadKey(u'^');
  uint16_t key = VK_LEFT;
  Form->KeyUp(key, 0);
  EXPECT_EQ(Form->Keys.DeadChar, 0);
  // The letters a and b, the one character typed and the paragraph mark: the second dead key left
  // nothing in the text.
  EXPECT_EQ(DocCore(doc).GetParLength(0), 4);
}

TEST_F(KeysBeforeHotKeysTest, EscapeEndsTheFirstThatApplies) {
  struct TCase {
    const char* Name;
    std::set<int32_t> Checked;
    bool Preview;
    uint32_t Flags;
    std::vector<int32_t> Ran;
    uint32_t FlagsAfter;
  };
  // Each press ends one thing only, so whatever stands later in the order stays. The id run may
  // differ from the id checked: a checked 703 runs 700. Ending a drag runs no command and clears
  // dfSelecting; dfKeyboardState swallows one Escape and is cleared by it, although 703 is
  // checked.
  const TCase cases[] = {
      {"wrap points before everything", {15088, 703, 7000}, true, dfSelecting, {15088}, dfSelecting},
      {"a drag before a tool", {703, 7000}, true, dfSelecting, {}, 0},
      {"a tool before full screen", {703, 7000}, true, 0, {700}, 0},
      {"full screen before print preview", {7000}, true, 0, {7000}, 0},
      {"print preview", {}, true, 0, {290}, 0},
      {"nothing to end", {}, false, 0, {}, 0},
      {"suppressed once", {703}, false, dfKeyboardState, {}, 0},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open("abc");
    Checked = c.Checked;
    DocView(doc).PrintPreview = c.Preview;
    Form->Flags |= c.Flags;
    Ran.clear();
    uint16_t key = VK_ESCAPE;
    Form->KeyDown(key, 0);
    // KeyDown takes the key by reference and zeroes it in every case, even when there was nothing
    // to end.
    EXPECT_EQ(key, 0) << c.Name;
    EXPECT_EQ(Ran, c.Ran) << c.Name;
    EXPECT_EQ(Form->Flags & (dfSelecting | dfKeyboardState), c.FlagsAfter) << c.Name;
    // The recorded 290 did not end the preview, so it is reset by hand before the window closes.
    DocView(doc).PrintPreview = 0;
    Close(Form, Doc);
  }
}

// A 3 x 3 table: 0 before; 1 A 2 B 3 C (4); 5 D 6 E 7 F (8); 9 G 10 H 11 I
// (12); 13 after.  The anchor's cell is selected whole; Shift and the
// arrows grow and shrink the rectangle of cells.
TEST_F(KeysBeforeHotKeysTest, ShiftArrowsGrowAndShrinkACellRectangle) {
  // Each row takes four paragraphs, so the cell below is always 4 further on: B is 2, E is 6, H is
  // 10.
  const std::string grid3 = "before\n" + Cell("A") + Cell("B") + Cell("C") + Row("0 1000 2000 3000") + Cell("D") +
                            Cell("E") + Cell("F") + Row("0 1000 2000 3000") + Cell("G") + Cell("H") + Cell("I") +
                            Row("0 1000 2000 3000") + "after";
  struct TCase {
    const char* Name;
    int32_t Anchor;
    std::vector<uint16_t> Keys;
    std::vector<int32_t> Cells;  // the selected cells' paragraphs; empty: a text selection
    int32_t CaretPar;
  };
  // The caret's cell is the corner that moves, the anchor's cell stays. From E (6), Right reaches
  // F (7); a second Right has no column left and moves the corner down to I (11), giving E, F, H
  // and I. When the corner leaves the table, or moves Left within the anchor's own cell, the cell
  // selection becomes a text selection.
  const TCase cases[] = {
      {"Right takes the next cell", 6, {VK_RIGHT}, {6, 7}, 7},
      {"Right in the last column takes the next row", 6, {VK_RIGHT, VK_RIGHT}, {6, 7, 10, 11}, 11},
      {"Down takes the cell below", 6, {VK_DOWN}, {6, 10}, 10},
      {"Up takes the cell above, the caret at the start", 6, {VK_UP}, {2, 6}, 2},
      {"Left in the first column moves the far row up", 5, {VK_DOWN, VK_LEFT}, {5}, 5},
      {"Up then Left in the first column leaves the table above", 5, {VK_UP, VK_LEFT}, {}, 0},
      {"Right, Left and Left again: back to the anchor's text", 5, {VK_RIGHT, VK_LEFT, VK_LEFT}, {}, 5},
      {"Left after Right shrinks back", 6, {VK_RIGHT, VK_LEFT}, {6}, 6},
      {"Down then Up shrinks back", 6, {VK_DOWN, VK_UP}, {6}, 6},
      {"Down and Right make a square", 5, {VK_DOWN, VK_RIGHT}, {5, 6, 9, 10}, 10},
      {"Left inside the anchor's cell gives its text", 6, {VK_LEFT}, {}, 6},
      {"Up past the first row leaves the table", 2, {VK_UP}, {}, 0},
      {"Down past the last row leaves the table", 10, {VK_DOWN}, {}, 13},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open(grid3);
    TypingStateOf(doc).Anchor = TCaretPos{MakePos(c.Anchor, 0), 0, 0};
    // The range runs to the full length, cell mark included (0 to 2 for E), which makes it a cell
    // selection and not just selected text. Anchor and caret are set to its two ends to match.
    DocSelection(doc).SetSelection(c.Anchor, 0, c.Anchor, DocCore(doc).GetParLength(c.Anchor), 0);
    DocSelection(doc).SetCaret(TCaretPos{MakePos(c.Anchor, DocCore(doc).GetParLength(c.Anchor)), 0, LineNotLocated}, 1);
    ASSERT_TRUE(DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection)) << c.Name;
    for (uint16_t key : c.Keys) {
      uint16_t k = key;
      Form->KeyDown(k, ssShift);
    }
    std::vector<int32_t> cells;
    if (DocSelection(doc).IsCellSelection(*DocSelection(doc).Selection))
      for (int32_t p = 1; p <= 11; ++p)
        if (!DocTables(doc).IsRowEndPar(p))
          for (int32_t i = 0; i < DocSelection(doc).Selection->Count(); ++i) {
            const TTextRange& r = *DocSelection(doc).Selection->GetItem(i);
            // A range that ends at offset 0 of a paragraph does not cover it: from (6, 0) to (7,
            // 0) counts cell 6 but not 7.
            if (r.Start.Pos.Par <= p && r.End.Pos.Par >= p && (r.End.Pos.Par > p || r.End.Pos.Offset > 0)) {
              // Paragraphs are tried in ascending order and each is added once, so the result
              // compares with the expected list whatever the order of the selection's ranges.
              cells.push_back(p);
              break;
            }
          }
    EXPECT_EQ(cells, c.Cells) << c.Name;
    // Holds for the cases without cells too: leaving the table or falling back to text must not
    // drop the selection.
    EXPECT_TRUE(DocSelection(doc).HasSelection()) << c.Name;
    EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, c.CaretPar) << c.Name;
    Close(Form, Doc);
  }
}

}  // namespace
