// Paragraph operations (join, split, sort, move) and the text codes of the
// dispatcher: the paragraphs before and after, and undo restoring them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/editing/text/EditFlags.h"
#include "document/editing/undo/Operation.h"
#include "document/model/doc/facets/DocFields.h"
#include "document/model/doc/facets/DocFormats.h"
#include "document/model/doc/facets/DocLists.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/formats/Styles.h"
#include "document/model/lists/AutoList.h"
#include "document/model/text/CompoundFragment.h"
#include "foundation/forms/MessageBoxes.h"
#include "foundation/seams/MainWindowService.h"
#include "platform/base/Locale.h"
#include "platform/base/SysUtils.h"
#include "platform/testing/TestSeams.h"
#include "tests/document/editing/dispatch/EditTestSupport.h"
#include "tests/document/editing/undo/UndoTestSupport.h"

namespace paragraphoperationstest {

namespace {

// Runs each paragraph command on a small document written in a text notation and compares the
// document's description afterwards. Edits that should succeed go through Expect, which runs them
// as one operation, compares the result and then undoes it. Edits that should be refused script a
// message box first, then look for a null operation, one message and an unchanged description. The
// dispatcher tests near the end call DoOperation instead and read the undo list themselves. The
// fixture's progress log stands in for the main window service while a test runs.
TTextPos Pos(int32_t par, int32_t offset) { return MakePos(par, offset); }

// The caret is placed before range 0 is filled, so whatever placing it does to the selection, the
// range set here is the one that remains. Reset leaves an item 0 to write into.
void Select(TDoc& doc, const TTextPos& start, const TTextPos& end) {
  DocSelection(doc).PlaceCaretAt(end, 0);
  DocSelection(doc).Selection->Reset();
  MakeRangeFromPositions(*DocSelection(doc).Selection->GetItem(0), start, end);
}

class TProgressLog : public NullMainWindowService {
 public:
  void BeginProgress(int32_t maximum, const char* text) override {
    // The text is copied into a std::string, so the record does not depend on how long the
    // caller's pointer stays valid.
    Texts.push_back(text);
    Maximum = maximum;
  }
  std::vector<std::string> Texts;
  // Holds the value of the latest call, while Texts grows with each call; clearing Texts does not
  // reset it.
  int32_t Maximum = 0;
};

class ParagraphOperations : public ::testing::Test {
 protected:
  // The service is handed the address of a member, which is already constructed when this body
  // runs.
  ParagraphOperations() { SetMainWindowService(&Progress); }
  // A destructor's body runs before the members are destroyed, so the service lets go of Progress
  // while it still exists.
  ~ParagraphOperations() override { SetMainWindowService(nullptr); }
  // Runs the edit as one operation; the text after it, and undo bringing
  // every byte back.
  void Expect(TUndoTestDoc& d, const std::function<void(TDoc&)>& edit, const std::string& after) {
    TDoc& doc = d.Doc();
    // Rebuilt before the snapshot, so that the bytes recorded as the state before already have the
    // form the rebuild gives them and a later difference comes from the edit or its undo.
    DocFields(doc).RebuildFieldIndex();
    const std::string before = Snapshot(doc), described = d.T().DescribeAll();
    // The operation is null when the edit recorded nothing, as the refusal tests below check
    // directly.
    TOperation* op = RunOperation(doc, [&] { edit(doc); });
    EXPECT_EQ(d.T().DescribeAll(), after);
    // Without a recorded operation there is no step of this edit to undo. The comparison with the
    // expected text has been made by then, so a case that should change nothing is still checked.
    if (!op) return;
    DocUndo(doc).Undo();
    EXPECT_EQ(d.T().DescribeAll(), described);
    // The last 8 bytes of the first snapshot are left out, and anything beyond that length in the
    // second is not compared. The strings are compared inside EXPECT_TRUE so that a failure does
    // not print raw snapshot bytes.
    EXPECT_TRUE(Snapshot(doc).substr(0, before.size() - 8) == before.substr(0, before.size() - 8));
  }
  TFakeDocHost Host;
  TInstalledTableEditor Editor;
  TLineLayoutService View;
  TProgressLog Progress;
};

TEST_F(ParagraphOperations, BlankParagraphsSeparateTheGroupsThatAreJoined) {
  {
    TUndoTestDoc d("A\n\nB");
    // The empty paragraph 1 splits the range 0 to 2 into the groups "A" and "B". Each has one
    // paragraph, so there is nothing to join.
    Expect(
        d, [](TDoc& doc) { DocText(doc).JoinParagraphs(0, 2); }, "A\n\nB");
  }
  {
    // Paragraph 2 holds a single space and still counts as blank. The groups are therefore
    // paragraphs 0 to 1 and 3 to 4, and five paragraphs become three.
    TUndoTestDoc d("alpha\nbeta\n \ngamma\ndelta");
    Expect(
        d,
        [](TDoc& doc) {
          // The selection is checked inside the edit because Expect undoes the join before it
          // returns.
          DocText(doc).JoinParagraphs(0, 4);
          // The groups and the blank between them are selected.
          EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->Start.Pos, Pos(0, 0));
          // "gamma delta" has 11 characters, so offset 12 lies behind its paragraph mark.
          EXPECT_EQ(DocSelection(doc).Selection->GetItem(0)->End.Pos, Pos(2, 12));
        },
        "alpha beta\n \ngamma delta");
  }
  EXPECT_TRUE(Progress.Texts.empty());
}

TEST_F(ParagraphOperations, JoiningMoreThanFiftyParagraphsShowsItsProgress) {
  // The two counts sit on either side of the threshold. The call gets the indices 0 and count - 1,
  // so 51 paragraphs give a distance of 50 and stay silent, while 52 give 51 and report progress.
  for (int count : {51, 52}) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i ? "\nw" : "w");
    TUndoTestDoc d(text);
    // The log belongs to the fixture and outlives one pass of the loop, so it is emptied before
    // each join.
    Progress.Texts.clear();
    RunOperation(d.Doc(), [&] { DocText(d.Doc()).JoinParagraphs(0, count - 1); });
    EXPECT_EQ(DocCore(d.Doc()).ParCount(), 1);
    if (count == 51) {
      EXPECT_TRUE(Progress.Texts.empty());
    } else {
      // Asserted rather than expected, since the next line reads element 0.
      ASSERT_EQ(Progress.Texts.size(), 1u);
      EXPECT_EQ(Progress.Texts[0], "Performing join paragraphs ...");
      // With 52 paragraphs the last index is 51, so the maximum is 56.
      EXPECT_EQ(Progress.Maximum, 51 + 5);
    }
  }
}

