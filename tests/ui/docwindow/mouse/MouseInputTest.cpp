// The left mouse button over a document window: tables of pointer events
// (presses, moves, releases, double clicks) and the selection and caret
// they leave.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/layout/units/LayoutUnits.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/DocumentView.h"
#include "document/model/doc/DocZoom.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocText.h"
#include "document/model/doc/facets/DocUndo.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/text/CompoundFragment.h"
#include "document/model/text/InlineCodes.h"
#include "document/model/text/Paragraph.h"
#include "filters/registry/FilterReaders.h"
#include "platform/controls/DragDrop.h"
#include "platform/input/Keys.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/docwindow/DocWindowFixture.h"

namespace mouseinputtest {

namespace {

// Flattens the main story so that a whole document can be compared with one literal: paragraphs
// are joined by a newline, their marks are dropped, and a character outside ASCII shows up as a
// question mark.
std::string Text(TDoc& doc) {
  std::string out;
  // The story's end is the index of its last paragraph, hence the inclusive comparison. Paragraphs
  // after it, such as a header story, stay out of the result.
  for (int32_t p = 0; p <= DocCore(doc).GetStoryEnd(stMain); ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    if (p > 0) out += '\n';
    for (int32_t i = 0; i < par.CharCount; ++i) {
      const char16_t c = par.GetChar(i);
      if (c != chParMark) out += c < 0x80 ? static_cast<char>(c) : '?';
    }
  }
  return out;
}

// The text of the selection's first range ("|" for a paragraph mark); ""
// for a bare caret.
std::string Selected(TDoc& doc) {
  if (!DocSelection(doc).HasSelection()) return "";
  TTextPos a = DocSelection(doc).Selection->GetItem(0)->Start.Pos, b = DocSelection(doc).Selection->GetItem(0)->End.Pos;
  // The range's start can lie behind its end after a backwards drag. Only the local copies are
  // swapped, so the selection under test stays as the mouse left it.
  if (ComparePos(b, a) < 0) std::swap(a, b);
  std::string out;
  for (int32_t p = a.Par; p <= b.Par; ++p) {
    TPar& par = *DocCore(doc).GetPar(p);
    const int32_t from = p == a.Par ? a.Offset : 0;
    // The end offset is exclusive, and only the first and last paragraphs are cut. From (0, 8) to
    // (2, 2) the result is "three|", then all of paragraph 1 with its mark, then "la".
    const int32_t to = p == b.Par ? b.Offset : par.CharCount;
    for (int32_t i = from; i < to && i < par.CharCount; ++i) {
      const char16_t c = par.GetChar(i);
      out += c == chParMark ? '|' : static_cast<char>(c);
    }
  }
  return out;
}

// One pointer event: 'd' a left press, '2' the second press of a double
// click, 'm' a move with the left button down, 'u' the release, 'w' a pause
// longer than the double-click time.  The point is the caret position's
// (or, with Margin, the left margin beside its line), moved by Dx pixels.
struct TEvent {
  char Kind;
  int32_t Par = 0;
  // A caret position, so it names the gap before the character with this index: 4 in "one two
  // three" is the place just before "two".
  int32_t Offset = 0;
  TShiftState Shift = 0;
  // The offset still matters here, because it picks the wrapped line: 19 in paragraph 1 means the
  // margin beside the second line, which begins at 17.
  bool Margin = false;
  int32_t Dx = 0;
};

// Lets the tests describe mouse actions as document positions. PointOf turns a position into
// window pixels using the current layout, and Run sends the events to the form while moving a
// manual clock, so click counting does not depend on how fast the machine runs.
class MouseInputTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    // Each test starts from this value. Bit 0x1 is the one the drag-and-drop tests rely on; two
    // tests below overwrite the flags for their own variants.
    EditOptions.Flags = 0x1;
  }

  // "alpha beta gamma delta" wraps after "alpha beta gamma " (16
  // characters a line, the space may stand out).
  TDoc& OpenFixture() { return Open("one two three\nalpha beta gamma delta\nlast"); }

