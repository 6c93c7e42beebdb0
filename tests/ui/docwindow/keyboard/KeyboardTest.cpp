#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "document/editing/dispatch/OperationCodes.h"
#include "document/model/doc/DocFacets.h"
#include "document/model/doc/DocumentCore.h"
#include "document/model/doc/EditPlaces.h"
#include "document/model/doc/facets/DocSelection.h"
#include "document/model/doc/facets/DocState.h"
#include "document/model/doc/facets/DocView.h"
#include "document/model/stories/NoteOptions.h"
#include "document/model/text/CompoundFragment.h"
#include "platform/input/Keys.h"
#include "tests/ui/docwindow/DocWindowFixture.h"
#include "ui/docwindow/lastedit/LastEditPositions.h"

namespace {

class KeyboardTest : public TDocWindowTest {
 protected:
  void SetUp() override {
    TDocWindowTest::SetUp();
    GeneralOptions.FlagsDOff |= 0x02u;
  }
  void Press(uint16_t key, TShiftState shift = 0) {
    uint16_t k = key;
    Form->KeyDown(k, shift);
  }
  void PlaceCaret(TDoc& doc, int32_t par, int32_t offset) {
    TCaretPos at{MakePos(par, offset), 0, 0};
    DocSelection(doc).LocateLine(at, false);
    DocSelection(doc).SetCaret(at, 4);
    DocSelection(doc).UpdateCaretPixelPos();
    Form->Keys.NavigationColumn = TKeyState::NoColumn;
  }
};

TEST_F(KeyboardTest, MovementKeysMoveTheCaret) {
  struct TCase {
    const char* Name;
    uint16_t Key;
    TShiftState Shift;
    int32_t Par, Offset;      // from
    int32_t ToPar, ToOffset;  // to
  };
  const TCase cases[] = {
      {"Right", VK_RIGHT, 0, 0, 2, 0, 3},
      {"Right at the end of a paragraph", VK_RIGHT, 0, 0, 10, 1, 0},
      {"Left at the start of a paragraph", VK_LEFT, 0, 1, 0, 0, 10},
      {"Left at the start of the text", VK_LEFT, 0, 0, 0, 0, 0},
      {"Right at the end of the text", VK_RIGHT, 0, 2, 5, 2, 5},
      {"Ctrl+Left to the word's start", VK_LEFT, ssCtrl, 0, 9, 0, 7},
      {"Home", VK_HOME, 0, 0, 5, 0, 0},
      {"End stops before the mark", VK_END, 0, 0, 5, 0, 10},
      {"Ctrl+Home", VK_HOME, ssCtrl, 2, 3, 0, 0},
      {"Ctrl+End", VK_END, ssCtrl, 0, 3, 2, 5},
      {"Down keeps the column", VK_DOWN, 0, 0, 3, 1, 3},
      {"Up keeps the column", VK_UP, 0, 1, 4, 0, 4},
      {"Up on the first line stays", VK_UP, 0, 0, 4, 0, 4},
      {"Ctrl+Down to the next paragraph", VK_DOWN, ssCtrl, 0, 4, 1, 0},
      {"Ctrl+Up to the paragraph's start", VK_UP, ssCtrl, 1, 4, 1, 0},
  };
  TDoc& doc = Open("abcdef ghi\nsecond line\nthird");
  Form->DoEnter();
  for (const TCase& c : cases) {
    PlaceCaret(doc, c.Par, c.Offset);
    Press(c.Key, c.Shift);
    EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(c.ToPar, c.ToOffset)) << c.Name;
    EXPECT_FALSE(DocSelection(doc).HasSelection()) << c.Name;
  }
}

TEST_F(KeyboardTest, ShiftExtendsTheSelectionAndAPlainKeyCollapsesIt) {
  TDoc& doc = Open("abcdef ghi\nsecond line\nthird");
  PlaceCaret(doc, 0, 2);
  Press(VK_RIGHT, ssShift);
  Press(VK_RIGHT, ssShift);
  ASSERT_TRUE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Selection->GetSpan().Start.Pos, MakePos(0, 2));
  EXPECT_EQ(DocSelection(doc).Selection->GetSpan().End.Pos, MakePos(0, 4));
  EXPECT_FALSE(Form->Flags & dfKeyboardExtend);
  // Down with Shift extends into the next line at the column.
  Press(VK_DOWN, ssShift);
  EXPECT_EQ(DocSelection(doc).Selection->GetSpan().End.Pos, MakePos(1, 4));
  // Left without Shift goes to the selection's start.
  Press(VK_LEFT);
  EXPECT_FALSE(DocSelection(doc).HasSelection());
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 2));
}