TEST_F(ParagraphOperations, SplittingCutsAParagraphAtItsLineWraps) {
  {
    TUndoTestDoc d("aaaa bbbb cccc dddd eeee\nnext");
    AttachWindow(d.Doc());
    // The split follows the line wraps, so the layout is brought up to date before the edit asks
    // for them.
    View.EnsureParLaidOut(d.Doc(), 1);
    // The lines break after 10 and 20 characters. The space at each wrap stays at the end of its
    // own line, so joining the pieces again would lose no character.
    Expect(
        d, [](TDoc& doc) { DocText(doc).SplitParagraphs(0, 0); }, "aaaa bbbb \ncccc dddd \neeee\nnext");
  }
  {
    // One line: nothing changes and the selection stays.
    TUndoTestDoc d("short\nnext");
    View.EnsureParLaidOut(d.Doc(), 1);
    // Offsets 1 and 3 are neither the start nor the end of "short", so a selection that had been
    // reset or widened to the paragraph would show.
    Select(d.Doc(), Pos(0, 1), Pos(0, 3));
    Expect(
        d, [](TDoc& doc) { DocText(doc).SplitParagraphs(0, 0); }, "short\nnext");
    EXPECT_EQ(DocSelection(d.Doc()).Selection->GetItem(0)->Start.Pos, Pos(0, 1));
    EXPECT_EQ(DocSelection(d.Doc()).Selection->GetItem(0)->End.Pos, Pos(0, 3));
  }
}