  // Finds the laid-out line that holds the offset and returns a client point on it. The document
  // must be open and laid out, since the line boxes are read directly.
  TPoint PointOf(int32_t par, int32_t offset, bool margin) {
    TDoc& doc = *Form->Doc();
    int32_t index = 0;
    // The search stops at the last line that starts at or before the offset, so a position on a
    // wrap belongs to the later line. In "alpha beta gamma delta" offset 16 is on the first line
    // and 17 opens the second.
    const int32_t lines = DocCore(doc).GetPar(par)->Lines->Count();
    while (index + 1 < lines && DocCore(doc).GetLine(par, index + 1)->FirstChar <= offset) ++index;
    const TLine& line = *DocCore(doc).GetLine(par, index);
    const TPoint origin = GetDocViewService().LineBoxOrigin(doc, line);
    // XBefore counts from the line's own first character, so the paragraph offset is made relative
    // first. The margin variant ignores the character and lands 14 pixels left of the line box.
    const int32_t x =
        margin ? origin.X - 14 : origin.X + LineXToPixels(line.XBefore(offset - line.FirstChar), DocZoom(doc).Zoom);
    // Five pixels below the line's top puts the point inside the line instead of on the border
    // with the one above.
    return Form->DocToClient(TPoint{x, origin.Y + DocView(doc).TwipsToPixelsY(line.Y) + 5});
  }

  void Run(const std::vector<TEvent>& events) {
    for (const TEvent& e : events) {
      if (e.Kind == 'w') {
        // One unit past the limit, so the next press begins a new click count.
        Clock.Clock.Advance(GetDoubleClickTime() + 1);
        continue;
      }
      // Ordinary events lie 10 apart, well within a double click. That is why the third press of a
      // triple click is sent as a plain 'd': the window has to recognise it from the timing.
      Clock.Clock.Advance(10);
      // Computed for each event in turn, not in advance, because an earlier event may have changed
      // the text or scrolled the view.
      TPoint p = PointOf(e.Par, e.Offset, e.Margin);
      p.X += e.Dx;
      switch (e.Kind) {
        case 'd': Form->MouseDown(TMouseButton::mbLeft, e.Shift | ssLeft, p.X, p.Y); break;
        case '2': Form->MouseDown(TMouseButton::mbLeft, e.Shift | ssLeft | ssDouble, p.X, p.Y); break;
        case 'm': Form->MouseMove(e.Shift | ssLeft, p.X, p.Y); break;
        // The left button is missing from the shift state here, unlike in presses and moves,
        // because it is already up when the release arrives.
        case 'u': Form->MouseUp(TMouseButton::mbLeft, e.Shift, p.X, p.Y); break;
        // FAIL returns from the enclosing function, which must therefore be void. It ends only
        // Run; the calling test goes on to its own checks.
        default: FAIL() << "unknown event " << e.Kind;
      }
    }
  }

  void Press(uint16_t key, TShiftState shift = 0) {
    uint16_t k = key;
    Form->KeyDown(k, shift);
  }

  // A member, so the manual clock is in place before SetUp opens anything and stays until the
  // fixture is destroyed.
  TScopedManualClock Clock;
};

