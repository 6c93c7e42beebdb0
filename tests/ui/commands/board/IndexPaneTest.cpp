// The Index pane: the row texts of index entries, the entry made current
// by the selection, the row kept after a deletion, and the pane over a
// document: type-ahead, deleting as one undo step, the empty list, hover
// previews, and rows that never reach into another document.
#include "ui/commands/board/IndexPane.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/formatruns/FormatRuns.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/Documents.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/objects/Field.h"
#include "foundation/settings/Options.h"
#include "platform/base/SysUtils.h"
#include "platform/input/Keys.h"
#include "tests/support/DocWindowFixture.h"
#include "ui/commands/board/BoardState.h"

namespace indexpanetest {

namespace {

// Texts are compared as UTF-8, so that a failed check prints them readably.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }

TEST(IndexEntryText, EntryTextThenItsOptionsInParentheses) {
  struct TCase {
    const char16_t* Code;
    const char* Text;
  };
  // A carriage return parts the entry from its options. The id comes first, then the
  // cross-reference or page range, then the style, joined by commas; bold and italic count as one
  // part with "&". An option without its value, as in the bare \f, adds nothing, not even empty
  // parentheses.
  for (const TCase& c : {
           TCase{u"XE \"Apple\"", "Apple"},
           TCase{u"XE \"Apple\" \\f \"k\"", "Apple\r(id: k)"},
           // A cross-reference wins over the page range.
           TCase{u"XE \"Apple\" \\t \"see Pear\" \\r \"bm\"", "Apple\r(cross-reference: \"see Pear\")"},
           TCase{u"XE \"Apple\" \\r \"bm\" \\b", "Apple\r(page range - bookmark \"bm\", bold)"},
           TCase{u"XE \"Apple\" \\b \\i", "Apple\r(bold & italic)"},
           TCase{u"XE \"Apple\" \\i \\f x", "Apple\r(id: x, italic)"},
           TCase{u"XE \"fruit:apple\"", "fruit:apple"},
           // Broken codes show what they hold.
           TCase{u"XE \"unbalanced", "unbalanced"},
           TCase{u"XE \"Apple\" \\f", "Apple"},
           TCase{u"XE", "XE"},
       }) {
    EXPECT_EQ(U8(IndexEntryDisplayText(c.Code)), c.Text) << U8(c.Code);
  }
}

TEST(IndexEntryText, TheEntryNearestTheSelectionIsCurrent) {
  const TTextPos a{0, 0}, b{1, 7}, c{2, 0};
  struct TCase {
    std::vector<TTextPos> Starts;
    TTextPos Selection;
    int32_t Row;
  };
  // The row with the greatest start at or before the selection wins. For starts {c, a, b} and a
  // selection at 1,8, c lies after it and b is nearer than a, so the answer is row 2. Only when
  // all starts lie after the selection does the earliest one win, and no entries give -1.
  for (const TCase& t : {
           TCase{{a, b, b, c}, TTextPos{1, 7}, 2},  // equal starts before: the later row
           TCase{{a, b, b, c}, TTextPos{1, 9}, 2},
           TCase{{a, b, b, c}, TTextPos{5, 0}, 3},
           TCase{{c, a, b}, TTextPos{1, 8}, 2},  // sorted by name: positions out of order
           TCase{{b, b, c}, TTextPos{0, 0}, 0},  // all after: the earliest, the earlier row
           TCase{{c, b, b}, TTextPos{0, 0}, 1},
           TCase{{}, TTextPos{0, 0}, -1},
       }) {
    EXPECT_EQ(EntryRowNearSelection(t.Starts, t.Selection), t.Row)
        << t.Starts.size() << " entries, selection at " << t.Selection.Par << "," << t.Selection.Offset;
  }
}

TEST(IndexEntryText, TheRowKeptAfterADeletion) {
  struct TCase {
    std::vector<bool> Highlighted;
    int32_t Current, Row;
  };
  // The answer is a row number from before the deletion. In the first case row 1 goes and row 2 is
  // kept, although it will be row 1 afterwards, so a caller must find the entry by its old number
  // before the rows are rebuilt. The search goes down from the current row first, then up; -1
  // means that no row is left.
  for (const TCase& t : {
           TCase{{false, true, false}, 1, 2},
           TCase{{false, true, true}, 1, 0},  // the last rows go: the nearest row above
           TCase{{true, false, true, false}, 0, 1},
           TCase{{false, false, true}, 0, 0},  // the current row stays when it is not deleted
           TCase{{true, true}, 1, -1},
       }) {
    EXPECT_EQ(RowKeptAfterDeletion(t.Highlighted, t.Current), t.Row) << "current " << t.Current;
  }
}

class IndexPane : public TDocWindowTest {
 protected:
  void TearDown() override {
    // The pane has no owner, so the test deletes it, before the base class tears down. Deleting
    // null is harmless when a test ended before making one.
    delete Pane;
    Pane = nullptr;
    TDocWindowTest::TearDown();
  }
  // Entries Apple (paragraph 0), Banana bold and italic (paragraph 1),
  // Avocado and Cherry (paragraph 2), in document order.
  TDoc& OpenEntries() {
    TDoc& doc = Open(
        "{<a:0:4}{>a}Apple one\n"
        "Middle {<b:0:4}{>b}two\n"
        "{<v:0:4}{>v}Third {<c:0:4}{>c}three");
    // The markup only places the fields; their codes are set here, after the document was built.
    // The index of fields is therefore marked dirty below, so that the entries are looked up with
    // these codes.
    Doc->Field("a").Code = u"XE \"Apple\"";
    Doc->Field("b").Code = u"XE \"Banana\" \\b \\i";
    Doc->Field("v").Code = u"XE \"Avocado\"";
    Doc->Field("c").Code = u"XE \"Cherry\"";
    DocCore(doc).SetMode(mfFieldIndexDirty, true);
    SetActiveDoc(&doc);
    // No Refresh here: the tests first set the caret or the current entry, which decides the row
    // Refresh selects.
    Pane = new TIndexPanel(nullptr);
    Pane->SetBounds(0, 0, 200, 200);
    return doc;
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> rows;
    // An empty result means no entries, even though the list box itself still holds one row then.
    for (const std::u16string& t : Pane->DisplayTexts()) rows.push_back(U8(t));
    return rows;
  }
  TIndexPanel* Pane = nullptr;
};

TEST_F(IndexPane, RowsInEntryOrderWithTheEntryBeforeTheCaretCurrent) {
  TDoc& doc = OpenEntries();
  // With no current entry set, Refresh has to choose one from the caret.
  DocSelection(doc).CurrentIndexEntry = nullptr;
  // "Middle " is 7 characters long and the field marks take no room, so Banana starts at 1,7. The
  // caret at 1,9 is just past it, which makes row 1 current.
  DocSelection(doc).PlaceCaret(1, 9, 0, 0);
  Pane->Refresh();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apple", "Banana\r(bold & italic)", "Avocado", "Cherry"}));
  EXPECT_EQ(Pane->ItemIndex(), 1);
  EXPECT_EQ(DocSelection(doc).CurrentIndexEntry, &Doc->Field("b"));
  EXPECT_TRUE(Pane->Enabled());
  // Sorted by name, the same entry stays current on its new row.
  GeneralOptions.Flags |= 1u << 18;
  // The document keeps its entry list between refreshes, so the changed sort option has no effect
  // until that list is marked invalid. Avocado then moves ahead of Banana, whose row goes from 1
  // to 2.
  DocCore(doc).SetMode(mfIndexEntryListValid, false);
  Pane->Refresh();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apple", "Avocado", "Banana\r(bold & italic)", "Cherry"}));
  EXPECT_EQ(Pane->ItemIndex(), 2);
}

TEST_F(IndexPane, TypingFindsAnEntryAndRestartsOnAMiss) {
  TDoc& doc = OpenEntries();
  // Starting on Cherry, the last row, shows that the search for "a" also finds rows above the
  // current one.
  DocSelection(doc).SetCurrentIndexEntry(&Doc->Field("c"));
  Pane->Refresh();
  struct TStep {
    char16_t Typed;
    int Row;
    const char* Prefix;
  };
  // Letters add to the prefix as typed but match in either case: "a" finds Apple, "aV" moves on to
  // Avocado. Adding "h" to "c" leaves the row alone, since Cherry still matches.
  for (const TStep& s : {TStep{u'a', 0, "a"}, TStep{u'V', 2, "aV"},  // the current row no longer matches
                         TStep{u'c', 3, "c"},                         // "avc" matches nothing: "c" alone
                         TStep{u'h', 3, "ch"}}) {
    // KeyPress takes the character by reference and sets it to 0, so it gets a copy and the table
    // stays as it is.
    char16_t ch = s.Typed;
    Pane->KeyPress(ch);
    EXPECT_EQ(ch, 0) << "the character is consumed";
    EXPECT_EQ(Pane->ItemIndex(), s.Row) << s.Prefix;
    EXPECT_EQ(Pane->TypedPrefix(), s.Prefix);
  }
  // The row found by typing also becomes the document's current entry, not just the list's.
  EXPECT_EQ(DocSelection(doc).CurrentIndexEntry, &Doc->Field("c"));
  // An arrow key ends the typed word, so the next letter starts a new search.
  uint16_t key = VK_UP;
  Pane->KeyDown(key, 0);
  EXPECT_EQ(Pane->TypedPrefix(), "");
}

TEST_F(IndexPane, DeletingTheLastRowsKeepsTheRowAboveAndUndoesAtOnce) {
  TDoc& doc = OpenEntries();
  DocSelection(doc).SetCurrentIndexEntry(&Doc->Field("v"));
  Pane->Refresh();
  ASSERT_EQ(Pane->ItemIndex(), 2);
  // Ctrl+click adds the last row.
  const TRect last = Pane->ItemRect(3);
  // Without Ctrl the click would replace the selection of row 2 instead of adding row 3 to it.
  Pane->MouseDown(TMouseButton::mbLeft, ssCtrl, last.Left + 5, (last.Top + last.Bottom) / 2);
  Pane->MouseUp(TMouseButton::mbLeft, ssCtrl, last.Left + 5, (last.Top + last.Bottom) / 2);
  EXPECT_EQ(Pane->SelectionCount(), 2);
  Pane->DeleteEntries();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Apple", "Banana\r(bold & italic)"}));
  // Rows 2 and 3 are gone and none follows, so the nearest row above, Banana in row 1, becomes
  // current in both the list and the document.
  EXPECT_EQ(Pane->ItemIndex(), 1);
  EXPECT_EQ(DocSelection(doc).CurrentIndexEntry, &Doc->Field("b"));
  // The index is used to read the undo list on the next line, so a negative one has to end the
  // test here.
  ASSERT_GE(DocUndo(doc).UndoIndex, 0);
  EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(DocUndo(doc).UndoIndex))->Name(), "index");
  // One undo has to bring back both entries, which proves that they were deleted as a single step.
  // Refresh is needed before counting, as the pane's rows date from the deletion.
  DocUndo(doc).Undo();
  Pane->Refresh();
  EXPECT_EQ(Pane->DisplayTexts().size(), 4u);
}