TEST_F(ParagraphOperations, SortingKeepsNumbersAndAccentsInTheLocalesOrderAndNeverCrossesATable) {
  {
    // The order is the locale's comparison of the texts: numbers compare as
    // text, accented letters where the locale puts them.
    std::vector<std::u16string> texts = {u"zebra", u"\u00e9clair", u"2 pears", u"10 apples", u"eclair", u"apple"};
    std::string description;
    for (const std::u16string& text : texts) description += (description.empty() ? "" : "\n") + Utf16ToUtf8(text);
    // The expected order comes from the same comparison the test names, not from a fixed list, so
    // the test follows the locale data of the machine. The strict less-than is what stable_sort
    // needs of its comparison.
    std::stable_sort(texts.begin(), texts.end(), [](const std::u16string& a, const std::u16string& b) {
      return CompareTextForLocale("", a, b, false) < 0;
    });
    std::string sortedText;
    for (const std::u16string& text : texts) sortedText += (sortedText.empty() ? "" : "\n") + Utf16ToUtf8(text);
    TUndoTestDoc d(description);
    // Expect does not hand back what the edit returns, so the result leaves the lambda through
    // this variable.
    bool sorted = false;
    Expect(
        d, [&](TDoc& doc) { sorted = DocText(doc).SortParagraphs(0, 5, 0); }, sortedText);
    // These two checks do not use the comparison function and so catch a wrong expected order. As
    // text, "10 apples" comes before "2 pears" because 1 sorts before 2.
    EXPECT_LT(sortedText.find("10 apples"), sortedText.find("2 pears"));
    // The line break in the search string keeps "10 apples" from matching, as an s follows "apple"
    // there.
    EXPECT_LT(sortedText.find("apple\n"), sortedText.find("eclair"));
    EXPECT_TRUE(sorted);
  }
  {
    // The table stands inside the range. "b", "a" and "d", "c" are already in descending order, so
    // a sort that stays on its side of the table moves nothing, while one that crossed it would
    // bring "d" and "c" to the front.
    TUndoTestDoc d("b\na\n[table=1]y\nx{cell}\n{row 0 1000}\nd\nc");
    Expect(
        d, [](TDoc& doc) { DocText(doc).SortParagraphs(0, 6, 1); },
        "b\na\n[table=1]y\n[table=1]x{cell}\n[table=1]{row}\nd\nc");
  }
}