TEST_F(MouseInputTest, ClicksDragsAndMultipleClicksSelect) {
  struct TCase {
    const char* Name;
    std::vector<TEvent> Events;
    const char* Selection;
    TTextPos Caret;
  };
  // Characters, words and lines leave the caret at the dragged end, while a paragraph selected
  // with its mark puts it at the start of the next one: "one two three|" gives (1, 0). Word drags
  // keep the word first clicked: from "three" back to offset 1 the range is 0 to 13, with the
  // caret at 0.
  const TCase cases[] = {
      {"a click places the caret", {{'d', 0, 4}, {'u', 0, 4}}, "", {0, 4}},
      {"a drag selects characters", {{'d', 0, 1}, {'m', 0, 5}, {'u', 0, 5}}, "ne t", {0, 5}},
      {"a drag backwards", {{'d', 0, 9}, {'m', 0, 4}, {'u', 0, 4}}, "two t", {0, 4}},
      {"a drag over paragraphs", {{'d', 0, 8}, {'m', 2, 2}, {'u', 2, 2}}, "three|alpha beta gamma delta|la", {2, 2}},
      {"a move within the drag distance selects nothing",
       {{'d', 0, 4}, {'m', 0, 4, 0, false, 1}, {'u', 0, 4, 0, false, 1}},
       "",
       {0, 4}},
      {"a double click selects the word", {{'d', 0, 5}, {'u', 0, 5}, {'2', 0, 5}, {'u', 0, 5}}, "two", {0, 7}},
      {"a double click and a drag select by words",
       {{'d', 0, 5}, {'u', 0, 5}, {'2', 0, 5}, {'m', 0, 10}, {'u', 0, 10}},
       "two three",
       {0, 13}},
      {"a double click and a drag backwards",
       {{'d', 0, 9}, {'u', 0, 9}, {'2', 0, 9}, {'m', 0, 1}, {'u', 0, 1}},
       "one two three",
       {0, 0}},
      {"a third click selects the paragraph",
       {{'d', 0, 5}, {'u', 0, 5}, {'2', 0, 5}, {'u', 0, 5}, {'d', 0, 5}, {'u', 0, 5}},
       "one two three|",
       {1, 0}},
      {"a third click and a drag select paragraphs",
       {{'d', 0, 5}, {'u', 0, 5}, {'2', 0, 5}, {'u', 0, 5}, {'d', 0, 5}, {'m', 1, 3}, {'u', 1, 3}},
       "one two three|alpha beta gamma delta|",
       {2, 0}},
      {"a click after the double-click time clears the word",
       {{'d', 0, 5}, {'u', 0, 5}, {'2', 0, 5}, {'u', 0, 5}, {'w'}, {'d', 0, 5}, {'u', 0, 5}},
       "",
       {0, 5}},
      {"a click beside a line selects the line",
       {{'d', 1, 0, 0, true}, {'u', 1, 0, 0, true}},
       "alpha beta gamma ",
       {1, 17}},
      {"a drag beside the lines selects lines",
       {{'d', 1, 0, 0, true}, {'m', 1, 19, 0, true}, {'u', 1, 19, 0, true}},
       "alpha beta gamma delta",
       {1, 22}},
      {"a double click beside a line selects the paragraph",
       {{'d', 1, 0, 0, true}, {'u', 1, 0, 0, true}, {'2', 1, 0, 0, true}, {'u', 1, 0, 0, true}},
       "alpha beta gamma delta|",
       {2, 0}},
      {"a third click beside a line selects everything",
       {{'d', 1, 0, 0, true},
        {'u', 1, 0, 0, true},
        {'2', 1, 0, 0, true},
        {'u', 1, 0, 0, true},
        {'d', 1, 0, 0, true},
        {'u', 1, 0, 0, true}},
       "one two three|alpha beta gamma delta|last|",
       {0, 0}},
      {"Shift+click extends from the caret",
       {{'d', 0, 4}, {'u', 0, 4}, {'d', 1, 5, ssShift}, {'u', 1, 5}},
       "two three|alpha",
       {1, 5}},
      {"Shift+click shortens a selection",
       {{'d', 0, 0}, {'m', 0, 13}, {'u', 0, 13}, {'d', 0, 3, ssShift}, {'u', 0, 3}},
       "one",
       {0, 3}},
      {"a click in the selection clears it at the release",
       {{'d', 0, 0}, {'m', 0, 7}, {'u', 0, 7}, {'d', 0, 2}, {'u', 0, 2}},
       "",
       {0, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = OpenFixture();
    Run(c.Events);
    EXPECT_EQ(Selected(doc), c.Selection);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, c.Caret);
    // A flag or capture left over after the release would make the next plain move go on selecting
    // or dragging.
    EXPECT_EQ(Form->Flags & (dfSelecting | dfTextDrag | dfClickInSelection), 0u);
    EXPECT_FALSE(Form->MouseCapture());
    Close(Form, Doc);
  }
}

// The last paragraph of the main text selected whole, with the header story
// right after it: the caret stays behind the selected mark instead of
// going on into a header nobody edits (Ctrl+A then took every header and
// footer, and typing went there).
TEST_F(MouseInputTest, AParagraphSelectedAtTheEndOfItsStoryKeepsTheCaretInTheStory) {
  struct TCase {
    const char* Name;
    std::vector<TEvent> Events;
    const char* Selection;
  };
  const TCase cases[] = {
      {"a double click beside its line",
       {{'d', 2, 0, 0, true}, {'u', 2, 0, 0, true}, {'2', 2, 0, 0, true}, {'u', 2, 0, 0, true}},
       "last|"},
      {"a third click", {{'d', 2, 1}, {'u', 2, 1}, {'2', 2, 1}, {'u', 2, 1}, {'d', 2, 1}, {'u', 2, 1}}, "last|"},
      {"a third click and a drag down to it",
       {{'d', 1, 1}, {'u', 1, 1}, {'2', 1, 1}, {'u', 1, 1}, {'d', 1, 1}, {'m', 2, 2}, {'u', 2, 2}},
       "alpha beta gamma delta|last|"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = Open("one two three\nalpha beta gamma delta\nlast\n#headers\nheader text");
    // Confirms the premise: the header paragraph directly follows "last", so a caret moved on to
    // the next paragraph would land in another story.
    ASSERT_EQ(DocCore(doc).GetStoryOfPar(3), stHeadersFooters);
    Run(c.Events);
    EXPECT_EQ(Selected(doc), c.Selection);
    // Four letters and the mark make 5, the position behind the mark. Elsewhere a selected
    // paragraph sends the caret to the start of the following one.
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 5));
    TTextRange story;
    DocText(doc).GetCurrentStoryRange(story);
    EXPECT_EQ(story.End.Pos.Par, 2) << "the current story is the main text";
    Close(Form, Doc);
  }
}