TEST_F(KeyboardTest, PagingAtTheEndsGoesToTheStorysEnds) {
  std::string text;
  for (int i = 0; i < 40; ++i) text += (i ? "\n" : "") + std::string("line") + std::to_string(i);
  TDoc& doc = Open(text, 400, 300);
  PlaceCaret(doc, 3, 2);
  ASSERT_EQ(DocView(doc).ViewOrigin.Y, 0);
  Press(VK_PRIOR);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  // A page down moves the view by nine tenths of the window and the caret
  // with it.
  PlaceCaret(doc, 0, 2);
  Press(VK_NEXT);
  EXPECT_EQ(DocView(doc).ViewOrigin.Y, Form->Areas.DocHeight * 9 / 10);
  EXPECT_GT(DocSelection(doc).Caret.Pos.Par, 5);
  DocView(doc).ScrollToY(1 << 30);
  Press(VK_NEXT);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(39, 6));
}

// Pages that hold a line each, the rest of each page empty: every Page Down
// takes the caret onward to a later page, never back to the last line of
// a page the view has left.
TEST_F(KeyboardTest, PageDownGoesOnPastTheEmptyRestOfAPage) {
  std::string text = "page 0";
  for (int i = 1; i < 12; ++i) text += "\n[pagebreak=1]page " + std::to_string(i);
  TDoc& doc = Open(text, 300, 150);
  PlaceCaret(doc, 0, 2);
  int32_t last = 0;
  for (int press = 0; press < 20 && DocSelection(doc).Caret.Pos.Par < 11; ++press) {
    Press(VK_NEXT);
    SCOPED_TRACE(press);
    EXPECT_GT(DocSelection(doc).Caret.Pos.Par, last);
    last = DocSelection(doc).Caret.Pos.Par;
  }
  EXPECT_EQ(DocSelection(doc).Caret.Pos.Par, 11);
}

TEST_F(KeyboardTest, WalkingWithArrowKeysLeavesOneLastEditPlace) {
  ClearLastEditTable();
  RegisterLastEditPositions();
  TDoc& doc = Open("abcdef ghi\nsecond line");
  PlaceCaret(doc, 0, 0);
  for (int i = 0; i < 4; ++i) Press(VK_RIGHT);
  Press(VK_DOWN);
  int entries = 0;
  for (int i = 0; i < LastEditCount; ++i)
    if (LastEditTable()[i].Doc == DocState(doc).Serial) {
      ++entries;
      EXPECT_EQ(LastEditTable()[i].Pos.Pos, MakePos(1, 4));
    }
  EXPECT_EQ(entries, 1);
  SetEditPlaceService(nullptr);
  ClearLastEditTable();
}

TEST_F(KeyboardTest, LockKeysAreNotedForTheNextCharacter) {
  Open("abc");
  Press(VK_CAPITAL);
  Press(VK_NUMLOCK);
  EXPECT_TRUE(Form->Flags & dfCapsLockPressed);
  EXPECT_TRUE(Form->Flags & dfNumLockPressed);
  Form->TypeChar(u'x');
  EXPECT_FALSE(Form->Flags & (dfCapsLockPressed | dfNumLockPressed));
}