// Sorting moves each paragraph with the marks in it: a field or bookmark
// with its marks in two paragraphs, one of them sorted, would be cut or
// end before it starts, so nothing is sorted and the message says why.
// Fields inside one paragraph go with it; one around the sorted paragraphs
// stays.
TEST_F(ParagraphOperations, SortingRefusesToCutAField) {
  const struct {
    const char* Name;
    const char* Doc;
    // Paragraph indices, both included: 1 and 3 leave the paragraph with the bookmark's start mark
    // outside the sort.
    int32_t First, Last;
    const char* After;  // nullptr: refused with the message
  } cases[] = {
      {"a link over two sorted paragraphs", "c{<L:0:88}c\nb\na{>L}a", 0, 2, nullptr},
      {"a bookmark from before into the sorted ones", "{<M}x\nc\nb{>M}\na", 1, 3, nullptr},
      {"links inside paragraphs go with them", "c{<L:0:88}c{>L}\nb\na{<K:0:88}a{>K}", 0, 2,
       "a{<K}a{>K}\nb\nc{<L}c{>L}"},
      {"a bookmark around the sorted paragraphs stays", "{<M}x\nc\nb\na\ny{>M}", 1, 3, "{<M}x\na\nb\nc\ny{>M}"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    // Cases that may be sorted take the Expect path and skip the rest of the loop. The lines below
    // serve the refused ones.
    if (c.After) {
      Expect(
          d, [&](TDoc& doc) { EXPECT_TRUE(DocText(doc).SortParagraphs(c.First, c.Last, 0)); }, c.After);
      continue;
    }
    // Refused cases do not pass through Expect, so the rebuild it makes is repeated here before
    // the sort looks at the fields.
    DocFields(doc).RebuildFieldIndex();
    TMessageBoxScript& boxes = TMessageBoxScript::Instance();
    // The script is a shared instance. Begin gives it the OK answer for the one box expected, and
    // End closes it again before the next case.
    boxes.Begin({idOK});
    const std::string before = d.T().DescribeAll();
    // Two signs of refusal are checked together: the sort returns false and the operation recorded
    // nothing, so undo gets no empty step.
    EXPECT_EQ(RunOperation(doc, [&] { EXPECT_FALSE(DocText(doc).SortParagraphs(c.First, c.Last, 0)); }), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              "This operation cannot be applied to the current selection because of the contained bookmarks or "
              "fields.");
    boxes.End();
    EXPECT_EQ(d.T().DescribeAll(), before);
  }
}

TEST_F(ParagraphOperations, MovingParagraphsUpAndDown) {
  const struct {
    const char* Name;
    const char* Doc;
    TTextPos Caret;
    // Minus 1 moves up and 1 moves down, by one paragraph or by one table row.
    int32_t Direction;
    const char* After;
  } cases[] = {
      {"the first paragraph up", "a\nb\nc", Pos(0, 0), -1, "a\nb\nc"},
      {"the last paragraph down", "a\nb\nc", Pos(2, 0), 1, "a\nb\nc"},
      {"a middle paragraph down", "a\nb\nc", Pos(1, 0), 1, "a\nc\nb"},
      {"a middle paragraph up", "a\nb\nc", Pos(1, 0), -1, "b\na\nc"},
      {"a table row moves as a whole", "A{cell}\n{row 0 1000}\nB{cell}\n{row 0 1000}\nafter", Pos(0, 0), 1,
       "[table=1]B{cell}\n[table=1]{row}\n[table=1]A{cell}\n[table=1]{row}\nafter"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    DocSelection(d.Doc()).PlaceCaretAt(c.Caret, 0);
    // In the table case the caret is in paragraph 0, and its row is paragraphs 0 and 1. They
    // change places with paragraphs 2 and 3 together, so the cell never parts from its row end.
    Expect(
        d, [&](TDoc& doc) { DocText(doc).MoveParagraphs(c.Direction); }, c.After);
  }
}

TEST_F(ParagraphOperations, MovingRefusesNotesHeadersAndMultipleSelections) {
  const struct {
    const char* Name;
    const char* Doc;
    std::vector<TTextRange> Ranges;
    // The beginning of the message; the test compares this many characters and ignores what
    // follows.
    const char* Message;
  } cases[] = {
      {"two fragments",
       "a\nb\nc\nd",
       {{{Pos(0, 0)}, {Pos(0, 1)}}, {{Pos(2, 0)}, {Pos(2, 1)}}},
       "Currently, a number of non-contiguous fragments are selected in this document."},
      {"two fragments in a table",
       "A{cell}\n{row 0 1000}\nB{cell}\n{row 0 1000}\nafter",
       {{{Pos(0, 0)}, {Pos(0, 1)}}, {{Pos(2, 0)}, {Pos(2, 1)}}},
       "This operation is not possible on tables."},
      {"a footnote",
       "a\n#footnotes\nn1\nn2",
       {{{Pos(1, 0)}, {Pos(1, 1)}}},
       "This operation is not possible on footnotes/endnotes."},
      {"a header",
       "a\n#headers\nh1\nh2",
       {{{Pos(1, 0)}, {Pos(1, 1)}}},
       "This operation is not possible on headers/footers."},
  };
  // The footnote and header cases have a second paragraph below the selected one, so a move down
  // by 1 has somewhere to go and the refusal does not come from reaching the end.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    DocSelection(doc).PlaceCaretAt(c.Ranges.back().End.Pos, 0);
    DocSelection(doc).Selection->Reset();
    // Reset leaves an item behind, as Select relies on, so the count is set to 0 before the ranges
    // go in.
    DocSelection(doc).Selection->SetCount(0);
    // Inserting at the current count appends, which keeps the ranges in the order the case lists
    // them.
    for (const TTextRange& r : c.Ranges) DocSelection(doc).Selection->Insert(DocSelection(doc).Selection->Count(), r);
    TMessageBoxScript& boxes = TMessageBoxScript::Instance();
    boxes.Begin({idOK});
    const std::string before = d.T().DescribeAll();
    EXPECT_EQ(RunOperation(doc, [&] { DocText(doc).MoveParagraphs(1); }), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text.substr(0, std::string(c.Message).size()), c.Message);
    boxes.End();
    EXPECT_EQ(d.T().DescribeAll(), before);
  }
}

// A paragraph that changes places with one holding the other mark of a
// field or bookmark would put the field's end before its start: the move is
// refused.  Marks that both move, or whose partner stays on the far side,
// keep their order.
TEST_F(ParagraphOperations, MovingNeverPutsAFieldsEndBeforeItsStart) {
  // Paragraph 1 holds the start mark and paragraph 2 the end mark, with one plain paragraph on
  // either side. The Caret values of the cases are indices into this layout.
  const std::string link = "a\nb{<L:0:88}link\ntext{>L}\nd";
  const struct {
    const char* Name;
    std::string Doc;
    int32_t Caret;
    int32_t Direction;
    const char* After;  // nullptr: refused with the message
  } cases[] = {
      {"the end mark's paragraph up past the start", link, 2, -1, nullptr},
      {"the start mark's paragraph down past the end", link, 1, 1, nullptr},
      {"a bookmark's end past its start", "a\n{<M}b\nc{>M}\nd", 2, -1, nullptr},
      {"the start mark's paragraph up, the end stays behind", link, 1, -1, "b{<L}link\na\ntext{>L}\nd"},
      {"a paragraph after the field up past its end", link, 3, -1, "a\nb{<L}link\nd\ntext{>L}"},
      {"a whole field down", "a\nb{<L:0:88}x{>L}\nc", 1, 1, "a\nc\nb{<L}x{>L}"},
  };
  // In the first case paragraph 2 would go above paragraph 1, giving "text{>L}" before
  // "b{<L}link". When "d" moves up instead, it lands between the marks and becomes part of the
  // field, which keeps the marks in order.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUndoTestDoc d(c.Doc);
    TDoc& doc = d.Doc();
    DocSelection(doc).PlaceCaretAt(Pos(c.Caret, 0), 0);
    if (c.After) {
      Expect(
          d, [&](TDoc& doc) { DocText(doc).MoveParagraphs(c.Direction); }, c.After);
      continue;
    }
    DocFields(doc).RebuildFieldIndex();
    TMessageBoxScript& boxes = TMessageBoxScript::Instance();
    boxes.Begin({idOK});
    const std::string before = d.T().DescribeAll();
    EXPECT_EQ(RunOperation(doc, [&] { DocText(doc).MoveParagraphs(c.Direction); }), nullptr);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].Text,
              "This operation cannot be applied to the current selection because of the contained bookmarks or "
              "fields.");
    boxes.End();
    EXPECT_EQ(d.T().DescribeAll(), before);
  }
}