// A Shift+click extends the selection from the end the keyboard keeps, not
// from where an earlier click stood, which an edit may since have taken
// away (whole-word selection then looked up the word of a paragraph that
// was gone).
TEST_F(MouseInputTest, ShiftClickExtendsASelectionMadeWithTheKeyboard) {
  // The expected texts are the same for both option sets, so bit 0x10 must not change where the
  // extension starts.
  for (const uint32_t options : {0x1u, 0x1u | 0x10u}) {
    SCOPED_TRACE(options);
    EditOptions.Flags = options;
    TDoc& doc = OpenFixture();
    // Leaves the last mouse click in paragraph 2, far from where the keyboard then selects. An
    // extension from that click would run from (0, 8) to (2, 2) instead of starting at (0, 0).
    Run({{'d', 2, 2}, {'u', 2, 2}});
    Press(VK_HOME, ssCtrl);
    for (int i = 0; i < 3; ++i) Press(VK_RIGHT, ssShift);
    ASSERT_EQ(Selected(doc), "one");
    Run({{'d', 0, 8, ssShift}, {'u', 0, 8}});
    EXPECT_EQ(Selected(doc), "one two ");
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 8));
    Close(Form, Doc);

    // The clicked paragraph is deleted before the keyboard selects.
    TDoc& edited = OpenFixture();
    Run({{'d', 2, 2}, {'u', 2, 2}});
    // Selects from (2, 2) back to the start of the document. Deleting that leaves just "st" of
    // "last" in paragraph 0, so the paragraph that was clicked no longer exists.
    Press(VK_HOME, ssCtrl | ssShift);
    DocState(edited).DoOperation(ocDeleteSelection, DocSelection(edited).Selection, nullptr, nullptr, nullptr, nullptr);
    ASSERT_EQ(Text(edited), "st");
    Press(VK_END, ssShift);
    ASSERT_EQ(Selected(edited), "st");
    // The keyboard's fixed end is offset 0, so a Shift+click at 1 shortens "st" to "s".
    Run({{'d', 0, 1, ssShift}, {'u', 0, 1}});
    EXPECT_EQ(Selected(edited), "s");
    EXPECT_EQ(DocSelection(edited).Caret.Pos, MakePos(0, 1));
    Close(Form, Doc);
  }
}