TEST_F(IndexPane, DeletingEveryEntryLeavesOneDisabledRow) {
  TDoc& doc = OpenEntries();
  Pane->Refresh();
  for (int row = 0; row < 4; ++row) Pane->SetSelected(row, true);
  Pane->DeleteEntries();
  EXPECT_TRUE(Pane->DisplayTexts().empty());
  // The one row left stands for the empty list and is no entry: it has no display text and cannot
  // be selected.
  ASSERT_EQ(Pane->Count(), 1);
  EXPECT_FALSE(Pane->Enabled());
  EXPECT_EQ(Pane->SelectionCount(), 0);
  // The deleted field must not stay behind as the current entry, or the document would point to
  // something it no longer holds.
  EXPECT_EQ(DocSelection(doc).CurrentIndexEntry, nullptr);
  EXPECT_TRUE(DocFields(doc).GetIndexEntries().empty());
}

TEST_F(IndexPane, ADocumentWithoutEntriesShowsOneDisabledRow) {
  TDoc& doc = Open("Plain text.");
  SetActiveDoc(&doc);
  Pane = new TIndexPanel(nullptr);
  Pane->Refresh();
  EXPECT_TRUE(Pane->DisplayTexts().empty());
  EXPECT_EQ(Pane->Count(), 1);
  EXPECT_FALSE(Pane->Enabled());
  // Both commands find no entry behind the single row, so they have to return without touching the
  // document.
  Pane->GoToEntry();
  Pane->DeleteEntries();
  EXPECT_FALSE(DocState(doc).Modified);
}