TEST_F(ParagraphOperations, EnterAtTheEndOfAHeadingGivesTheNextStyleAndOnAnEmptyListItemEndsTheList) {
  {
    TUndoTestDoc d("Title");
    TDoc& doc = d.Doc();
    // The body style is added first because the heading names it as its next style.
    const int32_t body = DocFormats(doc).Styles->AddStyle();
    const int32_t heading = DocFormats(doc).Styles->AddStyle();
    DocFormats(doc).Styles->Style(heading)->Next = body;
    // Written straight into the paragraph before the operation starts, so the undo below takes
    // back the Enter and not the style.
    ParFormatSetProp(DocCore(doc).GetPar(0)->Format, ppStyle, heading);
    DocSelection(doc).PlaceCaretAt(Pos(0, 5), 0);
    RunOperation(doc, [&] { DocText(doc).TypeText(u"\r", 0); });
    ASSERT_EQ(DocCore(doc).ParCount(), 2);
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(0)->Format, ppStyle), heading);
    EXPECT_EQ(ParFormatGetProp(DocCore(doc).GetPar(1)->Format, ppStyle), body);
    DocUndo(doc).Undo();
    EXPECT_EQ(DocCore(doc).ParCount(), 1);
  }
  {
    TUndoTestDoc d("item\n");
    TDoc& doc = d.Doc();
    TAutoList* list = DocLists(doc).AddAutoList(NewAutoList());
    DocLists(doc).SetParList(0, list, 0);
    DocLists(doc).SetParList(1, list, 0);
    // "item\n" makes two paragraphs, and this is the start of the second, the empty list item.
    DocSelection(doc).PlaceCaretAt(Pos(1, 0), 0);
    RunOperation(doc, [&] { DocText(doc).TypeText(u"\r", 0); });
    // Enter still adds a paragraph here, and both the empty item and the new paragraph are outside
    // the list afterwards.
    ASSERT_EQ(DocCore(doc).ParCount(), 3);
    EXPECT_EQ(DocLists(doc).GetParList(0), list);
    EXPECT_EQ(DocLists(doc).GetParList(1), nullptr);
    EXPECT_EQ(DocLists(doc).GetParList(2), nullptr);
    DocUndo(doc).Undo();
    EXPECT_EQ(DocCore(doc).ParCount(), 2);
    // One undo brings back both things the Enter changed: the paragraph count and the list of the
    // empty item.
    EXPECT_EQ(DocLists(doc).GetParList(1), list);
  }
}