TEST_F(MouseInputTest, APressInTheSelectionWaitsForTheReleaseOnlyWithDragAndDropEditing) {
  for (const bool dragDrop : {true, false}) {
    SCOPED_TRACE(dragDrop ? "drag and drop on" : "drag and drop off");
    EditOptions.Flags = dragDrop ? 0x1 : 0;
    TDoc& doc = OpenFixture();
    // The last press has no release yet, so the next check sees the state while the button is
    // still down.
    Run({{'d', 0, 0}, {'m', 0, 7}, {'u', 0, 7}, {'d', 0, 2}});
    // With the option on, the press might begin a drag, so the selection has to survive it. With
    // it off, the press places the caret at once.
    EXPECT_EQ(Selected(doc), dragDrop ? "one two" : "");
    Run({{'u', 0, 2}});
    EXPECT_EQ(Selected(doc), "");
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 2));
    Close(Form, Doc);
  }
}

TEST_F(MouseInputTest, DraggingTheSelectionMovesOrCopiesIt) {
  RegisterFilterReaders();
  struct TCase {
    const char* Name;
    std::vector<TEvent> Drag;
    const char* Result;
  };
  // "two " (0, 4..8) is selected first.
  const TCase cases[] = {
      {"moved to the next paragraph",
       {{'d', 0, 5}, {'m', 1, 6}, {'u', 1, 6}},
       "one three\nalpha two beta gamma delta\nlast"},
      {"copied with Ctrl",
       {{'d', 0, 5, ssCtrl}, {'m', 1, 6, ssCtrl}, {'u', 1, 6, ssCtrl}},
       "one two three\nalpha two beta gamma delta\nlast"},
      {"dropped inside itself", {{'d', 0, 5}, {'m', 0, 7}, {'u', 0, 7}}, "one two three\nalpha beta gamma delta\nlast"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDoc& doc = OpenFixture();
    Run({{'d', 0, 4}, {'m', 0, 8}, {'u', 0, 8}});
    ASSERT_EQ(Selected(doc), "two ");
    // Remembered after selecting and before dragging, so that any difference later comes from the
    // drop alone.
    const int32_t steps = DocUndo(doc).UndoIndex;
    Run(c.Drag);
    EXPECT_EQ(Text(doc), c.Result);
    if (DocUndo(doc).UndoIndex != steps) {
      // A single undo must bring back the full text. A move both removes "two " and inserts it
      // elsewhere, and the two changes have to count as one step.
      DocUndo(doc).Undo(true);
      EXPECT_EQ(Text(doc), "one two three\nalpha beta gamma delta\nlast");
      EXPECT_EQ(DocUndo(doc).UndoIndex, steps);
    }
    Close(Form, Doc);
  }
}

TEST_F(MouseInputTest, TheSelectionDraggedOutOfTheWindowGoesToThePlatformsDrag) {
  RegisterFilterReaders();
  for (const uint32_t answer : {deMove, deNone}) {
    SCOPED_TRACE(answer == deMove ? "moved elsewhere" : "dropped nowhere");
    TDoc& doc = OpenFixture();
    Run({{'d', 0, 4}, {'m', 0, 8}, {'u', 0, 8}});
    std::u16string dragged;
    // Stands in for the platform's drag loop: it records the offered text and answers at once with
    // what the target supposedly did.
    SetDragRunner([&](TControl*, const TDataObject& data, uint32_t) {
      dragged = data.Text();
      return answer;
    });
    // The move goes 400 pixels left of the pressed character and so out of the window. No release
    // follows, because the platform's drag takes over the button.
    Run({{'d', 0, 5}, {'m', 0, 5, 0, false, -400}});
    // The runner holds references to locals of this loop pass, so it has to be removed before they
    // go out of scope.
    SetDragRunner(nullptr);
    EXPECT_EQ(dragged, u"two ");
    // A move answer means the target now has the text, so the source deletes its own copy. With no
    // drop the document stays as it was.
    EXPECT_EQ(Text(doc), answer == deMove ? "one three\nalpha beta gamma delta\nlast"
                                          : "one two three\nalpha beta gamma delta\nlast");
    // The platform's drag ended with the button: nothing runs any more.
    EXPECT_EQ(Form->Flags & (dfTextDrag | dfOleDragSource | dfClickInSelection), 0u);
    EXPECT_FALSE(Form->MouseCapture());
    Close(Form, Doc);
  }
}

}  // namespace

}  // namespace mouseinputtest