// "FlagsDOn" bit 0x800: Ctrl+Home and Ctrl+End stop at the current story's
// ends first; pressed again (or without the option) they go to the start of
// the document and to the end of the text on the last page, which here is
// the footnote's.
TEST_F(KeyboardTest, CtrlHomeAndCtrlEndWithAndWithoutTheStoryOption) {
  struct TCase {
    const char* Name;
    bool Option;
    uint16_t Key;
    TShiftState Shift;
    bool InNote;
    std::vector<const char*> Targets;  // after each press: "main start", "main end", "note start", "note end"
  };
  const TCase cases[] = {
      {"Ctrl+Home in a note: its start, then the text's", true, VK_HOME, ssCtrl, true, {"note start", "main start"}},
      {"Ctrl+Home without the option: the text's start", false, VK_HOME, ssCtrl, true, {"main start"}},
      {"Ctrl+End: the main text's end, then the last page's", true, VK_END, ssCtrl, false, {"main end", "note end"}},
      {"Ctrl+End without the option: the last page's", false, VK_END, ssCtrl, false, {"note end"}},
  };
  for (const TCase& c : cases) {
    TDoc& doc = Open("main text\nsecond");
    PlaceCaret(doc, 0, 4);
    TInsertNote_Options footnote;
    footnote.Story = stFootnotes;
    DocState(doc).DoDataOperation(ocInsertNote, &footnote);
    std::u16string text = u"the note";
    DocState(doc).DoDataOperation(ocTypeText, &text);
    const int32_t note = DocCore(doc).StoryStart(stFootnotes);
    ASSERT_EQ(DocSelection(doc).Caret.Pos.Par, note);
    const std::map<std::string, TTextPos> places{{"main start", MakePos(0, 0)},
                                                 {"main end", MakePos(1, 6)},
                                                 {"note start", MakePos(note, 0)},
                                                 {"note end", MakePos(note, DocCore(doc).GetParLength(note) - 1)}};
    if (c.Option)
      GeneralOptions.FlagsDOn |= 0x800u;
    else
      GeneralOptions.FlagsDOn &= ~0x800u;
    PlaceCaret(doc, c.InNote ? note : 0, 2);
    for (size_t i = 0; i < c.Targets.size(); ++i) {
      Press(c.Key, c.Shift);
      EXPECT_EQ(DocSelection(doc).Caret.Pos, places.at(c.Targets[i])) << c.Name << ", press " << i + 1;
    }
    Close(Form, Doc);
  }
}

// Up and Down stay in the caret's story: the footnotes below the text are
// another one, and a selection that Shift+Down carried into them joined the
// two stories, so that deleting it took the notes' paragraphs into the text.
TEST_F(KeyboardTest, UpAndDownStayInTheStoryOfTheCaret) {
  for (const TShiftState shift : {TShiftState(0), TShiftState(ssShift)}) {
    for (const bool inNote : {false, true}) {
      SCOPED_TRACE(std::string(shift ? "Shift+" : "") + (inNote ? "Up in the note" : "Down in the text"));
      TDoc& doc = Open("main text\nsecond");
      PlaceCaret(doc, 0, 4);
      TInsertNote_Options footnote;
      footnote.Story = stFootnotes;
      DocState(doc).DoDataOperation(ocInsertNote, &footnote);
      std::u16string text = u"the note";
      DocState(doc).DoDataOperation(ocTypeText, &text);
      const int32_t note = DocCore(doc).StoryStart(stFootnotes);
      const int story = inNote ? stFootnotes : stMain;
      PlaceCaret(doc, inNote ? note : 1, 2);
      Press(inNote ? VK_UP : VK_DOWN, shift);
      EXPECT_EQ(DocCore(doc).GetStoryOfPar(DocSelection(doc).Caret.Pos.Par), story);
      if (DocSelection(doc).HasSelection()) {
        const TTextRange span = DocSelection(doc).Selection->GetSpan();
        EXPECT_EQ(DocCore(doc).GetStoryOfPar(span.Start.Pos.Par), story);
        EXPECT_EQ(DocCore(doc).GetStoryOfPar(span.End.Pos.Par), story);
      }
      Close(Form, Doc);
    }
  }
}

// A paragraph of only a section mark shares the row of the line before it:
// Home there goes to that line's start.
TEST_F(KeyboardTest, HomeOnALineThatContinuesTheOneBeforeGoesToItsStart) {
  TDoc& doc = Open("abc\n{sect}\nnext");
  ASSERT_TRUE(DocCore(doc).GetLine(1, 0)->Flags & lfSharedY);
  PlaceCaret(doc, 1, 0);
  Press(VK_HOME);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(0, 0));
  // An ordinary line keeps its own start.
  PlaceCaret(doc, 2, 3);
  Press(VK_HOME);
  EXPECT_EQ(DocSelection(doc).Caret.Pos, MakePos(2, 0));
}

}  // namespace