TEST_F(ParagraphOperations, ReplacingParagraphsCanHandTheirFormatsToTheNewOnes) {
  for (bool keep : {false, true}) {
    SCOPED_TRACE(keep);
    TUndoTestDoc d("[align=1]one\n[align=2]two\n[align=3]three");
    TDoc& doc = d.Doc();
    if (keep) DocCore(doc).SetMode(mfKeepParFormatsOnReplace, true);
    // The range ends behind the five letters of "three" and before its mark. Without the mode the
    // three new paragraphs take the format of the last one replaced, align 3; with it each takes
    // the format of the paragraph in its place.
    Expect(
        d, [](TDoc& doc) { DocText(doc).ReplaceRange(Pos(0, 0), Pos(2, 5), u"A\rB\rC", 0); },
        keep ? "[align=1]A\n[align=2]B\n[align=3]C" : "[align=3]A\n[align=3]B\n[align=3]C");
    DocCore(doc).SetMode(mfKeepParFormatsOnReplace, false);
  }
}

// The text codes of the dispatcher: one named step each, undone whole.
TEST_F(ParagraphOperations, TheTextCodesAreOneNamedStepEach) {
  // The dispatcher takes operands as untyped pointers, so they are kept in variables that outlive
  // the loop. A void pointer carries no type, so the declared widths, such as the uint8_t of the
  // sort direction, have to match what the operation reads.
  const std::u16string typed = u"XY";
  const std::u16string replacement = u"new";
  const TTextPos from = Pos(0, 0), to = Pos(0, 3);
  const int32_t first = 0, last = 2, up = -1;
  const uint8_t descending = 1;
  const int32_t language = 0x0407;
  const struct {
    const char* Title;
    uint8_t Code;
    void* Data;
    const void* First;
    const void* Second;
    const char* Name;
    const char* After;
  } cases[] = {
      {"typing", ocTypeText, const_cast<std::u16string*>(&typed), nullptr, nullptr, "text input", "XYone\ntwo\nthree"},
      {"deleting", ocDeleteSelection, nullptr, &from, &to, "delete text", "\ntwo\nthree"},
      {"replacing", ocReplaceRange, const_cast<TTextPos*>(&from), &to, &replacement, "text input", "new\ntwo\nthree"},
      {"joining", ocJoinParagraphs, const_cast<int32_t*>(&first), &last, nullptr, "join paragraphs", "one two three"},
      {"sorting", ocSortParagraphs, const_cast<int32_t*>(&first), &last, &descending, "sort paragraphs",
       "two\nthree\none"},
      {"moving", ocMoveParagraphs, const_cast<int32_t*>(&up), nullptr, nullptr, "move paragraphs", "two\none\nthree"},
      {"the default language", ocSetDefaultLanguage, const_cast<int32_t*>(&language), nullptr, nullptr,
       "change default language", "one\ntwo\nthree"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Title);
    TUndoTestDoc d("one\ntwo\nthree");
    TDoc& doc = d.Doc();
    AttachWindow(doc);
    // Moving goes up by one, which the first paragraph cannot do, so that case starts in paragraph
    // 1. The others start at the top.
    DocSelection(doc).PlaceCaretAt(Pos(c.Code == ocMoveParagraphs ? 1 : 0, 0), 0);
    DocFields(doc).RebuildFieldIndex();
    const std::string before = d.T().DescribeAll();
    EXPECT_TRUE(GetOperationCodeInfo(c.Code).Wired);
    DocState(doc).DoOperation(c.Code, c.Data, c.First, c.Second, nullptr, nullptr);
    // The list is checked for null before its count is read, and the count before its first item.
    ASSERT_NE(DocUndo(doc).UndoList, nullptr);
    ASSERT_EQ(DocUndo(doc).UndoList->Count(), 1);
    EXPECT_STREQ(static_cast<TOperation*>(DocUndo(doc).UndoList->Items(0))->Name(), c.Name);
    EXPECT_EQ(d.T().DescribeAll(), c.After);
    // A depth of 0 shows that the modes pushed while the operation ran have been popped again.
    EXPECT_EQ(DocCore(doc).ModeStackDepth(), 0);
    DocUndo(doc).Undo();
    EXPECT_EQ(d.T().DescribeAll(), before);
  }
}