TEST_F(IndexPane, GoToPlacesTheCaretAtTheEntryAndHoverPreviewsOthersOnly) {
  TDoc& doc = OpenEntries();
  ViewOptions.Flags |= vfHoverPreviews;
  DocSelection(doc).SetCurrentIndexEntry(&Doc->Field("c"));
  Pane->Refresh();
  Pane->GoToEntry();
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Offset, 6) << "after \"Third \": the marks take no room";
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  // Over the entry at the caret: no preview; over another: a preview.
  const TRect here = Pane->ItemRect(3), other = Pane->ItemRect(0);
  Pane->MouseMove(0, here.Left + 5, (here.Top + here.Bottom) / 2);
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  Pane->MouseMove(0, other.Left + 5, (other.Top + other.Bottom) / 2);
  EXPECT_NE(FormatRunState(doc).PreviewState, 0);
  Pane->MouseLeave();
  EXPECT_EQ(FormatRunState(doc).PreviewState, 0);
  // Apple is in paragraph 0, so a caret still in paragraph 2 shows that the preview left nothing
  // behind.
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 2);
}

TEST_F(IndexPane, RowsOfAnotherOrChangedDocumentAreNeverActedOn) {
  TDoc& doc = OpenEntries();
  Pane->Refresh();
  ASSERT_EQ(Pane->DisplayTexts().size(), 4u);
  // The entries change behind the pane's back: its rows no longer match.
  DocState(doc).DoOperation(ocRemoveFields, &Doc->Field("a"), nullptr, nullptr, nullptr, nullptr);
  // Taken after the removal, so that only a change made by DeleteEntries would show.
  const int32_t undo = DocUndo(doc).UndoIndex;
  Pane->SelectOnly(1);
  Pane->DeleteEntries();
  EXPECT_EQ(DocUndo(doc).UndoIndex, undo) << "nothing deleted from stale rows";
  // The document closes and another one becomes active.
  TDoc& other = OpenInto("{<x:0:4}{>x}Other", 300, 300, Doc2, Form2);
  Doc2->Field("x").Code = u"XE \"Other\"";
  DocCore(other).SetMode(mfFieldIndexDirty, true);
  // The first document closes while the pane still holds its rows. From here on doc must not be
  // used, and the pane must not follow its old rows either.
  Close(Form, Doc);
  SetActiveDoc(&other);
  // Both commands run before the Refresh on purpose: the rows belong to the closed document, so
  // the one now active has to stay unmodified.
  Pane->DeleteEntries();
  Pane->GoToEntry();
  EXPECT_FALSE(DocState(other).Modified);
  // Only this call takes over the new document's entries, and its single row replaces the four old
  // ones.
  Pane->Refresh();
  EXPECT_EQ(Rows(), std::vector<std::string>{"Other"});
}

}  // namespace

}  // namespace indexpanetest