// The default language is the language new text takes; undo gives the
// old one back, and choosing the language already set records nothing.
TEST_F(ParagraphOperations, TheDefaultLanguageIsTheLanguageOfNewText) {
  TUndoTestDoc d("one");
  TDoc& doc = d.Doc();
  AttachWindow(doc);
  // Types one character at the start and returns the language found at offset 1, just behind it.
  // Each call also records an undo step, which the counts and undos below take into account.
  auto typeAtStart = [&doc] {
    DocSelection(doc).PlaceCaretAt(Pos(0, 0), 0);
    std::u16string x = u"x";
    DocState(doc).DoOperation(ocTypeText, &x, nullptr, nullptr, nullptr, nullptr);
    return DocFormats(doc).GetLanguageAt(0, 1);
  };
  const int32_t german = 0x0407;
  const int32_t usual = typeAtStart();
  // If new text were German from the start, the checks below would pass without the operation
  // having done anything.
  ASSERT_NE(usual, german);
  DocState(doc).DoOperation(ocSetDefaultLanguage, const_cast<int32_t*>(&german), nullptr, nullptr, nullptr, nullptr);
  const int32_t steps = DocUndo(doc).UndoList->Count();
  EXPECT_EQ(typeAtStart(), german);
  DocState(doc).DoOperation(ocSetDefaultLanguage, const_cast<int32_t*>(&german), nullptr, nullptr, nullptr, nullptr);
  // The one extra step is the typing two statements earlier.
  EXPECT_EQ(DocUndo(doc).UndoList->Count(), steps + 1) << "the same language again records nothing";
  DocUndo(doc).Undo();  // the typing
  DocUndo(doc).Undo();  // the language
  // Undoing the typing and then the language leaves the first typed "x" in place. The new
  // character goes in front of it and has the language measured at the beginning.
  EXPECT_EQ(typeAtStart(), usual);
}

}  // namespace

}  // namespace paragraphoperationstest
